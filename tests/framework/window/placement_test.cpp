/*
 * Checks how a window's position is saved to ini keys, restored from them and fitted into the work
 * area, and how numbers pass through the window text. The fixture creates one real window at a
 * known rectangle and points the module file name into a temporary directory, so that each test
 * starts with its own settings. Tests move the window away before a restore; otherwise an
 * unchanged rectangle would look like a restored one.
 */
#include <gtest/gtest.h>

#include "framework/app/application.h"
#include "framework/base/ini_key.h"
#include "framework/window/window.h"
#include "platform/core/paths.h"
#include "platform/ui/desktop.h"
#include "tests/support/temp_dir.h"

namespace {

class Placement : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come before any key is read or written, and TearDown resets it because the name
    // outlives the fixture.
    platform::setModuleFileNameForTesting(dir.file("game"));
    window.m_dwStyle = WS_OVERLAPPEDWINDOW;
    window.m_x = 10;
    window.m_y = 20;
    window.m_nWidth = 200;
    window.m_nHeight = 100;
    ASSERT_TRUE(window.create());
  }
  void TearDown() override {
    window.destroy();
    platform::setModuleFileNameForTesting("");
  }
  // Writes a single key under the same "Tool" prefix that the tests pass to restorePlacement.
  void store(const char* suffix, int value) {
    std::string key = std::string("Tool") + suffix;
    qkCIniKey{"WindowInfo", key.c_str()}.writeInt(value);
  }
  RECT rect() {
    RECT r;
    GetWindowRect(window.getHandle(), &r);
    return r;
  }
  TempDir dir;
  qkCApplication app;
  qkCWindow window{"PlacementTestWindow", nullptr, 0};
};

TEST_F(Placement, SavedPlacementComesBack) {
  window.savePlacement("Tool");
  EXPECT_EQ(qkCIniKey({"WindowInfo", "ToolWindowPosLeft"}).readInt(-1), 10);
  // Edges are stored, not sizes: top 20 plus height 100 gives 120. The default -1 would show a key
  // that was not written.
  EXPECT_EQ(qkCIniKey({"WindowInfo", "ToolWindowPosBottom"}).readInt(-1), 120);
  EXPECT_EQ(qkCIniKey({"WindowInfo", "ToolWindowZoomed"}).readInt(-1), 0);
  MoveWindow(window.getHandle(), 300, 300, 50, 50, FALSE);
  window.restorePlacement("Tool", true, true);
  RECT r = rect();
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.right, 210);
  EXPECT_EQ(r.bottom, 120);
  EXPECT_TRUE(IsWindowVisible(window.getHandle()));
}

// Only the corner comes from the keys; the 50 by 60 size set after saving stays, although the
// saved edges describe 200 by 100.
TEST_F(Placement, WithoutSizeKeepsTheCurrentSize) {
  window.savePlacement("Tool");
  MoveWindow(window.getHandle(), 300, 300, 50, 60, FALSE);
  window.restorePlacement("Tool", false, true);
  RECT r = rect();
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.right - r.left, 50);
  EXPECT_EQ(r.bottom - r.top, 60);
}

TEST_F(Placement, AMissingOrMinusOneKeyOnlyShowsOrHides) {
  const char* keys[] = {"WindowZoomed", "WindowIconic", "WindowPosLeft", "WindowPosTop", "WindowPosRight",
                        "WindowPosBottom"};
  for (const char* gone : keys) {
    // A stored -1 counts as a missing key, so each of the six keys is tried both ways.
    for (bool minusOne : {false, true}) {
      // A new directory per round keeps the keys of earlier rounds from filling the gap.
      TempDir fresh;
      platform::setModuleFileNameForTesting(fresh.file("game"));
      for (const char* key : keys) {
        if (key != gone) store(key, 5);
        else if (minusOne) store(key, -1);
      }
      MoveWindow(window.getHandle(), 300, 300, 50, 50, FALSE);
      window.restorePlacement("Tool", true, true);
      // The left edge stays at 300 rather than going to the stored 5: one unusable key discards
      // the whole placement.
      EXPECT_EQ(rect().left, 300) << gone;
      EXPECT_TRUE(IsWindowVisible(window.getHandle())) << gone;
      window.restorePlacement("Tool", true, false);
      EXPECT_FALSE(IsWindowVisible(window.getHandle())) << gone;
    }
  }
}

TEST_F(Placement, MoveInWorkAreaModes) {
  RECT area;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  const int R = area.right, B = area.bottom;
  // The expected zeros rely on a work area that starts at 0, 0. Mode 1 fits the whole rectangle: x
  // = R - 50 with width 100 ends 50 too far right and moves to R - 100. For width R + 200 that
  // rule would give -200, so the left edge is held at 0.
  struct Case {
    int mode, x, y, width, height;
    int moved, expectX, expectY;
  } cases[] = {
      {1, 10, 10, 100, 100, 0, 10, 10},          // inside already
      {1, -20, 5, 100, 100, 1, 0, 5},            // pushed right
      {1, R - 50, B - 50, 100, 100, 1, R - 100, B - 100},
      {1, 30, 0, R + 200, 100, 1, 0, 0},         // wider than the area: the left edge wins
      {2, R + 5, -3, 100, 100, 1, R - 1, 0},     // only the corner must be inside
      {3, R - 10, B - 10, 100, 100, 0, R - 10, B - 10},
      {3, R + 10, 10, 100, 100, 1, 0, 0},        // no corner inside
      {0, -50, -50, 100, 100, 0, -50, -50},      // any other mode: as given
  };
  for (const Case& c : cases) {
    EXPECT_EQ(window.moveInWorkArea(c.x, c.y, c.width, c.height, FALSE, c.mode), c.moved) << c.mode << " " << c.x;
    RECT r = rect();
    EXPECT_EQ(r.left, c.expectX) << c.mode << " " << c.x;
    EXPECT_EQ(r.top, c.expectY) << c.mode << " " << c.x;
  }
}

TEST_F(Placement, TextNumbersRoundTripThroughTheWindowText) {
  for (int value : {0, 7, -5, 1234, -1234}) {
    window.setTextNumber(value, 10);
    EXPECT_EQ(window.getTextNumber(10), value);
  }
  // Text without digits reads as 0, not as an error.
  SetWindowTextA(window.getHandle(), "");
  EXPECT_EQ(window.getTextNumber(1), 0);
}

}  // namespace
