/*
 * Drives movie devices through mciSendCommandA with small generated movies and checks the result
 * codes, the reported mode, the notifications, the pixels drawn and the sound mixed. The fixture's
 * one listener window is both the parent given at open and the target of every notification
 * requested by play(). Those notifications are posted, so they reach reports() only while
 * pumpUntil dispatches messages, and nextNotice then reads them in order of arrival. Each test
 * opens under the alias "visual", which has to be closed before it can be opened again.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/backend/window_surfaces.h"
#include "platform/core/message_queue.h"
#include "platform/core/window.h"
#include "platform/media/audio_mixer.h"
#include "platform/media/mci_video.h"
#include "platform/ui/window_manager.h"
#include "tests/platform/media/media_test_support.h"
#include "tests/platform/media/movie_test_support.h"

using movie_tool::Container;
using namespace movie_test;

namespace {

class MovieDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::backend::installWindowSurfaces();
    // The report list is one static shared by all tests in the process, so notices from an earlier
    // test would otherwise be counted here.
    reports().clear();
    m_window = makeListener(WS_POPUP | WS_VISIBLE, 0, 0, 200, 150);
    ASSERT_TRUE(m_window);
  }
  void TearDown() override {
    // Devices are closed while their window still exists, also when a failed ASSERT left one
    // playing. The movie files go later still, with m_dir.
    mciSendCommandA(MCI_ALL_DEVICE_ID, MCI_CLOSE, MCI_WAIT, 0);
    DestroyWindow(m_window);
  }

  // Opens as the game's movie dialog does: under an alias, with the window as parent.
  MCIERROR open(const std::string& path, const char* alias, MCIDEVICEID& device) {
    MCI_DGV_OPEN_PARMSA open;
    open.lpstrElementName = path.c_str();
    open.lpstrAlias = alias;
    open.hWndParent = m_window;
    MCIERROR error = mciSendCommandA(0, MCI_OPEN, MCI_OPEN_ELEMENT | MCI_OPEN_ALIAS | MCI_DGV_OPEN_PARENT | MCI_WAIT,
                                     reinterpret_cast<DWORD_PTR>(&open));
    // Written whether or not the open succeeded, so callers look at the returned error before they
    // use the id.
    device = open.wDeviceID;
    return error;
  }
  MCIERROR play(MCIDEVICEID device) {
    MCI_PLAY_PARMS play;
    // With MCI_NOTIFY the callback field holds the window to notify. Without MCI_WAIT the command
    // returns while the movie is still playing.
    play.dwCallback = reinterpret_cast<DWORD_PTR>(m_window);
    return mciSendCommandA(device, MCI_PLAY, MCI_NOTIFY, reinterpret_cast<DWORD_PTR>(&play));
  }
  DWORD mode(MCIDEVICEID device) {
    MCI_STATUS_PARMS status;
    status.dwItem = MCI_STATUS_MODE;
    EXPECT_EQ(mciSendCommandA(device, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&status)), 0u);
    return static_cast<DWORD>(status.dwReturn);
  }
  // Waits for the next notification; 0 when none comes.
  WPARAM nextNotice(std::size_t& seen) {
    // The caller's seen counts the notices already taken and moves on only when a new one is
    // returned. The MCI_NOTIFY codes are all nonzero, so the 0 of a timeout cannot pass for one of
    // them.
    if (!pumpUntil([&] { return reportsOf(MM_MCINOTIFY).size() > seen; })) return 0;
    return reportsOf(MM_MCINOTIFY)[seen++].wParam;
  }

  PostedNotifications m_posted;
  TempDir m_dir;
  HWND m_window = nullptr;
};

}  // namespace

TEST_F(MovieDeviceTest, MovieEmbeddedInAWindowPlaysToItsEndWithANotification) {
  MCIDEVICEID device = 0;
  ASSERT_EQ(open(writeSmallMovie(m_dir, "Opening.mpg", Container::Mpeg), "visual", device), 0u);
  // Opened as "visual" and found as "VISUAL": aliases are compared without regard to case.
  EXPECT_EQ(mciGetDeviceIDA("VISUAL"), device);

  MCI_DGV_RECT_PARMS where;
  ASSERT_EQ(mciSendCommandA(device, MCI_WHERE, MCI_DGV_WHERE_SOURCE | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&where)), 0u);
  // In these MCI rectangles right and bottom carry a width and a height, not the far corner.
  EXPECT_EQ(where.rc.right, 64);
  EXPECT_EQ(where.rc.bottom, 48);
  MCI_DGV_WINDOW_PARMSA window;
  window.hWnd = m_window;
  EXPECT_EQ(mciSendCommandA(device, MCI_WINDOW, MCI_DGV_WINDOW_HWND | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&window)), 0u);
  MCI_DGV_RECT_PARMS put;
  // The picture starts at (10, 20) and covers 128 x 96, so its far corner is (138, 116).
  put.rc = RECT{10, 20, 128, 96};  // shown at twice its size
  EXPECT_EQ(mciSendCommandA(device, MCI_PUT, MCI_DGV_PUT_DESTINATION | MCI_DGV_RECT | MCI_WAIT,
                            reinterpret_cast<DWORD_PTR>(&put)),
            0u);

  ASSERT_EQ(play(device), 0u);
  EXPECT_EQ(mode(device), MCI_MODE_PLAY);
  // A picture reaches the window: the red bar, scaled, at the place put.
  EXPECT_TRUE(pumpUntil([&] { return closeColour(windowPixel(m_window, 10 + 16, 20 + 88), 0xE01010); }));
  std::size_t seen = 0;
  EXPECT_EQ(nextNotice(seen), MCI_NOTIFY_SUCCESSFUL);
  EXPECT_EQ(static_cast<MCIDEVICEID>(reportsOf(MM_MCINOTIFY)[0].lParam), device);
  // The mode is read after the notice has arrived, when the device must already have left play
  // mode.
  EXPECT_EQ(mode(device), MCI_MODE_STOP);
  // Played again from its end, it ends at once.
  ASSERT_EQ(play(device), 0u);
  EXPECT_EQ(nextNotice(seen), MCI_NOTIFY_SUCCESSFUL);

  EXPECT_EQ(mciSendCommandA(device, MCI_CLOSE, MCI_WAIT, 0), 0u);
  // Closing frees the alias, and 0 is the answer for a name that no device has.
  EXPECT_EQ(mciGetDeviceIDA("visual"), 0u);
  EXPECT_EQ(mciSendCommandA(device, MCI_STOP, MCI_WAIT, 0), MCIERR_INVALID_DEVICE_ID);
}

TEST_F(MovieDeviceTest, AWaitingPlayReturnsWhenTheMovieHasEnded) {
  MCIDEVICEID device = 0;
  ASSERT_EQ(open(writeSmallMovie(m_dir, "short.avi", Container::Avi, 5), "visual", device), 0u);
  // No MCI_NOTIFY here: the call itself blocks for the 5 pictures, 0.2 s at 25 a second.
  EXPECT_EQ(mciSendCommandA(device, MCI_PLAY, MCI_WAIT, 0), 0u);
  EXPECT_EQ(mode(device), MCI_MODE_STOP);
  EXPECT_TRUE(reportsOf(MM_MCINOTIFY).empty());
}

TEST_F(MovieDeviceTest, StopAbortsAndANewPlaySupersedes) {
  MCIDEVICEID device = 0;
  // 250 pictures last 10 s, so no play in this test reaches its end before it is superseded,
  // stopped or closed.
  ASSERT_EQ(open(writeSmallMovie(m_dir, "long.avi", Container::Avi, 250), "visual", device), 0u);
  std::size_t seen = 0;
  ASSERT_EQ(play(device), 0u);
  ASSERT_EQ(play(device), 0u);
  // The second play takes the place of the first, whose pending notice comes as superseded. The
  // second play's own notice stays pending until the stop below turns it into aborted.
  EXPECT_EQ(nextNotice(seen), MCI_NOTIFY_SUPERSEDED);
  EXPECT_EQ(mciSendCommandA(device, MCI_STOP, MCI_WAIT, 0), 0u);
  EXPECT_EQ(nextNotice(seen), MCI_NOTIFY_ABORTED);
  EXPECT_EQ(mode(device), MCI_MODE_STOP);
  // Closing every device ends a play in progress with its notification too.
  ASSERT_EQ(play(device), 0u);
  EXPECT_EQ(mciSendCommandA(MCI_ALL_DEVICE_ID, MCI_CLOSE, MCI_WAIT, 0), 0u);
  EXPECT_EQ(nextNotice(seen), MCI_NOTIFY_ABORTED);
  EXPECT_EQ(mciGetDeviceIDA("visual"), 0u);
}

TEST_F(MovieDeviceTest, RefusedRequests) {
  MCIDEVICEID device = 0;
  std::string path = writeSmallMovie(m_dir, "a.avi", Container::Avi, 3);
  ASSERT_EQ(open(path, "visual", device), 0u);
  MCIDEVICEID second = 0;
  // The same alias in another case counts as a duplicate, and the first device stays open for the
  // requests below.
  EXPECT_EQ(open(path, "Visual", second), MCIERR_DUPLICATE_ALIAS);

  MCI_DGV_WINDOW_PARMSA window;
  window.hWnd = reinterpret_cast<HWND>(0x7777);
  EXPECT_EQ(mciSendCommandA(device, MCI_WINDOW, MCI_DGV_WINDOW_HWND, reinterpret_cast<DWORD_PTR>(&window)), MCIERR_NO_WINDOW);
  MCI_DGV_RECT_PARMS put;
  // In turn: a width of zero, a negative height, and a width beyond what the device accepts.
  for (RECT bad : {RECT{0, 0, 0, 10}, RECT{0, 0, 10, -1}, RECT{0, 0, 100000, 10}}) {
    put.rc = bad;
    EXPECT_EQ(mciSendCommandA(device, MCI_PUT, MCI_DGV_PUT_DESTINATION | MCI_DGV_RECT, reinterpret_cast<DWORD_PTR>(&put)),
              MCIERR_OUTOFRANGE);
  }
  MCI_PLAY_PARMS from;
  EXPECT_EQ(mciSendCommandA(device, MCI_PLAY, MCI_FROM, reinterpret_cast<DWORD_PTR>(&from)), MCIERR_UNSUPPORTED_FUNCTION);
  MCI_SET_PARMS set;
  set.dwTimeFormat = 3;
  EXPECT_EQ(mciSendCommandA(device, MCI_SET, MCI_SET_TIME_FORMAT, reinterpret_cast<DWORD_PTR>(&set)), MCIERR_BAD_TIME_FORMAT);
}

TEST_F(MovieDeviceTest, TheMovieSoundReachesTheMixer) {
  // Selected before the movie is opened and played, so that its sound goes to the output that
  // pullFrames reads.
  platform::audio::selectOutput(platform::audio::OutputKind::Memory);
  MCIDEVICEID device = 0;
  ASSERT_EQ(open(writeSmallMovie(m_dir, "tune.mpg", Container::Mpeg, 25), "visual", device), 0u);
  ASSERT_EQ(play(device), 0u);
  // The sound is decoded ahead of the clock; the memory output renders only what is pulled.
  EXPECT_TRUE(pumpUntil([] { return !media_test::allSilent(platform::audio::pullFrames(441)); }));
  mciSendCommandA(device, MCI_CLOSE, MCI_WAIT, 0);
  // The output is chosen for the whole process, so it is set back for later tests once the device
  // has been closed.
  platform::audio::selectOutput(platform::audio::OutputKind::Null);
}

namespace {

// What a case allows: Refused means that the open must fail, EndsWithNotice that it must succeed,
// and Either accepts both. Whatever opens must still end its play with a notice.
enum class Outcome { Refused, EndsWithNotice, Either };

struct BrokenMovie {
  const char* name;
  std::function<std::string(const std::string& good)> make;
  Outcome outcome;
};

// Flips bits in every every-th byte starting at from and keeps the length. XOR with a nonzero
// value changes each byte it touches: from 0 in steps of 37 it alters bytes 0, 37, 74 and so on. A
// step of 0 would never end.
std::string damaged(std::string bytes, std::size_t from, std::size_t every) {
  for (std::size_t i = from; i < bytes.size(); i += every) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
  return bytes;
}

}  // namespace

TEST_F(MovieDeviceTest, BrokenMoviesAreRefusedOrEndWithTheirNotification) {
  std::string goodMpeg = TempDir::readFile(writeSmallMovie(m_dir, "good.mpg", Container::Mpeg, 12));
  std::string goodAvi = TempDir::readFile(writeSmallMovie(m_dir, "good.avi", Container::Avi, 12));
  const BrokenMovie cases[] = {
      {"empty.avi", [](const std::string&) { return std::string(); }, Outcome::Refused},
      {"noise.mpg",
       [](const std::string&) {
         std::string noise(4096, '\0');
         // Computed rather than random, so each run tests the same bytes: i = 1 gives 7919 >> 3 =
         // 989, kept as 0xDD.
         for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 7919u) >> 3);
         return noise;
       },
       Outcome::Refused},
      {"sound.avi", [](const std::string&) { return media_test::rampWave(1000); }, Outcome::Refused},
      {"header.avi", [&](const std::string&) { return goodAvi.substr(0, 64); }, Outcome::Either},
      {"half.mpg", [&](const std::string&) { return goodMpeg.substr(0, goodMpeg.size() / 2); }, Outcome::Either},
      {"half.avi", [&](const std::string&) { return goodAvi.substr(0, goodAvi.size() / 2); }, Outcome::Either},
      {"damaged.mpg", [&](const std::string&) { return damaged(goodMpeg, goodMpeg.size() / 4, 61); }, Outcome::Either},
      {"damaged.avi", [&](const std::string&) { return damaged(goodAvi, goodAvi.size() / 4, 61); }, Outcome::Either},
      {"damaged-header.avi", [&](const std::string&) { return damaged(goodAvi, 0, 37); }, Outcome::Either},
  };
  for (const BrokenMovie& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = m_dir.file(c.name);
    TempDir::writeFile(path, c.make(""));
    // Each case reads its notices from index 0, so those of the case before must go.
    reports().clear();
    MCIDEVICEID device = 0;
    MCIERROR error = open(path, "visual", device);
    if (error != 0) {
      EXPECT_NE(c.outcome, Outcome::EndsWithNotice);
      // The file exists in every case, so the only refusal accepted is that of its contents, not
      // that of a missing file.
      EXPECT_EQ(error, MCIERR_INVALID_FILE);
      continue;
    }
    EXPECT_NE(c.outcome, Outcome::Refused);
    ASSERT_EQ(play(device), 0u);
    std::size_t seen = 0;
    WPARAM code = nextNotice(seen);
    // A timeout shows up here as code 0 and fails, so a play that hangs on bad data is caught as
    // well.
    EXPECT_TRUE(code == MCI_NOTIFY_SUCCESSFUL || code == MCI_NOTIFY_FAILURE) << code;
    // Frees the alias "visual", without which the next case would be refused as a duplicate.
    EXPECT_EQ(mciSendCommandA(device, MCI_CLOSE, MCI_WAIT, 0), 0u);
  }
}

TEST_F(MovieDeviceTest, MissingMovieIsRefusedAndErrorsHaveTexts) {
  MCIDEVICEID device = 0;
  EXPECT_EQ(open(m_dir.file("nothing.mpg"), "visual", device), MCIERR_FILE_NOT_FOUND);
  EXPECT_EQ(mciGetDeviceIDA("visual"), 0u);

  char text[128];
  EXPECT_TRUE(mciGetErrorStringA(MCIERR_FILE_NOT_FOUND, text, sizeof text));
  EXPECT_STREQ(text, "ファイルが見つかりません。");
  // An unknown code returns false but still leaves some text in the buffer.
  EXPECT_FALSE(mciGetErrorStringA(12345, text, sizeof text));
  EXPECT_GT(std::strlen(text), 0u);
  // A short buffer never ends in half a character.
  char shortText[6];
  mciGetErrorStringA(MCIERR_FILE_NOT_FOUND, shortText, sizeof shortText);
  // Six bytes leave room for five and the terminator. At two bytes a character, two whole
  // characters take 4, and the fifth byte stays unused rather than hold half of the third.
  EXPECT_EQ(std::strlen(shortText), 4u);
}
