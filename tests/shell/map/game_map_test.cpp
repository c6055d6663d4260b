// The map window inside the running game program: a move order given with the mouse on the sample
// map while the clock waits for the player, carried out when the clock runs, and an attack order
// that passes through the forecast window.
#include <gtest/gtest.h>

#include <chrono>

#include <string>
#include <vector>

#include "framework/app/application.h"
#include "platform/backend/compositor.h"
#include "platform/core/message_queue.h"
#include "platform/core/paths.h"
#include "platform/core/window.h"
#include "platform/ui/window_manager.h"
#include "shell/app/game_start.h"
#include "shell/main/game_resources.h"
#include "shell/main/main_window.h"
#include "shell/map/map_window.h"
#include "tests/shell/main/game_script.h"
#include "tests/support/message_box_recorder.h"
#include "windows/battle/attack_forecast_dialog.h"
#include "windows/command/troop_command_window.h"
#include "world/model/game.h"

KRVCGameStartOptions g_startOptions;
void qkCApplication::run() { runGame(g_startOptions); }

namespace {

void runProgram(std::function<void(KRVCMainWindow&)> steps) {
  platform::setModuleFileNameForTesting(platform::storedPath(std::string(KRV_BIN_DIR) + "/shell_map_game_tests"));
  g_startOptions.dataFolder = KRV_BIN_DIR;
  g_startOptions.afterStart = std::move(steps);
  WinMain(nullptr, nullptr, const_cast<char*>(""), 0);
  g_startOptions = {};
}

void clickHex(KRVCMapWindow& map, int col, int row) {
  const KRVCPoint p = map.hexToPixel(col, row);
  const int s = map.hexSize();
  SendMessageA(map.getHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x + s / 2, p.y + s / 2));
}

// A click that is handled after the step returns: the step that makes it may open a modal window.
void postClickHex(KRVCMapWindow& map, int col, int row) {
  const KRVCPoint p = map.hexToPixel(col, row);
  const int s = map.hexSize();
  PostMessageA(map.getHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x + s / 2, p.y + s / 2));
}

KRVCSelAttackArmsDialog* findForecastWindow() {
  auto forecastOf = [](HWND window) { return dynamic_cast<KRVCSelAttackArmsDialog*>(qkCWindow::fromHandle(window)); };
  return forecastOf(platform::findTopLevelWindow([&](HWND window) { return forecastOf(window) != nullptr; }));
}

// Steps that skip the opening and start a game of the sample map whose clock stands still while
// the player gives orders (rule "game time stops during orders"), without income notices; they end
// once the game waits for the local side. showForecast: an attack order shows its forecast first.
void startOrderGame(KRVCMainWindow* window, bool& openingShown, bool showForecast) {
  KRVCGame* game = &window->world();
  runUntil(skipOpening(window, openingShown));
  runInLoop([game, showForecast] {
    ASSERT_TRUE(game->loadMapFile(platform::storedPath(std::string(KRV_BIN_DIR) + "/map/sample.krm").c_str()));
    game->setCurrentSavePath("");
    game->setRuleValue(36, 1);
    game->environment().ShowIncome = 0;
    if (showForecast) game->environment().ShowAttackForecast = 1;
    game->startGame(false);
  });
  runUntil([game, window] { return game->isCommandPaused() && window->isWaitingForLocalCountry(); });
}

// A troop of the local side alone on open ground: a click on it starts its order at once.
int findLoneTroop(KRVCGame& game) {
  const int side = game.getLocalCountry();
  for (int i = 0; i < game.getTroopCount(side); ++i) {
    const KRVCTroop& t = game.getTroop(side, i);
    std::vector<KRVCTroopRef> there;
    if (t.m_inUse && t.getAliveState() == 1 && !t.hasFlag(KRVCTroop::Carried | KRVCTroop::Stored | KRVCTroop::Carrying) &&
        game.findBuildingAt(t.m_col, t.m_row) == nullptr && game.listHexTroops(t.m_col, t.m_row, there) == 1)
      return i;
  }
  return -1;
}

TEST(GameMap, AMoveOrderGivenOnTheMapIsCarriedOutByTheClock) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  int troop = -1;
  KRVCPoint start{-1, -1}, target{-1, -1}, arrived{-1, -1};
  bool entered = false, commandWindow = false, issued = false;
  int finalClock = -1, finalCode = -1;
  bool openingShown = false;
  runProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    startOrderGame(window, openingShown, false);
    runInLoop([&, window, game] {
      auto* map = dynamic_cast<KRVCMapWindow*>(window->getMapWindow());
      ASSERT_NE(map, nullptr);
      const int side = game->getLocalCountry();
      troop = findLoneTroop(*game);
      ASSERT_GE(troop, 0);
      const KRVCTroop& t = game->getTroop(side, troop);
      start = {t.m_col, t.m_row};
      map->centreOnHex(start.x, start.y);
      clickHex(*map, start.x, start.y);
      entered = map->isEntering();
      if (!entered) return;
      for (int d = 0; d < 6 && target.x < 0; ++d) {
        const KRVCPoint a = stepHex(start.x, start.y, d), b = stepHex(a.x, a.y, d);
        if (map->orderEntry().isInMoveRange(b.x, b.y) && game->canMoveTo(side, troop, b.x, b.y)) target = b;
      }
      if (target.x < 0) return;
      clickHex(*map, target.x, target.y);  // the route
      clickHex(*map, target.x, target.y);  // its end: the troop command window
      commandWindow = map->getTroopCommandWindow() != nullptr;
    });
    runInLoop([&, window] {
      platform::backend::writeDesktopPng(std::string(KRV_BIN_DIR) + "/../png/game_map_command.png");
      auto* map = dynamic_cast<KRVCMapWindow*>(window->getMapWindow());
      if (!map || target.x < 0) return;
      clickHex(*map, target.x, target.y);  // a second click on the end gives the move
      issued = !map->isEntering();
      SendMessageA(window->getHandle(), WM_COMMAND, ID_SPEED_1, 0);
      SendMessageA(window->getHandle(), WM_COMMAND, ID_RESUME, 0);
    });
    // Bounded in time: a move that never arrives fails instead of hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    runUntil([&, game, deadline] {
      if (troop < 0 || target.x < 0 || std::chrono::steady_clock::now() > deadline) return true;
      const KRVCTroop& t = game->getTroop(game->getLocalCountry(), troop);
      return (t.m_col == target.x && t.m_row == target.y) || game->getGameStatus().m_clock > 120;
    });
    runInLoop([&, window, game] {
      SendMessageA(window->getHandle(), WM_COMMAND, ID_PAUSE, 0);
      if (troop < 0) return;
      const KRVCTroop& t = game->getTroop(game->getLocalCountry(), troop);
      arrived = {t.m_col, t.m_row};
      finalClock = game->getGameStatus().m_clock;
      finalCode = t.m_command.code;
    });
    int pausePolls = 0;
    runUntil([&, game, window] { return (game->isCommandPaused() && window->isWaitingForLocalCountry()) || ++pausePolls > 500; });
    runInLoop([window] {
      platform::backend::writeDesktopPng(std::string(KRV_BIN_DIR) + "/../png/game_map_arrived.png");
      window->world().setSaved(true);
      PostMessageA(window->getHandle(), WM_CLOSE, 0, 0);
    });
  });
  EXPECT_TRUE(entered);
  ASSERT_GE(target.x, 0);
  EXPECT_TRUE(commandWindow);
  EXPECT_TRUE(issued);
  EXPECT_EQ(arrived, target) << "from " << start.x << "," << start.y << " clock " << finalClock << " order " << finalCode;
}

// The player picks a troop, ends its route two hexes away, presses the attack button of the command
// window and clicks an enemy next to the route end: the forecast comes first. Calling it off keeps
// the attack target mode and issues nothing; going ahead issues the attack on that enemy.
TEST(GameMap, AnAttackOrderShowsTheForecastFirstAndIssuesOnlyWhenThePlayerGoesAhead) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  int troop = -1, enemySide = -1, enemy = -1;
  KRVCPoint start{-1, -1}, end{-1, -1}, enemyAt{-1, -1};
  bool attackMode = false, forecastMode = false, keptAfterCallOff = false, issued = false;
  int codeAfterCallOff = -1, finalCode = -1, finalTarget = -1, forecastOpenings = 0;
  KRVCSelAttackArmsDialog* forecast = nullptr;
  bool openingShown = false;
  runProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    startOrderGame(window, openingShown, true);
    runInLoop([&, window, game] {
      auto* map = dynamic_cast<KRVCMapWindow*>(window->getMapWindow());
      ASSERT_NE(map, nullptr);
      const int side = game->getLocalCountry();
      troop = findLoneTroop(*game);
      ASSERT_GE(troop, 0);
      const KRVCTroop& t = game->getTroop(side, troop);
      start = {t.m_col, t.m_row};
      map->centreOnHex(start.x, start.y);
      clickHex(*map, start.x, start.y);
      ASSERT_TRUE(map->isEntering());
      for (int d = 0; d < 6 && end.x < 0; ++d) {
        const KRVCPoint a = stepHex(start.x, start.y, d), b = stepHex(a.x, a.y, d);
        if (!map->orderEntry().isInMoveRange(b.x, b.y) || !game->canMoveTo(side, troop, b.x, b.y)) continue;
        // An enemy of the same kind next to the route end, away from the route.
        for (int c = 0; c < KRVCGame::kCountries && enemy < 0; ++c) {
          if (c == side) continue;
          for (int e = 0; e < 6 && enemy < 0; ++e) {
            const KRVCPoint n = stepHex(b.x, b.y, e);
            if (n == a || n == start || !game->isOnMap(n.x, n.y) || game->findBuildingAt(n.x, n.y)) continue;
            std::vector<KRVCTroopRef> there;
            if (game->listHexTroops(n.x, n.y, there) != 0) continue;
            if (!game->deployTroop(n.x, n.y, c, t.m_weapon)) continue;
            const int placed = game->getTroopCount(c) - 1;
            if (game->isCommandAvailable(side, troop, b.x, b.y, 5)) {
              enemySide = c, enemy = placed, enemyAt = n, end = b;
            }
          }
        }
      }
      ASSERT_GE(enemy, 0) << "no hex to attack from";
      clickHex(*map, end.x, end.y);  // the route
      clickHex(*map, end.x, end.y);  // its end: the troop command window
      KRVCTroopCommandWindow* commands = map->getTroopCommandWindow();
      ASSERT_NE(commands, nullptr);
      SendMessageA(commands->getHandle(), WM_COMMAND, MAKEWPARAM(1000, BN_CLICKED), 0);  // 攻撃
    });
    runInLoop([&, window] {
      auto* map = dynamic_cast<KRVCMapWindow*>(window->getMapWindow());
      if (!map || enemy < 0) return;
      attackMode = map->orderEntry().getCommandMode() == KRVCOrderEntry::ModeAttack;
      postClickHex(*map, enemyAt.x, enemyAt.y);
    });
    // Inside the forecast's own loop: look at it and call it off.
    runUntil([&] { return enemy < 0 || (forecast = findForecastWindow()) != nullptr; });
    runInLoop([&] {
      if (!forecast) return;
      ++forecastOpenings;
      // The forecast (not the weapon choice): the enemy's slots can be switched too.
      forecastMode = IsWindowVisible(forecast->getHandle()) &&
                     GetDlgItem(forecast->getHandle(), KRVCSelAttackArmsDialog::slotControl(1, 0)) != nullptr;
      platform::backend::writeDesktopPng(std::string(KRV_BIN_DIR) + "/../png/game_map_forecast.png");
      PostMessageA(forecast->getHandle(), WM_COMMAND, MAKEWPARAM(KRVCSelAttackArmsDialog::kCallOff, BN_CLICKED), 0);
    });
    runUntil([&] { return findForecastWindow() == nullptr; });
    runInLoop([&, window, game] {
      auto* map = dynamic_cast<KRVCMapWindow*>(window->getMapWindow());
      if (!map || enemy < 0) return;
      keptAfterCallOff = map->isEntering() && map->orderEntry().getCommandMode() == KRVCOrderEntry::ModeAttack;
      const KRVCTroopCommand* queued = game->getCommandQueue().findPlayerCommand(game->getLocalCountry(), troop);
      codeAfterCallOff = queued ? queued->code : 0;
      postClickHex(*map, enemyAt.x, enemyAt.y);  // again, and this time go ahead
    });
    runUntil([&] { return enemy < 0 || (forecast = findForecastWindow()) != nullptr; });
    runInLoop([&] {
      if (!forecast) return;
      ++forecastOpenings;
      PostMessageA(forecast->getHandle(), WM_COMMAND, MAKEWPARAM(KRVCSelAttackArmsDialog::kGo, BN_CLICKED), 0);
    });
    runUntil([&] { return findForecastWindow() == nullptr; });
    runInLoop([&, window, game] {
      auto* map = dynamic_cast<KRVCMapWindow*>(window->getMapWindow());
      issued = map && !map->isEntering();
      // The order waits in the player's queue for the next minute.
      if (const KRVCTroopCommand* queued = game->getCommandQueue().findPlayerCommand(game->getLocalCountry(), troop)) {
        finalCode = queued->code;
        finalTarget = queued->argument1;
      }
      window->world().setSaved(true);
      PostMessageA(window->getHandle(), WM_CLOSE, 0, 0);
    });
  });
  ASSERT_GE(enemy, 0);
  EXPECT_TRUE(attackMode);
  EXPECT_EQ(forecastOpenings, 2);
  EXPECT_TRUE(forecastMode);
  EXPECT_TRUE(keptAfterCallOff);
  EXPECT_NE(codeAfterCallOff, 5);
  EXPECT_TRUE(issued);
  EXPECT_EQ(finalCode, 5);
  EXPECT_EQ(finalTarget, enemy << 16 | enemySide);
}

}  // namespace
