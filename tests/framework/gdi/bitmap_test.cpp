/*
 * Tests qkCBitmap and its DIB helpers end to end. BMP bytes come from testbmp::build, go to a
 * temporary directory where a path is needed, are loaded, and are read back through pictureOf for
 * comparison with the source picture. Failures are observed through bitmapErrorOf, which turns a
 * thrown error into an integer. The BitmapFile tests share a fixture that supplies the directory;
 * the header and copy tests need no files.
 */
#include "framework/gdi/bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "framework/base/file.h"
#include "framework/gdi/dc.h"
#include "platform/gfx/surface.h"
#include "tests/framework/gdi/bmp_builder.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/temp_dir.h"

namespace {

// Appends pixels row by row from the top, so pixel (x, y) lands at rgb[y * width + x], the layout
// testbmp::Picture uses. The bitmap must not be selected into another DC during the call, because
// GDI allows it in one at a time.
testbmp::Picture pictureOf(HBITMAP bitmap) {
  BITMAP info;
  EXPECT_TRUE(GetObjectA(bitmap, sizeof info, &info));
  testbmp::Picture p{info.bmWidth, info.bmHeight, {}};
  qkCMemoryDC dc(nullptr);
  HGDIOBJ previous = SelectObject(dc, bitmap);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) p.rgb.push_back(platform::gfx::rgbOf(GetPixel(dc, x, y)));
  SelectObject(dc, previous);
  return p;
}

// Code of the qkCBitmapError that f throws, -1 when it throws none, -2 for another error.
template <typename F>
int bitmapErrorOf(F f) {
  try {
    f();
  } catch (qkCError* error) {
    // Errors are thrown as pointers, so the catcher owns the object and reads the code before
    // deleting it. An error of another class makes the cast null and gives -2.
    int code = dynamic_cast<qkCBitmapError*>(error) ? error->getCode() : -2;
    delete error;
    return code;
  }
  return -1;
}

class BitmapFile : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const std::string& bytes) {
    std::string path = dir.file(name);
    TempDir::writeFile(path, bytes);
    return path;
  }
  TempDir dir;
};

TEST_F(BitmapFile, EveryHeaderFormAndDepthLoadsTheSamePicture) {
  testbmp::Picture picture = testbmp::checkerboard(13, 9);  // odd width: rows need padding
  // The checkerboard's four colours fit a 4-bit palette, and 13 pixels need padding at each depth
  // used: 39 bytes become 40 at 24 bits, 13 become 16 at 8 bits, and 7 become 8 at 4 bits.
  struct Case {
    testbmp::Header header;
    int bitCount;
    bool fileHeader;
    bool storeColorsUsed;
  } cases[] = {
      {testbmp::Header::Info, 24, true, false}, {testbmp::Header::Os2, 24, true, false},
      {testbmp::Header::Os2, 8, true, false},   {testbmp::Header::Info, 8, true, false},
      {testbmp::Header::Info, 4, true, true},   {testbmp::Header::Os2, 4, false, false},
      {testbmp::Header::Info, 8, false, false}, {testbmp::Header::V4, 24, true, false},
      {testbmp::Header::V5, 8, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "header " << int(c.header) << " bits " << c.bitCount << " file header " << c.fileHeader);
    testbmp::Options options;
    options.header = c.header;
    options.bitCount = c.bitCount;
    options.fileHeader = c.fileHeader;
    options.storeColorsUsed = c.storeColorsUsed;
    qkCBitmap bitmap;
    bitmap.loadFile(write("p.bmp", testbmp::build(picture, options)).c_str());
    ASSERT_NE(bitmap.getHandle(), nullptr);
    EXPECT_EQ(bitmap.getSize().cx, 13);
    EXPECT_EQ(bitmap.getSize().cy, 9);
    EXPECT_EQ(pictureOf(bitmap).rgb, picture.rgb);
  }
}

TEST_F(BitmapFile, PackedDibHasTheComputedSizeAndFullColourTable) {
  testbmp::Picture picture = testbmp::checkerboard(5, 3);
  // storedSize is written to the file's biSizeImage; 7 and 999999 do not match the pixels, and the
  // result must still follow from the dimensions. For 5 x 3 pixels that is 8 * 3 = 24 bytes at 8
  // bits, 16 * 3 = 48 at 24 bits and 4 * 3 = 12 at 1 bit.
  struct Case {
    int bitCount;
    std::uint32_t storedSize;
    DWORD colours;
  } cases[] = {{8, 0, 256}, {8, 7, 256}, {24, 999999, 0}, {1, 0, 2}};
  for (const Case& c : cases) {
    testbmp::Picture p = picture;
    // One bit allows two palette entries. Turning every colour but white into black keeps the
    // picture within that limit; here red and green both become black.
    if (c.bitCount == 1) std::replace_if(p.rgb.begin(), p.rgb.end(), [](std::uint32_t v) { return v != 0xFFFFFF; }, 0u);
    testbmp::Options options;
    options.bitCount = c.bitCount;
    options.sizeImage = c.storedSize;
    qkCFile file(write("p.bmp", testbmp::build(p, options)).c_str(), qkCFile::ReadExisting);
    qkPackedDib* dib = qkCBitmap::readDib(file);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(dib->biSize, 40u);
    EXPECT_EQ(dib->biClrUsed, c.colours);
    EXPECT_EQ(dib->biSizeImage, platform::gfx::dibRowBytes(5, c.bitCount) * 3);
    // readDib hands over a block that the caller releases with free, not delete.
    std::free(dib);
  }
}

TEST_F(BitmapFile, LoadFileRectCutsTheRectangle) {
  testbmp::Picture picture = testbmp::checkerboard(64, 32);
  qkCBitmap bitmap;
  // The right and bottom edges are exclusive, so the cut is 48 - 24 = 24 wide and 20 high, and its
  // pixel (x, y) is sheet pixel (x + 24, y).
  bitmap.loadFileRect(write("p.bmp", testbmp::build(picture, {})).c_str(), RECT{24, 0, 48, 20});
  ASSERT_EQ(bitmap.getSize().cx, 24);
  ASSERT_EQ(bitmap.getSize().cy, 20);
  testbmp::Picture cut = pictureOf(bitmap);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 24; ++x) ASSERT_EQ(cut.rgb[y * 24 + x], picture.rgb[y * 64 + x + 24]) << x << "," << y;
}

// A sheet is kept for the next cut while its file is unchanged, which is judged by its size and
// time: a file rewritten with both unchanged shows whether a cut was served from a kept sheet. Small
// sheets are kept; a large one is read again at every cut, so that it holds no memory afterwards.
TEST_F(BitmapFile, LoadFileRectKeepsSmallSheetsOnly) {
  const struct {
    const char* name;
    int width, height;
    bool kept;
  } cases[] = {{"small.bmp", 64, 32, true}, {"large.bmp", 1024, 512, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testbmp::Picture first = testbmp::checkerboard(c.width, c.height);
    testbmp::Picture second = first;
    for (std::uint32_t& rgb : second.rgb) rgb ^= 0x00FFFFFF;
    const std::string path = write(c.name, testbmp::build(first, {}));
    const RECT piece{8, 4, 24, 12};
    qkCBitmap before;
    before.loadFileRect(path.c_str(), piece);
    const auto written = std::filesystem::last_write_time(path);
    write(c.name, testbmp::build(second, {}));
    // The time saved before the rewrite is put back after it; otherwise the new timestamp would
    // reveal the change and the kept sheet would not be served.
    std::filesystem::last_write_time(path, written);
    qkCBitmap after;
    after.loadFileRect(path.c_str(), piece);
    const testbmp::Picture cut = pictureOf(after);
    ASSERT_EQ(cut.rgb.size(), 16u * 8u);
    // Index 4 * width + 8 is the piece's top left corner, sheet pixel (8, 4). Its colour index is
    // (8/4 + 4/4) % 4 = 3, white in the first picture and black in the inverted one.
    EXPECT_EQ(cut.rgb[0], (c.kept ? first : second).rgb[4 * c.width + 8]);
    EXPECT_EQ(pictureOf(before).rgb[0], first.rgb[4 * c.width + 8]);
  }
}

// A large sheet is not kept, so only the piece's rows are read from it: the piece must be the same
// whichever way up the rows are stored and whatever their depth, and a piece reaching out of the
// sheet is cut as from the whole picture.
TEST_F(BitmapFile, LoadFileRectCutsPiecesOfALargeSheetByItsRows) {
  testbmp::Picture picture{600, 500, {}};
  // Red depends on both coordinates, so no two pixels share a colour and a misplaced row or column
  // shows. In row 0, x 0 and x 256 both have blue 0, but red 0 and 1792 % 251 = 35.
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) picture.rgb.push_back(std::uint32_t((x * 7 + y * 13) % 251) << 16 | std::uint32_t(y % 256) << 8 | std::uint32_t(x % 256));
  testbmp::Picture paletted = picture;
  for (std::uint32_t& rgb : paletted.rgb) rgb = (rgb & 0xF) * 0x111111;
  const std::string bottomUp = testbmp::build(picture, {});
  // The same picture stored top row first: a negative height and the rows in reading order.
  std::string topDown = bottomUp;
  {
    // Two bytes of the pixel offset are enough: it is 14 + 40 = 54 here, so the upper half is
    // zero.
    const std::uint32_t offset = std::uint8_t(topDown[10]) | std::uint8_t(topDown[11]) << 8;
    const std::size_t rowBytes = platform::gfx::dibRowBytes(picture.width, 24);
    const std::int32_t negative = -picture.height;
    std::memcpy(&topDown[22], &negative, 4);
    for (int y = 0; y < picture.height; ++y)
      std::memcpy(&topDown[offset + y * rowBytes], &bottomUp[offset + (picture.height - 1 - y) * rowBytes], rowBytes);
  }
  testbmp::Options eightBits;
  eightBits.bitCount = 8;
  const struct {
    const char* name;
    std::string bytes;
    const testbmp::Picture& picture;
  } sheets[] = {{"bottom_up.bmp", bottomUp, picture}, {"top_down.bmp", topDown, picture}, {"eight_bits.bmp", testbmp::build(paletted, eightBits), paletted}};
  const RECT pieces[] = {{0, 0, 224, 168}, {376, 332, 600, 500}, {13, 251, 77, 252}, {580, 490, 620, 510}, {-4, -3, 10, 9}};
  for (const auto& sheet : sheets) {
    const std::string path = write(sheet.name, sheet.bytes);
    for (const RECT& piece : pieces) {
      SCOPED_TRACE(testing::Message() << sheet.name << " piece " << piece.left << "," << piece.top << " to " << piece.right << "," << piece.bottom);
      // The reference takes the other route: decode the whole file, then copy the piece into a
      // bitmap of the piece's full size. Both routes must agree even outside the sheet.
      qkCBitmap whole;
      whole.loadFile(path.c_str());
      qkCBitmap expected;
      qkCWindowDC screen(nullptr);
      expected.createCompatible(screen, piece.right - piece.left, piece.bottom - piece.top);
      expected.copyFrom(0, 0, whole.getHandle(), piece);
      qkCBitmap cut;
      cut.loadFileRect(path.c_str(), piece);
      ASSERT_NE(cut.getHandle(), nullptr);
      EXPECT_EQ(pictureOf(cut.getHandle()).rgb, pictureOf(expected.getHandle()).rgb);
      // Both routes could share a mistake, so the corner is also compared with the source colours.
      // Pieces leaving the sheet are skipped, because {-4, -3} would give a negative index.
      if (piece.left >= 0 && piece.top >= 0 && piece.right <= 600 && piece.bottom <= 500) {
        EXPECT_EQ(pictureOf(cut.getHandle()).rgb[0], sheet.picture.rgb[piece.top * 600 + piece.left]);
      }
    }
  }
  // A sheet cut short is refused, as when it is read whole.
  const std::string shortSheet = write("short.bmp", bottomUp.substr(0, bottomUp.size() - 1));
  // The dropped byte belongs to pixel 599 of the top row, which is stored last. It lies outside
  // the 16 columns asked for, yet the sheet is refused all the same.
  qkCBitmap cut;
  EXPECT_EQ(bitmapErrorOf([&] { cut.loadFileRect(shortSheet.c_str(), RECT{0, 0, 16, 16}); }), qkCBitmapError::Create);
}

TEST_F(BitmapFile, LoadImageReadsAPictureInMemory) {
  testbmp::Picture picture = testbmp::checkerboard(8, 8);
  std::string bytes = testbmp::build(picture, {});
  qkCBitmap bitmap;
  bitmap.loadImage(bytes.data(), bytes.size());
  EXPECT_EQ(pictureOf(bitmap).rgb, picture.rgb);
  // The same image cut short is refused.
  EXPECT_EQ(bitmapErrorOf([&] { bitmap.loadImage(bytes.data(), bytes.size() - 1); }), qkCBitmapError::Create);
}

// Bad input must throw Create and leave the object as it was, through loadFile and loadImage
// alike. Patched positions count from the file start: 10 is the pixel offset, 14 the header size,
// 18 the width, 22 the height, 28 the bit count, 30 the compression and 46 the colours used.
TEST_F(BitmapFile, MalformedFilesAreRefusedAndTheHeldBitmapStays) {
  testbmp::Picture picture = testbmp::checkerboard(8, 4);
  std::string good = testbmp::build(picture, {});
  testbmp::Options eight;
  eight.bitCount = 8;
  std::string indexed = testbmp::build(picture, eight);
  // Little-endian fields written over the bytes at `at`.
  auto patch32 = [](std::string bytes, std::size_t at, std::uint32_t v) {
    const char field[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
    return bytes.replace(at, sizeof field, field, sizeof field);
  };
  // The bit count is a 16-bit field; a 32-bit write at 28 would also overwrite the compression at
  // 30.
  auto patch16 = [](std::string bytes, std::size_t at, unsigned v) {
    const char field[2] = {char(v & 0xFF), char((v >> 8) & 0xFF)};
    return bytes.replace(at, sizeof field, field, sizeof field);
  };
  // A width of 4000 asks for 12000 bytes a row while the file holds 24 * 4 = 96 bytes of pixels.
  // The cut colour table ends after 25 of its 256 entries.
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"file header only", good.substr(0, 14)},
      {"info header cut", good.substr(0, 30)},
      {"pixels cut", good.substr(0, good.size() - 5)},
      {"colour table cut", indexed.substr(0, 14 + 40 + 100)},
      {"header size 64", patch32(good, 14, 64)},
      {"zero width", patch32(good, 18, 0)},
      {"negative width", patch32(good, 18, 0xFFFFFFF0u)},
      {"huge size", patch32(patch32(good, 18, 0x7FFFFFFF), 22, 0x7FFFFFFF)},
      {"width past the pixels", patch32(good, 18, 4000)},
      {"bit count 7", patch16(good, 28, 7)},
      {"run-length compressed", patch32(indexed, 30, 1)},
      {"more colours than 8 bits index", patch32(indexed, 46, 300)},
      {"pixel offset past the end", patch32(good, 10, 0x10000000)},
  };
  std::string keptPath = write("kept.bmp", good);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qkCBitmap bitmap;
    bitmap.loadFile(keptPath.c_str());
    HBITMAP held = bitmap.getHandle();
    EXPECT_EQ(bitmapErrorOf([&] { bitmap.loadFile(write("bad.bmp", c.bytes).c_str()); }), qkCBitmapError::Create);
    EXPECT_EQ(bitmapErrorOf([&] { bitmap.loadImage(c.bytes.data(), c.bytes.size()); }), qkCBitmapError::Create);
    EXPECT_EQ(bitmap.getHandle(), held);
    EXPECT_EQ(pictureOf(bitmap).rgb, picture.rgb);
  }
}

TEST_F(BitmapFile, SharedPictureIsDecodedOncePerFileAndLivesWithItsHolders) {
  testbmp::Picture first = testbmp::checkerboard(8, 4);
  testbmp::Picture second = testbmp::checkerboard(6, 6);
  const std::string a = write("a.bmp", testbmp::build(first, {}));
  const std::string b = write("b.bmp", testbmp::build(second, {}));

  std::shared_ptr<const qkCBitmap> held = qkCBitmap::loadShared(a.c_str());
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(pictureOf(held->getHandle()).rgb, first.rgb);
  EXPECT_EQ(qkCBitmap::loadShared(a.c_str()), held);  // the same bitmap, not a second decode
  std::shared_ptr<const qkCBitmap> other = qkCBitmap::loadShared(b.c_str());
  EXPECT_NE(other, held);
  EXPECT_EQ(pictureOf(other->getHandle()).rgb, second.rgb);

  // A file changed on disk is decoded afresh; the old picture stays whole for those holding it.
  write("a.bmp", testbmp::build(second, {}));
  // The new content also differs in size, 54 + 20 * 6 = 174 bytes against 54 + 24 * 4 = 150, so
  // the change does not rest on the timestamp alone.
  std::shared_ptr<const qkCBitmap> changed = qkCBitmap::loadShared(a.c_str());
  EXPECT_NE(changed, held);
  EXPECT_EQ(pictureOf(changed->getHandle()).rgb, second.rgb);
  EXPECT_EQ(pictureOf(held->getHandle()).rgb, first.rgb);

  // The last holder frees the bitmap; loading again decodes a new one.
  HBITMAP freed = changed->getHandle();
  // A weak pointer does not own, so it expires on the reset only if loadShared keeps no strong
  // reference.
  std::weak_ptr<const qkCBitmap> watch = changed;
  changed.reset();
  EXPECT_TRUE(watch.expired());
  BITMAP info;
  // GetObjectA fails for a deleted handle. This must run before the next load, which could receive
  // the same handle value.
  EXPECT_FALSE(GetObjectA(freed, sizeof info, &info));
  changed = qkCBitmap::loadShared(a.c_str());
  EXPECT_EQ(pictureOf(changed->getHandle()).rgb, second.rgb);

  // A missing or unreadable file throws as loadFile does, and is never kept.
  EXPECT_EQ(bitmapErrorOf([&] { qkCBitmap::loadShared(dir.file("none.bmp").c_str()); }), -2);
  const std::string bad = write("bad.bmp", "BM not a picture");
  EXPECT_EQ(bitmapErrorOf([&] { qkCBitmap::loadShared(bad.c_str()); }), qkCBitmapError::Create);
}

TEST_F(BitmapFile, MissingFileRaisesTheFileErrorAndReportsTheBitmapText) {
  qkCBitmap bitmap;
  EXPECT_EQ(bitmapErrorOf([&] { bitmap.loadFile(dir.file("none.bmp").c_str()); }), -2);
  MessageBoxRecorder boxes;
  qkCBitmapError(qkCBitmapError::Create, "pic.bmp").report(nullptr);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "ビットマップの作成に失敗しました");
  EXPECT_EQ(boxes.boxes()[0].caption, "pic.bmp");
}

TEST(BitmapHeader, ColourCountsFollowTheHeaderForm) {
  // With no stored count, a palette depth has 2 to the power of bits entries of 4 bytes, or of 3
  // under the 12-byte header: 256 * 3 = 768. A stored 12 replaces the 256. Of 0x10005 only the low
  // 16 bits count, giving 5 entries and 20 bytes.
  struct Case {
    std::uint32_t size;
    int bits;
    std::uint32_t used;
    int count;
    int tableBytes;
  } cases[] = {{40, 1, 0, 2, 8}, {40, 4, 0, 16, 64}, {40, 8, 0, 256, 1024}, {40, 8, 12, 12, 48},
               {40, 24, 0, 0, 0}, {12, 8, 0, 256, 768}, {40, 8, 0x10005, 5, 20}};
  for (const Case& c : cases) {
    std::uint8_t header[40] = {};
    std::memcpy(header, &c.size, 4);
    std::uint16_t bits = std::uint16_t(c.bits);
    // The bit count is at offset 10 in the 12-byte header and at 14 in the 40-byte one.
    std::memcpy(header + (c.size == 12 ? 10 : 14), &bits, 2);
    if (c.size == 40) std::memcpy(header + 32, &c.used, 4);
    EXPECT_EQ(getDibColorCount(header), c.count);
    EXPECT_EQ(getDibColorTableSize(header), c.tableBytes);
  }
  EXPECT_EQ(bitmapErrorOf([] { qkCBitmap::normalizeInfoHeader(nullptr, nullptr); }), qkCBitmapError::Create);
}

TEST(BitmapCopy, CopyFromAndStretchDraw) {
  HDC screenDC = GetDC(nullptr);
  qkCBitmap source, target;
  source.createCompatible(screenDC, 16, 16);
  target.createCompatible(screenDC, 32, 32);
  ReleaseDC(nullptr, screenDC);
  {
    // The DC ends with this block, which frees the source for copyFrom. fillRect includes its end
    // coordinates, so 4 to 7 paints a 4 x 4 red square.
    qkCMemoryDC dc(nullptr);
    SelectObject(dc, source.getHandle());
    dc.fillRect(0, 0, 15, 15, RGB(0, 0, 0));
    dc.fillRect(4, 4, 7, 7, RGB(255, 0, 0));
  }
  // RECT excludes its right and bottom edges, so this is exactly the red square, landing on 10 to
  // 13. Pixel (14, 14) keeps the 0 of the new bitmap.
  target.copyFrom(10, 10, source, RECT{4, 4, 8, 8});
  testbmp::Picture copied = pictureOf(target);
  EXPECT_EQ(copied.rgb[10 * 32 + 10], 0xFF0000u);
  EXPECT_EQ(copied.rgb[13 * 32 + 13], 0xFF0000u);
  EXPECT_EQ(copied.rgb[14 * 32 + 14], 0u);

  // 16 x 16 into 32 x 32 doubles every pixel, and the black-keyed form keeps what was under black.
  qkCMemoryDC dc(nullptr);
  SelectObject(dc, target.getHandle());
  dc.fillRect(0, 0, 31, 31, RGB(0, 0, 255));
  source.stretchDrawTransparent(dc, RECT{0, 0, 32, 32}, RECT{0, 0, 16, 16}, RGB(0, 0, 0));
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      // Source columns 4 to 7 double to 8 to 15. Pixels are read from this DC because target is
      // still selected in it.
      bool red = x >= 8 && x < 16 && y >= 8 && y < 16;
      ASSERT_EQ(platform::gfx::rgbOf(GetPixel(dc, x, y)), red ? 0xFF0000u : 0x0000FFu) << x << "," << y;
    }
  source.stretchDraw(dc, RECT{0, 0, 32, 32}, RECT{0, 0, 16, 16});
  EXPECT_EQ(platform::gfx::rgbOf(GetPixel(dc, 7, 7)), 0u);
  EXPECT_EQ(platform::gfx::rgbOf(GetPixel(dc, 8, 8)), 0xFF0000u);
}

}  // namespace
