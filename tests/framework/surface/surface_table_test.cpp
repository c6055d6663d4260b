/*
 * Checks what the display manager keeps between draws: the list of changed rectangles and the
 * table of surfaces found by id. It also checks how drawing and creation behave when something
 * fails. Failures are brought on through the device setup, by losing all surfaces, or by queueing
 * results on the back buffer. Counts, indexes, error codes and pixels then show whether the table
 * stayed intact and whether the blit took place.
 */
#include <gtest/gtest.h>

#include "framework/base/error.h"
#include "framework/surface/blit_rule.h"
#include "tests/framework/gdi/bmp_builder.h"
#include "tests/framework/surface/surface_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

TEST_F(SurfaceTest, ChangeListHoldsHundredRectanglesThenAsksForTheWholeScreen) {
  qkCDirectDraw& dd = make({}, 64, 64);
  dd.createSurface(1, 4, 4);
  dd.drawSurface(0, {1, 1}, 1, {0, 0, 2, 3}, 0);
  EXPECT_EQ(dd.getChangedCount(), 0) << "nothing is recorded while tracking is off";

  dd.setChangeTracking(true);
  dd.clearChangeList();
  dd.drawSurface(0, {5, 6}, 1, {1, 1, 3, 4}, 0);
  ASSERT_EQ(dd.getChangedCount(), 1);
  // The recorded rectangle is the target position plus the source size: {1, 1, 3, 4} is 2 wide and
  // 3 high, so at (5, 6) it becomes {5, 6, 7, 9}, with right and bottom exclusive.
  const RECT& r = dd.getChangedRect(0);
  EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{5, 6, 7, 9}));
  dd.drawSurface(0, {0, 0}, 77, {0, 0, 2, 2}, 0);
  EXPECT_EQ(dd.getChangedCount(), 1) << "an unknown id draws and records nothing";

  // One rectangle is already listed, so 99 more fill the list to exactly 100, and it still counts
  // as complete.
  for (int i = 1; i < 100; ++i) dd.addDirtyRect({i, 0, i + 1, 1});
  EXPECT_EQ(dd.getChangedCount(), 100);
  EXPECT_TRUE(dd.isChangeListComplete());
  // The 101st rectangle is not stored. The list is marked incomplete instead, so its entries no
  // longer describe all that changed.
  dd.addDirtyRect({0, 0, 1, 1});
  EXPECT_EQ(dd.getChangedCount(), 100);
  EXPECT_FALSE(dd.isChangeListComplete());
}

TEST_F(SurfaceTest, BackBufferDCCountsTheWholeScreenAsChangedEvenWithoutTracking) {
  qkCDirectDraw& dd = make();
  dd.clearChangeList();
  // The raw form leaves the list complete, while getBackBufferDC below marks it incomplete
  // although tracking was not switched on.
  HDC raw = dd.getBackBufferDCRaw(0);
  dd.releaseBackBufferDC(0, raw);
  EXPECT_TRUE(dd.isChangeListComplete());
  HDC dc = dd.getBackBufferDC(0);
  EXPECT_NE(dc, nullptr);
  dd.releaseBackBufferDC(0, dc);
  EXPECT_FALSE(dd.isChangeListComplete());
}

TEST_F(SurfaceTest, ReleaseKeepsTheOrderAndFindSurfaceTheFirstOfAnId) {
  qkCDirectDraw& dd = make();
  dd.createSurface(10, 2, 2);
  dd.createSurface(20, 3, 3);
  dd.createSurface(30, 4, 4);
  // Taking out the middle entry moves id 30 from index 2 to 1, so an index is not valid across a
  // release; the id is.
  dd.releaseSurface(20);
  EXPECT_EQ(dd.getSurfaceCount(), 2);
  EXPECT_EQ(dd.findSurface(10), 0);
  EXPECT_EQ(dd.findSurface(30), 1);
  EXPECT_EQ(dd.findSurface(20), -1);
  dd.releaseSurface(20);  // unknown: nothing
  EXPECT_EQ(dd.getSurfaceCount(), 2);

  dd.createSurface(10, 5, 5);  // a second surface under the same id is found after the first
  int w = -1, h = -1;
  dd.getSurfaceSize(10, &w, &h);
  EXPECT_EQ(w, 2);
  // Only the first match is released, so the 5 x 5 surface under the same id is now the one found.
  dd.releaseSurface(10);
  dd.getSurfaceSize(10, &w, &h);
  EXPECT_EQ(w, 5);
  dd.getSurfaceSize(99, &w, &h);
  EXPECT_EQ(h, 5) << "an unknown id leaves the output alone";
}

TEST_F(SurfaceTest, FailedCreationsLeaveTheTableAsItWas) {
  qkCDirectDraw& dd = make({.refuseSurfaceCreations = 1});
  dd.createSurface(1, 4, 4);  // the first refusal is met by the second attempt
  EXPECT_EQ(dd.getSurfaceCount(), 1);

  // Two refusals use up both attempts, so this creation throws, and the count below shows that no
  // half-made entry was added.
  platform::gfx::setDirectDrawSetup({.refuseSurfaceCreations = 2});
  try {
    dd.createSurface(2, 4, 4);
    FAIL() << "no error";
  } catch (qkCError* e) {
    EXPECT_EQ(e->getCode(), qkCDirectDrawError::CreateSurface);
    delete e;
  }
  EXPECT_EQ(dd.getSurfaceCount(), 1);

  TempDir dir;
  // One name has no file and the other has a file that starts like a bitmap but holds no picture,
  // so loading fails in two different ways.
  TempDir::writeFile(dir.file("bad.bmp"), "BM not a picture");
  for (std::string name : {dir.file("missing.bmp"), dir.file("bad.bmp")}) {
    try {
      dd.loadSurface(name.c_str(), 3);
      FAIL() << "no error for " << name;
    } catch (qkCError* e) {
      delete e;
    }
  }
  EXPECT_EQ(dd.getSurfaceCount(), 1);
  EXPECT_EQ(dd.findSurface(3), -1);
}

// After a mode switch every surface is lost: a picture comes back with its image at the next
// blit, an empty surface comes back blank.
TEST_F(SurfaceTest, LostSurfacesAreRestoredAndPicturesReloadedAtTheNextBlit) {
  TempDir dir;
  testbmp::Picture picture{2, 2, {0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000}};
  TempDir::writeFile(dir.file("red.bmp"), testbmp::build(picture, {}));
  qkCDirectDraw& dd = make();
  dd.loadSurface(dir.file("red.bmp").c_str(), 1);
  dd.createSurface(2, 2, 2);
  // This green was drawn and did not come from a file, so nothing can bring it back: after the
  // loss the surface reads 0.
  fillSurface(dd, 2, {0, 0, 1, 1}, RGB(0, 255, 0));

  dd.getDirectDraw()->loseAllSurfaces();
  dd.drawSurface(0, {0, 0}, 1, {0, 0, 2, 2}, DDBLTFAST_WAIT);
  dd.drawSurface(0, {4, 4}, 2, {0, 0, 2, 2}, DDBLTFAST_WAIT);
  EXPECT_EQ(backPixel(dd, 1, 1), 0xFF0000u);
  EXPECT_EQ(backPixel(dd, 5, 5), 0u);
}

// The answers are given in order, one for each attempt on the back buffer; once they run out, an
// attempt goes through normally.
struct RuleCase {
  const char* name;
  std::vector<HRESULT> answers;  // what the back buffer answers first
  bool drawn;
  int thrownCode;  // -1: nothing thrown
};

// The blit rule: retry while drawing, skip when busy, fail on anything else, and give up on a
// surface that never settles instead of spinning for ever.
TEST_F(SurfaceTest, BlitsSettleByTheRule) {
  // The last case queues as many answers as there are attempts, so no attempt is left that could
  // succeed. The busy case ends without a picture and without an error.
  const std::vector<RuleCase> cases = {
      {"still drawing twice", {DDERR_WASSTILLDRAWING, DDERR_WASSTILLDRAWING}, true, -1},
      {"busy", {DDERR_SURFACEBUSY}, false, -1},
      {"lost once", {DDERR_SURFACELOST}, true, -1},
      {"other failure", {DDERR_GENERIC}, false, qkCDirectDrawError::Operation},
      {"never settles", std::vector<HRESULT>(kMaxSurfaceAttempts, DDERR_WASSTILLDRAWING), false,
       qkCDirectDrawError::Operation},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new manager for each case keeps queued answers and red pixels of the previous one out of
    // the result.
    qkCDirectDraw& dd = make();
    dd.createSurface(1, 2, 2);
    fillSurface(dd, 1, {0, 0, 1, 1}, RGB(255, 0, 0));
    // Queued on the back buffer because it is the target of the blit, and only after the source
    // has been filled.
    dd.getDisplay()->getBackBuffer()->queueResults(c.answers);
    int thrown = -1;
    try {
      dd.drawSurface(0, {0, 0}, 1, {0, 0, 2, 2}, DDBLTFAST_WAIT);
    } catch (qkCError* e) {
      thrown = e->getCode();
      delete e;
    }
    EXPECT_EQ(thrown, c.thrownCode);
    // The new back buffer holds no red, so red at (0, 0) means that the blit took place.
    EXPECT_EQ(backPixel(dd, 0, 0) == 0xFF0000u, c.drawn);
  }
}

}  // namespace
