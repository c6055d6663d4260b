#include "platform/backend/compositor.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <optional>

#include "platform/backend/frame_painter.h"
#include "platform/backend/shape_mask.h"
#include "platform/backend/window_surfaces.h"
#include "platform/core/rect.h"
#include "platform/core/window.h"
#include "platform/gfx/gdi.h"
#include "platform/gfx/image_files.h"
#include "platform/gfx/objects.h"
#include "platform/ui/desktop.h"
#include "platform/ui/menu_internal.h"
#include "platform/ui/nonclient.h"
#include "platform/ui/window_manager.h"

namespace platform::backend {

namespace {

constexpr std::uint32_t kDesktopColour = 0x3A6EA5;

// A shape mask placed with its window's top-left corner at a screen point.
struct PlacedMask {
  const ShapeMask* mask = nullptr;
  POINT at{0, 0};
  bool covers(int x, int y) const { return !mask || mask->covers(x - at.x, y - at.y); }
};

// Puts a window's surface, its top-left corner at a screen point, onto out: inside the seen screen
// rectangles only, and only where the window's own shape and the shape of the top-level window it
// lies in (each when there is one) cover.
void putSurface(const gfx::Surface& from, POINT at, const std::vector<RECT>& seen, const PlacedMask& own,
                const PlacedMask& root, gfx::Surface& out) {
  const RECT bounds{at.x, at.y, at.x + from.width(), at.y + from.height()};
  const RECT screen{0, 0, out.width(), out.height()};
  const bool whole = !own.mask && !root.mask;
  for (RECT part : seen) {
    if (!IntersectRect(&part, &part, &bounds) || !IntersectRect(&part, &part, &screen)) continue;
    for (int y = part.top; y < part.bottom; ++y) {
      const std::uint32_t* source = from.row32(y - at.y);
      std::uint32_t* target = out.row32(y);
      if (whole) {
        std::copy(source + (part.left - at.x), source + (part.right - at.x), target + part.left);
        continue;
      }
      for (int x = part.left; x < part.right; ++x)
        if (own.covers(x, y) && root.covers(x, y)) target[x] = source[x - at.x];
    }
  }
}

// Lays a layer's surface over the picture where the layer is seen and its shape covers.
void putLayer(HWND layer, gfx::Surface& out, const PlacedMask& root) {
  RECT rect;
  if (!GetWindowRect(layer, &rect)) return;
  const std::vector<RECT> seen = ui::layerRects(layer);
  if (seen.empty()) return;
  const std::shared_ptr<const ShapeMask> mask = shapeMaskOf(layer);
  const POINT at{rect.left, rect.top};
  withWindowSurface(layer, [&](gfx::Surface& surface) { putSurface(surface, at, seen, PlacedMask{mask.get(), at}, root, out); });
}

// Every descendant of window, parents before children and lower siblings first, so that frames
// drawn later are the ones seen on top.
void descendantsBottomUp(HWND window, std::vector<HWND>& out) {
  std::vector<HWND> children;
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) children.push_back(child);
  std::reverse(children.begin(), children.end());
  for (HWND child : children) {
    if (!IsWindowVisible(child)) continue;
    out.push_back(child);
    descendantsBottomUp(child, out);
  }
}

// The union of rects[first, last), halves first: a shape of some thousand dots (a dotted shadow)
// would cost a union with the whole growing region per dot when added one by one.
gfx::Region unionOf(const std::vector<RECT>& rects, std::size_t first, std::size_t last) {
  if (last - first == 1) return gfx::Region(rects[first]);
  if (last == first) return gfx::Region();
  const std::size_t middle = first + (last - first) / 2;
  return unionOf(rects, first, middle).united(unionOf(rects, middle, last));
}

// The window's shape in screen coordinates, or nothing when it has none.
std::optional<gfx::Region> screenShapeOf(HWND window) {
  std::vector<RECT> rects;
  if (!getWindowShape(window, rects)) return std::nullopt;
  RECT outer;
  GetWindowRect(window, &outer);
  gfx::Region shape = unionOf(rects, 0, rects.size());
  shape.offset(outer.left, outer.top);
  return shape;
}

// The shape of a top-level window as a region, worked out once and only when a frame needs it: a
// shape of some thousand dots takes milliseconds to join, and most shaped windows have no frame.
class RootShape {
 public:
  RootShape(HWND top, bool shaped) : m_top(top), m_shaped(shaped) {}
  const gfx::Region* get() {
    if (m_shaped && !m_region) m_region = screenShapeOf(m_top);
    return m_region ? &*m_region : nullptr;
  }

 private:
  HWND m_top;
  bool m_shaped;
  std::optional<gfx::Region> m_region;
};

// rootShape: the shape of the window's top-level window.
void paintFrameClipped(HWND window, gfx::Surface& out, RootShape& rootShape) {
  // The frame only: the client area shows what the window painted.
  gfx::Region visible, client;
  for (const RECT& r : ui::visibleRects(window, false)) visible = visible.united(gfx::Region(r));
  if (visible.empty()) return;
  for (const RECT& r : ui::visibleRects(window, true)) client = client.united(gfx::Region(r));
  visible = visible.subtracted(client);
  if (visible.empty()) return;
  if (const gfx::Region* shape = rootShape.get()) visible = visible.intersected(*shape);
  if (visible.empty()) return;
  HDC dc = gfx::createSurfaceDC(&out, POINT{0, 0}, visible);
  if (!dc) return;
  paintFrame(window, dc);
  if (auto extra = ui::nonClientExtras().paint) extra(window, dc);
  ReleaseDC(nullptr, dc);
}

}  // namespace

void composeDesktop(gfx::Surface& out) {
  int width = GetSystemMetrics(SM_CXSCREEN);
  int height = GetSystemMetrics(SM_CYSCREEN);
  if (out.width() != width || out.height() != height) out = gfx::Surface(width, height, gfx::PixelFormat::Xrgb32);
  out.fillRgb(RECT{0, 0, width, height}, kDesktopColour);
  const std::vector<RECT> everywhere{RECT{0, 0, width, height}};
  for (HWND top : ui::topLevelWindowsBottomUp()) {
    RECT rect;
    if (!GetWindowRect(top, &rect)) continue;
    // Only the parts inside the window's shape are seen.
    const std::shared_ptr<const ShapeMask> mask = shapeMaskOf(top);
    const PlacedMask root{mask.get(), POINT{rect.left, rect.top}};
    withWindowSurface(top, [&](gfx::Surface& surface) { putSurface(surface, root.at, everywhere, root, PlacedMask{}, out); });
    RootShape rootShape(top, mask != nullptr);
    paintFrameClipped(top, out, rootShape);
    std::vector<HWND> children;
    descendantsBottomUp(top, children);
    // In z-order from the bottom, so a layer covers the frames beneath it and not those above.
    for (HWND child : children) {
      if (ui::isLayer(child)) putLayer(child, out, root);
      paintFrameClipped(child, out, rootShape);
    }
  }
}

namespace {

// FNV-1a over the state the compositor reads; collisions only delay a picture to the next check.
struct Fingerprint {
  std::uint64_t value = 1469598103934665603ull;
  void add(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) value = (value ^ bytes[i]) * 1099511628211ull;
  }
  template <typename T>
  void add(const T& v) {
    add(&v, sizeof v);
  }
};

void addWindow(Fingerprint& f, HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  f.add(window);
  f.add(rect);
  f.add(GetWindowLongA(window, GWL_STYLE));
  f.add(IsIconic(window));
  // Read without a message: a window thread that is busy must not hold up the desktop.
  std::string title = storedWindowText(window);
  f.add(title.data(), title.size());
  if (HMENU menu = GetMenu(window)) {
    f.add(ui::menu_detail::barHighlightOf(window));
    if (auto items = ui::menu_detail::itemsOf(menu)) {
      for (const auto& item : *items) {
        f.add(item.state);
        f.add(item.text.data(), item.text.size());
      }
    }
  }
}

}  // namespace

std::uint64_t desktopFingerprint() {
  static std::atomic<std::uint64_t> whileDrawing{0};
  Fingerprint f;
  f.add(gfx::windowDrawingGeneration());
  if (gfx::liveWindowDcs() > 0) f.add(whileDrawing.fetch_add(1));
  f.add(GetSystemMetrics(SM_CXSCREEN));
  f.add(GetSystemMetrics(SM_CYSCREEN));
  f.add(GetActiveWindow());
  f.add(GetCursor());
  for (HWND top : ui::topLevelWindowsBottomUp()) {
    addWindow(f, top);
    std::vector<HWND> children;
    descendantsBottomUp(top, children);
    for (HWND child : children) addWindow(f, child);
  }
  return f.value;
}

bool writeDesktopPng(const std::string& hostPath) {
  gfx::Surface picture(1, 1, gfx::PixelFormat::Xrgb32);
  composeDesktop(picture);
  return gfx::writePngFile(picture, hostPath);
}

bool writeWindowPng(HWND window, const std::string& hostPath) {
  RECT rect;
  if (!GetWindowRect(window, &rect)) return false;
  gfx::Surface desktop(1, 1, gfx::PixelFormat::Xrgb32);
  composeDesktop(desktop);
  RECT screen{0, 0, desktop.width(), desktop.height()};
  if (!IntersectRect(&rect, &rect, &screen)) return false;
  gfx::Surface part(rectWidth(rect), rectHeight(rect), gfx::PixelFormat::Xrgb32);
  for (int y = 0; y < part.height(); ++y)
    std::copy_n(desktop.row32(rect.top + y) + rect.left, part.width(), part.row32(y));
  return gfx::writePngFile(part, hostPath);
}

}  // namespace platform::backend
