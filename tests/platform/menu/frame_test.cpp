/*
 * Checks the caption, boxes, sizing border and system menu that the platform draws around a
 * window. The tests take the rectangles from frameLayoutOf, then either ask WM_NCHITTEST about a
 * point in them or inject clicks and keys there. Injected input takes effect when pump()
 * dispatches it, so results are read after that call, from the window's state or from the
 * fixture's log.
 */
#include <gtest/gtest.h>

#include "platform/core/rect.h"
#include "platform/ui/desktop.h"
#include "platform/ui/frame_layout.h"
#include "platform/ui/input.h"
#include "tests/platform/menu/menu_fixture.h"

namespace {

POINT centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

using Frame = MenuFixture;

TEST_F(Frame, HitTestFindsEveryPartOfTheCaption) {
  platform::ui::FrameLayout layout;
  ASSERT_TRUE(platform::ui::frameLayoutOf(window, layout));
  struct Case {
    RECT part;
    LRESULT expected;
  } cases[] = {{layout.closeBox, HTCLOSE},         {layout.maximizeBox, HTMAXBUTTON}, {layout.minimizeBox, HTMINBUTTON},
               {layout.sysMenuBox, HTSYSMENU},     {layout.caption, HTCAPTION}};
  for (const Case& c : cases) {
    // An empty rectangle has no inside, so its centre would test a point belonging to some other
    // part.
    ASSERT_FALSE(IsRectEmpty(&c.part));
    POINT p = centre(c.part);
    EXPECT_EQ(SendMessageA(window, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)), c.expected);
  }
  // The sizing border: the corner and an edge.
  EXPECT_EQ(SendMessageA(window, WM_NCHITTEST, 0, MAKELPARAM(layout.window.left, layout.window.top)), HTTOPLEFT);
  // The right edge of a RECT is exclusive, so right - 1 is the last column of the window. The
  // fixture's window spans y 100 to 400, which keeps 200 well away from both corners.
  EXPECT_EQ(SendMessageA(window, WM_NCHITTEST, 0, MAKELPARAM(layout.window.right - 1, 200)), HTRIGHT);
}

TEST_F(Frame, ToolWindowsHaveASmallCaptionWithOnlyACloseBox) {
  // Borrows the window class that SetUp registered, so this window's messages land in the same
  // log. TearDown destroys just the fixture's own window, hence the DestroyWindow at the end.
  HWND tool = CreateWindowExA(WS_EX_TOOLWINDOW, "MenuTestOwner", "ツール", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
                              500, 100, 200, 150, nullptr, nullptr, nullptr, nullptr);
  platform::ui::FrameLayout layout;
  ASSERT_TRUE(platform::ui::frameLayoutOf(tool, layout));
  EXPECT_EQ(rectHeight(layout.caption), GetSystemMetrics(SM_CYSMCAPTION));
  EXPECT_FALSE(IsRectEmpty(&layout.closeBox));
  EXPECT_TRUE(IsRectEmpty(&layout.minimizeBox));
  EXPECT_TRUE(IsRectEmpty(&layout.sysMenuBox));
  DestroyWindow(tool);
}

TEST_F(Frame, MinimiseBoxHidesTheWindowUntilTheDesktopRestoresIt) {
  RECT before;
  GetWindowRect(window, &before);
  platform::ui::FrameLayout layout;
  platform::ui::frameLayoutOf(window, layout);
  POINT p = centre(layout.minimizeBox);
  platform::ui::injectClick(platform::ui::MouseButton::Left, p.x, p.y);
  pump();
  ASSERT_TRUE(IsIconic(window));
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_TRUE(platform::ui::anyTopLevelMinimized());
  bool sawMinimized = false;
  // SetUp empties the log after creating the window, so a WM_SIZE found here comes from the click.
  // Other sizes may be logged too; one minimised entry is enough.
  for (const Recorded& r : recorded(WM_SIZE)) sawMinimized |= r.wParam == SIZE_MINIMIZED;
  EXPECT_TRUE(sawMinimized);

  platform::ui::restoreMinimizedWindows();
  pump();
  EXPECT_FALSE(IsIconic(window));
  EXPECT_FALSE(platform::ui::anyTopLevelMinimized());
  RECT after;
  GetWindowRect(window, &after);
  EXPECT_TRUE(EqualRect(&before, &after));
}

TEST_F(Frame, GreyedCloseInTheSystemMenuHoldsTheCloseBoxAndAltF4) {
  // With FALSE, GetSystemMenu hands out the window's own menu instead of resetting it, so the grey
  // state set here is the one the frame consults.
  EnableMenuItem(GetSystemMenu(window, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  platform::ui::FrameLayout layout;
  platform::ui::frameLayoutOf(window, layout);
  POINT p = centre(layout.closeBox);
  platform::ui::injectClick(platform::ui::MouseButton::Left, p.x, p.y);
  // F4 goes down and up while Alt is held, which makes it Alt+F4. The click and the keys are
  // handled by the same pump, so the one IsWindow check covers both ways of closing.
  platform::ui::injectKey(VK_MENU, true);
  platform::ui::injectKey(VK_F4, true);
  platform::ui::injectKey(VK_F4, false);
  platform::ui::injectKey(VK_MENU, false);
  pump();
  EXPECT_TRUE(IsWindow(window));

  // The same click at the same point now closes the window, which shows that the grey item held it
  // before and that the click did not simply miss.
  EnableMenuItem(GetSystemMenu(window, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_ENABLED);
  platform::ui::injectClick(platform::ui::MouseButton::Left, p.x, p.y);
  pump();
  EXPECT_FALSE(IsWindow(window));
}

// Alt+Space opens the system menu on its first item, as the menu bar's access keys open theirs:
// three Downs then reach 最小化, the fourth item.
TEST_F(Frame, AltSpaceOpensTheSystemMenuOnItsFirstItem) {
  platform::ui::injectKey(VK_MENU, true);
  platform::ui::injectKey(VK_SPACE, true);
  platform::ui::injectKey(VK_SPACE, false);
  platform::ui::injectKey(VK_MENU, false);
  // Two Escapes close a menu that is still open, so that a failure cannot hang the loop.
  for (int vk : {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN, VK_ESCAPE, VK_ESCAPE}) {
    platform::ui::injectKey(vk, true);
    platform::ui::injectKey(vk, false);
  }
  pump();
  std::vector<WPARAM> commands;
  // Opening the menu by key is itself reported as SC_KEYMENU, so that entry is left out. The low
  // four bits of a WM_SYSCOMMAND wParam are reserved for the system and are masked off before
  // comparing.
  for (const Recorded& r : recorded(WM_SYSCOMMAND))
    if ((r.wParam & 0xFFF0) != SC_KEYMENU) commands.push_back(r.wParam & 0xFFF0);
  EXPECT_EQ(commands, std::vector<WPARAM>{SC_MINIMIZE});
  EXPECT_TRUE(IsIconic(window));
}

TEST_F(Frame, SystemMenuChoiceArrivesAsSysCommand) {
  platform::ui::FrameLayout layout;
  platform::ui::frameLayoutOf(window, layout);
  // "最小化" is the fourth item of the system menu.
  clickItemInLoop(0, 3);
  // The script is armed before this click because the menu loop runs inside pump(), which does not
  // return until the menu has closed.
  POINT p = centre(layout.sysMenuBox);
  platform::ui::injectClick(platform::ui::MouseButton::Left, p.x, p.y);
  pump();
  bool sawMinimize = false;
  for (const Recorded& r : recorded(WM_SYSCOMMAND)) sawMinimize |= (r.wParam & 0xFFF0) == SC_MINIMIZE;
  EXPECT_TRUE(sawMinimize);
  EXPECT_TRUE(IsIconic(window));
}

}  // namespace
