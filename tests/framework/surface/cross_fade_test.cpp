/*
 * Mixes a red and a blue surface into a green one and reads the target's pixels to see what the
 * fade did. The parameterised test checks the mixed value at several levels and pixel formats; the
 * others cover interlaced rows, a target id that does not exist and fades that cannot run. Each
 * starts from makeFade, and anyLocked tells whether a fade left a surface or the back buffer
 * locked.
 */
#include <gtest/gtest.h>

#include "tests/framework/surface/surface_fixture.h"

namespace {

using platform::gfx::PixelFormat;

// Surfaces 1 (red) and 2 (blue) to be mixed into 3, which starts green.
class CrossFade : public SurfaceTest {
 protected:
  // The fill rectangles include their right and bottom edges, so {0, 0, 3, rows - 1} covers all 4
  // columns. The fixture owns the returned manager, and the next call replaces it.
  qkCDirectDraw& makeFade(PixelFormat format, int rows = 4) {
    qkCDirectDraw& dd = make({.displayFormat = format}, 16, 16);
    for (int id : {1, 2, 3}) dd.createSurface(id, 4, rows);
    fillSurface(dd, 1, {0, 0, 3, rows - 1}, RGB(255, 0, 0));
    fillSurface(dd, 2, {0, 0, 3, rows - 1}, RGB(0, 0, 255));
    fillSurface(dd, 3, {0, 0, 3, rows - 1}, RGB(0, 255, 0));
    return dd;
  }
  // Usable only with a device display, since getSurface() is null for a surface held as a GDI
  // bitmap.
  static bool anyLocked(qkCDirectDraw& dd) {
    for (int id : {1, 2, 3})
      if (dd.getSurface(id)->getSurface()->isLocked()) return true;
    return dd.getDisplay()->getBackBuffer()->isLocked();
  }
};

// One level at one pixel format. Level 0 shows only the first source and level 16 only the second.
struct FadeCase {
  PixelFormat format;
  int level;
  std::uint32_t raw;  // the mixed pixel as stored
};

class FadeLevels : public CrossFade, public ::testing::WithParamInterface<FadeCase> {};

TEST_P(FadeLevels, MixesInSixteenths) {
  const FadeCase& c = GetParam();
  qkCDirectDraw& dd = makeFade(c.format);
  RECT all{0, 0, 4, 4};
  // Each channel is weighted in sixteenths and the fraction dropped: at level 8 in 32 bits, red is
  // 255 * 8 / 16 = 127, or 0x7F, and blue is the same.
  dd.crossFade(3, all, 1, all, 2, all, c.level, false);
  for (int y = 0; y < 4; ++y) EXPECT_EQ(rawSurfacePixel(dd, 3, 3, y), c.raw) << "row " << y;
  EXPECT_FALSE(anyLocked(dd));
}

// 16 bits: red 31 and 0 mix at level 8 to 15 (and blue the same way).
INSTANTIATE_TEST_SUITE_P(Depths, FadeLevels,
                         ::testing::Values(FadeCase{PixelFormat::Rgb565, 0, 0xF800}, FadeCase{PixelFormat::Rgb565, 8, 0x780F},
                                           FadeCase{PixelFormat::Rgb565, 16, 0x001F},
                                           FadeCase{PixelFormat::Rgb555, 8, 0x3C0F},
                                           FadeCase{PixelFormat::Xrgb32, 0, 0xFF0000},
                                           FadeCase{PixelFormat::Xrgb32, 8, 0x7F007F},
                                           FadeCase{PixelFormat::Xrgb32, 16, 0x0000FF},
                                           FadeCase{PixelFormat::Rgb24, 8, 0x7F007F}));

TEST_F(CrossFade, InterlaceAtLevelFiveMixesEveryFourthRowFromRowThree) {
  qkCDirectDraw& dd = makeFade(PixelFormat::Xrgb32, 16);
  RECT all{0, 0, 4, 16};
  // The last argument turns interlacing on: rows 3, 7, 11 and 15 are mixed, and the others keep
  // the green of the target.
  dd.blendThroughMask(3, all, 1, all, 2, all, 5, true);
  // Level 5: red 255 * 11 / 16 = 175, blue 255 * 5 / 16 = 79.
  for (int y = 0; y < 16; ++y) EXPECT_EQ(surfacePixel(dd, 3, 0, y), y % 4 == 3 ? 0xAF004Fu : 0x00FF00u) << "row " << y;
}

TEST_F(CrossFade, UnknownTargetMeansTheBackBuffer) {
  qkCDirectDraw& dd = makeFade(PixelFormat::Xrgb32);
  // No surface has id 42. The right and bottom edges of the target are exclusive, so (5, 5) is
  // drawn and (6, 6) is not; level 16 gives pure blue.
  dd.crossFade(42, {2, 2, 6, 6}, 1, {0, 0, 4, 4}, 2, {0, 0, 4, 4}, 16, false);
  EXPECT_EQ(backPixel(dd, 2, 2), 0x0000FFu);
  EXPECT_EQ(backPixel(dd, 5, 5), 0x0000FFu);
  EXPECT_EQ(backPixel(dd, 6, 6), 0u);
  EXPECT_FALSE(anyLocked(dd));
}

// Nothing may change, and no surface may stay locked, when the fade cannot run: an 8-bit display,
// or a rectangle a surface cannot lock.
TEST_F(CrossFade, RefusedFadesChangeNothingAndLeaveNothingLocked) {
  struct Case {
    const char* name;
    PixelFormat format;
    RECT second;
  };
  for (const Case& c : {Case{"8-bit display", PixelFormat::Index8, {0, 0, 4, 4}},
                        Case{"second rectangle outside", PixelFormat::Xrgb32, {2, 2, 6, 6}}}) {
    SCOPED_TRACE(c.name);
    qkCDirectDraw& dd = makeFade(c.format);
    // The raw value is compared because an 8-bit surface stores palette indexes, not colours.
    std::uint32_t before = rawSurfacePixel(dd, 3, 0, 0);
    // In the second case the rectangle reaches to 6 on a surface that is only 4 x 4.
    dd.crossFade(3, {0, 0, 4, 4}, 1, {0, 0, 4, 4}, 2, c.second, 8, false);
    EXPECT_EQ(rawSurfacePixel(dd, 3, 0, 0), before);
    EXPECT_FALSE(anyLocked(dd));
  }
}

}  // namespace
