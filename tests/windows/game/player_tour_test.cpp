// A player's tour of the running game: the questions and dialogs of the game, file and help menus
// as the real message boxes and dialogs show them, each declined; then the clock let run at the
// fastest speed, paused again, the next-troop key and the speed menu. Each step is taken as a picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/app/application.h"
#include "platform/backend/compositor.h"
#include "platform/core/message_box.h"
#include "platform/core/window.h"
#include "platform/ui/input.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box_window.h"
#include "platform/ui/window_manager.h"
#include "shell/main/game_resources.h"
#include "shell/main/main_window.h"
#include "shell/map/map_window.h"
#include "shell/map/quick_troop_window.h"
#include "tests/shell/panel/game_program.h"
#include "tests/support/game_script.h"
#include "world/model/game.h"

namespace {

// The boxes as the program shows them (the tests' own start leaves them to the default answer),
// for the life of a test.
struct RealMessageBoxes {
  RealMessageBoxes() : previous(platform::setMessageBoxHandler(nullptr)) { platform::ui::installMessageBox(); }
  ~RealMessageBoxes() { platform::setMessageBoxHandler(previous); }
  platform::MessageBoxHandler previous;
};

void press(int key) {
  platform::ui::injectKey(key, true);
  platform::ui::injectKey(key, false);
}

// Steps: the command is sent from a posted message, its box or dialog is waited for and pictured;
// then the player says no: "いいえ" where a box has it, else the close box.
void atQuestion(KRVCMainWindow* window, UINT command, const char* picture, std::vector<std::string>& shown) {
  runInLoop([window, command] { runPosted([window, command] { SendMessageA(window->getHandle(), WM_COMMAND, command, 0); }); });
  runUntil([window] { return windowUpOverMain(window); });
  runInLoop([picture, &shown] {
    HWND active = GetActiveWindow();
    char caption[128] = {};
    GetWindowTextA(active, caption, sizeof caption);
    platform::backend::writeDesktopPng(testPicturePath(picture));
    shown.push_back(std::string(picture) + " " + caption);
    if (!platform::ui::declineMessageBox(active)) PostMessageA(active, WM_CLOSE, 0, 0);
  });
  runUntil([window] { return GetActiveWindow() == window->getHandle(); });
}

}  // namespace

TEST(PlayerTour, TheGameRunsPausesAndAsksAsAPlayerSeesIt) {
  qkCApplication app;
  RealMessageBoxes boxes;
  std::vector<std::string> shown;
  int minuteBefore = -1, minuteAfter = -1;
  bool stillRunning = false;
  std::vector<UINT> checkedSpeeds;
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    startSampleGame(main);
    runInLoop([] { platform::backend::writeDesktopPng(testPicturePath("tour_start.png")); });
    atQuestion(window, ID_SURRENDER, "tour_surrender.png", shown);
    atQuestion(window, ID_ABOUT, "tour_about.png", shown);
    atQuestion(window, ID_END_GAME, "tour_end_game.png", shown);
    atQuestion(window, ID_CHANGE_PLAYER, "tour_change_player.png", shown);
    atQuestion(window, ID_ENVIRONMENT, "tour_environment.png", shown);
    runInLoop([&, window, game] {
      minuteBefore = game->getGameStatus().m_clock;
      // Notices, fight scenes and explosions the run would raise would take the keys below.
      showNoNoticesOfTheRun(game);
      SendMessageA(window->getHandle(), WM_COMMAND, ID_SPEED_1, 0);
      SendMessageA(window->getHandle(), WM_COMMAND, ID_RESUME, 0);
    });
    runUntil([game] { return game->getGameStatus().m_clock >= 120; }, 50);
    runInLoop([window] {
      platform::backend::writeDesktopPng(testPicturePath("tour_running.png"));
      SendMessageA(window->getHandle(), WM_COMMAND, ID_PAUSE, 0);
    });
    // The minute under way as the pause came is played to its end first, its scenes with it.
    runUntil([game, window] { return game->isCommandPaused() && window->isWaitingForLocalCountry(); });
    runInLoop([&, game] {
      minuteAfter = game->getGameStatus().m_clock;
      stillRunning = game->isRunning() && game->isCountryAlive(0);
      press(VK_F2);
    });
    runInLoop([] { platform::backend::writeDesktopPng(testPicturePath("tour_next_troop.png")); });
    // The game menu, then its speed menu by its access key: the speed the game runs at is checked.
    runInLoop([window] { PostMessageA(window->getHandle(), WM_SYSCOMMAND, SC_KEYMENU, 'g'); });
    runInLoop([] { press('V'); });
    // On a busy machine the key may take a while to reach the menu loop: go on once the speed menu
    // is open, or after some seconds, when the checks below tell that it never opened.
    int waits = 0;
    runUntil([&waits] {
      RECT item;
      return platform::ui::trackedMenuItemRect(1, 0, &item) || ++waits > 250;
    });
    runInLoop([&, window] {
      platform::backend::writeDesktopPng(testPicturePath("tour_speed_menu.png"));
      HMENU gameMenu = GetSubMenu(GetMenu(window->getHandle()), 5);
      HMENU speeds = GetSubMenu(gameMenu, GetMenuItemCount(gameMenu) - 1);
      for (UINT id : {ID_SPEED_1, ID_SPEED_2, ID_SPEED_10})
        if (GetMenuState(speeds, id, MF_BYCOMMAND) & MF_CHECKED) checkedSpeeds.push_back(id);
      for (int i = 0; i < 3; ++i) press(VK_ESCAPE);
    });
    runInLoop([] {});
    closeGameProgram(main);
  });
  // Every question came, and no answered with no changed nothing: the game went on, BLUE in it.
  const std::vector<std::string> expected = {"tour_surrender.png 確認", "tour_about.png バージョン情報",
                                             "tour_end_game.png 確認", "tour_change_player.png ",
                                             "tour_environment.png "};
  EXPECT_EQ(shown, expected);
  EXPECT_GT(minuteAfter, minuteBefore);
  EXPECT_TRUE(stillRunning);
  EXPECT_EQ(checkedSpeeds, std::vector<UINT>{ID_SPEED_1});
}

namespace {

HWND quickTroopWindowOf(HWND map) {
  HWND found = nullptr;
  EnumChildWindows(
      map,
      [](HWND child, LPARAM data) -> BOOL {
        char name[64] = {};
        GetClassNameA(child, name, sizeof name);
        if (std::string(name) != KRVCQuickTroopWindow::kClassName) return TRUE;
        *reinterpret_cast<HWND*>(data) = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

}  // namespace

// The mouse resting on a hex with the player's troop while the clock stands shows the quick troop
// window beside it; moving on to an empty hex hides it.
TEST(PlayerTour, RestingOnATroopShowsItsQuickWindowAndMovingOnHidesIt) {
  qkCApplication app;
  bool shownBeside = false, hiddenAfter = false;
  int shownCol = -1, shownRow = -1;
  KRVCPoint troopHex{-1, -1};
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    startSampleGame(main);
    auto mouseAt = [window](int col, int row) {
      auto* map = dynamic_cast<KRVCMapWindow*>(window->getMapWindow());
      const KRVCPoint p = map->hexToPixel(col, row);
      const int s = map->hexSize();
      PostMessageA(map->getHandle(), WM_MOUSEMOVE, 0, MAKELPARAM(p.x + s / 2, p.y + s / 2));
    };
    runInLoop([&, window, game, mouseAt] {
      const int side = game->getLocalCountry();
      for (int i = 0; i < game->getTroopCount(side) && troopHex.x < 0; ++i) {
        const KRVCTroop& t = game->getTroop(side, i);
        if (t.m_inUse && t.getAliveState() == 1) troopHex = {t.m_col, t.m_row};
      }
      ASSERT_GE(troopHex.x, 0);
      dynamic_cast<KRVCMapWindow*>(window->getMapWindow())->centreOnHex(troopHex.x, troopHex.y);
      mouseAt(troopHex.x, troopHex.y);
    });
    runUntil([window] {
      HWND quick = quickTroopWindowOf(window->getMapWindow()->getHandle());
      return quick && IsWindowVisible(quick);
    });
    runInLoop([&, window, mouseAt] {
      HWND map = window->getMapWindow()->getHandle();
      HWND quick = quickTroopWindowOf(map);
      auto* shown = dynamic_cast<KRVCQuickTroopWindow*>(qkCWindow::fromHandle(quick));
      ASSERT_NE(shown, nullptr);
      shownCol = shown->getShownCol();
      shownRow = shown->getShownRow();
      RECT q, m;
      GetWindowRect(quick, &q);
      GetWindowRect(map, &m);
      shownBeside = q.left >= m.left && q.right <= m.right && q.top >= m.top && q.bottom <= m.bottom;
      platform::backend::writeDesktopPng(testPicturePath("tour_quick_troop.png"));
      // An empty hex of open ground next to it.
      mouseAt(troopHex.x + 2, troopHex.y + 4);
    });
    runInLoop([&, window] {
      HWND quick = quickTroopWindowOf(window->getMapWindow()->getHandle());
      hiddenAfter = quick && !IsWindowVisible(quick);
    });
    closeGameProgram(main);
  });
  EXPECT_EQ(shownCol, troopHex.x);
  EXPECT_EQ(shownRow, troopHex.y);
  EXPECT_TRUE(shownBeside);
  EXPECT_TRUE(hiddenAfter);
}
