// A window's shape as one flag per pixel of its window rectangle, so the compositor lays a shaped
// surface over the picture with one test per pixel however many rectangles (a dotted shadow has
// over a thousand) make the shape.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/win_types.h"

namespace platform::backend {

class ShapeMask {
 public:
  // rects in window coordinates; the parts outside width x height are left out.
  ShapeMask(int width, int height, const std::vector<RECT>& rects);

  int width() const { return m_width; }
  int height() const { return m_height; }
  // False outside the window rectangle.
  bool covers(int x, int y) const {
    return x >= 0 && y >= 0 && x < m_width && y < m_height && m_bits[std::size_t(y) * m_width + x] != 0;
  }

 private:
  int m_width, m_height;
  std::vector<std::uint8_t> m_bits;
};

// The mask of a window's shape at its present size, or null for an unshaped window. Built again
// only when the shape or the size changed since the last call for that window.
std::shared_ptr<const ShapeMask> shapeMaskOf(HWND window);

}  // namespace platform::backend
