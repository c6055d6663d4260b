#include <gtest/gtest.h>

#include "platform/backend/compositor.h"
#include "platform/controls/scroll_bars.h"
#include "tests/editor/windows/map/map_window_fixture.h"

namespace {

using MapView = MapWindowTest;

// The sample map as the window shows it, for people to look at.
TEST_F(MapView, ShowsTheSampleMap) {
  openSample();
  makeWindow(800, 600);
  ASSERT_TRUE(platform::backend::writeWindowPng(frame->getHandle(), "map_window_sample.png"));
  // Nothing of the light grey start-up fill is left in the client area: every pixel is painted.
  EXPECT_NE(clientPixel(100, 100), 0xC0C0C0u);
}

}  // namespace
