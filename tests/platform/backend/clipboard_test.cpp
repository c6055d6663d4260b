// The desktop's picture clipboard with a host behind it (as the SDL backend installs one) and
// without (headless): the host's picture becomes a bitmap the clipboard owns while it is open, a
// picture the host cannot hand over gives its refusal, and a bitmap of this desktop comes first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend/clipboard.h"
#include "platform/backend/clipboard_picture.h"
#include "platform/backend/host_clipboard.h"
#include "platform/gfx/gdi.h"
#include "platform/gfx/image_files.h"
#include "platform/gfx/surface.h"

namespace {

using platform::backend::HostPicture;

// Installs a host that offers pictures for the test's duration.
struct FakeHost {
  explicit FakeHost(HostPicture picture) : answer(std::move(picture)) {
    platform::backend::HostClipboard host;
    host.hasPicture = [this] {
      ++asked;
      return !answer.dib.empty() || !answer.refusal.empty();
    };
    host.picture = [this] {
      ++fetched;
      return answer;
    };
    platform::backend::installHostClipboard(std::move(host));
  }
  ~FakeHost() { platform::backend::installHostClipboard({}); }
  HostPicture answer;
  int asked = 0;
  int fetched = 0;
};

// The picture's pixel (top-down) as the bitmap holds it.
std::uint32_t bitmapPixel(HBITMAP bitmap, int x, int y) {
  BITMAP info{};
  if (!GetObjectA(bitmap, sizeof info, &info)) return 0xFFFFFFFF;
  BITMAPINFO header{};
  header.bmiHeader.biSize = sizeof header.bmiHeader;
  header.bmiHeader.biWidth = info.bmWidth;
  header.bmiHeader.biHeight = -info.bmHeight;
  header.bmiHeader.biPlanes = 1;
  header.bmiHeader.biBitCount = 32;
  header.bmiHeader.biCompression = BI_RGB;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(info.bmWidth) * info.bmHeight);
  HDC dc = CreateCompatibleDC(nullptr);
  GetDIBits(dc, bitmap, 0, static_cast<UINT>(info.bmHeight), pixels.data(), &header, DIB_RGB_COLORS);
  DeleteDC(dc);
  return pixels[static_cast<std::size_t>(y) * info.bmWidth + x] & 0xFFFFFF;
}

// A PNG whose top row is one colour and whose other rows are another.
std::vector<std::uint8_t> pngWithTopRow(std::uint32_t top, std::uint32_t rest) {
  platform::gfx::Surface s(4, 3, platform::gfx::PixelFormat::Xrgb32);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) s.setRgb(x, y, y == 0 ? top : rest);
  const std::string png = platform::gfx::encodePng(s);
  return std::vector<std::uint8_t>(png.begin(), png.end());
}

TEST(PictureClipboard, TheHostsPictureIsABitmapOwnedWhileOpen) {
  FakeHost host(platform::backend::pictureFromClipboardData("image/png", pngWithTopRow(0xD02010, 0x1030C0)));
  ASSERT_FALSE(host.answer.dib.empty());
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
  EXPECT_EQ(host.asked, 1);
  EXPECT_EQ(GetClipboardData(CF_BITMAP), nullptr) << "only while open";

  ASSERT_TRUE(OpenClipboard(nullptr));
  HBITMAP bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
  ASSERT_NE(bitmap, nullptr);
  BITMAP info{};
  ASSERT_TRUE(GetObjectA(bitmap, sizeof info, &info));
  EXPECT_EQ(info.bmWidth, 4);
  EXPECT_EQ(info.bmHeight, 3);
  EXPECT_EQ(bitmapPixel(bitmap, 0, 0), 0xD02010u) << "the top row stays on top";
  EXPECT_EQ(bitmapPixel(bitmap, 3, 2), 0x1030C0u);
  EXPECT_EQ(GetClipboardData(CF_BITMAP), bitmap) << "one bitmap for the whole opening";
  EXPECT_EQ(host.fetched, 1);
  EXPECT_EQ(platform::backend::clipboardPictureRefusal(), "");
  CloseClipboard();
  EXPECT_EQ(GetObjectType(bitmap), 0u) << "closing the clipboard frees the bitmap made for it";

  // The next opening asks the host again: its picture may have changed meanwhile.
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_NE(GetClipboardData(CF_BITMAP), nullptr);
  EXPECT_EQ(host.fetched, 2);
  EmptyClipboard();
  CloseClipboard();
}

TEST(PictureClipboard, APictureTheHostCannotHandOverGivesItsRefusal) {
  FakeHost host(platform::backend::pictureFromClipboardData("image/png", {0x89, 'P', 'N', 'G', 1, 2, 3}));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP)) << "offered: the refusal comes when it is taken";
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ(GetClipboardData(CF_BITMAP), nullptr);
  EXPECT_EQ(platform::backend::clipboardPictureRefusal(), "画像のデータが壊れています。");
  CloseClipboard();

  // A DIB that does not hold what its header says is refused by the clipboard itself.
  host.answer = platform::backend::pictureFromClipboardData("image/png", pngWithTopRow(1, 2));
  host.answer.dib.resize(host.answer.dib.size() - 4);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ(GetClipboardData(CF_BITMAP), nullptr);
  EXPECT_EQ(platform::backend::clipboardPictureRefusal(), "クリップボードの画像を受け取れませんでした。");
  CloseClipboard();

  // Nothing there at all: no picture, no refusal.
  host.answer = HostPicture();
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ(GetClipboardData(CF_BITMAP), nullptr);
  EXPECT_EQ(platform::backend::clipboardPictureRefusal(), "");
  CloseClipboard();
}

// A bitmap a window of this desktop put there is what the clipboard holds until it is emptied,
// and without a host (headless) it is the only picture there is.
TEST(PictureClipboard, ABitmapOfThisDesktopComesFirst) {
  std::vector<std::uint32_t> green(4, 0x0000C000);
  HBITMAP own = CreateBitmap(2, 2, 1, 32, green.data());
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  SetClipboardData(CF_BITMAP, own);
  CloseClipboard();
  {
    FakeHost host(platform::backend::pictureFromClipboardData("image/png", pngWithTopRow(1, 2)));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(GetClipboardData(CF_BITMAP), own);
    CloseClipboard();
    EXPECT_EQ(host.fetched, 0);
  }
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ(GetClipboardData(CF_BITMAP), own);
  EmptyClipboard();
  CloseClipboard();
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP)) << "headless: no host to ask";
}

// Each picture form the clipboard takes converts; a form it does not read is refused as such.
TEST(PictureClipboard, EveryTakenFormConverts) {
  platform::gfx::Surface s(2, 1, platform::gfx::PixelFormat::Xrgb32);
  s.setRgb(0, 0, 0x112233);
  s.setRgb(1, 0, 0x445566);
  const std::string bmp = platform::gfx::encodeBmp(s);
  const std::vector<std::uint8_t> bmpBytes(bmp.begin(), bmp.end());
  for (const std::string& target : platform::backend::clipboardPictureTargets()) {
    if (target == "image/png" || target == "image/jpeg") continue;  // PNG above, JPEG in the editor's tests
    const HostPicture picture = platform::backend::pictureFromClipboardData(target, bmpBytes);
    EXPECT_EQ(picture.refusal, "") << target;
    EXPECT_EQ(picture.dib.size(), 40u + 8) << target;
  }
  EXPECT_EQ(platform::backend::clipboardPictureTargets().front(), "image/png");
  const HostPicture gif = platform::backend::pictureFromClipboardData("image/gif", bmpBytes);
  EXPECT_TRUE(gif.dib.empty());
  EXPECT_EQ(gif.refusal, "この種類の画像は読み込めません。");
}

}  // namespace
