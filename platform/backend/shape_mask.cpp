/*
 * Marks the pixels a window's shape covers in a grid, cached per shaped window. Each shapeMaskOf
 * call reads the current shape and size and rebuilds the grid only when either changed, so moving
 * a window keeps it.
 */
#include "platform/backend/shape_mask.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/core/rect.h"
#include "platform/core/window.h"

namespace platform::backend {

// m_bits is sized from the two clamped members, so they must stay declared before it.
ShapeMask::ShapeMask(int width, int height, const std::vector<RECT>& rects)
    : m_width(std::max(0, width)), m_height(std::max(0, height)), m_bits(std::size_t(m_width) * m_height, 0) {
  for (const RECT& r : rects) {
    // Right and bottom are excluded: in a mask 10 wide, left -3 and right 4 mark columns 0 to 3.
    const LONG left = std::max<LONG>(r.left, 0), right = std::min<LONG>(r.right, m_width);
    for (LONG y = std::max<LONG>(r.top, 0); y < std::min<LONG>(r.bottom, m_height); ++y)
      if (left < right) std::fill(m_bits.begin() + y * m_width + left, m_bits.begin() + y * m_width + right, 1);
  }
}

namespace {

struct CachedMask {
  std::vector<RECT> rects;
  std::shared_ptr<const ShapeMask> mask;
};

// Order counts: the same rectangles listed differently only cost a rebuild.
bool sameRects(const std::vector<RECT>& a, const std::vector<RECT>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const RECT& p, const RECT& q) { return EqualRect(&p, &q) != FALSE; });
}

}  // namespace

std::shared_ptr<const ShapeMask> shapeMaskOf(HWND window) {
  static std::mutex lock;
  static std::map<HWND, CachedMask> cache;
  std::vector<RECT> rects;
  RECT outer;
  const bool shaped = getWindowShape(window, rects) && GetWindowRect(window, &outer);
  std::lock_guard guard(lock);
  // Masks of windows that are gone go, so a reused handle never takes an old shape.
  for (auto it = cache.begin(); it != cache.end();) it = IsWindow(it->first) ? std::next(it) : cache.erase(it);
  if (!shaped) {
    cache.erase(window);
    return nullptr;
  }
  CachedMask& slot = cache[window];
  // The null test comes first, since a new slot has no mask to measure.
  if (!slot.mask || slot.mask->width() != rectWidth(outer) || slot.mask->height() != rectHeight(outer) ||
      !sameRects(slot.rects, rects)) {
    // A new mask replaces the old one, which stays unchanged for callers still holding it.
    slot.mask = std::make_shared<const ShapeMask>(rectWidth(outer), rectHeight(outer), rects);
    slot.rects = std::move(rects);
  }
  return slot.mask;
}

}  // namespace platform::backend
