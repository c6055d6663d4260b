// The desktop's clipboard on a real X display (Xvfb, started by the script that runs this program):
// another program holds the selection, and the selection reader asks it for its forms and data,
// within its time and size limits, whatever that program does.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend/clipboard_picture.h"
#include "platform/backend/x11_selection.h"
#include "platform/gfx/image_files.h"
#include "platform/gfx/surface.h"
#include "tests/support/clipboard_owner_process.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::backend::SelectionLimits;
using platform::backend::SelectionStatus;
using platform::backend::X11ClipboardPictures;
using platform::backend::X11Selection;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

class X11Clipboard : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no X display (the Xvfb script runs these)";
  }

  // A file of the folder holding the bytes.
  std::string file(const std::string& name, const std::string& bytes) {
    const std::string path = dir.path() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  static std::string bytesOf(const std::vector<std::uint8_t>& v) { return std::string(v.begin(), v.end()); }

  // A PNG whose top half is one colour and bottom half another.
  static std::string twoTonePng(int width, int height, std::uint32_t top, std::uint32_t bottom) {
    platform::gfx::Surface s(width, height, platform::gfx::PixelFormat::Xrgb32);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) s.setRgb(x, y, y < height / 2 ? top : bottom);
    return platform::gfx::encodePng(s);
  }

  // Bytes no compressor can shrink much, so that the transfer is really large.
  static std::string noise(std::size_t size) {
    std::string out(size, '\0');
    std::uint32_t x = 2463534242u;
    for (char& c : out) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      c = static_cast<char>(x);
    }
    return out;
  }

  TempDir dir;
  const std::string owner = KRV_CLIPBOARD_OWNER;
};

TEST_F(X11Clipboard, FormsAndDataOfTheOwnerAreRead) {
  const std::string png = twoTonePng(40, 30, 0xD02010, 0x1030C0);
  {
    ClipboardOwnerProcess holder(owner, {"--offer", "image/png", "--offer", "image/bmp", "--data", file("a.png", png)});
    ASSERT_TRUE(holder.owning());
    X11Selection selection("");
    std::vector<std::string> offered;
    ASSERT_EQ(selection.offered({"image/jpeg", "image/png", "UTF8_STRING", "image/bmp"}, offered), SelectionStatus::Done);
    EXPECT_EQ(offered, (std::vector<std::string>{"image/png", "image/bmp"}));
    std::vector<std::uint8_t> data;
    ASSERT_EQ(selection.read("image/png", data), SelectionStatus::Done);
    EXPECT_EQ(bytesOf(data), png);
    EXPECT_EQ(selection.read("image/jpeg", data), SelectionStatus::Refused) << "a target it does not offer";

    // The picture as the clipboard hands it on: PNG is taken before BMP, rows bottom-up.
    X11ClipboardPictures pictures("");
    EXPECT_TRUE(pictures.hasPicture());
    const platform::backend::HostPicture picture = pictures.picture();
    EXPECT_EQ(picture.refusal, "");
    ASSERT_EQ(picture.dib.size(), 40u + 40 * 30 * 4);
    const auto pixel = [&](int x, int storedRow) {
      const std::uint8_t* p = picture.dib.data() + 40 + (storedRow * 40 + x) * 4;
      return (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
    };
    EXPECT_EQ(pixel(0, 29), 0xD02010u) << "the top row is stored last";
    EXPECT_EQ(pixel(39, 0), 0x1030C0u);
  }
  // Text only, then nobody at all: no picture, and no refusal either.
  {
    ClipboardOwnerProcess holder(owner, {"--offer", "UTF8_STRING", "--text", "plain text"});
    ASSERT_TRUE(holder.owning());
    X11ClipboardPictures pictures("");
    EXPECT_FALSE(pictures.hasPicture());
    const platform::backend::HostPicture picture = pictures.picture();
    EXPECT_TRUE(picture.dib.empty());
    EXPECT_EQ(picture.refusal, "");
    X11Selection selection("");
    std::vector<std::uint8_t> data;
    ASSERT_EQ(selection.read("UTF8_STRING", data), SelectionStatus::Done);
    EXPECT_EQ(bytesOf(data), "plain text");
  }
  X11Selection selection("");
  std::vector<std::string> offered;
  EXPECT_EQ(selection.offered({"image/png"}, offered), SelectionStatus::NoOwner);
}

// A transfer larger than the owner sends at once comes in pieces and arrives whole.
TEST_F(X11Clipboard, AnIncrementalTransferArrivesWhole) {
  const std::string data = noise(300 * 1024 + 17);
  ClipboardOwnerProcess holder(owner, {"--offer", "image/bmp", "--data", file("big.bin", data), "--incr", "4096"});
  ASSERT_TRUE(holder.owning());
  X11Selection selection("");
  std::vector<std::uint8_t> read;
  ASSERT_EQ(selection.read("image/bmp", read), SelectionStatus::Done);
  EXPECT_EQ(read.size(), data.size());
  EXPECT_TRUE(bytesOf(read) == data);
}

// An owner that says more than the limit, at once or in pieces, is cut off, and so is one that
// announces a small transfer and then goes on beyond the limit.
TEST_F(X11Clipboard, TransfersBeyondTheSizeLimitAreAbandoned) {
  SelectionLimits limits;
  limits.maxBytes = 64 * 1024;
  const std::string big = file("big.bin", noise(100 * 1024));
  const std::vector<std::vector<std::string>> owners{
      {"--offer", "image/png", "--data", big},
      {"--offer", "image/png", "--data", big, "--incr", "8192"},
      {"--offer", "image/png", "--data", big, "--incr", "8192", "--announce", "10"},
  };
  for (std::size_t i = 0; i < owners.size(); ++i) {
    ClipboardOwnerProcess holder(owner, owners[i]);
    ASSERT_TRUE(holder.owning()) << i;
    X11Selection selection("", limits);
    std::vector<std::uint8_t> read;
    EXPECT_EQ(selection.read("image/png", read), SelectionStatus::TooLarge) << i;
    EXPECT_TRUE(read.empty()) << i;
  }
}

// An owner that never answers, or stops in the middle of a transfer, costs one time limit and
// no more; the next owner is read as usual by the same reader.
TEST_F(X11Clipboard, AnOwnerThatDoesNotAnswerCostsOneTimeLimit) {
  SelectionLimits limits;
  limits.answer = milliseconds(400);
  limits.whole = milliseconds(3000);
  X11Selection selection("", limits);
  const std::string data = file("data.bin", noise(64 * 1024));
  {
    ClipboardOwnerProcess holder(owner, {"--offer", "image/png", "--silent"});
    ASSERT_TRUE(holder.owning());
    const Clock::time_point start = Clock::now();
    std::vector<std::string> offered;
    EXPECT_EQ(selection.offered({"image/png"}, offered), SelectionStatus::TimedOut);
    const auto took = Clock::now() - start;
    EXPECT_GE(took, milliseconds(400));
    EXPECT_LT(took, milliseconds(2900)) << "one answer's limit, far from the whole transfer's";
    X11ClipboardPictures pictures("", limits);
    EXPECT_FALSE(pictures.hasPicture());
  }
  {
    ClipboardOwnerProcess holder(owner, {"--offer", "image/png", "--data", data, "--incr", "4096", "--stall-after", "3"});
    ASSERT_TRUE(holder.owning());
    const Clock::time_point start = Clock::now();
    std::vector<std::uint8_t> read;
    EXPECT_EQ(selection.read("image/png", read), SelectionStatus::TimedOut);
    EXPECT_LT(Clock::now() - start, milliseconds(5000));
    X11ClipboardPictures pictures("", limits);
    EXPECT_EQ(pictures.picture().refusal, "クリップボードを持つプログラムが応答しません。");
  }
  ClipboardOwnerProcess holder(owner, {"--offer", "image/png", "--data", data, "--incr", "4096"});
  ASSERT_TRUE(holder.owning());
  std::vector<std::uint8_t> read;
  ASSERT_EQ(selection.read("image/png", read), SelectionStatus::Done);
  EXPECT_EQ(read.size(), 64u * 1024);
}

// The lines of a file.
std::vector<std::string> linesOf(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Whether the file has the line within 20 seconds.
bool waitForLine(const std::string& path, const std::string& line) {
  const Clock::time_point end = Clock::now() + std::chrono::seconds(20);
  while (Clock::now() < end) {
    const std::vector<std::string> lines = linesOf(path);
    if (std::find(lines.begin(), lines.end(), line) != lines.end()) return true;
    std::this_thread::sleep_for(milliseconds(20));
  }
  return false;
}

// Whether a picture is offered is asked of the owner once each time the clipboard changes hands:
// another program taking it and the same one taking it anew both count. An owner that does not
// answer in time is asked again at the next call, once a call.
TEST_F(X11Clipboard, TheOwnerIsAskedOnceEachTimeTheClipboardChangesHands) {
  SelectionLimits limits;
  limits.answer = milliseconds(400);
  X11ClipboardPictures pictures("", limits);
  const std::string silentLog = dir.path() + "/silent.log";
  {
    ClipboardOwnerProcess holder(owner, {"--offer", "image/png", "--silent", "--log", silentLog});
    ASSERT_TRUE(holder.owning());
    for (int i = 0; i < 2; ++i) EXPECT_FALSE(pictures.hasPicture()) << i;
    EXPECT_EQ(linesOf(silentLog), (std::vector<std::string>{"TARGETS", "TARGETS"}));
  }
  const std::string log = dir.path() + "/answering.log";
  const std::string png = file("a.png", twoTonePng(4, 4, 0xD02010, 0x1030C0));
  ClipboardOwnerProcess holder(owner, {"--offer", "image/png", "--data", png, "--log", log, "--retake-after", "1"});
  ASSERT_TRUE(holder.owning());
  EXPECT_TRUE(pictures.hasPicture()) << "another program took the clipboard";
  ASSERT_TRUE(waitForLine(log, "retaken"));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(pictures.hasPicture()) << i;
  EXPECT_EQ(linesOf(log), (std::vector<std::string>{"TARGETS", "retaken", "TARGETS"}))
      << "asked again once after the owner took the clipboard anew";
}

// Hostile or broken owners: atom numbers no atom has in its list (naming them to the server would
// raise an X error that ends the program), a refusal of the data it offered, data that is no
// picture.
TEST_F(X11Clipboard, BadOwnersAreRefusedWithoutHarm) {
  {
    ClipboardOwnerProcess holder(owner, {"--offer", "image/png", "--bogus-targets", "--refuse-data"});
    ASSERT_TRUE(holder.owning());
    X11Selection selection("");
    std::vector<std::string> offered;
    ASSERT_EQ(selection.offered({"image/png", "image/bmp"}, offered), SelectionStatus::Done);
    EXPECT_EQ(offered, std::vector<std::string>{"image/png"});
    std::vector<std::uint8_t> read;
    EXPECT_EQ(selection.read("image/png", read), SelectionStatus::Refused);
    X11ClipboardPictures pictures("");
    EXPECT_EQ(pictures.picture().refusal, "クリップボードの画像を受け取れませんでした。");
  }
  ClipboardOwnerProcess holder(owner, {"--offer", "image/png", "--data", file("bad.png", "\x89PNG\r\n\x1a\nnot really")});
  ASSERT_TRUE(holder.owning());
  X11ClipboardPictures pictures("");
  EXPECT_TRUE(pictures.hasPicture());
  const platform::backend::HostPicture picture = pictures.picture();
  EXPECT_TRUE(picture.dib.empty());
  EXPECT_EQ(picture.refusal, "画像のデータが壊れています。");
}

// A display that cannot be reached is no clipboard, promptly.
TEST_F(X11Clipboard, AnUnreachableDisplayHasNoPicture) {
  X11ClipboardPictures pictures(":4095");
  EXPECT_FALSE(pictures.hasPicture());
  EXPECT_EQ(pictures.picture().refusal, "");
}

}  // namespace
