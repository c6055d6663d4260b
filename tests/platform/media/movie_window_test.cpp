/*
 * Tests the MCI window class as a child of a recording listener window: opening, playing, stopping
 * and closing a movie through the MCIWnd calls. The child reports each mode change to its parent,
 * and the tests compare the whole sequence of those reports. The device's own notification must
 * stay with the child.
 */
#include "platform/media/movie_window.h"

#include <gtest/gtest.h>

#include "platform/backend/compositor.h"
#include "platform/backend/window_surfaces.h"
#include "platform/core/window.h"
#include "platform/ui/window_manager.h"
#include "tests/platform/media/movie_test_support.h"

using movie_tool::Container;
using namespace movie_test;

namespace {

class MovieWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::backend::installWindowSurfaces();
    reports().clear();
    ASSERT_TRUE(MCIWndRegisterClass());
    m_parent = makeListener(WS_POPUP | WS_VISIBLE, 40, 30, 400, 300);
    // MCIWNDF_NOTIFYMODE is what makes the window report its modes to the parent. It starts at 10
    // x 10, so a client area of 64 x 48 later shows that opening resized it. At (0, 0) in a
    // borderless popup, its pixels have the same coordinates in the parent.
    m_movie = CreateWindowExA(0, MCIWND_WINDOW_CLASS, "", WS_CHILD | WS_VISIBLE | MCIWNDF_NOTIFYMODE, 0, 0, 10, 10,
                              m_parent, nullptr, nullptr, nullptr);
    ASSERT_TRUE(m_movie);
    // As the game asks: no play bar, no menu.
    MCIWndChangeStyles(m_movie, 10, 10);
  }
  // Destroying the parent destroys the movie window with it, if the test has not already closed
  // it.
  void TearDown() override { DestroyWindow(m_parent); }

  std::vector<LPARAM> modesReported() {
    std::vector<LPARAM> modes;
    for (const Report& r : reportsOf(MCIWNDM_NOTIFYMODE)) {
      EXPECT_EQ(reinterpret_cast<HWND>(r.wParam), m_movie);
      modes.push_back(r.lParam);
    }
    return modes;
  }

  PostedNotifications m_posted;
  TempDir m_dir;
  HWND m_parent = nullptr;
  HWND m_movie = nullptr;
};

}  // namespace

TEST_F(MovieWindowTest, OpensSizesItselfPlaysAndReportsTheEnd) {
  // The two tens passed in SetUp are mask and value, so those bits are added and the notify style
  // stays.
  EXPECT_EQ(SendMessageA(m_movie, MCIWNDM_GETSTYLES, 0, 0), static_cast<LRESULT>(MCIWNDF_NOTIFYMODE | 10));
  ASSERT_EQ(MCIWndOpen(m_movie, writeSmallMovie(m_dir, "Logo.avi", Container::Avi, 40).c_str(), 0), 0);
  EXPECT_NE(MCIWndGetDeviceID(m_movie), 0u);
  RECT client;
  GetClientRect(m_movie, &client);
  EXPECT_EQ(client.right, 64);
  EXPECT_EQ(client.bottom, 48);

  ASSERT_EQ(MCIWndPlay(m_movie), 0);
  char text[16];
  EXPECT_EQ(MCIWndGetMode(m_movie, text, sizeof text), static_cast<LONG>(MCI_MODE_PLAY));
  EXPECT_STREQ(text, "playing");
  // A picture is drawn: its red and white bars at the bottom.
  EXPECT_TRUE(pumpUntil([&] {
    // The bars are 16 pixels wide: x = 8 is the middle of the first and x = 56 = 3 * 16 + 8 that
    // of the fourth.
    return closeColour(windowPixel(m_parent, 8, 44), 0xE01010) && closeColour(windowPixel(m_parent, 56, 44), 0xF0F0F0);
  }));
  EXPECT_TRUE(platform::backend::writeWindowPng(m_parent, "movie_window.png"));

  EXPECT_TRUE(pumpUntil([&] { return modesReported().size() >= 3; }));
  // One report each from the open, the play and the movie's end.
  EXPECT_EQ(modesReported(), (std::vector<LPARAM>{MCI_MODE_STOP, MCI_MODE_PLAY, MCI_MODE_STOP}));
  EXPECT_EQ(MCIWndGetMode(m_movie, nullptr, 0), static_cast<LONG>(MCI_MODE_STOP));
  // The device's own notification went to the MCI window, not to its parent.
  EXPECT_TRUE(reportsOf(MM_MCINOTIFY).empty());
}

TEST_F(MovieWindowTest, MissingMovieEndsAtOnceAndTheParentHearsNothingPlays) {
  EXPECT_EQ(MCIWndOpen(m_movie, m_dir.file("Logo.avi").c_str(), 0), static_cast<LONG>(MCIERR_FILE_NOT_FOUND));
  EXPECT_NE(MCIWndPlay(m_movie), 0);
  EXPECT_EQ(MCIWndGetMode(m_movie, nullptr, 0), static_cast<LONG>(MCI_MODE_NOT_READY));
  // The failed open and the refused play each report, even though the mode did not change between
  // them.
  EXPECT_EQ(modesReported(), (std::vector<LPARAM>{MCI_MODE_NOT_READY, MCI_MODE_NOT_READY}));
}

TEST_F(MovieWindowTest, StopAndCloseByMessage) {
  ASSERT_EQ(MCIWndOpen(m_movie, writeSmallMovie(m_dir, "Logo.avi", Container::Avi, 250).c_str(), 0), 0);
  ASSERT_EQ(MCIWndPlay(m_movie), 0);
  EXPECT_EQ(MCIWndStop(m_movie), 0);
  EXPECT_EQ(MCIWndGetMode(m_movie, nullptr, 0), static_cast<LONG>(MCI_MODE_STOP));
  // Fetched while the window still exists, to check below that the device was closed with it.
  MCIDEVICEID device = MCIWndGetDeviceID(m_movie);
  // WM_CLOSE closes the movie and the window.
  SendMessageA(m_movie, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(m_movie));
  EXPECT_EQ(mciSendCommandA(device, MCI_STOP, MCI_WAIT, 0), MCIERR_INVALID_DEVICE_ID);
}
