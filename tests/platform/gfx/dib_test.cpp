/*
 * Checks that pixels keep their colour and place between DIB memory, bitmaps and PNG files.
 * Sections are written through their raw pointer and read back through a DC, rows make a round
 * trip through a bitmap, and an encoded PNG is decoded by libpng itself rather than by the layer's
 * own code. Row order matters throughout: a DIB of positive height keeps its bottom row first,
 * while GetPixel counts from the top.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <vector>

#include "platform/gfx/gdi.h"
#include "platform/gfx/image_files.h"
#include "platform/gfx/objects.h"

namespace {

using platform::gfx::rgbOf;

// Lays out a zeroed header with room for 256 colours in the caller's block. The result points into
// that block, so it holds only until the block is resized or destroyed.
BITMAPINFO* infoFor(std::vector<std::uint8_t>& block, int w, int h, int bits, DWORD compression = BI_RGB) {
  block.assign(sizeof(BITMAPINFOHEADER) + 256 * 4, 0);
  auto* info = reinterpret_cast<BITMAPINFO*>(block.data());
  info->bmiHeader.biSize = 40;
  info->bmiHeader.biWidth = w;
  info->bmiHeader.biHeight = h;
  info->bmiHeader.biPlanes = 1;
  info->bmiHeader.biBitCount = WORD(bits);
  info->bmiHeader.biCompression = compression;
  return info;
}

// A pixel written through the section's memory reads back through a DC, in every layout.
TEST(DibSection, PixelsWrittenThroughMemoryAreDrawn) {
  // Pixel bytes are little-endian: 0x1F, 0x7C is 0x7C1F, which in 5-5-5 is red 31, green 0, blue
  // 31, widened to 0xFF00FF. In 24 bits the order is blue, green, red, so 01 02 03 reads as
  // 0x030201.
  struct Case {
    int bits;
    DWORD compression;
    std::uint32_t masks[3];
    std::vector<std::uint8_t> pixel;  // bytes of pixel (0, bottom row)
    std::uint32_t rgb;
  } cases[] = {
      {16, BI_RGB, {}, {0x1F, 0x7C}, 0xFF00FF},                           // 5-5-5: red + blue
      {16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}, {0xE0, 0x07}, 0x00FF00},  // 5-6-5 green
      {24, BI_RGB, {}, {0x01, 0x02, 0x03}, 0x030201},
      {32, BI_RGB, {}, {0x10, 0x20, 0x30, 0}, 0x302010},
      {8, BI_RGB, {}, {1}, 0x405060},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    std::vector<std::uint8_t> block;
    BITMAPINFO* info = infoFor(block, 3, 2, c.bits, c.compression);
    std::memcpy(info->bmiColors, c.masks, sizeof c.masks);
    if (c.bits == 8) {
      // The pixel byte 1 picks the second entry, whose bytes run blue, green, red: 60 50 40 is
      // 0x405060. Entry 0 stays black, which the check of the top row needs.
      info->bmiHeader.biClrUsed = 2;
      (&info->bmiColors[0])[1] = RGBQUAD{0x60, 0x50, 0x40, 0};
    }
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(section, nullptr);
    ASSERT_NE(bits, nullptr);
    std::memcpy(bits, c.pixel.data(), c.pixel.size());  // bottom-up: the first row is the bottom one
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, section);
    EXPECT_EQ(rgbOf(GetPixel(dc, 0, 1)), c.rgb);
    EXPECT_EQ(rgbOf(GetPixel(dc, 0, 0)), 0u);  // the top row is still zero
    // The section is taken out of the DC first, since a bitmap still selected into one cannot be
    // deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(section);
  }
}

TEST(DibBits, SetThenGetGivesTheSameRows) {
  std::vector<std::uint8_t> block;
  BITMAPINFO* info = infoFor(block, 5, 3, 24);
  // Five pixels of 3 bytes make 15, padded to 16 a row. The loop keeps each sixteenth byte 0,
  // because the padding takes part in the comparison.
  std::vector<std::uint8_t> rows(16 * 3);
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = std::uint8_t(i % 16 < 15 ? i * 7 : 0);
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 5, 3);
  EXPECT_EQ(SetDIBits(screen, bitmap, 0, 3, rows.data(), info, DIB_RGB_COLORS), 3);
  // The fill differs from the zero padding, so a pad byte that GetDIBits left unwritten would fail
  // the comparison.
  std::vector<std::uint8_t> back(rows.size(), 0xEE);
  EXPECT_EQ(GetDIBits(screen, bitmap, 0, 3, back.data(), info, DIB_RGB_COLORS), 3);
  EXPECT_EQ(back, rows);
  // A header the layer cannot read is refused.
  info->bmiHeader.biBitCount = 7;
  EXPECT_EQ(SetDIBits(screen, bitmap, 0, 3, rows.data(), info, DIB_RGB_COLORS), 0);
  DeleteObject(bitmap);
  ReleaseDC(nullptr, screen);
}

TEST(PngWriter, WritesThePixelsOfAnySurface) {
  // Pure red and pure blue are full 5-bit channels, which widen to exactly 255, so the 16-bit
  // format loses nothing here.
  platform::gfx::Surface s(3, 2, platform::gfx::PixelFormat::Rgb565);
  s.setRgb(0, 0, 0xFF0000);
  s.setRgb(2, 1, 0x0000FF);
  std::string png = platform::gfx::encodePng(s);
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()));
  // Set between the two calls: the first fills in the file's own format, and both the buffer size
  // and the layout of the finished read follow the value put here.
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
  EXPECT_EQ(image.width, 3u);
  EXPECT_EQ(image.height, 2u);
  // The first three bytes are the top left pixel and the last three the bottom right one, so a
  // flipped picture would fail too.
  EXPECT_EQ((std::vector<std::uint8_t>(pixels.begin(), pixels.begin() + 3)), (std::vector<std::uint8_t>{255, 0, 0}));
  EXPECT_EQ((std::vector<std::uint8_t>(pixels.end() - 3, pixels.end())), (std::vector<std::uint8_t>{0, 0, 255}));
}

}  // namespace
