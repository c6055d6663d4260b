#include <gtest/gtest.h>

#include <atomic>
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's allocation interface (its header is not installed with every compiler).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, std::size_t),
                                              void (*onFree)(const volatile void*));
std::size_t __sanitizer_get_allocated_size(const volatile void* block);
}
#define KRV_COUNTS_LIVE_BYTES 1
#endif

#include "editor/windows/map/underlay_picture.h"
#include "platform/backend/clipboard.h"
#include "platform/backend/clipboard_picture.h"
#include "platform/backend/host_clipboard.h"
#include "platform/gfx/ddraw.h"
#include "platform/gfx/image_files.h"
#include "platform/gfx/surface.h"
#include "tests/editor/document/document_fixture.h"
#include "tests/editor/windows/map/map_window_fixture.h"
#include "tests/support/plain_clipboard_bitmap.h"
#include "tests/support/temp_dir.h"
#include "tests/support/jpeg_in_memory.h"

namespace {

// A JPEG of one colour, encoded in memory.
std::vector<std::uint8_t> solidJpeg(int width, int height, std::uint8_t grey) {
  return encodeJpegInMemory(
      width, height, true, [&](int, unsigned char* row) { std::fill_n(row, static_cast<std::size_t>(width) * 3, grey); },
      [](jpeg_compress_struct& info) { jpeg_set_quality(&info, 100, TRUE); });
}

std::vector<std::uint8_t> greyJpeg() { return solidJpeg(2, 2, 0x80); }

// The frame header's height and width fields replaced (baseline or progressive).
std::vector<std::uint8_t> withFrameSize(std::vector<std::uint8_t> jpeg, int width, int height) {
  for (std::size_t i = 0; i + 9 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
      jpeg[i + 5] = static_cast<std::uint8_t>(height >> 8);
      jpeg[i + 6] = static_cast<std::uint8_t>(height);
      jpeg[i + 7] = static_cast<std::uint8_t>(width >> 8);
      jpeg[i + 8] = static_cast<std::uint8_t>(width);
      break;
    }
  return jpeg;
}

bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

TEST(UnderlayPicture, DecodesASoundJpegAndRefusesHostileOnes) {
  KRVMECUnderlayPicture picture;
  ASSERT_TRUE(decodeJpegPicture(greyJpeg(), picture));
  EXPECT_EQ(picture.width, 2);
  EXPECT_EQ(picture.height, 2);
  EXPECT_NEAR(static_cast<int>(picture.pixels[0] & 0xFF), 0x80, 1);

  std::vector<std::vector<std::uint8_t>> hostile;
  hostile.push_back({});
  hostile.push_back({0xFF, 0xD8, 0xFF});
  hostile.push_back(std::vector<std::uint8_t>(4096, 0xAB));
  std::vector<std::uint8_t> truncated = greyJpeg();
  truncated.resize(truncated.size() - 6);
  hostile.push_back(truncated);
  hostile.push_back(withFrameSize(greyJpeg(), 65535, 65535));  // promises far more than it holds
  hostile.push_back(withFrameSize(greyJpeg(), 0, 0));
  hostile.push_back(withFrameSize(greyJpeg(), 9000, 9000));  // beyond the accepted size
  for (std::size_t i = 0; i < hostile.size(); ++i) {
    KRVMECUnderlayPicture kept = picture;
    EXPECT_FALSE(decodeJpegPicture(hostile[i], kept)) << i;
    EXPECT_EQ(kept.width, 2) << "a refused picture leaves the old one " << i;
  }
}

TEST(UnderlayPicture, KindByExtensionLetter) {
  EXPECT_TRUE(isBmpUnderlayPath("map.bmp"));
  EXPECT_TRUE(isBmpUnderlayPath("MAP.Bmp"));
  EXPECT_FALSE(isBmpUnderlayPath("map.jpg"));
  EXPECT_FALSE(isBmpUnderlayPath("map.jpeg"));
  EXPECT_FALSE(isBmpUnderlayPath("map.png"));
  EXPECT_FALSE(isBmpUnderlayPath("b"));
}

#if defined(KRV_COUNTS_LIVE_BYTES)
// The bytes handed out by the allocator and not yet given back, in every thread, and their highest
// mark since the last start: counted through the address sanitizer's allocation hooks, which stay
// installed once installed.
class LiveBytes {
 public:
  static void start() {
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(&onMalloc, &onFree) != 0;
    EXPECT_TRUE(installed);
    s_peak = s_live.load();
  }
  static long long live() { return s_live.load(); }
  static long long peak() { return s_peak.load(); }

 private:
  static void onMalloc(const volatile void*, std::size_t size) {
    const long long now = s_live += static_cast<long long>(size);
    long long seen = s_peak.load();
    while (now > seen && !s_peak.compare_exchange_weak(seen, now)) {
    }
  }
  static void onFree(const volatile void* block) {
    s_live -= static_cast<long long>(__sanitizer_get_allocated_size(block));
  }
  static inline std::atomic<long long> s_live{0};
  static inline std::atomic<long long> s_peak{0};
};
#endif

using Underlay = MapWindowTest;

// Shown alone, blended at one half, dropped with a new map; a bad file leaves it in place.
TEST_F(Underlay, ModesBlendAndBadFiles) {
  useSmallTables();
  makeWindow();
  TempDir dir;
  const std::string good = dir.path() + "/grey.jpg", bad = dir.path() + "/bad.jpg";
  ASSERT_TRUE(writeFile(good, greyJpeg()));
  ASSERT_TRUE(writeFile(bad, {0xFF, 0xD8, 0xFF, 0xC0, 0x00}));
  map->postUnderlayPath(good.c_str());
  pump();
  ASSERT_TRUE(map->getDisplay()->hasUnderlay());
  doc->drawMode = KRVMECDrawUnderlay;
  send(WM_ED_CHILD_REFRESH, 0, 0);
  EXPECT_NEAR(static_cast<int>(clientPixel(100, 100) & 0xFF), 0x80, 1);
  // Blend: each channel the mean of map and picture.
  doc->drawMode = KRVMECDrawMap;
  send(WM_ED_CHILD_REFRESH, 0, 0);
  const std::uint32_t mapPixel = clientPixel(100, 100);
  doc->drawMode = KRVMECDrawBlend;
  send(WM_ED_CHILD_REFRESH, 0, 0);
  const std::uint32_t blended = clientPixel(100, 100);
  for (int shift : {0, 8, 16}) {
    const int expected = ((((mapPixel >> shift) & 0xFE) + 0x80) >> 1);
    EXPECT_NEAR(static_cast<int>((blended >> shift) & 0xFF), expected, 1) << shift;
  }
  map->postUnderlayPath(bad.c_str());
  pump();
  EXPECT_TRUE(map->getDisplay()->hasUnderlay());
  map->postUnderlayPath((dir.path() + "/missing.bmp").c_str());
  pump();
  EXPECT_TRUE(map->getDisplay()->hasUnderlay());
  EXPECT_EQ(boxes.boxes().size(), 1u) << "a file that cannot be opened is reported";
  send(WM_ED_MAP_NEW_MAP, 0, 0);
  EXPECT_FALSE(map->getDisplay()->hasUnderlay());
}

// A picture another window put on the desktop's clipboard becomes the underlay; with none there the
// paste changes nothing.
TEST_F(Underlay, APictureOnTheClipboardIsPastedAsTheUnderlay) {
  useSmallTables();
  makeWindow();
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  CloseClipboard();
  send(WM_ED_MAP_PASTE_UNDERLAY, 0, 0);
  EXPECT_FALSE(map->getDisplay()->hasUnderlay());
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));

  std::vector<std::uint32_t> red(64 * 48, 0x00D02010);
  HBITMAP picture = CreateBitmap(64, 48, 1, 32, red.data());
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  SetClipboardData(CF_BITMAP, picture);
  CloseClipboard();
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
  send(WM_ED_MAP_PASTE_UNDERLAY, 0, 0);
  ASSERT_TRUE(map->getDisplay()->hasUnderlay());
  doc->drawMode = KRVMECDrawUnderlay;
  send(WM_ED_CHILD_REFRESH, 0, 0);
  const std::uint32_t shown = clientPixel(100, 100);
  EXPECT_NEAR(static_cast<int>((shown >> 16) & 0xFF), 0xD0, 1);
  EXPECT_NEAR(static_cast<int>((shown >> 8) & 0xFF), 0x20, 1);
  EXPECT_NEAR(static_cast<int>(shown & 0xFF), 0x10, 1);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP)) << "the clipboard keeps its picture";
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  CloseClipboard();
}

// A picture another program put on the desktop's clipboard (as the SDL backend hands it on) becomes
// the underlay; one that cannot be read is refused in a notice and the underlay stays.
TEST_F(Underlay, AnotherProgramsPictureIsPastedAndABadOneRefused) {
  useSmallTables();
  makeWindow();
  platform::gfx::Surface blue(8, 8, platform::gfx::PixelFormat::Xrgb32);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) blue.setRgb(x, y, 0x1030C0);
  const std::string png = platform::gfx::encodePng(blue);
  platform::backend::HostPicture offered =
      platform::backend::pictureFromClipboardData("image/png", std::vector<std::uint8_t>(png.begin(), png.end()));
  platform::backend::HostClipboard host;
  host.hasPicture = [&offered] { return !offered.dib.empty() || !offered.refusal.empty(); };
  host.picture = [&offered] { return offered; };
  platform::backend::installHostClipboard(host);

  send(WM_ED_MAP_PASTE_UNDERLAY, 0, 0);
  ASSERT_TRUE(map->getDisplay()->hasUnderlay());
  doc->drawMode = KRVMECDrawUnderlay;
  send(WM_ED_CHILD_REFRESH, 0, 0);
  EXPECT_NEAR(static_cast<int>((clientPixel(100, 100) >> 16) & 0xFF), 0x10, 1);
  EXPECT_NEAR(static_cast<int>(clientPixel(100, 100) & 0xFF), 0xC0, 1);
  EXPECT_TRUE(boxes.boxes().empty());

  offered = platform::backend::pictureFromClipboardData("image/png", {0x89, 'P', 'N', 'G', 0, 0});
  send(WM_ED_MAP_PASTE_UNDERLAY, 0, 0);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "クリップボードの画像を下絵にできません。\n画像のデータが壊れています。");
  EXPECT_EQ(boxes.boxes()[0].caption, "注意");
  send(WM_ED_CHILD_REFRESH, 0, 0);
  EXPECT_NEAR(static_cast<int>(clientPixel(100, 100) & 0xFF), 0xC0, 1) << "the underlay stays";

  offered = platform::backend::HostPicture();
  send(WM_ED_MAP_PASTE_UNDERLAY, 0, 0);
  EXPECT_EQ(boxes.boxes().size(), 1u) << "no picture at all: nothing to say";
  platform::backend::installHostClipboard({});
}

// A picture whose surface cannot be made, pasted or loaded from a file, leaves the underlay shown
// before; the paste says why it failed.
TEST_F(Underlay, APictureWhoseSurfaceCannotBeMadeLeavesTheOldUnderlay) {
  useSmallTables();
  makeWindow();
  putPlainBitmapOnClipboard(0x00D02010);
  send(WM_ED_MAP_PASTE_UNDERLAY, 0, 0);
  ASSERT_TRUE(map->getDisplay()->hasUnderlay());
  doc->drawMode = KRVMECDrawUnderlay;
  const platform::gfx::DirectDrawSetup setup = platform::gfx::directDrawSetup();
  TempDir dir;
  const std::string bmp = dir.path() + "/blue.bmp";
  platform::gfx::Surface blue(8, 8, platform::gfx::PixelFormat::Xrgb32);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) blue.setRgb(x, y, 0x1030C0);
  ASSERT_TRUE(platform::gfx::writeBmpFile(blue, bmp));

  putPlainBitmapOnClipboard(0x001030C0);
  platform::gfx::DirectDrawSetup refusing = setup;
  refusing.refuseSurfaceCreations = 2;  // both attempts of one surface
  platform::gfx::setDirectDrawSetup(refusing);
  send(WM_ED_MAP_PASTE_UNDERLAY, 0, 0);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "クリップボードの画像を下絵にできません。\n描画用のサーフェスを作成できませんでした。");
  EXPECT_EQ(boxes.boxes()[0].caption, "注意");
  send(WM_ED_CHILD_REFRESH, 0, 0);
  EXPECT_NEAR(static_cast<int>((clientPixel(100, 100) >> 16) & 0xFF), 0xD0, 1) << "the pasted underlay stays";

  platform::gfx::setDirectDrawSetup(refusing);
  map->postUnderlayPath(bmp.c_str());
  pump();
  EXPECT_EQ(boxes.boxes().size(), 2u) << "the file's surface failure is reported";
  send(WM_ED_CHILD_REFRESH, 0, 0);
  EXPECT_NEAR(static_cast<int>((clientPixel(100, 100) >> 16) & 0xFF), 0xD0, 1) << "the pasted underlay stays";

  platform::gfx::setDirectDrawSetup(setup);
  send(WM_ED_MAP_PASTE_UNDERLAY, 0, 0);
  send(WM_ED_CHILD_REFRESH, 0, 0);
  EXPECT_NEAR(static_cast<int>(clientPixel(100, 100) & 0xFF), 0xC0, 1) << "the next paste takes the new picture";
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  CloseClipboard();
}

// Another program's picture at the size of a large scan, pasted as the underlay: each stage (the
// bytes taken from the clipboard, the decoded picture, the packed DIB, the clipboard's bitmap, the
// pixels read from it, the underlay) is let go once the next is made, so that no
// more than two full copies of the picture are held at once.
TEST_F(Underlay, APastedPictureIsHeldTwiceAtMost) {
#if !defined(KRV_COUNTS_LIVE_BYTES)
  GTEST_SKIP() << "the allocations are counted through the address sanitizer";
#else
  useSmallTables();
  makeWindow();
  constexpr int kWidth = 3072, kHeight = 2304;
  constexpr long long kFullCopy = 4LL * kWidth * kHeight;
  auto bytes = std::make_shared<std::vector<std::uint8_t>>();
  {
    // Noise, which no compressor shrinks: the PNG's bytes are a stage of their own.
    platform::gfx::Surface noise(kWidth, kHeight, platform::gfx::PixelFormat::Xrgb32);
    std::uint32_t x = 2463534242u;
    for (int py = 0; py < kHeight; ++py)
      for (int px = 0; px < kWidth; ++px) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        noise.setRgb(px, py, x & 0xFFFFFF);
      }
    const std::string png = platform::gfx::encodePng(noise);
    bytes->assign(png.begin(), png.end());
  }
  ASSERT_GT(static_cast<long long>(bytes->size()), kFullCopy / 2);
  platform::backend::HostClipboard host;
  host.hasPicture = [] { return true; };
  host.picture = [bytes] { return platform::backend::pictureFromClipboardData("image/png", std::move(*bytes)); };
  platform::backend::installHostClipboard(host);

  LiveBytes::start();
  // The bytes the owner sent count as the first copy.
  const long long before = LiveBytes::live() - static_cast<long long>(bytes->size());
  send(WM_ED_MAP_PASTE_UNDERLAY, 0, 0);
  const long long held = LiveBytes::peak() - before;
  platform::backend::installHostClipboard({});
  ASSERT_TRUE(map->getDisplay()->hasUnderlay());
  EXPECT_TRUE(boxes.boxes().empty());
  EXPECT_LE(held, 2 * kFullCopy + kFullCopy / 4)
      << "held at once: " << static_cast<double>(held) / kFullCopy << " copies of the picture";
#endif
}

// A progressive JPEG on the clipboard whose frame announces the largest picture taken, in full
// colour: the decoder's buffer of its coefficients and the picture would pass two copies of that
// picture, so the paste refuses it as too large before the decoder takes its buffer.
TEST_F(Underlay, AProgressiveJpegAtTheSizeLimitIsRefusedBeforeItsBufferIsTaken) {
#if !defined(KRV_COUNTS_LIVE_BYTES)
  GTEST_SKIP() << "the allocations are counted through the address sanitizer";
#else
  useSmallTables();
  makeWindow();
  const std::vector<std::uint8_t> small = encodeJpegInMemory(
      16, 16, true, [](int, unsigned char* row) { std::fill_n(row, 16 * 3, 0x80); },
      [](jpeg_compress_struct& info) {
        for (int c = 0; c < info.num_components; ++c) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
        jpeg_simple_progression(&info);
      });
  const platform::gfx::PictureLimits limits = platform::backend::clipboardPictureLimits();
  const std::vector<std::uint8_t> announced = withFrameSize(small, limits.maxSide, static_cast<int>(limits.maxPixels / limits.maxSide));
  ASSERT_NE(announced, small);
  platform::backend::HostClipboard host;
  host.hasPicture = [] { return true; };
  host.picture = [announced] { return platform::backend::pictureFromClipboardData("image/jpeg", announced); };
  platform::backend::installHostClipboard(host);
  LiveBytes::start();
  const long long before = LiveBytes::live();
  send(WM_ED_MAP_PASTE_UNDERLAY, 0, 0);
  const long long held = LiveBytes::peak() - before;
  platform::backend::installHostClipboard({});
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "クリップボードの画像を下絵にできません。\n画像が大きすぎます。");
  EXPECT_FALSE(map->getDisplay()->hasUnderlay());
  EXPECT_LT(held, 4 * limits.maxPixels / 8) << "held at once: " << held << " bytes";
#endif
}

}  // namespace
