#include <gtest/gtest.h>

#include "tests/framework/gdi/bmp_builder.h"
#include "tests/framework/surface/surface_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::gfx::PixelFormat;

constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr std::uint32_t kRed = 0xFF0000, kBlue = 0x0000FF;

struct KeyCase {
  PixelFormat format;
  std::uint32_t magentaValue;  // the pixel value the key must be set to
  DWORD redMask;
  LONG pitchOf4Pixels;
};

class KeyedBlit : public SurfaceTest, public ::testing::WithParamInterface<KeyCase> {};

// The key value is found by drawing the colour through GDI and reading it back with Lock: each
// depth stores magenta differently, and the blit must leave exactly those pixels out.
TEST_P(KeyedBlit, KeyFoundThroughDrawingAndLockLeavesKeyedPixelsOut) {
  const KeyCase& c = GetParam();
  qkCDirectDraw& dd = make({.displayFormat = c.format});
  dd.createSurfaceKeyed(1, 4, 4, kMagenta);
  EXPECT_EQ(rawSurfacePixel(dd, 1, 0, 0), 0u) << "the first pixel is put back after the probe";

  DDSURFACEDESC2 desc;
  dd.getSurface(1)->getSurface()->GetSurfaceDesc(&desc);
  EXPECT_EQ(desc.ddckCKSrcBlt.dwColorSpaceLowValue, c.magentaValue);
  EXPECT_EQ(desc.ddckCKSrcBlt.dwColorSpaceHighValue, c.magentaValue);

  ASSERT_EQ(dd.getSurface(1)->lock(nullptr, &desc), DD_OK);
  EXPECT_EQ(desc.lPitch, c.pitchOf4Pixels);
  EXPECT_EQ(desc.ddpfPixelFormat.dwRBitMask, c.redMask);
  EXPECT_EQ(desc.ddpfPixelFormat.dwRGBBitCount, DWORD(platform::gfx::bitsPerPixel(c.format)));
  dd.getSurface(1)->unlock();

  fillSurface(dd, 1, {0, 0, 3, 3}, kMagenta);
  fillSurface(dd, 1, {1, 1, 1, 1}, RGB(255, 0, 0));
  fillBackBuffer(dd, {0, 0, 7, 7}, RGB(0, 0, 255));
  dd.drawSurfaceKeyed(0, {2, 2}, 1, {0, 0, 4, 4}, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT);
  EXPECT_EQ(backPixel(dd, 3, 3), kRed);
  EXPECT_EQ(backPixel(dd, 2, 2), kBlue);
  EXPECT_EQ(backPixel(dd, 5, 5), kBlue);

  dd.drawSurface(0, {2, 2}, 1, {0, 0, 4, 4}, DDBLTFAST_WAIT);
  EXPECT_NE(backPixel(dd, 2, 2), kBlue) << "without the flag the key colour is copied";
}

INSTANTIATE_TEST_SUITE_P(Depths, KeyedBlit,
                         ::testing::Values(KeyCase{PixelFormat::Xrgb32, 0xFF00FF, 0xFF0000, 16},
                                           KeyCase{PixelFormat::Rgb24, 0xFF00FF, 0xFF0000, 12},
                                           KeyCase{PixelFormat::Rgb565, 0xF81F, 0xF800, 8},
                                           KeyCase{PixelFormat::Rgb555, 0x7C1F, 0x7C00, 8}));

// A key may name a range of pixel values: every value from its low to its high end is left out,
// the values just outside are drawn; a range whose ends are swapped leaves nothing out. Runs longer
// than a few pixels go through the wide per-row copy.
TEST_F(SurfaceTest, KeyRangeLeavesOutExactlyItsValues) {
  struct Case {
    DWORD low, high;
    std::uint32_t pixel;
    bool drawn;
  };
  const Case cases[] = {{0x000100, 0x0001FF, 0x0000FF, true},  {0x000100, 0x0001FF, 0x000100, false},
                        {0x000100, 0x0001FF, 0x000180, false}, {0x000100, 0x0001FF, 0x0001FF, false},
                        {0x000100, 0x0001FF, 0x000200, true},  {0x000000, 0x000000, 0x000000, false},
                        {0x000000, 0x000000, 0x000001, true},  {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, false},
                        {0xFFFFFF, 0xFFFFFF, 0xFFFFFE, true},  {0x0001FF, 0x000100, 0x000180, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.low << ".." << c.high << " pixel " << c.pixel);
    qkCDirectDraw& dd = make({.displayFormat = PixelFormat::Xrgb32}, 24, 2);
    dd.createSurface(1, 24, 1);
    const COLORREF colour = RGB((c.pixel >> 16) & 0xFF, (c.pixel >> 8) & 0xFF, c.pixel & 0xFF);
    fillSurface(dd, 1, {0, 0, 23, 0}, colour);
    DDCOLORKEY key{c.low, c.high};
    ASSERT_EQ(dd.getSurface(1)->getSurface()->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    const COLORREF under = c.pixel == 0x123456 ? RGB(0x65, 0x43, 0x21) : RGB(0x12, 0x34, 0x56);
    fillBackBuffer(dd, {0, 0, 23, 1}, under);
    const std::uint32_t underValue = backPixel(dd, 0, 0);
    dd.drawSurface(0, {0, 1}, 1, {0, 0, 24, 1}, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT);
    for (int x : {0, 7, 8, 23}) EXPECT_EQ(backPixel(dd, x, 1), c.drawn ? c.pixel : underValue) << "x " << x;
    EXPECT_EQ(backPixel(dd, 5, 0), underValue) << "the row above is untouched";
  }
}

// A picture loaded with the game's palette-relative black as key draws only its coloured pixels,
// whether the manager has a device or fell back to GDI.
TEST_F(SurfaceTest, KeyedPictureFromFileWithAndWithoutDevice) {
  TempDir dir;
  testbmp::Picture picture{2, 2, {0x000000, 0xFF0000, 0x00FF00, 0x000000}};
  TempDir::writeFile(dir.file("key.bmp"), testbmp::build(picture, {}));
  for (bool gdi : {false, true}) {
    SCOPED_TRACE(gdi ? "GDI" : "device");
    qkCDirectDraw& dd = make({.refusePrimary = gdi});
    ASSERT_EQ(dd.getDisplay()->isGdi(), gdi);
    dd.loadSurfaceKeyed(dir.file("key.bmp").c_str(), 5, PALETTERGB(0, 0, 0));
    fillBackBuffer(dd, {0, 0, 7, 7}, RGB(255, 255, 255));
    dd.drawSurfaceKeyed(0, {1, 1}, 5, {0, 0, 2, 2}, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT);
    EXPECT_EQ(backPixel(dd, 1, 1), 0xFFFFFFu);
    EXPECT_EQ(backPixel(dd, 2, 1), kRed);
    EXPECT_EQ(backPixel(dd, 1, 2), 0x00FF00u);
    EXPECT_EQ(backPixel(dd, 2, 2), 0xFFFFFFu);
  }
}

// Surface to surface, with a source rectangle that runs past both edges: the copy is clipped
// instead of refused.
TEST_F(SurfaceTest, CopyBetweenSurfacesIsClippedToBoth) {
  qkCDirectDraw& dd = make();
  dd.createSurface(1, 4, 4);
  dd.createSurface(2, 4, 4);
  fillSurface(dd, 1, {0, 0, 3, 3}, RGB(255, 0, 0));
  // Source pixel (-2, -2) would land on (-1, -1), so (0, 0) of the source lands on (1, 1).
  dd.copySurface(2, {-1, -1}, 1, {-2, -2, 6, 6}, DDBLTFAST_WAIT);
  EXPECT_EQ(surfacePixel(dd, 2, 1, 1), kRed);
  EXPECT_EQ(surfacePixel(dd, 2, 3, 3), kRed);
  EXPECT_EQ(surfacePixel(dd, 2, 0, 0), 0u);
  EXPECT_EQ(surfacePixel(dd, 2, 0, 3), 0u);
  dd.copySurface(2, {0, 0}, 99, {0, 0, 4, 4}, 0);  // unknown source: nothing happens
  EXPECT_EQ(surfacePixel(dd, 2, 0, 0), 0u);
}

}  // namespace
