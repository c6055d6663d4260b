// An area as a list of non-overlapping rectangles, kept in bands from top to bottom. Enough for
// clipping, update areas and windows of other shapes than a rectangle.
#pragma once

#include <vector>

#include "platform/core/win_types.h"

namespace platform::gfx {

class Region {
 public:
  Region() = default;
  explicit Region(const RECT& r);
  // The area any of the rectangles covers, in one pass; they may overlap and come in any order.
  static Region fromRects(const std::vector<RECT>& rects);

  bool empty() const { return m_rects.empty(); }
  const std::vector<RECT>& rects() const { return m_rects; }
  // Bounding box; all zeros when empty.
  RECT box() const;
  bool contains(int x, int y) const;
  bool intersects(const RECT& r) const;
  void offset(int dx, int dy);

  Region united(const Region& other) const;
  Region intersected(const Region& other) const;
  Region subtracted(const Region& other) const;
  Region xored(const Region& other) const;
  Region intersected(const RECT& r) const { return intersected(Region(r)); }

  bool operator==(const Region& other) const;

 private:
  enum class Op { Or, And, Diff, Xor };
  static Region combine(const Region& a, const Region& b, Op op);
  std::vector<RECT> m_rects;
};

}  // namespace platform::gfx
