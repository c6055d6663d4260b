// The map window inside the running game program: a move order given with the mouse on the sample
// map while the clock waits for the player, carried out when the clock runs.
#include <gtest/gtest.h>

#include <chrono>

#include <string>
#include <vector>

#include "framework/app/application.h"
#include "platform/backend/compositor.h"
#include "platform/core/message_queue.h"
#include "platform/core/paths.h"
#include "platform/ui/window_manager.h"
#include "shell/app/game_start.h"
#include "shell/main/game_resources.h"
#include "shell/main/main_window.h"
#include "shell/map/map_window.h"
#include "tests/shell/main/game_script.h"
#include "tests/support/message_box_recorder.h"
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
    runUntil(skipOpening(window, openingShown));
    runInLoop([game] {
      ASSERT_TRUE(game->loadMapFile(platform::storedPath(std::string(KRV_BIN_DIR) + "/map/sample.krm").c_str()));
      game->setCurrentSavePath("");
      // The clock stands still while the player gives orders (rule "game time stops during orders").
      game->setRuleValue(36, 1);
      game->environment().ShowIncome = 0;
      game->startGame(false);
    });
    runUntil([game, window] { return game->isCommandPaused() && window->isWaitingForLocalCountry(); });
    runInLoop([&, window, game] {
      auto* map = dynamic_cast<KRVCMapWindow*>(window->getMapWindow());
      ASSERT_NE(map, nullptr);
      const int side = game->getLocalCountry();
      for (int i = 0; i < game->getTroopCount(side) && troop < 0; ++i) {
        const KRVCTroop& t = game->getTroop(side, i);
        // A troop alone on open ground: a click on it starts its order at once, without a menu.
        std::vector<KRVCTroopRef> there;
        if (t.m_inUse && t.getAliveState() == 1 && !t.hasFlag(KRVCTroop::Carried | KRVCTroop::Stored | KRVCTroop::Carrying) &&
            game->findBuildingAt(t.m_col, t.m_row) == nullptr && game->listHexTroops(t.m_col, t.m_row, there) == 1)
          troop = i;
      }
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

}  // namespace
