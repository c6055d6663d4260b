// The drag clamp of the floating windows on the default 1024 x 768 work area.
#include <gtest/gtest.h>

#include "platform/ui/desktop.h"
#include "windows/common/moving_rect.h"

namespace {

TEST(ClampMovingRect, KeepsEveryDraggedWindowWithinReach) {
  // The expected numbers hold for this size: the left edge may go up to 1024 - 20 = 1004, the top
  // up to 768 - 20 = 748.
  platform::ui::setDesktopSize(1024, 768);
  struct Case {
    const char* name;
    RECT dragged;
    // The clamp shifts a window whole and keeps its size: a right edge held at 30 puts the left of
    // a 200 wide one at 30 - 200 = -170.
    RECT expected;
  } cases[] = {
      {"inside stays", {100, 100, 300, 200}, {100, 100, 300, 200}},
      {"off the top: bottom at 20", {100, -150, 300, -50}, {100, -80, 300, 20}},
      {"off the bottom: top at bottom - 20", {100, 900, 300, 1000}, {100, 748, 300, 848}},
      {"off the left: right at 30", {-400, 100, -200, 200}, {-170, 100, 30, 200}},
      {"off the right: left at right - 20", {1100, 100, 1300, 200}, {1004, 100, 1204, 200}},
      {"just inside the left limit", {-170, 100, 30, 200}, {-170, 100, 30, 200}},
      {"just inside the right limit", {1004, 100, 1204, 200}, {1004, 100, 1204, 200}},
      {"corner: off the bottom right", {1500, 1500, 1600, 1550}, {1004, 748, 1104, 798}},
  };
  for (const Case& c : cases) {
    // A copy, because the clamp changes the rectangle in place.
    RECT r = c.dragged;
    clampMovingRect(r);
    EXPECT_EQ(r.left, c.expected.left) << c.name;
    EXPECT_EQ(r.top, c.expected.top) << c.name;
    EXPECT_EQ(r.right, c.expected.right) << c.name;
    EXPECT_EQ(r.bottom, c.expected.bottom) << c.name;
  }
}

}  // namespace
