// The game's menu bar and the windows of its information menu as a player meets them with the clock
// running: a menu closed any way (a second click, a click elsewhere, a notice popping up while it
// is open) leaves no title highlighted, and a window opened from the information menu comes up
// active. The look is read from the composed desktop, as the player sees it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/app/application.h"
#include "platform/backend/compositor.h"
#include "platform/core/paint.h"
#include "platform/core/rect.h"
#include "platform/core/window.h"
#include "platform/gfx/surface.h"
#include "platform/ui/desktop.h"
#include "platform/ui/frame_layout.h"
#include "platform/ui/input.h"
#include "platform/ui/menu.h"
#include "platform/ui/window_manager.h"
#include "shell/main/game_resources.h"
#include "shell/main/main_window.h"
#include "shell/main/window_messages.h"
#include "tests/shell/panel/game_program.h"
#include "tests/support/game_script.h"
#include "tests/support/message_box_recorder.h"
#include "world/model/game.h"

namespace {

COLORREF pixelAt(const platform::gfx::Surface& desktop, int x, int y) {
  if (x < 0 || y < 0 || x >= desktop.width() || y >= desktop.height()) return CLR_INVALID;
  const std::uint32_t p = desktop.row32(y)[x];
  return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

platform::gfx::Surface composedDesktop() {
  platform::gfx::Surface desktop(1, 1, platform::gfx::PixelFormat::Xrgb32);
  platform::backend::composeDesktop(desktop);
  return desktop;
}

// A point inside the first title of the bar, left of its text.
POINT firstTitlePoint(HWND window) {
  platform::ui::FrameLayout layout;
  platform::ui::frameLayoutOf(window, layout);
  return POINT{layout.menuBar.left + 4, (layout.menuBar.top + layout.menuBar.bottom) / 2};
}

bool firstTitleLooksHighlighted(HWND window) {
  const POINT p = firstTitlePoint(window);
  return pixelAt(composedDesktop(), p.x, p.y) == GetSysColor(COLOR_HIGHLIGHT);
}

// A menu loop still runs while its hidden window holds the mouse.
bool menuLoopRuns() {
  HWND capture = GetCapture();
  char name[32] = {};
  if (capture) GetClassNameA(capture, name, sizeof name);
  return std::string(name) == "#32768";
}

bool popupOpen() {
  RECT item;
  return platform::ui::trackedMenuItemRect(0, 0, &item);
}

void click(POINT p) {
  platform::ui::injectMouseMove(p.x, p.y);
  platform::ui::injectClick(platform::ui::MouseButton::Left, p.x, p.y);
}

void key(int virtualKey) {
  platform::ui::injectKey(virtualKey, true);
  platform::ui::injectKey(virtualKey, false);
}

// The caption shows active when more of it has the active colour than the inactive one.
bool captionLooksActive(HWND window) {
  platform::ui::FrameLayout layout;
  if (!platform::ui::frameLayoutOf(window, layout) || IsRectEmpty(&layout.caption)) return false;
  const platform::gfx::Surface desktop = composedDesktop();
  int active = 0, inactive = 0;
  for (int y = layout.caption.top; y < layout.caption.bottom - 1; ++y)
    for (int x = layout.caption.left; x < layout.caption.right; ++x) {
      const COLORREF c = pixelAt(desktop, x, y);
      active += c == GetSysColor(COLOR_ACTIVECAPTION);
      inactive += c == GetSysColor(COLOR_INACTIVECAPTION);
    }
  return active > inactive;
}

void runClock(KRVCMainWindow& main) {
  KRVCMainWindow* window = &main;
  runInLoop([window] {
    SendMessageA(window->getHandle(), WM_COMMAND, ID_SPEED_1, 0);
    SendMessageA(window->getHandle(), WM_COMMAND, ID_RESUME, 0);
  });
  runUntil([window] { return !window->world().isCommandPaused(); });
}

}  // namespace

// Each way of closing the ﾌｧｲﾙ menu, a few rounds each while the game's clock runs.
TEST(GameMenuBar, AClosedMenuLeavesNoTitleHighlighted) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDOK);
  enum class Close { SecondClick, ClickOnTheMap, Escape, NoticeWhileOpen };
  struct Case {
    const char* name;
    Close how;
  };
  const Case cases[] = {{"a second click on the title", Close::SecondClick},
                        {"a click on the map", Close::ClickOnTheMap},
                        {"Escape twice", Close::Escape},
                        {"a notice popping up while it is open", Close::NoticeWhileOpen}};
  constexpr int kRounds = 4;
  struct Round {
    std::string name;
    bool opened = false;
    bool loopEnded = false;
    bool highlightLeft = true;
  };
  std::vector<Round> rounds;
  bool shot = false;
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    // The notice of the last case is the test's own.
    startSampleGame(main, showNoNoticesOfTheRun);
    runClock(main);
    for (const Case& c : cases) {
      for (int r = 0; r < kRounds; ++r) {
        auto polls = std::make_shared<int>(0);
        runInLoop([&, window, c] {
          rounds.push_back(Round{c.name});
          click(firstTitlePoint(window->getHandle()));
        });
        // These steps run inside the menu loop while it is open.
        runUntil([&, polls, window, c] {
          if (!popupOpen() && ++*polls < 100) return false;
          rounds.back().opened = popupOpen();
          switch (c.how) {
            case Close::SecondClick: click(firstTitlePoint(window->getHandle())); break;
            case Close::ClickOnTheMap: {
              RECT client;
              GetClientRect(window->getHandle(), &client);
              POINT p{client.right / 2, client.bottom / 2};
              ClientToScreen(window->getHandle(), &p);
              click(p);
              break;
            }
            case Close::Escape: key(VK_ESCAPE); key(VK_ESCAPE); break;
            case Close::NoticeWhileOpen:
              // The clock's income report, as the game posts it when a day begins.
              PostMessageA(window->getHandle(), WM_MAIN_SHOW_INCOME, 1234, 0);
              break;
          }
          return true;
        });
        runUntil([&, polls, window, c] {
          // The notice runs its own loop: it is answered from there.
          HWND active = GetActiveWindow();
          if (c.how == Close::NoticeWhileOpen && active && active != window->getHandle() && IsWindowVisible(active)) {
            if (!shot) {
              shot = true;
              UpdateWindow(active);
              platform::backend::writeDesktopPng(testPicturePath("menu_bar_under_notice.png"));
            }
            PostMessageA(active, WM_COMMAND, IDOK, 0);
            return false;
          }
          // The main window takes the next round's click only once the notice's loop has given
          // it back its input, a moment after the notice went (a slow machine lost that click).
          HWND mainWindow = window->getHandle();
          if (c.how == Close::NoticeWhileOpen && (!IsWindowEnabled(mainWindow) || GetActiveWindow() != mainWindow) && ++*polls < 200)
            return false;
          if (menuLoopRuns() && ++*polls < 200) return false;
          rounds.back().loopEnded = !menuLoopRuns();
          rounds.back().highlightLeft = firstTitleLooksHighlighted(window->getHandle());
          if (rounds.back().highlightLeft) platform::backend::writeDesktopPng(testPicturePath("menu_bar_left_highlighted.png"));
          return true;
        });
      }
    }
    runInLoop([window] {
      SendMessageA(window->getHandle(), WM_COMMAND, ID_PAUSE, 0);
      platform::backend::writeDesktopPng(testPicturePath("menu_bar_closed.png"));
    });
    closeGameProgram(main);
  });
  ASSERT_EQ(rounds.size(), std::size(cases) * kRounds);
  for (const Round& r : rounds) {
    EXPECT_TRUE(r.opened) << r.name;
    EXPECT_TRUE(r.loopEnded) << r.name;
    EXPECT_FALSE(r.highlightLeft) << r.name;
  }
}

// Every window of the information menu, chosen with the keyboard as a player does (Alt, I, the
// item's letter), comes up with an active caption: it is the window the player's input goes to.
// The clock stands: a notice it brings up (the income report) rightly takes the activation and the
// keys meant for the menu.
TEST(GameInformationMenu, EveryWindowComesUpActive) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDOK);
  struct Item {
    char letter;
    UINT command;
    KRVCGameChild child;
    const char* picture;
    bool opened = false, captionActive = false, holdsInput = false;
  };
  std::vector<Item> items = {{'W', ID_WEAPON_LIST, KRVCChildWeaponList, "info_active_weapon_list.png"},
                             {'L', ID_LAND_INFO, KRVCChildLandInfo, "info_active_land_info.png"},
                             {'M', ID_LAND_MOVE, KRVCChildLandMove, "info_active_land_move.png"},
                             {'A', ID_LAND_AVOID, KRVCChildLandAvoid, "info_active_land_avoid.png"},
                             {'Y', ID_LAND_TRANSPORT, KRVCChildLandTransport, "info_active_land_transport.png"},
                             {'T', ID_TROOP_LIST, KRVCChildTroopList, "info_active_troop_list.png"},
                             {'C', ID_COUNTRY_INFO, KRVCChildCountryInfo, "info_active_country_info.png"},
                             {'O', ID_CONDITION_INFO, KRVCChildConditionInfo, "info_active_condition_info.png"},
                             {'H', ID_HISTORY, KRVCChildHistory, "info_active_history.png"},
                             {'R', ID_RULE_INFO, KRVCChildRuleInfo, "info_active_rule_info.png"}};
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    startSampleGame(main);
    for (Item& item : items) {
      Item* i = &item;
      // Closed first when the settings brought it back with the game.
      runInLoop([window, i] {
        if (window->isChildOpen(i->child)) SendMessageA(window->getHandle(), WM_COMMAND, i->command, 0);
      });
      runInLoop([i] {
        key(VK_MENU);
        key('I');
        key(i->letter);
      });
      auto polls = std::make_shared<int>(0);
      runUntil([window, i, polls] {
        if ((!window->isChildOpen(i->child) || menuLoopRuns()) && ++*polls < 500) return false;
        i->opened = window->isChildOpen(i->child);
        if (!i->opened) return true;
        HWND opened = window->getChild(i->child)->getHandle();
        UpdateWindow(opened);
        i->captionActive = captionLooksActive(opened);
        HWND focus = GetFocus();
        i->holdsInput = focus && (focus == opened || IsChild(opened, focus));
        platform::backend::writeDesktopPng(testPicturePath(i->picture));
        SendMessageA(window->getHandle(), WM_COMMAND, i->command, 0);
        return true;
      });
    }
    closeGameProgram(main);
  });
  for (const Item& item : items) {
    EXPECT_TRUE(item.opened) << item.picture;
    EXPECT_TRUE(item.captionActive) << item.picture;
    EXPECT_TRUE(item.holdsInput) << item.picture;
  }
}
