// Pictures from outside decoded to pixels and packed as a DIB: sound PNG, BMP and JPEG files give
// their pixels, anything else a refusal with the result left as it was.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx/dib.h"
#include "platform/gfx/image_files.h"
#include "platform/gfx/picture_decode.h"
#include "platform/gfx/surface.h"
#include "tests/support/jpeg_in_memory.h"

// After the headers that declare the size_t and FILE it uses.
#include <jpeglib.h>

namespace {

using platform::gfx::Picture;
using platform::gfx::PictureLimits;
using platform::gfx::PictureRefusal;
using platform::gfx::PixelFormat;
using platform::gfx::Surface;
using Bytes = std::vector<std::uint8_t>;

// A 3 x 2 picture with a different colour in each pixel.
constexpr std::uint32_t kColours[6] = {0xFF0000, 0x00FF00, 0x0000FF, 0x102030, 0xFFFFFF, 0x808000};

Surface sampleSurface() {
  Surface s(3, 2, PixelFormat::Xrgb32);
  for (int i = 0; i < 6; ++i) s.setRgb(i % 3, i / 3, kColours[i]);
  return s;
}

Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }
Bytes samplePng() { return bytesOf(platform::gfx::encodePng(sampleSurface())); }
Bytes sampleBmp() { return bytesOf(platform::gfx::encodeBmp(sampleSurface())); }

// A PNG of RGBA pixels, written by libpng's own writer.
Bytes rgbaPng(int width, int height, const std::vector<std::uint8_t>& rgba) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr)) return {};
  Bytes out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr)) return {};
  out.resize(size);
  return out;
}

// The PNG with the width and height of its header replaced (and the header's checksum made good).
Bytes withPngSize(Bytes png, std::uint32_t width, std::uint32_t height) {
  for (int i = 0; i < 4; ++i) {
    png[16 + i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
    png[20 + i] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
  }
  const std::uint32_t crc = static_cast<std::uint32_t>(crc32(crc32(0, nullptr, 0), png.data() + 12, 17));
  for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
  return png;
}

// Checked writes: a patch past the end of the bytes is a fault of the test, not a new file.
void put16(Bytes& b, std::size_t at, std::uint16_t v) {
  b.at(at) = static_cast<std::uint8_t>(v);
  b.at(at + 1) = static_cast<std::uint8_t>(v >> 8);
}
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.at(at + i) = static_cast<std::uint8_t>(v >> (8 * i));
}

// A BMP file: file header, a header of headerSize bytes (40 or more), then the table and the rows.
Bytes bmpFile(std::uint32_t headerSize, std::int32_t width, std::int32_t height, std::uint16_t bits,
              std::uint32_t compression, const Bytes& tableAndRows, std::uint32_t colours = 0) {
  Bytes b(14 + headerSize, 0);
  b[0] = 'B';
  b[1] = 'M';
  put32(b, 2, static_cast<std::uint32_t>(b.size() + tableAndRows.size()));
  put32(b, 14, headerSize);
  put32(b, 18, static_cast<std::uint32_t>(width));
  put32(b, 22, static_cast<std::uint32_t>(height));
  put16(b, 26, 1);
  put16(b, 28, bits);
  put32(b, 30, compression);
  put32(b, 46, colours);
  b.insert(b.end(), tableAndRows.begin(), tableAndRows.end());
  return b;
}

// Sets the file header's offset of the rows.
Bytes withRowsAt(Bytes b, std::uint32_t offset) {
  put32(b, 10, offset);
  return b;
}

// An 8 x 8 grey progressive JPEG of the first `scans` scans of a script that refines every
// coefficient bit by bit, one coefficient a scan: sound JPEG of 704 scans in all.
Bytes progressiveJpeg(int scans) {
  constexpr int kTopBit = 10;  // the highest successive-approximation bit an 8-bit encoder takes
  std::vector<jpeg_scan_info> script;
  for (int k = 0; k < 64; ++k) {
    script.push_back({1, {0, 0, 0, 0}, k, k, 0, kTopBit});
    for (int bit = kTopBit; bit > 0; --bit) script.push_back({1, {0, 0, 0, 0}, k, k, bit, bit - 1});
  }
  script.resize(static_cast<std::size_t>(scans));
  return encodeJpegInMemory(
      8, 8, false,
      [](int y, unsigned char* row) {
        for (int x = 0; x < 8; ++x) row[x] = static_cast<unsigned char>(16 * x + 8 * y);
      },
      [&](jpeg_compress_struct& info) {
        info.scan_info = script.data();
        info.num_scans = scans;
      });
}

PictureRefusal decode(const char* kind, const Bytes& b, Picture& out, const PictureLimits& limits = {}) {
  const std::string k = kind;
  if (k == "png") return platform::gfx::decodePng(b.data(), b.size(), limits, out);
  if (k == "bmp") return platform::gfx::decodeBmp(b.data(), b.size(), limits, out);
  return platform::gfx::decodeJpeg(b.data(), b.size(), limits, out);
}

TEST(PictureDecode, SoundPngAndBmpFilesGiveTheirPixels) {
  for (const char* kind : {"png", "bmp"}) {
    Picture p;
    ASSERT_EQ(decode(kind, std::string(kind) == "png" ? samplePng() : sampleBmp(), p), PictureRefusal::None) << kind;
    ASSERT_EQ(p.width, 3) << kind;
    ASSERT_EQ(p.height, 2) << kind;
    for (int i = 0; i < 6; ++i) EXPECT_EQ(p.pixels[i], kColours[i]) << kind << " pixel " << i;
  }
}

// Transparent parts of a PNG lie on white; half-transparent ones are mixed with it.
TEST(PictureDecode, TransparencyLiesOnWhite) {
  Picture p;
  ASSERT_EQ(decode("png", rgbaPng(3, 1, {0, 0, 0, 0, 200, 0, 0, 255, 0, 0, 0, 128}), p), PictureRefusal::None);
  EXPECT_EQ(p.pixels[0], 0xFFFFFFu);
  EXPECT_EQ(p.pixels[1], 0xC80000u);
  for (int shift : {0, 8, 16}) {
    const int channel = static_cast<int>((p.pixels[2] >> shift) & 0xFF);
    EXPECT_GT(channel, 0x40) << shift;
    EXPECT_LT(channel, 0xF0) << shift;
  }
}

// The BMP variants other programs write: a palette with top-down rows, colour masks in a version 5
// header, 1-bit rows, the 12-byte header of the oldest files.
TEST(PictureDecode, BmpVariants) {
  {
    // 8 bits, two-entry palette, top-down (negative height), rows padded to 4 bytes.
    Bytes tableAndRows{0x00, 0x00, 0xFF, 0, 0xFF, 0x00, 0x00, 0, 1, 0, 1, 0, 0, 1, 0, 0};
    Bytes b = withRowsAt(bmpFile(40, 3, -2, 8, BI_RGB, tableAndRows, 2), 14 + 40 + 8);
    Picture p;
    ASSERT_EQ(decode("bmp", b, p), PictureRefusal::None);
    EXPECT_EQ(p.pixels, (std::vector<std::uint32_t>{0x0000FF, 0xFF0000, 0x0000FF, 0xFF0000, 0x0000FF, 0xFF0000}));
  }
  {
    // 32 bits with the masks of a version 5 header (red in the low byte), bottom-up.
    Bytes rows(2 * 4);
    put32(rows, 0, 0x000000FF);  // bottom row: red
    put32(rows, 4, 0x0000FF00);  // top row: green
    Bytes b = withRowsAt(bmpFile(124, 1, 2, 32, BI_BITFIELDS, rows), 14 + 124);
    put32(b, 14 + 40, 0x000000FF);
    put32(b, 14 + 44, 0x0000FF00);
    put32(b, 14 + 48, 0x00FF0000);
    Picture p;
    ASSERT_EQ(decode("bmp", b, p), PictureRefusal::None);
    EXPECT_EQ(p.pixels, (std::vector<std::uint32_t>{0x00FF00, 0xFF0000}));
  }
  {
    // 1 bit, black and white palette.
    Bytes tableAndRows{0, 0, 0, 0, 255, 255, 255, 0, 0xA0, 0, 0, 0};
    Bytes b = withRowsAt(bmpFile(40, 3, 1, 1, BI_RGB, tableAndRows), 14 + 40 + 8);
    Picture p;
    ASSERT_EQ(decode("bmp", b, p), PictureRefusal::None);
    EXPECT_EQ(p.pixels, (std::vector<std::uint32_t>{0xFFFFFF, 0x000000, 0xFFFFFF}));
  }
  {
    // The 12-byte header, 24 bits.
    Bytes b(14 + 12, 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 10, 14 + 12);
    put32(b, 14, 12);
    put16(b, 18, 1);
    put16(b, 20, 1);
    put16(b, 22, 1);
    put16(b, 24, 24);
    b.insert(b.end(), {0x30, 0x20, 0x10, 0});
    Picture p;
    ASSERT_EQ(decode("bmp", b, p), PictureRefusal::None);
    EXPECT_EQ(p.pixels, std::vector<std::uint32_t>{0x102030});
  }
}

// Every bad input is refused with its reason, and the picture held before stays.
TEST(PictureDecode, BadInputsAreRefusedAndLeaveThePictureAsItWas) {
  const Bytes png = samplePng(), bmp = sampleBmp();
  Bytes truncatedPng(png.begin(), png.end() - 20);
  Bytes badIdat = png;
  badIdat[badIdat.size() - 20] ^= 0x55;  // inside the image data: its checksum no longer fits
  Bytes shortRows(bmp.begin(), bmp.end() - 1);
  Bytes hugeBmp = bmp;
  put32(hugeBmp, 18, 9000);
  Bytes rle = bmp;
  put16(rle, 28, 8);
  put32(rle, 30, BI_RLE8);
  Bytes pngInBmp = bmp;
  put32(pngInBmp, 30, 5);
  Bytes oddHeader = bmp;
  put32(oddHeader, 14, 64);
  Bytes zeroHeader = bmp;
  put32(zeroHeader, 14, 0);
  Bytes planes = bmp;
  put16(planes, 26, 2);
  Bytes oddDepth = bmp;
  put16(oddDepth, 28, 7);
  Bytes negativeWidth = bmp;
  put32(negativeWidth, 18, static_cast<std::uint32_t>(-3));
  Bytes lowestHeight = bmp;
  put32(lowestHeight, 22, 0x80000000u);
  Bytes rowsPastEnd = withRowsAt(bmp, static_cast<std::uint32_t>(bmp.size()));
  Bytes rowsInHeader = withRowsAt(bmp, 20);
  Bytes tablePastEnd = bmpFile(40, 1, 1, 8, BI_RGB, {0, 0, 0, 0}, 200);
  Bytes bitfieldsCut = bmpFile(40, 1, 1, 32, BI_BITFIELDS, {});
  Bytes zeroMasks = withRowsAt(bmpFile(40, 1, 1, 32, BI_BITFIELDS, Bytes(16, 0)), 14 + 40 + 12);
  struct Case {
    const char* kind;
    Bytes bytes;
    PictureRefusal refusal;
    const char* what;
  } cases[] = {
      {"png", {}, PictureRefusal::Malformed, "empty"},
      {"png", bytesOf("\x89PNG\r\n\x1a\n"), PictureRefusal::Malformed, "a signature alone"},
      {"png", bmp, PictureRefusal::Malformed, "a BMP"},
      {"png", truncatedPng, PictureRefusal::Malformed, "truncated"},
      {"png", badIdat, PictureRefusal::Malformed, "corrupt image data"},
      {"png", withPngSize(png, 0, 2), PictureRefusal::Malformed, "no width"},
      {"png", withPngSize(png, 9000, 2), PictureRefusal::TooLarge, "too wide"},
      {"png", withPngSize(png, 8000, 8000), PictureRefusal::TooLarge, "too many pixels"},
      {"png", withPngSize(png, 0x7FFFFFFF, 0x7FFFFFFF), PictureRefusal::TooLarge, "the largest size a PNG can say"},
      {"png", withPngSize(png, 300, 200), PictureRefusal::Malformed, "more pixels than its data"},
      {"bmp", {}, PictureRefusal::Malformed, "empty"},
      {"bmp", png, PictureRefusal::Malformed, "a PNG"},
      {"bmp", Bytes(bmp.begin(), bmp.begin() + 30), PictureRefusal::Malformed, "a header cut short"},
      {"bmp", shortRows, PictureRefusal::Malformed, "a row cut short"},
      {"bmp", hugeBmp, PictureRefusal::TooLarge, "too wide"},
      {"bmp", rle, PictureRefusal::Unsupported, "run-length rows"},
      {"bmp", pngInBmp, PictureRefusal::Unsupported, "a PNG inside"},
      {"bmp", oddHeader, PictureRefusal::Unsupported, "an OS/2 version 2 header"},
      {"bmp", zeroHeader, PictureRefusal::Malformed, "a header of no size"},
      {"bmp", planes, PictureRefusal::Malformed, "two planes"},
      {"bmp", oddDepth, PictureRefusal::Malformed, "7 bits per pixel"},
      {"bmp", negativeWidth, PictureRefusal::Malformed, "negative width"},
      {"bmp", lowestHeight, PictureRefusal::TooLarge, "the lowest height there is"},
      {"bmp", rowsPastEnd, PictureRefusal::Malformed, "rows past the end"},
      {"bmp", rowsInHeader, PictureRefusal::Malformed, "rows inside the header"},
      {"bmp", tablePastEnd, PictureRefusal::Malformed, "a colour table past the end"},
      {"bmp", bitfieldsCut, PictureRefusal::Malformed, "masks cut off"},
      {"bmp", zeroMasks, PictureRefusal::Malformed, "empty masks"},
      {"jpeg", {}, PictureRefusal::Malformed, "empty"},
      {"jpeg", png, PictureRefusal::Malformed, "a PNG"},
      {"jpeg", {0xFF, 0xD8, 0xFF, 0xC0, 0x00}, PictureRefusal::Malformed, "a frame header cut short"},
  };
  for (const Case& c : cases) {
    Picture kept;
    kept.width = 1;
    kept.height = 1;
    kept.pixels = {0x123456};
    EXPECT_EQ(decode(c.kind, c.bytes, kept), c.refusal) << c.kind << ": " << c.what;
    EXPECT_EQ(kept.width, 1) << c.kind << ": " << c.what;
    EXPECT_EQ(kept.pixels, std::vector<std::uint32_t>{0x123456}) << c.kind << ": " << c.what;
  }
}

// A progressive JPEG of a hundred scans is decoded; one of more is refused before the decoder has
// gone through them, however small the picture, and the result is left as it was.
TEST(PictureDecode, AJpegOfTooManyScansIsRefused) {
  struct Case {
    int scans;
    PictureRefusal refusal;
  };
  for (const Case& c : {Case{11, PictureRefusal::None}, Case{100, PictureRefusal::None},
                        Case{101, PictureRefusal::Unsupported}, Case{704, PictureRefusal::Unsupported}}) {
    Picture p;
    p.width = 1;
    p.height = 1;
    p.pixels = {0x123456};
    const Bytes jpeg = progressiveJpeg(c.scans);
    ASSERT_EQ(decode("jpeg", jpeg, p), c.refusal) << c.scans << " scans";
    if (c.refusal != PictureRefusal::None) {
      EXPECT_EQ(p.width, 1) << c.scans << " scans";
      EXPECT_EQ(p.pixels, std::vector<std::uint32_t>{0x123456}) << c.scans << " scans";
      continue;
    }
    ASSERT_EQ(p.width, 8);
    ASSERT_EQ(p.height, 8);
    // Grey: the three channels agree.
    for (std::uint32_t pixel : p.pixels) {
      EXPECT_EQ(pixel >> 16, (pixel >> 8) & 0xFF);
      EXPECT_EQ(pixel >> 16, pixel & 0xFF);
    }
  }
}

// A JPEG of several scans needs the decoder's buffer of all its coefficients beside the picture:
// where the file, that buffer and the picture pass two copies of the largest picture accepted, it
// is refused before the buffer is taken. Full colour samples need twice the buffer of halved ones.
TEST(PictureDecode, AProgressiveJpegIsHeldWithinTwoCopiesOfTheLargestPicture) {
  PictureLimits limits;
  limits.maxSide = 256;
  limits.maxPixels = 256 * 192;
  auto smooth = [](int width, int height, bool progressive, bool fullColour) {
    return encodeJpegInMemory(
        width, height, true,
        [width](int y, unsigned char* row) {
          for (int x = 0; x < width; ++x) {
            row[3 * x] = static_cast<unsigned char>(x);
            row[3 * x + 1] = static_cast<unsigned char>(y);
            row[3 * x + 2] = 0x80;
          }
        },
        [progressive, fullColour](jpeg_compress_struct& info) {
          if (fullColour)
            for (int c = 0; c < info.num_components; ++c) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
          if (progressive) jpeg_simple_progression(&info);
        });
  };
  struct Case {
    int width, height;
    bool progressive, fullColour;
    PictureRefusal refusal;
  };
  // At the limit, 4:4:4: 6 bytes of coefficients and 4 of picture a pixel, past the budget of 8.
  for (const Case& c : {Case{256, 192, true, true, PictureRefusal::TooLarge}, Case{256, 96, true, true, PictureRefusal::None},
                        Case{256, 192, true, false, PictureRefusal::None}, Case{256, 192, false, true, PictureRefusal::None}}) {
    const Bytes jpeg = smooth(c.width, c.height, c.progressive, c.fullColour);
    Picture p;
    EXPECT_EQ(decode("jpeg", jpeg, p, limits), c.refusal)
        << c.width << "x" << c.height << (c.progressive ? " progressive" : " baseline") << (c.fullColour ? " 4:4:4" : " 4:2:0");
    if (c.refusal == PictureRefusal::None) EXPECT_EQ(p.width, c.width);
    else EXPECT_EQ(p.width, 0);
  }
}

// The caller's limits are the ones that count.
TEST(PictureDecode, TheCallersLimitsHold) {
  PictureLimits small;
  small.maxSide = 2;
  small.maxPixels = 100;
  Picture p;
  EXPECT_EQ(decode("png", samplePng(), p, small), PictureRefusal::TooLarge);
  EXPECT_EQ(decode("bmp", sampleBmp(), p, small), PictureRefusal::TooLarge);
  small.maxSide = 3;
  small.maxPixels = 5;
  EXPECT_EQ(decode("png", samplePng(), p, small), PictureRefusal::TooLarge);
  small.maxPixels = 6;
  EXPECT_EQ(decode("png", samplePng(), p, small), PictureRefusal::None);
}

// The packed DIB: a 40-byte 32-bit header, rows bottom-up, which the layer's DIB reader takes back
// to the same pixels.
TEST(PictureDecode, PackedDibHoldsThePictureBottomUp) {
  Picture p;
  ASSERT_EQ(decode("png", samplePng(), p), PictureRefusal::None);
  const Bytes dib = platform::gfx::packedDibOf(p);
  ASSERT_EQ(dib.size(), 40u + 3 * 2 * 4);
  BITMAPINFOHEADER h;
  std::memcpy(&h, dib.data(), sizeof h);
  EXPECT_EQ(h.biSize, 40u);
  EXPECT_EQ(h.biWidth, 3);
  EXPECT_EQ(h.biHeight, 2);
  EXPECT_EQ(h.biPlanes, 1);
  EXPECT_EQ(h.biBitCount, 32);
  EXPECT_EQ(h.biCompression, BI_RGB);
  EXPECT_EQ(h.biSizeImage, 24u);
  platform::gfx::DibLayout layout;
  ASSERT_TRUE(platform::gfx::describeDib(h, nullptr, layout));
  Surface back(3, 2, PixelFormat::Xrgb32);
  platform::gfx::decodeDibRows(layout, nullptr, dib.data() + 40, 0, 2, back);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(back.getRgb(i % 3, i / 3), kColours[i]) << i;
  EXPECT_TRUE(platform::gfx::packedDibOf(Picture()).empty());
}

}  // namespace
