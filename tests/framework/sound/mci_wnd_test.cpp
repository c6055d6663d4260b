#include "framework/sound/mci_wnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "framework/app/application.h"
#include "platform/backend/compositor.h"
#include "platform/core/window.h"
#include "platform/ui/input.h"
#include "tests/platform/media/movie_test_support.h"

using namespace movie_test;

namespace {

// A frame for the movie, as the game's opening window is.
class Host : public qkCWindow {
 public:
  Host() : qkCWindow("MciWndTestHost", nullptr, 0) {
    m_dwStyle = WS_POPUP | WS_VISIBLE;
    m_x = 0;
    m_y = 0;
    m_nWidth = 400;
    m_nHeight = 300;
  }
};

// The game's logo window derives from the MCI window, sees its messages before the class does,
// and stops the movie on a click.
class LogoWindow : public qkCMCIWnd {
 public:
  explicit LogoWindow(qkCWindow* parent) : qkCMCIWnd(parent) {}
  int onMessage(qkCMessage& msg) override {
    if (msg.message == MM_MCINOTIFY) notices.push_back(msg.wParam);
    if (msg.message == WM_LBUTTONDOWN) MCIWndStop(m_hWnd);
    return qkCMCIWnd::onMessage(msg);
  }
  std::vector<WPARAM> notices;
};

std::string programFile(const char* name) { return std::string(KRV_PROGRAM_FOLDER) + "/" + name; }

}  // namespace

TEST(MciWnd, TheFirstWindowRegistersTheClassAndEachIsOfIt) {
  qkCApplication app;
  Host host;
  ASSERT_TRUE(host.create());
  qkCMCIWnd first(&host);
  EXPECT_TRUE(qkCMCIWnd::isClassRegistered());
  qkCMCIWnd second(&host);
  ASSERT_TRUE(first.create());
  ASSERT_TRUE(second.create());
  char name[32];
  for (HWND window : {first.getHandle(), second.getHandle()}) {
    GetClassNameA(window, name, sizeof name);
    EXPECT_STREQ(name, "MCIWndClass");
    EXPECT_EQ(GetParent(window), host.getHandle());
    EXPECT_EQ(GetDlgCtrlID(window), 0);
  }
  EXPECT_TRUE(first.destroy());
  EXPECT_FALSE(IsWindow(first.getHandle()));
  second.destroy();
  host.destroy();
}

TEST(MciWnd, TheLogoPlaysInItsWindowAndAClickOnTheMovieStopsIt) {
  qkCApplication app;
  Host host;
  ASSERT_TRUE(host.create());
  LogoWindow logo(&host);
  ASSERT_TRUE(logo.create());
  HWND window = logo.getHandle();
  MCIWndChangeStyles(window, 10, 10);
  ASSERT_EQ(MCIWndOpen(window, programFile("Logo.avi").c_str(), 0), 0);
  RECT client;
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 320);
  EXPECT_EQ(client.bottom, 240);

  ASSERT_EQ(MCIWndPlay(window), 0);
  // A picture of the logo: the red bar at the bottom left and the white one at the right.
  EXPECT_TRUE(pumpUntil([&] {
    return closeColour(windowPixel(host.getHandle(), 20, 230), 0xE01010) &&
           closeColour(windowPixel(host.getHandle(), 300, 230), 0xF0F0F0);
  }));
  EXPECT_TRUE(platform::backend::writeWindowPng(host.getHandle(), "mci_window_logo.png"));
  // The click passes through the picture to the movie window; the device's notification, posted
  // through the application's wiring, reaches it too.
  platform::ui::injectClick(platform::ui::MouseButton::Left, 160, 120);
  EXPECT_TRUE(pumpUntil([&] { return !logo.notices.empty(); }));
  EXPECT_EQ(logo.notices, std::vector<WPARAM>{MCI_NOTIFY_ABORTED});
  EXPECT_EQ(MCIWndGetMode(window, nullptr, 0), static_cast<LONG>(MCI_MODE_STOP));
  logo.destroy();
  EXPECT_FALSE(IsWindow(window));
  host.destroy();
}

TEST(MciWnd, AMissingLogoLeavesTheWindowNotPlaying) {
  qkCApplication app;
  Host host;
  ASSERT_TRUE(host.create());
  qkCMCIWnd logo(&host);
  ASSERT_TRUE(logo.create());
  TempDir dir;
  EXPECT_EQ(MCIWndOpen(logo.getHandle(), dir.file("Logo.avi").c_str(), 0), static_cast<LONG>(MCIERR_FILE_NOT_FOUND));
  EXPECT_NE(MCIWndPlay(logo.getHandle()), 0);
  EXPECT_NE(MCIWndGetMode(logo.getHandle(), nullptr, 0), static_cast<LONG>(MCI_MODE_PLAY));
  logo.destroy();
  host.destroy();
}
