/*
 * Checks region arithmetic twice: on Region values, by covered area and sample points, and through
 * HRGN handles, by the returned complexity code, bounding box and hit tests. Right and bottom
 * edges are exclusive throughout.
 */
#include "platform/gfx/region.h"

#include <gtest/gtest.h>

#include "platform/gfx/gdi.h"

namespace {

using platform::gfx::Region;

int area(const Region& r) {
  int total = 0;
  // Adding up areas is right only while the region's rectangles do not overlap, so a result that
  // counted a part twice would fail here.
  for (const RECT& x : r.rects()) total += (x.right - x.left) * (x.bottom - x.top);
  return total;
}

TEST(Region, CombinationsCoverTheRightPoints) {
  // Both squares cover 16 and share 4, from (2,2) to (4,4): or is 16 + 16 - 4 = 28, diff 12 and
  // xor 24.
  Region a(RECT{0, 0, 4, 4}), b(RECT{2, 2, 6, 6});
  struct Case {
    const char* name;
    Region result;
    int area;
    POINT in, out;
  } cases[] = {
      {"or", a.united(b), 28, {5, 5}, {5, 0}},
      {"and", a.intersected(b), 4, {3, 3}, {1, 1}},
      {"diff", a.subtracted(b), 12, {1, 3}, {3, 3}},
      {"xor", a.xored(b), 24, {5, 2}, {2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(area(c.result), c.area);
    EXPECT_TRUE(c.result.contains(c.in.x, c.in.y));
    EXPECT_FALSE(c.result.contains(c.out.x, c.out.y));
  }
  // The same area built two ways compares equal.
  Region left(RECT{0, 0, 2, 4}), right(RECT{2, 0, 4, 4});
  EXPECT_TRUE(left.united(right) == a);
  // Overlapping rectangles in any order, and an empty one, give the same canonical area.
  EXPECT_TRUE(Region::fromRects({RECT{2, 2, 6, 6}, RECT{5, 5, 5, 9}, RECT{0, 0, 4, 4}}) == a.united(b));
}

TEST(Region, HandlesCombineAndHitTest) {
  HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 0, 10, 10), d = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(CombineRgn(d, a, b, RGN_DIFF), SIMPLEREGION);
  RECT box;
  GetRgnBox(d, &box);
  EXPECT_EQ(box.right, 5);
  EXPECT_EQ(CombineRgn(d, a, b, RGN_AND), SIMPLEREGION);
  // The intersection (5,0)-(10,10) moves to (6,1)-(11,11), which takes in (10,10) and leaves out
  // (5,5).
  EXPECT_EQ(OffsetRgn(d, 1, 1), SIMPLEREGION);
  EXPECT_TRUE(PtInRegion(d, 10, 10));
  EXPECT_FALSE(PtInRegion(d, 5, 5));
  EXPECT_EQ(CombineRgn(d, b, b, RGN_XOR), NULLREGION);
  EXPECT_EQ(CombineRgn(d, a, nullptr, RGN_OR), ERROR);
  for (HRGN r : {a, b, d}) DeleteObject(r);
}

}  // namespace
