/*
 * Checks the rectangle calls on small numbers: what intersection, union and subtraction leave, and
 * which edges belong to a rectangle.
 */
#include "platform/core/rect.h"

#include <gtest/gtest.h>

namespace {

TEST(Rect, IntersectUnionAndSubtract) {
  RECT a{0, 0, 10, 10}, b{5, 5, 20, 20}, r;
  EXPECT_TRUE(IntersectRect(&r, &a, &b));
  // The cast makes an lvalue of the temporary, whose address could not be taken otherwise.
  EXPECT_TRUE(EqualRect(&r, &(const RECT&)RECT{5, 5, 10, 10}));
  RECT far{30, 30, 40, 40};
  EXPECT_FALSE(IntersectRect(&r, &a, &far));
  EXPECT_TRUE(IsRectEmpty(&r));
  EXPECT_TRUE(UnionRect(&r, &a, &b));
  EXPECT_TRUE(EqualRect(&r, &(const RECT&)RECT{0, 0, 20, 20}));
  RECT empty{};
  // An empty rectangle adds nothing: if its origin counted, the union would begin at 0,0 and not
  // at 5,5.
  EXPECT_TRUE(UnionRect(&r, &empty, &b));
  EXPECT_TRUE(EqualRect(&r, &b));
  // Covers the full height of a, so what remains is still one rectangle.
  RECT left{0, 0, 4, 10};
  EXPECT_TRUE(SubtractRect(&r, &a, &left));
  EXPECT_TRUE(EqualRect(&r, &(const RECT&)RECT{4, 0, 10, 10}));
  EXPECT_TRUE(SubtractRect(&r, &a, &b));  // a corner cut leaves the rectangle whole
  EXPECT_TRUE(EqualRect(&r, &a));
}

TEST(Rect, RightAndBottomEdgesAreOutside) {
  RECT a{0, 0, 10, 10};
  EXPECT_TRUE(PtInRect(&a, POINT{0, 0}));
  EXPECT_TRUE(PtInRect(&a, POINT{9, 9}));
  EXPECT_FALSE(PtInRect(&a, POINT{10, 5}));
  EXPECT_FALSE(PtInRect(&a, POINT{5, 10}));
}

}  // namespace
