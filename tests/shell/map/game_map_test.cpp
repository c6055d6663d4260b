// The map window inside the running game program: a move order given with the mouse on the sample
// map while the clock waits for the player, carried out when the clock runs, and an attack order
// that passes through the forecast window.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <span>

#include <string>
#include <thread>
#include <vector>

#include "framework/app/application.h"
#include "framework/base/ini_key.h"
#include "framework/control/skin/skin_button.h"
#include "platform/ui/desktop.h"
#include "platform/ui/frame_layout.h"
#include "platform/ui/input.h"
#include "platform/ui/menu.h"
#include "platform/backend/compositor.h"
#include "platform/core/message_queue.h"
#include "platform/core/paint.h"
#include "platform/core/kernel.h"
#include "platform/core/paths.h"
#include "platform/core/window.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/window_manager.h"
#include "shell/app/game_start.h"
#include "shell/main/game_notices.h"
#include "shell/main/game_resources.h"
#include "shell/main/main_window.h"
#include "shell/map/map_window.h"
#include "shell/map/quick_troop_window.h"
#include "shell/report/end_report_dialog.h"
#include "tests/support/game_script.h"
#include "tests/shell/main/minute_watcher.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/process_program.h"
#include "tests/support/real_input.h"
#include "tests/support/temp_dir.h"
#include "windows/battle/attack_forecast_dialog.h"
#include "windows/command/troop_command_window.h"
#include "windows/conditions/condition_setting_dialog.h"
#include "windows/deploy/deploy_dialog.h"
#include "windows/merge/merge_split_dialog.h"
#include "windows/weapons/arm_change_dialog.h"
#include "windows/weapons/weapon_info_window.h"
#include "windows/production/production_dialog.h"
#include "world/data/land.h"
#include "world/data/rule_set.h"
#include "world/files/map_file.h"
#include "world/model/game.h"
#include "world/model/locked_buildings.h"
#include "world/rules/production_check.h"

KRVCGameStartOptions g_startOptions;
void qkCApplication::run() { runGame(g_startOptions); }

namespace {

// The program runs from the sample data's folder under a name (and so a settings file) of this
// process's own, as tests run side by side; `settings` is written to that file before it starts.
void runProgram(std::function<void(KRVCMainWindow&)> steps, std::function<void()> settings = nullptr) {
  const std::string program = processProgramPath(KRV_BIN_DIR, "shell_map_game");
  platform::setModuleFileNameForTesting(platform::storedPath(program));
  if (settings) settings();
  g_startOptions.dataFolder = KRV_BIN_DIR;
  g_startOptions.afterStart = std::move(steps);
  WinMain(nullptr, nullptr, const_cast<char*>(""), 0);
  g_startOptions = {};
  std::error_code ignored;
  std::filesystem::remove(program + ".ini", ignored);
}

// Waits are bounded in what they wait for, never by the wall clock (a loaded machine would spend a
// wall-clock bound before the program got its turn): a window that should come is given turns of
// the loop (runUntil looks every 20 ms or later, so a slow machine gets more time, never less), and
// what the game clock carries out is given game minutes.
std::function<bool()> afterPolls(int polls) {
  auto left = std::make_shared<int>(polls);
  return [left] { return --*left < 0; };
}
std::function<bool()> afterGameMinutes(KRVCGame* game, int minutes) {
  auto start = std::make_shared<int>(-1);
  return [game, minutes, start] {
    const int now = static_cast<int>(game->getGameStatus().m_clock);
    if (*start < 0) *start = now;
    return now - *start > minutes;
  };
}
constexpr int kWindowPolls = 1500;

// Loads the sample map and starts it with the clock standing still while the player gives orders.
void startSampleGame(KRVCGame* game) {
  ASSERT_TRUE(game->loadMapFile(platform::storedPath(std::string(KRV_BIN_DIR) + "/map/sample.krm").c_str()));
  game->setCurrentSavePath("");
  game->setRuleValue(36, 1);
  game->environment().ShowIncome = 0;
  game->startGame(false);
}

KRVCMapWindow* mapOf(KRVCMainWindow* window) { return dynamic_cast<KRVCMapWindow*>(window->getMapWindow()); }

// The first building of the local side that can produce, or (-1, -1).
KRVCPoint ownProducingBuilding(const KRVCGame& game) {
  const int side = game.getLocalCountry();
  for (const KRVCBuilding& b : game.getBuildings())
    if (b.m_owner == side + 1 && game.getProductionLayers(b.m_col, b.m_row, side) != 0) return {b.m_col, b.m_row};
  return {-1, -1};
}

// With the storage rule on, opens the modeless production window of the local side's first
// producing building (the main window refreshes it after every minute) and lets the clock stand
// again while commanding as before, so that the computer players rest between minutes. Returns the
// building's hex, or (-1, -1) when the side has none.
KRVCPoint openStorageProductionWindow(KRVCMainWindow* window) {
  KRVCGame& game = window->world();
  game.setRuleValue(6, 1);  // the storage rule
  const int clockWhileCommanding = game.getRuleValue(36);
  game.setRuleValue(36, 0);  // the modeless window
  game.setRuleValue(37, 0);
  const KRVCPoint site = ownProducingBuilding(game);
  if (site.x >= 0) mapOf(window)->onBuildingCommand(site.x, site.y);
  game.setRuleValue(36, clockWhileCommanding);
  return site;
}

template <typename T>
T* findTopLevel() {
  T* found = nullptr;
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* d = dynamic_cast<T*>(qkCWindow::fromHandle(window));
        if (d && IsWindowVisible(window)) *reinterpret_cast<T**>(data) = d;
        return d && IsWindowVisible(window) ? FALSE : TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// The steps that open the storage production window in the game's loop (openStorageProductionWindow)
// and wait until it stands and the computer players rest. They set site and dialog, which outlive
// the game's script: dialog stays null when the side has no producing building (site then stays off
// the map) or the window did not come in time.
void openStorageProductionDialog(KRVCMainWindow* window, KRVCPoint& site, KRVCProductionDialog*& dialog) {
  runInLoop([&, window] {
    site = openStorageProductionWindow(window);
    ASSERT_GE(site.x, 0) << "no own building that produces";
  });
  runUntil([&, window, late = afterPolls(kWindowPolls)] {
    return site.x < 0 || late() || ((dialog = findTopLevel<KRVCProductionDialog>()) != nullptr && computerPlayersRest(window));
  });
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
// once the game waits for the local side and the computer players rest (their pass of the first
// minute may run beside the stood clock: steps that change the world must not meet it).
// showForecast: an attack order shows its forecast first.
void startOrderGame(KRVCMainWindow* window, bool& openingShown, bool showForecast = false) {
  KRVCGame* game = &window->world();
  runUntil(skipOpening(window, openingShown));
  runInLoop([game, showForecast] {
    if (showForecast) game->environment().ShowAttackForecast = 1;
    startSampleGame(game);
  });
  runUntil([game, window] {
    return game->isCommandPaused() && window->isWaitingForLocalCountry() && computerPlayersRest(window);
  });
}

// Runs the program on such a game; the test's steps follow with its main window.
void runOrderGame(const std::function<void(KRVCMainWindow*)>& steps, bool showForecast = false) {
  bool openingShown = false;
  runProgram([&](KRVCMainWindow& main) {
    startOrderGame(&main, openingShown, showForecast);
    steps(&main);
  });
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

// Centres the local side's first lone troop in the map window and clicks it, which starts its
// order; troop and start tell which and where. Null (the test failing) without a map window or a
// lone troop.
KRVCMapWindow* clickLoneTroop(KRVCMainWindow& window, int& troop, KRVCPoint& start) {
  auto* map = dynamic_cast<KRVCMapWindow*>(window.getMapWindow());
  KRVCGame& game = window.world();
  troop = findLoneTroop(game);
  EXPECT_NE(map, nullptr);
  EXPECT_GE(troop, 0);
  if (!map || troop < 0) return nullptr;
  const KRVCTroop& t = game.getTroop(game.getLocalCountry(), troop);
  start = {t.m_col, t.m_row};
  map->centreOnHex(start.x, start.y);
  clickHex(*map, start.x, start.y);
  return map;
}

// The first hex two steps straight from start that lies in the order's move range and that the
// troop can move to; (-1, -1) when there is none.
KRVCPoint findMoveTwoHexesAway(KRVCMapWindow& map, KRVCGame& game, int troop, KRVCPoint start) {
  const int side = game.getLocalCountry();
  for (int d = 0; d < 6; ++d) {
    const KRVCPoint a = stepHex(start.x, start.y, d), b = stepHex(a.x, a.y, d);
    if (map.orderEntry().isInMoveRange(b.x, b.y) && game.canMoveTo(side, troop, b.x, b.y)) return b;
  }
  return {-1, -1};
}

// Clicks the route to the hex and then its end, which opens the troop command window there.
void clickRouteEnd(KRVCMapWindow& map, KRVCPoint end) {
  clickHex(map, end.x, end.y);
  clickHex(map, end.x, end.y);
}

TEST(GameMap, AMoveOrderGivenOnTheMapIsCarriedOutByTheClock) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  int troop = -1;
  KRVCPoint start{-1, -1}, target{-1, -1}, arrived{-1, -1};
  bool entered = false, commandWindow = false, issued = false;
  int finalClock = -1, finalCode = -1;
  runOrderGame([&](KRVCMainWindow* window) {
    KRVCGame* game = &window->world();
    runInLoop([&, window, game] {
      KRVCMapWindow* map = clickLoneTroop(*window, troop, start);
      ASSERT_NE(map, nullptr);
      entered = map->isEntering();
      if (!entered) return;
      target = findMoveTwoHexesAway(*map, *game, troop, start);
      if (target.x < 0) return;
      clickRouteEnd(*map, target);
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
    // Bounded in game minutes: a move that never arrives fails instead of hanging.
    runUntil([&, game] {
      if (troop < 0 || target.x < 0) return true;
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
    });
    runUntil([window] { return closeOnceComputerPlayersRest(window); });
  });
  EXPECT_TRUE(entered);
  ASSERT_GE(target.x, 0);
  EXPECT_TRUE(commandWindow);
  EXPECT_TRUE(issued);
  EXPECT_EQ(arrived, target) << "from " << start.x << "," << start.y << " clock " << finalClock << " order " << finalCode;
}

// The command window's second page: the player turns to the automatic stances and picks one; the
// troop leaves the player's hand with that stance and its route.
TEST(GameMap, AStanceChosenOnTheCommandWindowsSecondPageHandsTheTroopToTheComputer) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  int troop = -1;
  KRVCPoint start{-1, -1}, target{-1, -1};
  bool stancePage = false, stancesEnabled = false, entryEnded = false, handedOver = false;
  bool keptUntilItsMinute = false, manualBefore = false;
  int strategy = -1, strategyBefore = -1;
  runOrderGame([&](KRVCMainWindow* window) {
    KRVCGame* game = &window->world();
    runInLoop([&, window, game] {
      KRVCMapWindow* map = clickLoneTroop(*window, troop, start);
      ASSERT_NE(map, nullptr);
      manualBefore = game->getTroop(game->getLocalCountry(), troop).hasFlag(KRVCTroop::ManualControl);
      strategyBefore = game->getTroop(game->getLocalCountry(), troop).m_strategy;
      target = findMoveTwoHexesAway(*map, *game, troop, start);
      ASSERT_GE(target.x, 0);
      clickRouteEnd(*map, target);
      KRVCTroopCommandWindow* commands = map->getTroopCommandWindow();
      ASSERT_NE(commands, nullptr);
      HWND toStances = commands->getButton(1026);
      ASSERT_NE(toStances, nullptr);
      SendMessageA(commands->getHandle(), WM_COMMAND, MAKEWPARAM(1026, BN_CLICKED), reinterpret_cast<LPARAM>(toStances));
    });
    runInLoop([&, window] {
      auto* map = dynamic_cast<KRVCMapWindow*>(window->getMapWindow());
      KRVCTroopCommandWindow* commands = map->getTroopCommandWindow();
      ASSERT_NE(commands, nullptr);
      stancePage = commands->getPage() == 1;
      stancesEnabled = commands->isButtonEnabled(1021);
      platform::backend::writeDesktopPng(std::string(KRV_BIN_DIR) + "/../png/game_map_stances.png");
      HWND stance = commands->getButton(1021);
      ASSERT_NE(stance, nullptr);
      SendMessageA(commands->getHandle(), WM_COMMAND, MAKEWPARAM(1021, BN_CLICKED), reinterpret_cast<LPARAM>(stance));
    });
    auto clickedAt = std::make_shared<int>(0);
    runInLoop([&, window, game, clickedAt] {
      auto* map = dynamic_cast<KRVCMapWindow*>(window->getMapWindow());
      entryEnded = !map->isEntering() && map->getTroopCommandWindow() == nullptr;
      // The hand-over is an order like the move: it reaches the troop with the next minute.
      const KRVCTroop& t = game->getTroop(game->getLocalCountry(), troop);
      keptUntilItsMinute = t.hasFlag(KRVCTroop::ManualControl) == manualBefore && t.m_strategy == strategyBefore;
      *clickedAt = static_cast<int>(game->getGameStatus().m_clock);
      SendMessageA(window->getHandle(), WM_COMMAND, ID_SPEED_1, 0);
      SendMessageA(window->getHandle(), WM_COMMAND, ID_RESUME, 0);
    });
    // Bounded in game minutes: a hand-over that never arrives fails instead of hanging.
    runUntil([&, game, clickedAt] {
      const KRVCTroop& t = game->getTroop(game->getLocalCountry(), troop);
      return (!t.hasFlag(KRVCTroop::ManualControl) && t.m_strategy == 3) ||
             static_cast<int>(game->getGameStatus().m_clock) > *clickedAt + 5;
    });
    runInLoop([&, window, game] {
      SendMessageA(window->getHandle(), WM_COMMAND, ID_PAUSE, 0);
      const KRVCTroop& t = game->getTroop(game->getLocalCountry(), troop);
      handedOver = !t.hasFlag(KRVCTroop::ManualControl);
      strategy = t.m_strategy;
    });
    runUntil([window] { return closeOnceComputerPlayersRest(window); });
  });
  EXPECT_TRUE(stancePage);
  EXPECT_TRUE(stancesEnabled);
  EXPECT_TRUE(entryEnded);
  EXPECT_TRUE(keptUntilItsMinute);
  EXPECT_TRUE(handedOver);
  EXPECT_EQ(strategy, 3);  // the button of stance 3
}

// The command window as the player meets it: shaped with its dotted shadow, a tip on every button,
// the interception toggle drawn latched while it is on (also across the page switch). Closed with a
// right click it keeps its place; with TroopCommandFix it reopens there, else beside the hex, and a
// kept place off the desktop is brought back onto the work area.
TEST(GameMap, TheCommandWindowShowsItsTipsShadowAndToggleAndReopensWhereItWasKept) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  int troop = -1, tips = -1;
  KRVCPoint start{-1, -1};
  std::vector<std::string> missingTips;
  std::vector<POINT> shapeFaults;
  bool toggleFollows = false, toggleKeptOverPages = false, closed = false;
  POINT kept{-1, -1}, fixedAt{-1, -1}, looseAt{-1, -1};
  RECT backOnArea{}, area{};
  // Starts the troop's order on its own hex and opens its command window there.
  auto openCommands = [](KRVCMapWindow* map, const KRVCTroop& t) -> KRVCTroopCommandWindow* {
    map->centreOnHex(t.m_col, t.m_row);
    clickHex(*map, t.m_col, t.m_row);
    if (!map->isEntering()) return nullptr;
    clickHex(*map, t.m_col, t.m_row);
    return map->getTroopCommandWindow();
  };
  auto topLeft = [](HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    return POINT{r.left, r.top};
  };
  runOrderGame([&](KRVCMainWindow* window) {
    KRVCGame* game = &window->world();
    runInLoop([&, window, game] {
      KRVCMapWindow* map = mapOf(window);
      ASSERT_NE(map, nullptr);
      troop = findLoneTroop(*game);
      ASSERT_GE(troop, 0);
      game->environment().TroopCommandFix = 0;
      KRVCTroopCommandWindow* commands = openCommands(map, game->getTroop(game->getLocalCountry(), troop));
      ASSERT_NE(commands, nullptr);
      HWND tip = commands->getToolTip();
      ASSERT_NE(tip, nullptr);
      tips = static_cast<int>(SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0));
      const std::pair<UINT, const char*> expected[] = {{1016, "待機"}, {1018, "高速移動"}, {1010, "武装交換"},
                                                       {1028, "迎撃"}, {1012, "ﾄｰﾁｶ設営"}, {1025, "遊撃"}, {1024, "修復重視"}};
      for (auto [id, text] : expected) {
        TOOLINFOA info;
        char buffer[64] = {};
        info.hwnd = commands->getHandle();
        info.uId = reinterpret_cast<UINT_PTR>(commands->getButton(id));
        info.lpszText = buffer;
        if (!SendMessageA(tip, TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&info)) || std::string(buffer) != text)
          missingTips.push_back(text);
      }
      // Inside: the body and the shadow's dots; outside: the dots between and the two corners.
      std::vector<RECT> shape;
      ASSERT_TRUE(platform::getWindowShape(commands->getHandle(), shape));
      const std::pair<POINT, bool> points[] = {{{0, 0}, true},     {{143, 207}, true},  {{144, 8}, true},   {{145, 8}, false},
                                               {{145, 9}, true},   {{151, 207}, true},  {{8, 208}, true},   {{9, 208}, false},
                                               {{9, 209}, true},   {{151, 0}, false},   {{144, 7}, false},  {{0, 215}, false},
                                               {{7, 208}, false},  {{152, 100}, false}};
      for (auto [p, inside] : points) {
        const bool in = std::any_of(shape.begin(), shape.end(), [p](const RECT& r) {
          return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
        });
        if (in != inside) shapeFaults.push_back(p);
      }
      // The toggle's picture follows its state, and the state survives the other page.
      auto latched = [commands] {
        auto* b = dynamic_cast<qkCSkinButton*>(qkCWindow::fromHandle(commands->getButton(1028)));
        return b != nullptr && b->m_bLatched != 0;
      };
      const bool before = commands->isInterceptOn();
      SendMessageA(commands->getHandle(), WM_COMMAND, MAKEWPARAM(1028, BN_CLICKED), 0);
      toggleFollows = commands->isInterceptOn() != before && latched() == commands->isInterceptOn();
      SendMessageA(commands->getHandle(), WM_COMMAND, MAKEWPARAM(1026, BN_CLICKED), 0);
      SendMessageA(commands->getHandle(), WM_COMMAND, MAKEWPARAM(1027, BN_CLICKED), 0);
      toggleKeptOverPages = commands->getPage() == 0 && commands->isInterceptOn() != before && latched() == commands->isInterceptOn();
      platform::backend::writeDesktopPng(std::string(KRV_BIN_DIR) + "/../png/game_map_command_tips.png");
      // Moved by the player to a place of his own, then dismissed with a right click.
      SetWindowPos(commands->getHandle(), nullptr, 40, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      kept = topLeft(commands->getHandle());
      SendMessageA(commands->getHandle(), WM_RBUTTONDOWN, 0, 0);
    });
    runInLoop([&, window, game] {
      KRVCMapWindow* map = mapOf(window);
      closed = map->getTroopCommandWindow() == nullptr && !map->isEntering();
      game->environment().TroopCommandFix = 1;
      KRVCTroopCommandWindow* commands = openCommands(map, game->getTroop(game->getLocalCountry(), troop));
      ASSERT_NE(commands, nullptr);
      fixedAt = topLeft(commands->getHandle());
      SendMessageA(commands->getHandle(), WM_RBUTTONDOWN, 0, 0);
    });
    runInLoop([&, window, game] {
      KRVCMapWindow* map = mapOf(window);
      game->environment().TroopCommandFix = 0;
      KRVCTroopCommandWindow* commands = openCommands(map, game->getTroop(game->getLocalCountry(), troop));
      ASSERT_NE(commands, nullptr);
      looseAt = topLeft(commands->getHandle());
      SendMessageA(commands->getHandle(), WM_RBUTTONDOWN, 0, 0);
    });
    runInLoop([&, window, game] {
      // A kept place beyond the desktop's right and bottom edges.
      qkCIniKey{"WindowInfo", "KRVC_TROOPCOMMANDWINDOW_CNAMEWindowPosLeft"}.writeInt(30000);
      qkCIniKey{"WindowInfo", "KRVC_TROOPCOMMANDWINDOW_CNAMEWindowPosTop"}.writeInt(30000);
      game->environment().TroopCommandFix = 1;
      KRVCTroopCommandWindow* commands = openCommands(mapOf(window), game->getTroop(game->getLocalCountry(), troop));
      ASSERT_NE(commands, nullptr);
      GetWindowRect(commands->getHandle(), &backOnArea);
      SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
      SendMessageA(commands->getHandle(), WM_RBUTTONDOWN, 0, 0);
    });
    runUntil([window] { return closeOnceComputerPlayersRest(window); });
  });
  EXPECT_EQ(tips, 27);  // twenty order buttons and seven stances
  EXPECT_TRUE(missingTips.empty()) << missingTips.front();
  EXPECT_TRUE(shapeFaults.empty()) << shapeFaults.front().x << "," << shapeFaults.front().y;
  EXPECT_TRUE(toggleFollows);
  EXPECT_TRUE(toggleKeptOverPages);
  EXPECT_TRUE(closed);
  EXPECT_EQ(fixedAt.x, kept.x);
  EXPECT_EQ(fixedAt.y, kept.y);
  EXPECT_FALSE(looseAt.x == kept.x && looseAt.y == kept.y);
  EXPECT_EQ(backOnArea.right, area.right);
  EXPECT_EQ(backOnArea.bottom, area.bottom);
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
  runOrderGame([&](KRVCMainWindow* window) {
    KRVCGame* game = &window->world();
    runInLoop([&, window, game] {
      KRVCMapWindow* map = clickLoneTroop(*window, troop, start);
      ASSERT_NE(map, nullptr);
      const int side = game->getLocalCountry();
      const KRVCTroop& t = game->getTroop(side, troop);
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
      clickRouteEnd(*map, end);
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
    });
    runUntil([window] { return closeOnceComputerPlayersRest(window); });
  }, true);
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

// The developer switch as the program reads it (its settings file says "OPAL"), then Shift + right
// click on an empty hex: the developer popup, its first side, and the deployment dialog on that
// hex, which places the chosen weapon free of charge.
TEST(GameMap, TheDevelopersShiftRightClickDeploysATroopThroughItsDialog) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  KRVCPoint site{-1, -1};
  int weapon = -1, troopsBefore = -1, moneyBefore = -1;
  bool popupOpened = false, terrainShown = false;
  HWND dialogSeen = nullptr;
  KRVCDeployDialog* dialog = nullptr;
  std::vector<KRVCTroopRef> placed;
  int troopsAfter = -1, moneyAfter = -1;
  bool openingShown = false;
  runProgram(
      [&](KRVCMainWindow& main) {
        KRVCMainWindow* window = &main;
        KRVCGame* game = &main.world();
        runUntil(skipOpening(window, openingShown));
        runInLoop([game] { startSampleGame(game); });
        runUntil([game, window] {
          return game->isCommandPaused() && window->isWaitingForLocalCountry() && computerPlayersRest(window);
        });
        runInLoop([&, window, game] {
          KRVCMapWindow* map = mapOf(window);
          ASSERT_NE(map, nullptr);
          const int side = game->getLocalCountry();
          ASSERT_EQ(side, 0);
          // An empty hex in view, not under the tool window, that a weapon of the side's production
          // type may enter.
          const KRVCWorldTables& tables = game->getTables();
          const KRVCProductType& type = game->getCountryProductType(side);
          auto clickable = [map](int col, int row) {
            const KRVCPoint p = map->hexToPixel(col, row);
            POINT centre{p.x + map->hexSize() / 2, p.y + map->hexSize() / 2};
            ClientToScreen(map->getHandle(), &centre);
            return WindowFromPoint(centre) == map->getHandle();
          };
          for (int row = 0; row < game->getMapSize().height && site.x < 0; ++row)
            for (int col = 0; col < game->getMapSize().width && site.x < 0; ++col) {
              std::vector<KRVCTroopRef> there;
              if (game->listHexTroops(col, row, there) != 0 || game->findBuildingAt(col, row) || !map->isHexVisible(col, row) ||
                  !clickable(col, row))
                continue;
              for (int w = 0; w < tables.getWeaponCount() && weapon < 0; ++w)
                if (type.hasWeapon(w) && tables.getLandMoveCost(game->getCell(col, row).m_land, tables.getMoveType(w)) != 0) weapon = w;
              if (weapon >= 0) site = {col, row};
            }
          ASSERT_GE(site.x, 0);
          KRVCCountry& country = game->getCountry(side);
          country.m_troopLimit = static_cast<std::uint16_t>(std::max<int>(country.m_troopLimit, game->countLiveTroops(side) + 1));
          troopsBefore = game->countLiveTroops(side);
          moneyBefore = country.m_money;
          const KRVCPoint p = map->hexToPixel(site.x, site.y);
          POINT screen{p.x + map->hexSize() / 2, p.y + map->hexSize() / 2};
          ClientToScreen(map->getHandle(), &screen);
          SetCursorPos(screen.x, screen.y);
          platform::ui::injectKey(VK_SHIFT, true);
          platform::ui::injectMouseButton(platform::ui::MouseButton::Right, true, screen.x, screen.y);
        });
        // Inside the popup's loop: "部隊配置", its first side.
        runUntil([&] {
          RECT item;
          if (!platform::ui::trackedMenuItemRect(0, 0, &item)) return site.x < 0;
          popupOpened = true;
          platform::ui::injectKey(VK_SHIFT, false);
          for (int key : {VK_DOWN, VK_RIGHT, VK_RETURN}) {
            platform::ui::injectKey(key, true);
            platform::ui::injectKey(key, false);
          }
          return true;
        });
        runUntil([&] { return site.x < 0 || (dialog = findTopLevel<KRVCDeployDialog>()) != nullptr; });
        runInLoop([&, game] {
          if (!dialog) return;
          HWND d = dialogSeen = dialog->getHandle();
          terrainShown = dynamic_cast<qkCSkinButton*>(qkCWindow::fromHandle(GetDlgItem(d, KRVCDeployDialog::kTerrain))) &&
                         dynamic_cast<qkCSkinButton*>(qkCWindow::fromHandle(GetDlgItem(d, KRVCDeployDialog::kTerrain)))->m_pNormal;
          HWND list = GetDlgItem(d, KRVCDeployDialog::kWeapons);
          const auto& weapons = dialog->getWeapons();
          for (int row = 0; row < static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0)); ++row)
            if (weapons[SendMessageA(list, LB_GETITEMDATA, row, 0)] == weapon) SendMessageA(list, LB_SETCURSEL, row, 0);
          UpdateWindow(d);
          platform::backend::writeDesktopPng(std::string(KRV_BIN_DIR) + "/../png/game_deploy_dialog.png");
          (void)game;
          PostMessageA(d, WM_COMMAND, MAKEWPARAM(KRVCDeployDialog::kOk, BN_CLICKED), 0);
        });
        runUntil([&] { return findTopLevel<KRVCDeployDialog>() == nullptr; });
        runInLoop([&, window, game] {
          if (site.x >= 0) game->listHexTroops(site.x, site.y, placed);
          troopsAfter = game->countLiveTroops(0);
          moneyAfter = game->getCountry(0).m_money;
          platform::backend::writeDesktopPng(std::string(KRV_BIN_DIR) + "/../png/game_deployed.png");
          platform::ui::injectMouseButton(platform::ui::MouseButton::Right, false, 0, 0);
        });
        runUntil([window] { return closeOnceComputerPlayersRest(window); });
      },
      [] { qkCIniKey{"Environment", "WINTER_GATE"}.writeString("OPAL"); });
  ASSERT_GE(site.x, 0);
  EXPECT_TRUE(popupOpened);
  ASSERT_NE(dialogSeen, nullptr);
  EXPECT_TRUE(terrainShown);
  for (const RecordedBox& b : boxes.boxes()) ADD_FAILURE() << "message box: " << b.text;
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0].list, 0);
  EXPECT_EQ(troopsAfter, troopsBefore + 1);
  EXPECT_EQ(moneyAfter, moneyBefore);
}

// Without the switch the same Shift + right click is the ordinary right button: no popup.
TEST(GameMap, WithoutTheDeveloperSwitchShiftRightClickOpensNoPopup) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  bool popupOpened = true;
  runOrderGame([&](KRVCMainWindow* window) {
    // The middle of the map, where no floating window lies.
    auto middle = [window] {
      KRVCMapWindow* map = mapOf(window);
      POINT screen{map->clientWidth() / 2, map->clientHeight() / 2};
      ClientToScreen(map->getHandle(), &screen);
      return screen;
    };
    runInLoop([window, middle] {
      KRVCMapWindow* map = mapOf(window);
      ASSERT_NE(map, nullptr);
      const POINT screen = middle();
      ASSERT_EQ(WindowFromPoint(screen), map->getHandle());
      SetCursorPos(screen.x, screen.y);
      platform::ui::injectKey(VK_SHIFT, true);
      platform::ui::injectMouseButton(platform::ui::MouseButton::Right, true, screen.x, screen.y);
    });
    runInLoop([&, middle] {
      RECT item;
      popupOpened = platform::ui::trackedMenuItemRect(0, 0, &item);
      if (popupOpened) {
        platform::ui::injectKey(VK_ESCAPE, true);
        platform::ui::injectKey(VK_ESCAPE, false);
      }
      platform::ui::injectKey(VK_SHIFT, false);
      const POINT screen = middle();
      platform::ui::injectMouseButton(platform::ui::MouseButton::Right, false, screen.x, screen.y);
    });
    runUntil([window] { return closeOnceComputerPlayersRest(window); });
  });
  EXPECT_FALSE(popupOpened);
}

// A game run's clock starts its first minute only once the map window has set up its view of the
// run: the start, made on a thread of its own, does not come back while the window handles nothing.
TEST(GameMap, ARunWaitsUntilTheMapWindowHasSetUpItsView) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  std::atomic<bool> started{false};
  bool startedUnhandled = true;
  std::thread clock;
  runOrderGame([&](KRVCMainWindow* window) {
    runInLoop([&, window] {
      clock = std::thread([&started, window] {
        window->prepareGameStart();
        started = true;
      });
      for (int i = 0; i < 20 && !started; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      startedUnhandled = started;
    });
    runUntil([&] { return started.load(); });
    runInLoop([&] { clock.join(); });
    runUntil([window] { return closeOnceComputerPlayersRest(window); });
  });
  if (clock.joinable()) clock.join();
  EXPECT_FALSE(startedUnhandled);
  EXPECT_TRUE(started);
}

// Merge and split given on the map as a player does: pick the troop, open its command window on
// its own hex, press 合流 (merge) and click the partner, move one unit over in the dialog; later
// press 分散 (split) on the same troop, click a marked neighbour and accept the dialog's half. When the
// clock runs, the strengths change by exactly what the dialogs showed.
TEST(GameMap, MergeAndSplitGivenOnTheMapChangeTheStrengthsTheDialogsShowed) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  int side = -1, mover = -1, partner = -1, perUnit = 0;
  int moverBefore = -1, partnerBefore = -1, mergedShown = -1, splitShown = -1;
  int moverAfter = -1, partnerAfterMerge = -1, moverAfterSplit = -1, splitOff = -1;
  KRVCPoint partnerAt{-1, -1}, splitAt{-1, -1};
  bool mergeDialog = false, splitDialog = false;
  KRVCMergeSplitDialog* dialog = nullptr;
  // Opens the troop's command window on its own hex and presses an order button there.
  auto pressOrder = [](KRVCMapWindow* map, const KRVCTroop& t, UINT button) {
    map->centreOnHex(t.m_col, t.m_row);
    clickHex(*map, t.m_col, t.m_row);
    if (!map->isEntering()) return false;
    clickHex(*map, t.m_col, t.m_row);
    KRVCTroopCommandWindow* commands = map->getTroopCommandWindow();
    if (!commands) return false;
    SendMessageA(commands->getHandle(), WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    return true;
  };
  // The slowest speed, and the minute watcher stops the clock in the minute that carries the order
  // out, before supply or production change the strengths measured.
  auto runClock = [](KRVCMainWindow* window) {
    SendMessageA(window->getHandle(), WM_COMMAND, ID_SPEED_10, 0);
    SendMessageA(window->getHandle(), WM_COMMAND, ID_RESUME, 0);
  };
  runOrderGame([&](KRVCMainWindow* window) {
    KRVCGame* game = &window->world();
    // The strengths are read in the minute the merge or the split is carried out, before later
    // minutes (supply, the computer players) change them, and the clock is stopped there.
    runInLoop([&, window, game] {
      MinuteWatcher::instance().attach(*window, [&, window, game] {
        if (mergeDialog && partnerAfterMerge < 0 && game->getTroop(side, partner).m_strength == mergedShown) {
          moverAfter = game->getTroop(side, mover).m_strength;
          partnerAfterMerge = game->getTroop(side, partner).m_strength;
          PostMessageA(window->getHandle(), WM_COMMAND, ID_PAUSE, 0);
        }
        std::vector<KRVCTroopRef> there;
        if (splitDialog && splitOff < 0 && splitAt.x >= 0 && game->listHexTroops(splitAt.x, splitAt.y, there) == 1) {
          splitOff = game->findTroop(there[0].list, there[0].index)->m_strength;
          moverAfterSplit = game->getTroop(side, mover).m_strength;
          PostMessageA(window->getHandle(), WM_COMMAND, ID_PAUSE, 0);
        }
      });
    });
    runInLoop([&, window, game] {
      KRVCMapWindow* map = mapOf(window);
      ASSERT_NE(map, nullptr);
      side = game->getLocalCountry();
      const KRVCWorldTables& tables = game->getTables();
      // A lone troop of several units, and a weakened partner of its weapon placed next to it.
      for (int i = 0; i < game->getTroopCount(side) && partner < 0; ++i) {
        const KRVCTroop& t = game->getTroop(side, i);
        std::vector<KRVCTroopRef> there;
        if (!t.m_inUse || t.getAliveState() != 1 || t.hasFlag(KRVCTroop::Carried | KRVCTroop::Stored | KRVCTroop::Carrying) ||
            game->findBuildingAt(t.m_col, t.m_row) || game->listHexTroops(t.m_col, t.m_row, there) != 1 ||
            tables.getUnitsPerTroop(t.m_weapon) < 4 || t.getUnits() < 4)
          continue;
        KRVCCountry& country = game->getCountry(side);
        country.m_troopLimit = static_cast<std::uint16_t>(std::max<int>(country.m_troopLimit, game->countLiveTroops(side) + 2));
        for (int d = 0; d < 6 && partner < 0; ++d) {
          const KRVCPoint n = stepHex(t.m_col, t.m_row, d);
          std::vector<KRVCTroopRef> near;
          if (!game->isOnMap(n.x, n.y) || game->findBuildingAt(n.x, n.y) || game->listHexTroops(n.x, n.y, near) != 0) continue;
          if (!game->deployTroop(n.x, n.y, side, t.m_weapon)) continue;
          mover = i;
          partner = game->getTroopCount(side) - 1;
          partnerAt = n;
        }
      }
      ASSERT_GE(partner, 0) << "no troop to merge";
      // The other sides' troops leave the map and their funds go, so that none is made again: a
      // hit on the mover while its split counts down (combat is random, and how far the computer
      // players get differs from run to run) would change the strengths measured, and a troop on
      // the split's hex would cancel the split.
      for (int other = 0; other < KRVCGame::kCountries; ++other) {
        if (other == side) continue;
        game->getCountry(other).m_money = 0;
        for (int i = 0; i < game->getTroopCount(other); ++i) {
          if (game->getTroop(other, i).m_inUse) game->disbandTroop(other, i);
        }
      }
      KRVCTroop& p = game->getTroop(side, partner);
      perUnit = tables.getStrengthPerUnit(p.m_weapon);
      p.m_strength = static_cast<std::uint8_t>(2 * perUnit);
      moverBefore = game->getTroop(side, mover).m_strength;
      partnerBefore = p.m_strength;
      ASSERT_TRUE(pressOrder(map, game->getTroop(side, mover), 1006));  // 合流
    });
    runInLoop([&, window] {
      if (partner < 0) return;
      postClickHex(*mapOf(window), partnerAt.x, partnerAt.y);
    });
    runUntil([&, late = afterPolls(kWindowPolls)] { return partner < 0 || late() || (dialog = findTopLevel<KRVCMergeDialog>()) != nullptr; });
    runInLoop([&] {
      if (!dialog) return;
      mergeDialog = true;
      SendMessageA(dialog->getHandle(), WM_COMMAND, MAKEWPARAM(KRVCMergeSplitDialog::kRight, BN_CLICKED), 0);
      mergedShown = dialog->right().m_strength;
      UpdateWindow(dialog->getHandle());
      platform::backend::writeDesktopPng(std::string(KRV_BIN_DIR) + "/../png/game_merge_dialog.png");
      PostMessageA(dialog->getHandle(), WM_COMMAND, MAKEWPARAM(KRVCMergeSplitDialog::kOk, BN_CLICKED), 0);
      dialog = nullptr;
    });
    runUntil([&, late = afterPolls(kWindowPolls)] { return late() || findTopLevel<KRVCMergeDialog>() == nullptr; });
    runInLoop([&, window] {
      if (mergeDialog) runClock(window);
    });
    runUntil([&, game, late = afterGameMinutes(game, 60)] {
      return !mergeDialog || late() || partnerAfterMerge >= 0;
    });
    runInLoop([&, window, game] {
      SendMessageA(window->getHandle(), WM_COMMAND, ID_PAUSE, 0);
    });
    runUntil([&, game, window, late = afterPolls(kWindowPolls)] { return late() || (game->isCommandPaused() && window->isWaitingForLocalCountry()); });
    runInLoop([&, window, game] {
      if (partner < 0) return;
      KRVCMapWindow* map = mapOf(window);
      pressOrder(map, game->getTroop(side, mover), 1007);  // 分散
    });
    // The order code comes back through the main window: the targets are marked after this.
    runInLoop([&, window, game] {
      KRVCMapWindow* map = mapOf(window);
      if (partner < 0 || !map->isEntering()) return;
      const KRVCTroop& p = game->getTroop(side, mover);
      for (int d = 0; d < 6 && splitAt.x < 0; ++d) {
        const KRVCPoint n = stepHex(p.m_col, p.m_row, d);
        if (game->isOnMap(n.x, n.y) && (game->getHexMark(n.x, n.y) & KRVCOrderEntry::MarkTarget)) splitAt = n;
      }
      platform::backend::writeDesktopPng(std::string(KRV_BIN_DIR) + "/../png/game_split_marks.png");
      if (splitAt.x >= 0) postClickHex(*map, splitAt.x, splitAt.y);
    });
    runUntil([&, late = afterPolls(kWindowPolls)] { return splitAt.x < 0 || late() || (dialog = findTopLevel<KRVCSplitDialog>()) != nullptr; });
    runInLoop([&] {
      if (!dialog) return;
      splitDialog = true;
      splitShown = dialog->right().m_strength;
      platform::backend::writeDesktopPng(std::string(KRV_BIN_DIR) + "/../png/game_split_dialog.png");
      PostMessageA(dialog->getHandle(), WM_COMMAND, MAKEWPARAM(KRVCMergeSplitDialog::kOk, BN_CLICKED), 0);
    });
    runUntil([&, late = afterPolls(kWindowPolls)] { return late() || findTopLevel<KRVCSplitDialog>() == nullptr; });
    runInLoop([&, window] {
      if (splitDialog) runClock(window);
    });
    // Only the watcher reads the split: here the game thread may be half-way through it.
    runUntil([&, game, late = afterGameMinutes(game, 60)] { return !splitDialog || late() || splitOff >= 0; });
    runInLoop([&, window, game] {
      SendMessageA(window->getHandle(), WM_COMMAND, ID_PAUSE, 0);
    });
    runUntil([&, game, window, late = afterPolls(kWindowPolls)] { return late() || (game->isCommandPaused() && window->isWaitingForLocalCountry()); });
    runInLoop([&, window] {
      platform::backend::writeDesktopPng(std::string(KRV_BIN_DIR) + "/../png/game_split_done.png");
      MinuteWatcher::instance().step = nullptr;
    });
    runUntil([window] { return closeOnceComputerPlayersRest(window); });
  });
  ASSERT_GE(partner, 0);
  ASSERT_TRUE(mergeDialog);
  // One unit moved over: the partner shows it, the mover gave exactly it.
  EXPECT_EQ(mergedShown, partnerBefore + perUnit);
  EXPECT_EQ(partnerAfterMerge, mergedShown);
  EXPECT_EQ(moverAfter, moverBefore - perUnit);
  ASSERT_TRUE(splitDialog);
  EXPECT_GT(splitShown, 0);
  EXPECT_EQ(splitOff, splitShown);
  EXPECT_EQ(moverAfterSplit, moverAfter - splitShown);
}

// A click on an own city with nothing on it, while the game waits for the player's orders, opens the
// production dialog; producing the first weapon the funds pay for creates the troop and takes its
// price.
// With the clock running while the player commands (rule 36 off), a building command on an own
// city opens the modeless production window through the program's own factory.
TEST(GameMap, WithTheClockRunningAnOwnCityOpensTheProductionWindow) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  KRVCPoint site{-1, -1};
  bool opened = false;
  runOrderGame([&](KRVCMainWindow* window) {
    KRVCGame* game = &window->world();
    runInLoop([&, window, game] {
      site = ownProducingBuilding(*game);
      ASSERT_GE(site.x, 0) << "no own building that produces";
      game->setRuleValue(36, 0);
      game->setRuleValue(37, 0);
      mapOf(window)->onBuildingCommand(site.x, site.y);
    });
    runUntil([&, window, late = afterPolls(kWindowPolls)] {
      opened = window->isProductionOpen();
      return site.x < 0 || late() || opened;
    });
    runUntil([window] { return closeOnceComputerPlayersRest(window); });
  });
  EXPECT_TRUE(opened);
}

TEST(GameMap, ProductionInAnOwnCityCreatesATroopAndTakesTheMoney) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  KRVCPoint site{-1, -1};
  int moneyBefore = -1, troopsBefore = -1, moneyAfter = -1, troopsAfter = -1, price = -1, produced = -1;
  bool storage = false, viaMenu = false, madeOnlyByItsMinute = false;
  KRVCProductionDialog* dialog = nullptr;
  runOrderGame([&](KRVCMainWindow* window) {
    KRVCGame* game = &window->world();
    runInLoop([&, window, game] {
      KRVCMapWindow* map = mapOf(window);
      ASSERT_NE(map, nullptr);
      const int side = game->getLocalCountry();
      for (const KRVCBuilding& b : game->getBuildings()) {
        std::vector<KRVCTroopRef> there;
        if (b.m_owner != side + 1 || game->getProductionLayers(b.m_col, b.m_row, side) == 0 ||
            game->listHexTroops(b.m_col, b.m_row, there) != 0)
          continue;
        site = {b.m_col, b.m_row};
        break;
      }
      ASSERT_GE(site.x, 0) << "no empty own building";
      moneyBefore = game->getCountry(side).m_money;
      troopsBefore = game->countLiveTroops(side);
      map->centreOnHex(site.x, site.y);
      postClickHex(*map, site.x, site.y);
    });
    // With troops stationed there the unit menu comes first, production at its top.
    runUntil([&, late = afterPolls(kWindowPolls)] {
      RECT item;
      if (platform::ui::trackedMenuItemRect(0, 0, &item)) {
        viaMenu = true;
        for (int key : {VK_DOWN, VK_RETURN}) {
          platform::ui::injectKey(key, true);
          platform::ui::injectKey(key, false);
        }
        return false;
      }
      return site.x < 0 || late() || (dialog = findTopLevel<KRVCProductionDialog>()) != nullptr;
    });
    runInLoop([&, game] {
      if (!dialog) return;
      HWND d = dialog->getHandle();
      const int side = game->getLocalCountry();
      const auto& weapons = dialog->getWeapons();
      HWND list = GetDlgItem(d, KRVCProductionDialog::kWeapons);
      for (int row = 0; row < static_cast<int>(weapons.size()) && produced < 0; ++row) {
        const int w = weapons[SendMessageA(list, LB_GETITEMDATA, row, 0)];
        const int cost = game->getTables().getProductionPrice(w, side);
        if (cost > dialog->getFunds() ||
            game->getTables().getLandMoveCost(game->getCell(site.x, site.y).m_land, game->getTables().getMoveType(w)) == 0)
          continue;
        produced = w;
        price = cost;
        dialog->selectWeapon(row);
      }
      UpdateWindow(d);
      platform::backend::writeDesktopPng(std::string(KRV_BIN_DIR) + "/../png/game_production_dialog.png");
      storage = GetDlgItem(d, KRVCProductionDialog::kStored) != nullptr;
      SendMessageA(d, WM_COMMAND, MAKEWPARAM(KRVCProductionDialog::kProduce, BN_CLICKED), 0);
      if (storage) PostMessageA(d, WM_COMMAND, MAKEWPARAM(KRVCProductionDialog::kOk, BN_CLICKED), 0);
      else if (findTopLevel<KRVCProductionDialog>()) PostMessageA(d, WM_COMMAND, MAKEWPARAM(KRVCProductionDialog::kCancel, BN_CLICKED), 0);
    });
    runUntil([&, late = afterPolls(kWindowPolls)] { return late() || findTopLevel<KRVCProductionDialog>() == nullptr; });
    auto closedAt = std::make_shared<int>(0);
    runInLoop([&, window, game, closedAt] {
      // The production is an order: every machine makes the troop when the next minute applies it.
      const int side = game->getLocalCountry();
      madeOnlyByItsMinute = game->getCountry(side).m_money == moneyBefore && game->countLiveTroops(side) == troopsBefore;
      *closedAt = static_cast<int>(game->getGameStatus().m_clock);
      // Read at the redraw of the minute that makes the troop, before later minutes' supply spends.
      MinuteWatcher::instance().attach(*window, [&, window, game] {
        const int side = game->getLocalCountry();
        if (troopsAfter >= 0 || game->countLiveTroops(side) <= troopsBefore) return;
        moneyAfter = game->getCountry(side).m_money;
        troopsAfter = game->countLiveTroops(side);
        PostMessageA(window->getHandle(), WM_COMMAND, ID_PAUSE, 0);
      });
      SendMessageA(window->getHandle(), WM_COMMAND, ID_SPEED_1, 0);
      SendMessageA(window->getHandle(), WM_COMMAND, ID_RESUME, 0);
    });
    runUntil([&, game, closedAt] { return troopsAfter >= 0 || static_cast<int>(game->getGameStatus().m_clock) > *closedAt + 5; });
    runInLoop([&, window] {
      SendMessageA(window->getHandle(), WM_COMMAND, ID_PAUSE, 0);
      MinuteWatcher::instance().step = nullptr;
      platform::backend::writeDesktopPng(std::string(KRV_BIN_DIR) + "/../png/game_produced.png");
    });
    runUntil([window] { return closeOnceComputerPlayersRest(window); });
  });
  ASSERT_GE(site.x, 0);
  ASSERT_GE(produced, 0) << (viaMenu ? "through the unit menu" : "");
  for (const RecordedBox& b : boxes.boxes()) ADD_FAILURE() << "message box: " << b.text;
  EXPECT_TRUE(madeOnlyByItsMinute);
  EXPECT_EQ(moneyAfter, moneyBefore - price);
  EXPECT_EQ(troopsAfter, troopsBefore + 1);
}

// With the storage rule on, an interceptor queued in the production dialog of an own airfield shows
// its picture in the storage list: the running program has the unit pictures a test of the dialog
// alone lacks.
TEST(GameMap, AQueuedInterceptorShowsItsPictureInTheStorageList) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  KRVCPoint site{-1, -1};
  int interceptor = -1, queued = 0, newRowData = 0, pictureInk = 0;
  bool listed = false, storage = false;
  KRVCProductionDialog* dialog = nullptr;
  std::string picture;
  runOrderGame([&](KRVCMainWindow* window) {
    KRVCGame* game = &window->world();
    runInLoop([&, window, game] {
      const int side = game->getLocalCountry();
      const KRVCGameTables* data = game->getGameTables();
      ASSERT_NE(data, nullptr);
      for (int w = 0; w < static_cast<int>(data->weapons.size()) && interceptor < 0; ++w)
        if (std::string(data->weapons[w].name) == "要撃機") interceptor = w;
      ASSERT_GE(interceptor, 0);
      const int layer = 1 << game->getTables().getDomain(interceptor);
      for (const KRVCBuilding& b : game->getBuildings()) {
        std::vector<KRVCTroopRef> there;
        if (b.m_owner != side + 1 || !(game->getProductionLayers(b.m_col, b.m_row, side) & layer) ||
            game->listHexTroops(b.m_col, b.m_row, there) != 0)
          continue;
        site = {b.m_col, b.m_row};
        break;
      }
      ASSERT_GE(site.x, 0) << "no empty own airfield";
      game->setRuleValue(6, 1);  // the storage rule
      KRVCMapWindow* map = mapOf(window);
      ASSERT_NE(map, nullptr);
      map->centreOnHex(site.x, site.y);
      postClickHex(*map, site.x, site.y);
    });
    // A building may show the unit menu first, production at its top.
    runUntil([&, late = afterPolls(kWindowPolls)] {
      RECT item;
      if (platform::ui::trackedMenuItemRect(0, 0, &item)) {
        for (int key : {VK_DOWN, VK_RETURN}) {
          platform::ui::injectKey(key, true);
          platform::ui::injectKey(key, false);
        }
        return false;
      }
      return site.x < 0 || late() || (dialog = findTopLevel<KRVCProductionDialog>()) != nullptr;
    });
    runInLoop([&] {
      if (!dialog) return;
      HWND d = dialog->getHandle();
      HWND stored = GetDlgItem(d, KRVCProductionDialog::kStored);
      storage = stored != nullptr;
      const auto& weapons = dialog->getWeapons();
      HWND list = GetDlgItem(d, KRVCProductionDialog::kWeapons);
      for (int row = 0; row < static_cast<int>(weapons.size()); ++row)
        if (weapons[SendMessageA(list, LB_GETITEMDATA, row, 0)] == interceptor) {
          listed = true;
          dialog->selectWeapon(row);
          break;
        }
      if (!storage || !listed) return;
      // Troops already held in the building come first; the queued one is added after them.
      const int before = static_cast<int>(SendMessageA(stored, LB_GETCOUNT, 0, 0));
      SendMessageA(d, WM_COMMAND, MAKEWPARAM(KRVCProductionDialog::kProduce, BN_CLICKED), 0);
      queued = static_cast<int>(SendMessageA(stored, LB_GETCOUNT, 0, 0)) - before;
      newRowData = static_cast<int>(SendMessageA(stored, LB_GETITEMDATA, before, 0));
      UpdateWindow(d);
      UpdateWindow(stored);
      std::filesystem::create_directories(std::string(KRV_BIN_DIR) + "/../png");
      picture = std::string(KRV_BIN_DIR) + "/../png/game_production_stored_interceptor.png";
      platform::backend::writeWindowPng(d, picture);
      // The queued row's picture cell (32 x 32 at its left) on the list's white.
      RECT row{};
      SendMessageA(stored, LB_GETITEMRECT, before, reinterpret_cast<LPARAM>(&row));
      HDC dc = GetDC(stored);
      for (int y = row.top; y < row.top + 32 && y < row.bottom; ++y)
        for (int x = row.left; x < row.left + 32; ++x)
          if ((GetPixel(dc, x, y) & 0xFFFFFF) != RGB(255, 255, 255)) ++pictureInk;
      ReleaseDC(stored, dc);
      PostMessageA(d, WM_COMMAND, MAKEWPARAM(KRVCProductionDialog::kCancel, BN_CLICKED), 0);
    });
    runUntil([&, late = afterPolls(kWindowPolls)] { return late() || findTopLevel<KRVCProductionDialog>() == nullptr; });
    runUntil([window] { return closeOnceComputerPlayersRest(window); });
  });
  ASSERT_GE(site.x, 0);
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(storage);
  ASSERT_TRUE(listed);
  for (const RecordedBox& b : boxes.boxes()) ADD_FAILURE() << "message box: " << b.text;
  EXPECT_EQ(queued, 1);
  EXPECT_EQ(newRowData, interceptor + 1);  // a weapon to produce, not a held troop
  EXPECT_GT(pictureInk, 100) << "the stored row shows no picture";
  EXPECT_TRUE(std::filesystem::exists(picture));
}

// The production dialog the map window runs while the clock stands for the player's orders: its
// 兵器詳細 (weapon detail) button, clicked with the mouse, opens the weapon detail window of the chosen
// weapon, as the modeless production window's does, and the dialog stays open beside it.
TEST(GameMap, TheModalProductionDialogsWeaponDetailButtonOpensTheDetailWindow) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  KRVCPoint site{-1, -1};
  KRVCProductionDialog* dialog = nullptr;
  KRVCWeaponInfoWindow* detail = nullptr;
  int chosen = -1, shown = -1;
  bool dialogStayed = false;
  runOrderGame([&](KRVCMainWindow* window) {
    KRVCGame* game = &window->world();
    runInLoop([&, window, game] {
      site = ownProducingBuilding(*game);
      ASSERT_GE(site.x, 0) << "no own building that produces";
      KRVCMapWindow* map = mapOf(window);
      ASSERT_NE(map, nullptr);
      map->centreOnHex(site.x, site.y);
      postClickHex(*map, site.x, site.y);
    });
    // A building holding troops shows the unit menu first, production at its top.
    runUntil([&, late = afterPolls(kWindowPolls)] {
      RECT item;
      if (platform::ui::trackedMenuItemRect(0, 0, &item)) {
        for (int key : {VK_DOWN, VK_RETURN}) pressKey(key);
        return false;
      }
      return site.x < 0 || late() || (dialog = findTopLevel<KRVCProductionDialog>()) != nullptr;
    });
    runInLoop([&] {
      if (!dialog) return;
      HWND d = dialog->getHandle();
      const auto& weapons = dialog->getWeapons();
      if (weapons.empty()) return;
      const int row = static_cast<int>(weapons.size()) - 1;
      dialog->selectWeapon(row);
      chosen = weapons[SendMessageA(GetDlgItem(d, KRVCProductionDialog::kWeapons), LB_GETITEMDATA, row, 0)];
      clickWindow(GetDlgItem(d, KRVCProductionDialog::kWeaponInfo));
    });
    runUntil([&, late = afterPolls(kWindowPolls)] {
      return chosen < 0 || late() || (detail = findTopLevel<KRVCWeaponInfoWindow>()) != nullptr;
    });
    runInLoop([&] {
      if (detail) shown = detail->weapon();
      dialogStayed = findTopLevel<KRVCProductionDialog>() == dialog;
      platform::backend::writeDesktopPng(std::string(KRV_BIN_DIR) + "/../png/game_production_weapon_detail.png");
      if (dialog && dialogStayed)
        PostMessageA(dialog->getHandle(), WM_COMMAND, MAKEWPARAM(KRVCProductionDialog::kCancel, BN_CLICKED), 0);
    });
    runUntil([&, late = afterPolls(kWindowPolls)] { return late() || findTopLevel<KRVCProductionDialog>() == nullptr; });
    runUntil([window] { return closeOnceComputerPlayersRest(window); });
  });
  ASSERT_GE(site.x, 0);
  ASSERT_NE(dialog, nullptr);
  ASSERT_GE(chosen, 0);
  for (const RecordedBox& b : boxes.boxes()) ADD_FAILURE() << "message box: " << b.text;
  ASSERT_NE(detail, nullptr) << "兵器詳細 opened no weapon detail window";
  EXPECT_EQ(shown, chosen);
  EXPECT_TRUE(dialogStayed);
}

// A close from outside (the real window's close box, a termination signal) while the map's unit
// menu is open: the menu closes first and the program ends without touching the map window the
// close destroyed. The sample map's airfields hold troops, so a click on one shows the menu.
TEST(GameMap, ClosingWhileTheUnitMenuIsOpenEndsTheProgram) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  bool menuShown = false;
  runOrderGame([&](KRVCMainWindow* window) {
    KRVCGame* game = &window->world();
    runInLoop([&, window, game] {
      const int side = game->getLocalCountry();
      KRVCMapWindow* map = mapOf(window);
      ASSERT_NE(map, nullptr);
      game->setSaved(true);
      for (const KRVCBuilding& b : game->getBuildings())
        if (b.m_owner == side + 1 && (game->getProductionLayers(b.m_col, b.m_row, side) & 1)) {
          map->centreOnHex(b.m_col, b.m_row);
          postClickHex(*map, b.m_col, b.m_row);
          break;
        }
    });
    runUntil([&, window, late = afterPolls(kWindowPolls)] {
      RECT item;
      if (platform::ui::trackedMenuItemRect(0, 0, &item)) menuShown = true;
      if (!menuShown && !late()) return false;
      return closeOnceComputerPlayersRest(window);
    });
  });
  // Reached only when the program ended (under the sanitizers, without a use after free).
  EXPECT_TRUE(menuShown);
}

// The hover list names the troops of a hex while the clock stands. Resumed from the panel's pause
// button with the mouse gone from the map, the clock runs on and the troops move away: the list goes
// at the next game minute instead of naming them where they no longer are.
TEST(GameMap, TheHoverListGoesOnceTheClockRunsAgain) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  bool shownWhilePaused = false, resumed = false, shownAfterMinutes = true;
  HWND list = nullptr;
  runOrderGame([&](KRVCMainWindow* window) {
    KRVCGame* game = &window->world();
    runInLoop([&, window, game] {
      KRVCMapWindow* map = mapOf(window);
      ASSERT_NE(map, nullptr);
      const int troop = findLoneTroop(*game);
      ASSERT_GE(troop, 0);
      const KRVCTroop& t = game->getTroop(game->getLocalCountry(), troop);
      map->centreOnHex(t.m_col, t.m_row);
      list = map->getQuickTroopWindow()->getHandle();
      // The mouse comes to the troop's hex from the next one and rests there.
      const int s = map->hexSize();
      for (const KRVCPoint hex : {stepHex(t.m_col, t.m_row, 3), KRVCPoint{t.m_col, t.m_row}}) {
        const KRVCPoint p = map->hexToPixel(hex.x, hex.y);
        POINT at{p.x + s / 2, p.y + s / 2};
        ClientToScreen(map->getHandle(), &at);
        platform::ui::injectMouseMove(at.x, at.y);
      }
    });
    runUntil([&, late = afterPolls(kWindowPolls)] {
      shownWhilePaused = list != nullptr && IsWindowVisible(list);
      return shownWhilePaused || late();
    });
    runInLoop([window] { clickWindow(GetDlgItem(window->getPanel()->getHandle(), 1028)); });
    runUntil([&, game, late = afterPolls(kWindowPolls)] {
      resumed = !game->isCommandPaused();
      return resumed || late();
    });
    runUntil([&, game, minutes = afterGameMinutes(game, 3), late = afterPolls(kWindowPolls)] {
      shownAfterMinutes = list != nullptr && IsWindowVisible(list);
      return !shownAfterMinutes || minutes() || late();
    });
    runUntil([window] { return closeOnceComputerPlayersRest(window); });
  });
  EXPECT_TRUE(shownWhilePaused);
  EXPECT_TRUE(resumed);
  EXPECT_FALSE(shownAfterMinutes) << "the list stayed with the clock running";
}

// The arms change given on the map as a player does: a troop of a weapon with several packs next to
// an own building that rearms it ends its route in the building, presses 武装交換 (arms change) in
// its command window and chooses another pack in the dialog; when the clock runs the troop carries
// that pack.
TEST(GameMap, AnArmsChangeChosenInItsDialogIsCarriedOutInTheBuilding) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  int side = -1, troop = -1, packBefore = -1, chosen = -1, queuedCode = -1, queuedPack = -1, queuedPartner = -1;
  int packAfter = -1;
  KRVCPoint start{-1, -1}, site{-1, -1};
  bool buttonEnabled = false, dialogShown = false;
  std::string title;
  KRVCArmChangeDialog* dialog = nullptr;
  runOrderGame([&](KRVCMainWindow* window) {
    KRVCGame* game = &window->world();
    runInLoop([&, window, game] {
      KRVCMapWindow* map = mapOf(window);
      ASSERT_NE(map, nullptr);
      side = game->getLocalCountry();
      const KRVCWorldTables& tables = game->getTables();
      const KRVCGameTables& data = *game->getGameTables();
      KRVCCountry& country = game->getCountry(side);
      country.m_troopLimit = static_cast<std::uint16_t>(std::max<int>(country.m_troopLimit, game->countLiveTroops(side) + 1));
      // An own building that rearms a weapon of several packs, with nothing on it and no carrier in
      // it, and an empty hex beside it where a click selects the new troop at once.
      for (const KRVCBuilding& b : game->getBuildings()) {
        std::vector<KRVCTroopRef> there;
        if (b.m_owner != side + 1 || game->listHexTroops(b.m_col, b.m_row, there) != 0) continue;
        for (int w = 0; w < static_cast<int>(data.weapons.size()) && troop < 0; ++w) {
          if (!data.weapons[w].hasSeveralPacks() || !b.canRearm(side, tables.getServiceGroup(w)))
            continue;
          for (int d = 0; d < 6 && troop < 0; ++d) {
            const KRVCPoint n = stepHex(b.m_col, b.m_row, d);
            std::vector<KRVCTroopRef> near;
            if (!game->isOnMap(n.x, n.y) || game->findBuildingAt(n.x, n.y) || game->listHexTroops(n.x, n.y, near) != 0 ||
                game->getProductionLayers(n.x, n.y, side) != 0 || !game->deployTroop(n.x, n.y, side, w))
              continue;
            const int placed = game->getTroopCount(side) - 1;
            std::vector<std::uint32_t> onHex, inBuilding;
            game->listCarriersAt(side, placed, b.m_col, b.m_row, onHex, inBuilding);
            if (onHex.empty() && inBuilding.empty() && game->canMoveTo(side, placed, b.m_col, b.m_row)) {
              troop = placed, start = n, site = {b.m_col, b.m_row};
            } else {
              game->setHexTroop(n.x, n.y, tables.getDomain(w), 0, 0);
              game->eraseTroop(side, placed);
            }
          }
        }
        if (troop >= 0) break;
      }
      ASSERT_GE(troop, 0) << "no building to change arms in";
      packBefore = game->getTroop(side, troop).m_pack;
      map->centreOnHex(start.x, start.y);
      clickHex(*map, start.x, start.y);
      ASSERT_TRUE(map->isEntering());
      clickRouteEnd(*map, site);  // a route into the building
      KRVCTroopCommandWindow* commands = map->getTroopCommandWindow();
      ASSERT_NE(commands, nullptr);
      buttonEnabled = IsWindowEnabled(GetDlgItem(commands->getHandle(), 1010)) != FALSE;
      SendMessageA(commands->getHandle(), WM_COMMAND, MAKEWPARAM(1010, BN_CLICKED), 0);  // 武装交換
    });
    runUntil([&, late = afterPolls(kWindowPolls)] { return troop < 0 || late() || (dialog = findTopLevel<KRVCArmChangeDialog>()) != nullptr; });
    runInLoop([&, game] {
      if (!dialog) return;
      dialogShown = true;
      HWND d = dialog->getHandle();
      char text[128] = {};
      GetWindowTextA(d, text, sizeof text);
      title = text;
      const KRVCWeapon& weapon = game->getGameTables()->weapons[game->getTroop(side, troop).m_weapon];
      for (int p = 0; p < KRVC_PACK_COUNT && chosen < 0; ++p)
        if (p != packBefore && weapon.isPackUsable(p)) chosen = p;
      SendMessageA(d, WM_COMMAND, MAKEWPARAM(KRVCArmChangeDialog::kPack0 + chosen, BN_CLICKED), 0);
      UpdateWindow(d);
      std::filesystem::create_directories(std::string(KRV_BIN_DIR) + "/../png");
      platform::backend::writeDesktopPng(std::string(KRV_BIN_DIR) + "/../png/game_arms_change.png");
      PostMessageA(d, WM_COMMAND, MAKEWPARAM(KRVCArmChangeDialog::kConfirm, BN_CLICKED), 0);
      dialog = nullptr;
    });
    runUntil([&, late = afterPolls(kWindowPolls)] { return late() || findTopLevel<KRVCArmChangeDialog>() == nullptr; });
    runInLoop([&, window, game] {
      if (troop < 0) return;
      if (const KRVCTroopCommand* queued = game->getCommandQueue().findPlayerCommand(side, troop)) {
        queuedCode = queued->code;
        queuedPack = queued->argument1;
        queuedPartner = queued->argument2;
      }
      SendMessageA(window->getHandle(), WM_COMMAND, ID_SPEED_1, 0);
      SendMessageA(window->getHandle(), WM_COMMAND, ID_RESUME, 0);
    });
    // The way into the building, the change and the supply that comes with it take well under two
    // game hours.
    runUntil([&, game, late = afterGameMinutes(game, 120)] {
      if (queuedCode != 13 || late()) return true;
      const KRVCTroop& t = game->getTroop(side, troop);
      return t.m_pack == chosen;
    });
    runInLoop([&, window, game] {
      SendMessageA(window->getHandle(), WM_COMMAND, ID_PAUSE, 0);
      if (troop >= 0) packAfter = game->getTroop(side, troop).m_pack;
    });
    runUntil([&, game, window, late = afterPolls(kWindowPolls)] { return late() || (game->isCommandPaused() && window->isWaitingForLocalCountry()); });
    runUntil([window] { return closeOnceComputerPlayersRest(window); });
  });
  ASSERT_GE(troop, 0);
  EXPECT_TRUE(buttonEnabled);
  ASSERT_TRUE(dialogShown);
  EXPECT_EQ(title.rfind("武装交換 - ", 0), 0u) << title;
  ASSERT_GE(chosen, 0);
  EXPECT_EQ(queuedCode, 13);
  EXPECT_EQ(queuedPack, chosen);
  EXPECT_EQ(queuedPartner, 0);
  EXPECT_EQ(packAfter, chosen) << "was " << packBefore;
}

// A hex whose value names a tile beyond its sheet, and the value a sound map has there.
struct OddHex {
  KRVCPoint at;
  enum Field { Picture, Roads, River } field;
  int odd, sound;
};

// The sample map with a city and a plain naming terrain pictures far beyond the tile sheets, and a
// plain with a road value and one with a river value beyond the road sheet, none under a troop.
// The map stops the clock while the player gives orders (rule 36), with side 0 played by a person.
std::vector<OddHex> writeOddPictureMap(const KRVCWorldTables& tables, const std::string& path) {
  KRVCMapData map;
  KRVCMapFileDescriptor file;
  file.assign(&map);
  if (!file.readFile(platform::storedPath(std::string(KRV_BIN_DIR) + "/map/sample.krm").c_str())) return {};
  auto troopOn = [&](int col, int row) {
    for (const auto& list : map.troops)
      for (const KRVCTroop& t : list)
        if (t.m_inUse && t.m_col == col && t.m_row == row) return true;
    return false;
  };
  std::vector<OddHex> odd;
  bool city = false;
  int plains = 0;
  for (int row = 1; row + 1 < map.info.m_height; ++row)
    for (int col = 1; col + 1 < map.info.m_width; ++col) {
      KRVCMapHex& h = map.hex(col, row);
      const int category = tables.getLandCategory(h.land);
      if (troopOn(col, row) || h.roads != 0 || h.lines != 0) continue;
      if (!city && category >= KRVCLandCapital && category != KRVCLandBridge && h.owner != 0) {
        odd.push_back({{col, row}, OddHex::Picture, 1000, tables.getLandImage(h.land)});
        city = true;
      } else if (category == KRVCLandPlain && plains < 3 && h.image == tables.getLandImage(h.land)) {
        const OddHex::Field field = plains == 0 ? OddHex::Picture : plains == 1 ? OddHex::Roads : OddHex::River;
        odd.push_back({{col, row}, field, field == OddHex::Picture ? 65535 : 200, field == OddHex::Picture ? h.image : 0});
        ++plains;
      }
    }
  for (const OddHex& o : odd) {
    KRVCMapHex& h = map.hex(o.at.x, o.at.y);
    if (o.field == OddHex::Picture) h.image = static_cast<std::uint16_t>(o.odd);
    else if (o.field == OddHex::Roads) h.roads = static_cast<std::uint8_t>(o.odd);
    else h.lines = static_cast<std::uint8_t>(o.odd);
  }
  map.rules.options[36] = 1;
  for (int side = 0; side < kMapCountries; ++side)
    if (map.countries[side].control != KRVCCountry::NotTakingPart)
      map.countries[side].control = side == 0 ? KRVCCountry::Human : KRVCCountry::Computer;
  file.writeFile(platform::storedPath(path).c_str());
  return odd;
}

// Whether the game's hexes hold the odd values, as the map file gave them.
bool holdsOddValues(KRVCGame& game, const std::vector<OddHex>& odd) {
  for (const OddHex& o : odd) {
    const KRVCMapCell& cell = game.getCell(o.at.x, o.at.y);
    const int value = o.field == OddHex::Picture ? cell.m_image : o.field == OddHex::Roads ? cell.m_roads : cell.m_mapByte;
    if (value != o.odd) return false;
  }
  return true;
}

void setOddHexes(KRVCGame& game, const std::vector<OddHex>& odd, bool sound) {
  for (const OddHex& o : odd) {
    KRVCMapCell& cell = game.getCell(o.at.x, o.at.y);
    const int value = sound ? o.sound : o.odd;
    if (o.field == OddHex::Picture) cell.m_image = static_cast<std::uint16_t>(value);
    else if (o.field == OddHex::Roads) cell.m_roads = static_cast<std::uint8_t>(value);
    else cell.m_mapByte = static_cast<std::uint8_t>(value);
  }
}

// The map window's picture as PNG bytes.
std::string mapPicture(KRVCMapWindow& map, const std::string& name) {
  const std::string path = std::string(KRV_BIN_DIR) + "/../png/" + name;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  if (!platform::backend::writeWindowPng(map.getHandle(), path)) return {};
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A map saved with hexes whose picture, road or river value lies beyond the tile sheets, started
// through File → new game as a player does. Such a hex shows its terrain's own picture (a city in
// its owner's colours) and no road or river, exactly as the same map with sound values shows it, at
// both zooms and with the hex frame: nothing of what the window showed before stays on it.
TEST(GameMap, HexesNamingPicturesBeyondTheSheetsShowTheirTerrainsOwnPictures) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  TempDir folder;
  std::filesystem::create_directories(folder.file("map"));
  std::vector<OddHex> odd;
  bool started = false, loadedAsSaved = false, allVisible = true;
  std::size_t openingBoxes = 0;
  struct View {
    int zoom, frame;
    std::string odd, sound;
  } views[] = {{0, 0, {}, {}}, {1, 1, {}, {}}};
  runProgram(
      [&](KRVCMainWindow& main) {
        KRVCMainWindow* window = &main;
        KRVCGame* game = &main.world();
        runUntil(skipOpening(window));
        runInLoop([&, window, game] {
          openingBoxes = boxes.boxes().size();
          odd = writeOddPictureMap(game->getTables(), folder.file("map/odd.krm"));
          if (odd.size() == 4) PostMessageA(window->getHandle(), WM_COMMAND, ID_NEW_GAME, 0);
        });
        // Steps are queued: each looks whether the one before got what it needs.
        auto dialogItem = [](int id) { return GetDlgItem(GetActiveWindow(), id); };
        auto press = [dialogItem](int id) {
          SendMessageA(GetActiveWindow(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(dialogItem(id)));
        };
        runUntil([&, late = afterPolls(kWindowPolls)] {
          if (odd.size() != 4 || late()) return true;
          if (!dialogItem(kFileDialogNameEdit)) return false;
          SetWindowTextA(dialogItem(kFileDialogNameEdit), "odd.krm");
          press(IDOK);
          return true;
        });
        runUntil([&, late = afterPolls(kWindowPolls)] {
          if (odd.size() != 4 || late()) return true;
          if (!dialogItem(KRVC_COND_OK)) return false;
          press(KRVC_COND_OK);
          return true;
        });
        runUntil([&, game, window, late = afterPolls(kWindowPolls)] {
          started = game->isRunning() && game->isCommandPaused() && window->isWaitingForLocalCountry();
          return started || odd.size() != 4 || late();
        });
        runUntil([window] { return computerPlayersRest(window); });
        runInLoop([&, window, game] {
          KRVCMapWindow* map = mapOf(window);
          if (!started || !map) return;
          loadedAsSaved = holdsOddValues(*game, odd);
          const KRVCMapSize size = game->getMapSize();
          for (View& v : views) {
            game->setZoom(v.zoom);
            game->setViewSwitch(KRVCGame::ViewHexFrame, static_cast<std::uint8_t>(v.frame));
            map->centreOnHex(size.width / 2, size.height / 2);
            for (const OddHex& o : odd) allVisible = allVisible && map->isHexVisible(o.at.x, o.at.y);
            for (const bool sound : {false, true}) {
              setOddHexes(*game, odd, sound);
              game->getRedrawMask()->setAll();
              SendMessageA(map->getHandle(), WM_MAP_REFRESH, 0, 0);
              const std::string name = "game_map_odd_pictures_" + std::to_string(v.zoom) + (sound ? "_sound.png" : ".png");
              (sound ? v.sound : v.odd) = mapPicture(*map, name);
            }
            setOddHexes(*game, odd, false);
          }
        });
        runUntil([window] { return closeOnceComputerPlayersRest(window); });
      },
      [&] {
        std::string stored = platform::storedPath(folder.file("map/"));
        std::replace(stored.begin(), stored.end(), '/', '\\');
        qkCIniKey{"Environment", "NewGamePath"}.writeString(stored.c_str());
      });
  ASSERT_EQ(odd.size(), 4u) << "the sample map has no city and three plains to spoil";
  ASSERT_TRUE(started);
  EXPECT_TRUE(loadedAsSaved) << "the map reaches the game with its values as they are";
  // The map is taken without a word (the opening's own notes, as when its movies are not laid out,
  // are no matter here).
  const std::vector<RecordedBox> shown = boxes.boxes();
  for (std::size_t i = openingBoxes; i < shown.size(); ++i) ADD_FAILURE() << "message box: " << shown[i].caption << ": " << shown[i].text;
  EXPECT_TRUE(allVisible);
  for (const View& v : views) {
    SCOPED_TRACE(v.zoom);
    ASSERT_FALSE(v.odd.empty());
    EXPECT_TRUE(v.odd == v.sound) << "a hex shows what was drawn there before";
  }
}

// Grows the building list under the world's lock on a thread of its own for as long as it lives,
// as the game thread does when a bridge or pillbox is built. Each growth moves the list, as a growth
// past its room does in play; every 100 the list is cut back, so that it grows again for as long as
// a window reads it. The list is left as it was.
class BuildingListGrower {
 public:
  BuildingListGrower(KRVCGame& game, std::atomic<std::size_t>& added)
      : m_game(game), m_first(game.getBuildings().front()), m_before(game.getBuildings().size()), m_added(added),
        m_thread([this] { grow(); }) {}
  ~BuildingListGrower() {
    m_done = true;
    m_thread.join();
    const std::lock_guard<std::mutex> lock(m_game.getCriticalSection());
    m_game.getBuildings().resize(m_before);
  }
  BuildingListGrower(const BuildingListGrower&) = delete;
  BuildingListGrower& operator=(const BuildingListGrower&) = delete;

 private:
  void grow() {
    while (!m_done) {
      const std::lock_guard<std::mutex> lock(m_game.getCriticalSection());
      std::vector<KRVCBuilding>& list = m_game.getBuildings();
      if (list.size() >= m_before + 100) list.resize(m_before);
      list.push_back(m_first);
      list.shrink_to_fit();
      ++m_added;
    }
  }

  KRVCGame& m_game;
  const KRVCBuilding m_first;
  const std::size_t m_before;
  std::atomic<std::size_t>& m_added;
  std::atomic<bool> m_done{false};
  std::thread m_thread;
};

// The game thread adds a bridge to the building list, under the world's lock, while the map window
// draws the buildings: a list that grows moves its storage, and a hex drawn from the old storage
// read freed memory (the sanitizer build reports it). The window copies what it draws under the lock.
TEST(GameMap, BuildingsDrawnWhileTheBuildingListGrowsAreReadWhole) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  int renders = 0;
  std::atomic<std::size_t> added{0};
  runOrderGame([&](KRVCMainWindow* window) {
    // The clock stands for the player's orders; once the computer players rest, only the window
    // reads the list while it grows.
    runUntil([window] { return computerPlayersRest(window); });
    runInLoop([&, window] {
      KRVCGame* game = &window->world();
      KRVCMapWindow* map = mapOf(window);
      ASSERT_NE(map, nullptr);
      ASSERT_FALSE(game->getBuildings().empty());
      const KRVCBuilding first = game->getBuildings().front();
      map->centreOnHex(first.m_col, first.m_row);
      const BuildingListGrower grower(*game, added);
      for (; renders < 20; ++renders) {
        game->getRedrawMask()->setAll();
        map->render();
      }
    });
    runUntil([window] { return closeOnceComputerPlayersRest(window); });
  });
  EXPECT_GT(added, 100u) << "the list did not grow while the window drew";
}

// The production window of an own building with the storage rule on reads the building's slots
// each time it is refreshed (the main window asks it after every minute), while the game thread
// may grow the building list: a grown list moves its storage, and a refresh that kept a pointer
// into the old storage read freed memory (the sanitizer build reports it).
TEST(GameMap, TheProductionWindowRefreshedWhileTheBuildingListGrowsReadsItWhole) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  KRVCPoint site{-1, -1};
  int refreshes = 0;
  std::atomic<std::size_t> added{0};
  bool failed = false;
  KRVCProductionDialog* dialog = nullptr;
  runOrderGame([&](KRVCMainWindow* window) {
    KRVCGame* game = &window->world();
    openStorageProductionDialog(window, site, dialog);
    runInLoop([&, game] {
      if (!dialog) return;
      ASSERT_NE(GetDlgItem(dialog->getHandle(), KRVCProductionDialog::kStored), nullptr);
      const BuildingListGrower grower(*game, added);
      for (; refreshes < 300 && dialog == findTopLevel<KRVCProductionDialog>(); ++refreshes)
        if (SendMessageA(dialog->getHandle(), WM_NULL, 0, 0) != 1) failed = true;
    });
    runInLoop([window] { window->closeProduction(); });
    runUntil([window] { return closeOnceComputerPlayersRest(window); });
  });
  ASSERT_GE(site.x, 0);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(refreshes, 300) << "the production window closed while refreshed";
  EXPECT_FALSE(failed);
  EXPECT_GT(added, 100u) << "the list did not grow while the window refreshed";
  for (const RecordedBox& b : boxes.boxes()) ADD_FAILURE() << "message box: " << b.text;
}

// The production window is refreshed after every game minute. A queued production the player has
// chosen in the storage list stays chosen through the refresh, so that <<取消<< still takes it back:
// the refresh once emptied and refilled the list, and the choice was gone a minute after it was made.
TEST(GameMap, AStorageRowChosenInTheProductionWindowStaysChosenThroughTheMinuteRefresh) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  KRVCPoint site{-1, -1};
  KRVCProductionDialog* dialog = nullptr;
  HWND stored = nullptr;
  int queued = 0, chosen = -1, chosenAfterRefresh = -2, rowsAfterCancel = -1;
  bool cancelEnabledAfterRefresh = false;
  runOrderGame([&](KRVCMainWindow* window) {
    KRVCGame* game = &window->world();
    openStorageProductionDialog(window, site, dialog);
    // Two productions queued by the window's own button.
    runInLoop([&, game] {
      if (!dialog) return;
      stored = GetDlgItem(dialog->getHandle(), KRVCProductionDialog::kStored);
      ASSERT_NE(stored, nullptr);
      const auto& weapons = dialog->getWeapons();
      HWND list = GetDlgItem(dialog->getHandle(), KRVCProductionDialog::kWeapons);
      int cheapest = -1, cheapestPrice = 0;
      for (int row = 0; row < static_cast<int>(weapons.size()); ++row) {
        const int price = game->getTables().getProductionPrice(weapons[SendMessageA(list, LB_GETITEMDATA, row, 0)], game->getLocalCountry());
        if (cheapest < 0 || price < cheapestPrice) cheapest = row, cheapestPrice = price;
      }
      ASSERT_GE(cheapest, 0);
      dialog->selectWeapon(cheapest);
      queued = -static_cast<int>(SendMessageA(stored, LB_GETCOUNT, 0, 0));
      clickWindow(GetDlgItem(dialog->getHandle(), KRVCProductionDialog::kProduce));
    });
    runUntil([&, late = afterPolls(kWindowPolls)] { return !stored || late() || SendMessageA(stored, LB_GETCOUNT, 0, 0) + queued >= 1; });
    runInLoop([&] { if (stored) clickWindow(GetDlgItem(dialog->getHandle(), KRVCProductionDialog::kProduce)); });
    runUntil([&, late = afterPolls(kWindowPolls)] { return !stored || late() || SendMessageA(stored, LB_GETCOUNT, 0, 0) + queued >= 2; });
    // The player clicks the first queued row.
    runInLoop([&] {
      if (!stored) return;
      queued += static_cast<int>(SendMessageA(stored, LB_GETCOUNT, 0, 0));
      const int row = static_cast<int>(SendMessageA(stored, LB_GETCOUNT, 0, 0)) - 2;
      RECT r{};
      SendMessageA(stored, LB_GETITEMRECT, row, reinterpret_cast<LPARAM>(&r));
      POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
      ClientToScreen(stored, &at);
      platform::ui::injectClick(platform::ui::MouseButton::Left, at.x, at.y);
    });
    runUntil([&, late = afterPolls(kWindowPolls)] { return !stored || late() || SendMessageA(stored, LB_GETCURSEL, 0, 0) >= 0; });
    runInLoop([&] {
      if (!stored) return;
      chosen = static_cast<int>(SendMessageA(stored, LB_GETCURSEL, 0, 0));
      // The minute's refresh, as the main window asks it.
      SendMessageA(dialog->getHandle(), WM_NULL, 0, 0);
      chosenAfterRefresh = static_cast<int>(SendMessageA(stored, LB_GETCURSEL, 0, 0));
      HWND cancel = GetDlgItem(dialog->getHandle(), KRVCProductionDialog::kCancelStored);
      cancelEnabledAfterRefresh = IsWindowEnabled(cancel) != FALSE;
      rowsAfterCancel = static_cast<int>(SendMessageA(stored, LB_GETCOUNT, 0, 0));
      clickWindow(cancel);
    });
    runUntil([&, late = afterPolls(kWindowPolls)] {
      return !stored || late() || SendMessageA(stored, LB_GETCOUNT, 0, 0) < rowsAfterCancel;
    });
    runInLoop([&] {
      if (stored) rowsAfterCancel = static_cast<int>(SendMessageA(stored, LB_GETCOUNT, 0, 0)) - rowsAfterCancel;
    });
    runInLoop([window] { window->closeProduction(); });
    runUntil([window] { return closeOnceComputerPlayersRest(window); });
  });
  ASSERT_GE(site.x, 0);
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(queued, 2);
  ASSERT_GE(chosen, 0);
  EXPECT_EQ(chosenAfterRefresh, chosen);
  EXPECT_TRUE(cancelEnabledAfterRefresh);
  EXPECT_EQ(rowsAfterCancel, -1) << "<<取消<< took nothing back";
  for (const RecordedBox& b : boxes.boxes()) ADD_FAILURE() << "message box: " << b.text;
}

// A click on a building asks whether the player may produce there, which reads the building, while
// the game thread may grow the building list: a read from the old storage read freed memory (the
// sanitizer build reports it). The building clicked is one the player cannot produce at and with no
// troop, so that the click opens nothing.
TEST(GameMap, ClicksOnABuildingWhileTheBuildingListGrowsReadItWhole) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  KRVCPoint site{-1, -1};
  int clicks = 0;
  std::atomic<std::size_t> added{0};
  runOrderGame([&](KRVCMainWindow* window) {
    runUntil([window] { return computerPlayersRest(window); });
    runInLoop([&, window] {
      KRVCGame* game = &window->world();
      KRVCMapWindow* map = mapOf(window);
      ASSERT_NE(map, nullptr);
      const int side = game->getLocalCountry();
      // Production at any distance: every building's record is read.
      game->setRuleValue(KRVCRuleProductionDistance, 1);
      const auto empty = [game](const KRVCBuilding& b) {
        KRVCTroopRef ref;
        for (int layer = 0; layer < KRVCHexOccupancy::kLayers; ++layer)
          if (game->getHexTroop(b.m_col, b.m_row, layer, ref) || game->getHexProducingTroop(b.m_col, b.m_row, layer, ref)) return false;
        return std::all_of(std::begin(b.m_slotList), std::end(b.m_slotList), [](auto list) { return list == 0; });
      };
      for (const KRVCBuilding& b : game->getBuildings()) {
        if (b.m_owner == side + 1 || !empty(b) || game->getProductionLayers(b.m_col, b.m_row, side) != 0) continue;
        site = {b.m_col, b.m_row};
        break;
      }
      ASSERT_GE(site.x, 0) << "no building without troops that the player cannot produce at";
      const BuildingListGrower grower(*game, added);
      // The clicks take the lock often: they go on until the list has grown a hundred times.
      for (; (clicks < 3000 || added <= 100) && clicks < 100000; ++clicks) map->selectAt(site.x, site.y);
    });
    runUntil([window] { return closeOnceComputerPlayersRest(window); });
  });
  ASSERT_GE(site.x, 0);
  EXPECT_GE(clicks, 3000);
  EXPECT_GT(added, 100u) << "the list did not grow while the building was clicked";
  for (const RecordedBox& b : boxes.boxes()) ADD_FAILURE() << "message box: " << b.text;
}

// Whether one top-level window stands above another (the desktop lists them topmost first).
bool isAbove(HWND upper, HWND lower) {
  struct Order {
    HWND upper, lower;
    bool above;
  } order{upper, lower, false};
  EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        auto* o = reinterpret_cast<Order*>(param);
        if (window == o->lower) return FALSE;
        if (window == o->upper) o->above = true;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&order));
  return order.above;
}

// A building notice the game thread shows holds the main window while it stands. The player, who
// was giving an order, clicks its command window (which the notice leaves free) and then the main
// window, on the map or on the menu bar: the press does nothing there, and brings the notice to the
// front and makes it active again, so that the player sees what holds the window.
TEST(GameMap, APressOnTheWindowABuildingNoticeHoldsBringsTheNoticeForward) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  std::thread gameThread;
  HWND commands = nullptr, notice = nullptr;
  struct Press {
    const char* where;
    POINT (*at)(KRVCMainWindow*);
    bool commandsInFront = false, noticeForward = false, noticeAbove = false, nothingElse = false;
  } presses[] = {
      {"map", [](KRVCMainWindow* window) {
         RECT r;
         GetWindowRect(window->getMapWindow()->getHandle(), &r);
         return POINT{r.left + 8, r.top + 8};
       }},
      {"menu bar", [](KRVCMainWindow* window) {
         platform::ui::FrameLayout frame;
         platform::ui::frameLayoutOf(window->getHandle(), frame);
         return POINT{frame.menuBar.left + 12, (frame.menuBar.top + frame.menuBar.bottom) / 2};
       }},
  };
  runOrderGame([&](KRVCMainWindow* window) {
    KRVCGame* game = &window->world();
    runInLoop([&, window, game] {
      int troop = -1;
      KRVCPoint start{-1, -1};
      KRVCMapWindow* map = clickLoneTroop(*window, troop, start);
      ASSERT_NE(map, nullptr);
      const KRVCPoint target = findMoveTwoHexesAway(*map, *game, troop, start);
      ASSERT_GE(target.x, 0);
      clickRouteEnd(*map, target);
      ASSERT_NE(map->getTroopCommandWindow(), nullptr);
      commands = map->getTroopCommandWindow()->getHandle();
      // The game thread shows the notice as the game does, and waits until it closes.
      const KRVCBuilding before = game->getBuildings().front();
      KRVCBuilding after = before;
      after.m_owner = before.m_owner == 1 ? 2 : 1;
      gameThread = std::thread([window, before, after] { gameNotices().showOccupationNotice(*window, before, after); });
    });
    runUntil([window] {
      const HWND active = GetActiveWindow();
      return active != nullptr && GetWindowThreadProcessId(active, nullptr) != GetWindowThreadProcessId(window->getHandle(), nullptr);
    });
    runInLoop([&] { notice = GetActiveWindow(); });
    for (Press& press : presses) {
      runInLoop([&] {
        RECT r;
        GetWindowRect(commands, &r);
        ASSERT_EQ(GetAncestor(WindowFromPoint(POINT{r.left + 2, r.top + 2}), GA_ROOT), commands);
        platform::ui::injectClick(platform::ui::MouseButton::Left, r.left + 2, r.top + 2);
      });
      runInLoop([&, window] {
        press.commandsInFront = GetActiveWindow() == commands && isAbove(commands, notice);
        const POINT at = press.at(window);
        ASSERT_EQ(GetAncestor(WindowFromPoint(at), GA_ROOT), window->getHandle());
        platform::ui::injectClick(platform::ui::MouseButton::Left, at.x, at.y);
      });
      auto tries = std::make_shared<int>(0);
      runUntil([&, tries] { return GetActiveWindow() == notice || ++*tries > 100; });
      runInLoop([&, window] {
        press.noticeForward = GetActiveWindow() == notice;
        press.noticeAbove = isAbove(notice, commands);
        RECT item;
        press.nothingElse = mapOf(window)->isEntering() && mapOf(window)->getTroopCommandWindow() != nullptr &&
                            !platform::ui::trackedMenuItemRect(0, 0, &item);
      });
    }
    runInLoop([&] { SendMessageA(notice, WM_CLOSE, 0, 0); });
    runUntil([&] { return !IsWindow(notice); });
    runInLoop([&] { gameThread.join(); });
    runUntil([window] { return closeOnceComputerPlayersRest(window); });
  });
  for (const Press& press : presses) {
    EXPECT_TRUE(press.commandsInFront) << press.where;
    EXPECT_TRUE(press.noticeForward) << press.where;
    EXPECT_TRUE(press.noticeAbove) << press.where;
    EXPECT_TRUE(press.nothingElse) << press.where;
  }
  EXPECT_TRUE(boxes.boxes().empty());
}

}  // namespace

// The game ends by its day limit while the player picks an attack target (the clock runs during
// order entry): the order entry ends with the game, so the next game's clock can be paused from the
// panel and no entry is under way in it.
TEST(GameMap, AGameEndingWhileATargetIsPickedLeavesNoOrderEntryForTheNextGame) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  bool targetMode = false, reported = false, enteringAfter = true, holdAfter = true, commandWindowAfter = true;
  bool holdInNextGame = true, pausedByPanel = false;
  runProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    auto start = [game](int dayLimit) {
      ASSERT_TRUE(game->loadMapFile(platform::storedPath(std::string(KRV_BIN_DIR) + "/map/sample.krm").c_str()));
      game->getMapInfo().m_dayLimit = dayLimit;
      game->setCurrentSavePath("");
      game->setRuleValue(36, 0);
      game->environment().ShowIncome = 0;
      game->startGame(false);
    };
    // The computer players' pass of the minute may still run beside the stood clock, which the
    // first step moves on.
    auto waitsForThePlayer = [game, window] {
      return game->isCommandPaused() && window->isWaitingForLocalCountry() && computerPlayersRest(window);
    };
    runUntil(skipOpening(window));
    runInLoop([start] { start(1); });
    runUntil(waitsForThePlayer);
    runInLoop([&, window, game] {
      game->getGameStatus().m_clock = 1437;
      SendMessageA(window->getHandle(), WM_COMMAND, ID_SPEED_1, 0);
      SendMessageA(window->getHandle(), WM_COMMAND, ID_RESUME, 0);
      int troop = -1;
      KRVCPoint at{-1, -1};
      KRVCMapWindow* map = clickLoneTroop(*window, troop, at);
      ASSERT_NE(map, nullptr);
      clickHex(*map, at.x, at.y);  // the route ends where the troop stands: its command window opens
      SendMessageA(map->getHandle(), WM_MAP_TROOP_COMMAND, 5, 0);
      targetMode = map->isEntering() && map->orderEntry().getCommandMode() == KRVCOrderEntry::ModeAttack;
    });
    runUntil([&, game] {
      HWND active = GetActiveWindow();
      if (auto* report = active ? dynamic_cast<KRVCEndReportDialog*>(qkCWindow::fromHandle(active)) : nullptr) {
        reported = true;
        PostMessageA(report->getHandle(), WM_CLOSE, 0, 0);
      }
      return reported && !game->isRunning();
    });
    runInLoop([] {});  // the map window's end of the view
    runInLoop([&, window, game, start] {
      KRVCMapWindow* map = mapOf(window);
      ASSERT_NE(map, nullptr);
      enteringAfter = map->isEntering();
      holdAfter = game->isRouteEntryActive();
      commandWindowAfter = map->getTroopCommandWindow() != nullptr;
      start(30);
    });
    runUntil(waitsForThePlayer);
    runInLoop([&, window, game] {
      holdInNextGame = game->isRouteEntryActive();
      SendMessageA(window->getHandle(), WM_COMMAND, ID_RESUME, 0);
    });
    runUntil([game] { return !game->isCommandPaused(); });
    runInLoop([window] { SendMessageA(window->getPanel()->getHandle(), WM_COMMAND, 1028, 0); });
    runUntil([&, game, late = afterPolls(kWindowPolls)] {
      pausedByPanel = game->isCommandPaused();
      return pausedByPanel || late();
    });
    runUntil([window] { return closeOnceComputerPlayersRest(window); });
  });
  EXPECT_TRUE(targetMode);
  EXPECT_TRUE(reported);
  EXPECT_FALSE(enteringAfter);
  EXPECT_FALSE(holdAfter);
  EXPECT_FALSE(commandWindowAfter);
  EXPECT_FALSE(holdInNextGame);
  EXPECT_TRUE(pausedByPanel);
}

// 次部隊 (F2) and 次建物 (F3) as the player presses them, with a view one row high scrolled away from
// the next troop and the next building: each blinks the hex of the troop or building it picks,
// bringing the view to it, and shows it in the panel.
TEST(GameMap, NextTroopAndNextBuildingBringTheViewToTheHexTheyPick) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  struct Case {
    const char* name;
    int key;
    KRVCPoint hex{-1, -1};
    bool hiddenBefore = false, shownAfter = false;
  };
  std::vector<Case> cases = {{"next troop (F2)", VK_F2}, {"next building (F3)", VK_F3}};
  int panelList = -1, panelTroop = -1, pickedTroop = -1;
  runOrderGame([&](KRVCMainWindow* window) {
    KRVCGame* game = &window->world();
    runInLoop([&, window, game] {
      const int side = game->getLocalCountry();
      // What the commands pick from a new game's selection cursors: the first troop that can take
      // an order, the first building of the side.
      for (int i = 0; i < game->getTroopCount(side) && pickedTroop < 0; ++i)
        if (game->getTroop(side, i).getAliveState() == 1 && game->canCommandTroop(side, i)) pickedTroop = i;
      ASSERT_GE(pickedTroop, 0);
      cases[0].hex = {game->getTroop(side, pickedTroop).m_col, game->getTroop(side, pickedTroop).m_row};
      for (const KRVCBuilding& b : game->getBuildings())
        if (b.m_owner == side + 1) {
          cases[1].hex = {b.m_col, b.m_row};
          break;
        }
      ASSERT_GE(cases[1].hex.x, 0);
      KRVCMapWindow* map = mapOf(window);
      ASSERT_NE(map, nullptr);
      RECT client;
      GetClientRect(window->getHandle(), &client);
      for (int height = 40; height < 200 && map->getVisibleSize().y != 1; ++height) map->resize(client.right, height);
      ASSERT_EQ(map->getVisibleSize().y, 1);
    });
    for (Case& each : cases) {
      Case* c = &each;
      runInLoop([c, window, game] {
        KRVCMapWindow* map = mapOf(window);
        // The row farthest from the hex, so the hex is out of the one-row view.
        const int far = c->hex.y < game->getMapSize().height / 2 ? game->getMapSize().height - 1 : 0;
        SendMessageA(map->getHandle(), WM_MAP_SET_ORIGIN, packHexParam(c->hex.x, far), 0);
        c->hiddenBefore = !map->isHexVisible(c->hex.x, c->hex.y);
        pressKey(c->key);
      });
      runUntil([c, window, late = afterPolls(kWindowPolls)] {
        c->shownAfter = mapOf(window)->isHexVisible(c->hex.x, c->hex.y);
        return c->shownAfter || late();
      });
      if (c->key == VK_F2) runInLoop([&, window] { window->getPanelTroop(panelList, panelTroop); });
    }
    runInLoop([window] { mapOf(window)->resize(); });
    runUntil([window] { return closeOnceComputerPlayersRest(window); });
  });
  for (const Case& c : cases) {
    EXPECT_TRUE(c.hiddenBefore) << c.name;
    EXPECT_TRUE(c.shownAfter) << c.name << ": the view did not come to " << c.hex.x << "," << c.hex.y;
  }
  EXPECT_EQ(panelList, 0);
  EXPECT_EQ(panelTroop, pickedTroop);
}

// The game thread waits for a fight's damage numbers while the player presses 次部隊 (F2): the blink
// of the next troop is handled first and its end is no answer to the fight, which goes on only once
// its numbers have been drawn (drawn from the hand-off's own copy of them). A fight whose wait a stop
// ended before the window got to its numbers has them not drawn at all: its record is gone by then.
TEST(GameMap, ANextTroopBlinkDoesNotReleaseAFightWaitingForItsDamageNumbers) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  std::thread fight;
  std::atomic<bool> released{false};
  bool queuedBehindBlink = false, awaitedAfterBlink = false, staleReleased = false;
  auto fightFor = [&released](KRVCGame* game, KRVCPoint hex) {
    // The fight's record lives on the heap and is gone the moment its wait ends, as a frame of the
    // game thread is: a read of it afterwards is caught by the sanitizer.
    auto* record = new KRVCDamageNumber[2];
    for (KRVCDamageNumber& n : std::span(record, 2)) {
      n.shown = 1;
      n.col = static_cast<std::int16_t>(hex.x);
      n.row = static_cast<std::int16_t>(hex.y);
      n.before = 9;
      n.after = 4;
    }
    return std::thread([&released, game, record] {
      game->showDamageNumbers(record);
      delete[] record;
      released = true;
    });
  };
  // Until the fight's request stands in the map window's queue.
  auto awaitRequest = [](HWND map) {
    MSG m;
    for (int i = 0; i < 10000 && !PeekMessageA(&m, map, WM_MAP_DAMAGE_NUMBERS, WM_MAP_DAMAGE_NUMBERS, PM_NOREMOVE); ++i) Sleep(1);
  };
  runOrderGame([&](KRVCMainWindow* window) {
    KRVCGame* game = &window->world();
    runInLoop([&, window, game] {
      KRVCMapWindow* map = mapOf(window);
      ASSERT_NE(map, nullptr);
      const int troop = findLoneTroop(*game);
      ASSERT_GE(troop, 0);
      const KRVCTroop& t = game->getTroop(game->getLocalCountry(), troop);
      const KRVCPoint hex{t.m_col, t.m_row};
      map->centreOnHex(hex.x, hex.y);
      const HWND mapWindow = map->getHandle();
      SendMessageA(window->getHandle(), WM_COMMAND, ID_NEXT_TROOP, 0);  // the blink is queued
      runPosted([&, game, mapWindow] {
        MSG m;
        queuedBehindBlink = PeekMessageA(&m, mapWindow, WM_MAP_DAMAGE_NUMBERS, WM_MAP_DAMAGE_NUMBERS, PM_NOREMOVE) != FALSE;
        awaitedAfterBlink = queuedBehindBlink && game->isDisplayAwaited(displayTicketOf(m.lParam));
      });
      fight = fightFor(game, hex);
      awaitRequest(mapWindow);
    });
    runUntil([&, late = afterPolls(kWindowPolls)] { return released.load() || late(); });
    runInLoop([&, window, game] {
      if (!released) game->cancelDisplayWait();
      fight.join();
      game->reopenDisplayWait();
      // A stop ends the next fight's wait before the window has drawn its numbers.
      released = false;
      const int troop = findLoneTroop(*game);
      const KRVCTroop& t = game->getTroop(game->getLocalCountry(), troop);
      fight = fightFor(game, {t.m_col, t.m_row});
      awaitRequest(mapOf(window)->getHandle());
      game->cancelDisplayWait();
      fight.join();
      staleReleased = released;
      game->reopenDisplayWait();
    });
    runInLoop([] {});  // the window takes the given-up request
    runUntil([window] { return closeOnceComputerPlayersRest(window); });
  });
  if (fight.joinable()) fight.join();
  EXPECT_TRUE(queuedBehindBlink);
  EXPECT_TRUE(awaitedAfterBlink) << "the blink's end released the fight before its numbers were drawn";
  EXPECT_TRUE(staleReleased);
}

// With the clock running while the player gives orders (rule 36 off), game minutes pass between the
// click that ends a route and the click on its end: the minute's recheck of the entry keeps the
// route, and the second click opens the troop command window each time; a further click there gives
// the move.
TEST(GameMap, WithTheClockRunningTheRoutesEndOpensTheCommandWindowAfterMinutesPassed) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  struct Round {
    KRVCPoint target{-1, -1};
    int clickedAt = -1, openedAt = -1;
    bool kept = false, opened = false, shown = false, issued = false;
  };
  std::vector<Round> rounds(3);
  runProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    runUntil(skipOpening(window));
    runInLoop([game] {
      ASSERT_TRUE(game->loadMapFile(platform::storedPath(std::string(KRV_BIN_DIR) + "/map/sample.krm").c_str()));
      game->setCurrentSavePath("");
      game->setRuleValue(36, 0);
      game->environment().ShowIncome = 0;
      game->startGame(false);
    });
    runUntil([game, window] { return game->isCommandPaused() && window->isWaitingForLocalCountry() && computerPlayersRest(window); });
    runInLoop([window] {
      SendMessageA(window->getHandle(), WM_COMMAND, ID_SPEED_1, 0);
      SendMessageA(window->getHandle(), WM_COMMAND, ID_RESUME, 0);
    });
    for (Round& each : rounds) {
      Round* r = &each;
      runInLoop([r, window, game] {
        int troop = -1;
        KRVCPoint start{-1, -1};
        KRVCMapWindow* map = clickLoneTroop(*window, troop, start);
        if (!map || !map->isEntering()) return;
        r->target = findMoveTwoHexesAway(*map, *game, troop, start);
        if (r->target.x < 0) return;
        clickHex(*map, r->target.x, r->target.y);
        r->clickedAt = static_cast<int>(game->getGameStatus().m_clock);
      });
      runUntil([r, game, late = afterGameMinutes(game, 30)] {
        return r->target.x < 0 || static_cast<int>(game->getGameStatus().m_clock) >= r->clickedAt + 2 || late();
      });
      runInLoop([r, window, game] {
        KRVCMapWindow* map = mapOf(window);
        if (r->target.x < 0) return;
        r->kept = map->isEntering() && map->orderEntry().getRouteEnd() == r->target;
        clickHex(*map, r->target.x, r->target.y);
        KRVCTroopCommandWindow* commands = map->getTroopCommandWindow();
        r->opened = commands != nullptr;
        r->shown = commands && IsWindowVisible(commands->getHandle());
        r->openedAt = static_cast<int>(game->getGameStatus().m_clock);
        if (commands) clickHex(*map, r->target.x, r->target.y);  // a second click on the end gives the move
        r->issued = !map->isEntering() && map->getTroopCommandWindow() == nullptr;
        // What a failed round left is stepped back out of, so the next round starts idle.
        for (int k = 0; k < 3 && map->isEntering(); ++k) map->cancelOrderStep();
      });
    }
    runInLoop([window] { SendMessageA(window->getHandle(), WM_COMMAND, ID_PAUSE, 0); });
    runUntil([window] { return closeOnceComputerPlayersRest(window); });
  });
  for (std::size_t i = 0; i < rounds.size(); ++i) {
    const Round& r = rounds[i];
    ASSERT_GE(r.target.x, 0) << "round " << i;
    EXPECT_GT(r.openedAt, r.clickedAt) << "round " << i << ": no minute passed between the clicks";
    EXPECT_TRUE(r.kept) << "round " << i << ": the minute's recheck lost the route's end";
    EXPECT_TRUE(r.opened) << "round " << i;
    EXPECT_TRUE(r.shown) << "round " << i;
    EXPECT_TRUE(r.issued) << "round " << i;
  }
}

namespace {

// The cheapest weapon of one pack of the local side's type that `wanted` own buildings produce, and
// those buildings; no sites when there is none.
struct ProductionSites {
  std::vector<KRVCPoint> sites;
  int weapon = -1;
};
ProductionSites ownProductionSites(KRVCGame& game, std::size_t wanted) {
  const int side = game.getLocalCountry();
  const KRVCWorldTables& tables = game.getTables();
  const KRVCProductType& type = game.getCountryProductType(side);
  ProductionSites best;
  for (int w = 0; w < tables.getWeaponCount(); ++w) {
    if (!type.hasWeapon(w) || !tables.isWeaponIncluded(w)) continue;
    // One pack only: producing it asks no arms change question.
    if (game.getGameTables() && game.getGameTables()->weapons[w].hasSeveralPacks()) continue;
    if (best.weapon >= 0 && tables.getProductionPrice(w, side) >= tables.getProductionPrice(best.weapon, side)) continue;
    ProductionSites found{{}, w};
    for (const KRVCBuilding& b : game.getBuildings()) {
      // Under the storage rule the troop needs a free place in the building.
      if (game.isRuleOn(6) && !b.hasFreeSlot()) continue;
      if (b.m_owner != side + 1 || !(game.getProductionLayers(b.m_col, b.m_row, side) & (1 << tables.getDomain(w))) ||
          tables.getLandMoveCost(game.getCell(b.m_col, b.m_row).m_land, tables.getMoveType(w)) == 0)
        continue;
      found.sites.push_back({b.m_col, b.m_row});
    }
    if (found.sites.size() >= wanted) {
      found.sites.resize(wanted);
      best = found;
    }
  }
  return best;
}

// The rules of the modeless production window's tests (no supply lines, production at any distance,
// the storage rule as asked, the window modeless) and the site of one own building under them.
ProductionSites setUpModelessProduction(KRVCGame& game, bool storage) {
  game.setRuleValue(KRVCGame::kRuleSupplyLines, 0);
  game.setRuleValue(KRVCRuleProductionDistance, 1);
  game.setRuleValue(6, storage ? 1 : 0);
  game.setRuleValue(36, 0);
  game.setRuleValue(37, 0);
  return ownProductionSites(game, 1);
}

// Steps that click the site (when there is one), choose production when the unit menu comes
// first, and note the production dialog that opens in dialog (null when none does).
void clickForProduction(KRVCMainWindow* window, const std::vector<KRVCPoint>& sites, std::size_t which,
                        KRVCProductionDialog*& dialog) {
  runInLoop([window, &sites, which] {
    if (which >= sites.size()) return;
    KRVCMapWindow* map = mapOf(window);
    map->centreOnHex(sites[which].x, sites[which].y);
    postClickHex(*map, sites[which].x, sites[which].y);
  });
  runUntil([&sites, which, &dialog, late = afterPolls(kWindowPolls)] {
    RECT item;
    if (platform::ui::trackedMenuItemRect(0, 0, &item)) {
      for (int key : {VK_DOWN, VK_RETURN}) pressKey(key);
      return false;
    }
    return which >= sites.size() || late() || (dialog = findTopLevel<KRVCProductionDialog>()) != nullptr;
  });
}

// A step that chooses the weapon in the dialog's list and clicks 生産 with the mouse.
void produceWithTheMouse(KRVCProductionDialog*& dialog, const int& weapon) {
  runInLoop([&dialog, &weapon] {
    if (!dialog) return;
    HWND d = dialog->getHandle();
    HWND list = GetDlgItem(d, KRVCProductionDialog::kWeapons);
    const auto& weapons = dialog->getWeapons();
    for (int row = 0; row < static_cast<int>(weapons.size()); ++row)
      if (weapons[SendMessageA(list, LB_GETITEMDATA, row, 0)] == weapon) dialog->selectWeapon(row);
    clickWindow(GetDlgItem(d, KRVCProductionDialog::kProduce));
  });
}

}  // namespace

// Two production dialogs opened by clicks in one minute while the clock waits for the player: the
// second counts the orders the first gave, still waiting for their minute, against what each takes
// (the funds, the side's troop limit, the building's places, the hex) and refuses with its own message
// what no longer fits; nothing more is ordered, and at the minute only the first dialog's troops are
// made.
TEST(GameMap, ASecondProductionOfTheMinuteCountsTheFirstAgainstWhatItTakes) {
  enum Room { Funds, Troops, Places, Hex };
  struct Case {
    const char* name;
    Room room;
    bool storage;
    std::size_t secondSite;  // 0: the building of the first dialog
    int secondClicks;        // 生産 clicks in the second dialog: the last is refused
    const char* message;
  };
  const Case cases[] = {
      // Half a troop's price is left.
      {"funds", Funds, false, 1, 1, "兵器を購入するための軍資金が足りません。"},
      // The click on the map counts the waiting orders against the limit too: the first order leaves
      // room for one, which the second dialog collects, and its next is refused.
      {"troop limit", Troops, true, 1, 2, "これ以上部隊を生産できません。"},
      // The first dialog fills the building's free places.
      {"places", Places, true, 0, 1, "建物の最大収納数を超えるため生産できません。"},
      // Without stacking the waiting troop fills the hex: the second dialog reports at once and closes.
      {"hex", Hex, false, 0, 0, "他の部隊が存在するため生産に失敗しました。"},
  };
  qkCApplication app;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MessageBoxRecorder boxes(IDYES);
    ProductionSites sites;
    std::vector<KRVCPoint> firstSites;  // the first building, once for each of the first orders
    KRVCProductionDialog *first = nullptr, *second = nullptr;
    int firstOpenings = 0, money = -1, price = -1, firstOrders = 1, fundsShown = -1, troopsBefore = -1, troopsAfter = -1;
    std::size_t waitingAfter = 0;
    bool secondStayed = false;
    runOrderGame([&](KRVCMainWindow* window) {
      KRVCGame* game = &window->world();
      runInLoop([&, game] {
        game->setRuleValue(KRVCGame::kRuleSupplyLines, 0);
        game->setRuleValue(KRVCRuleProductionDistance, 1);
        game->setRuleValue(KRVCRuleStoring, c.storage ? 1 : 0);
        if (c.room == Hex) game->setRuleValue(KRVCGame::kRuleStacking, 0);
        sites = ownProductionSites(*game, 2);
        ASSERT_EQ(sites.sites.size(), 2u) << "no two own buildings that produce one weapon";
        const int side = game->getLocalCountry();
        price = game->getTables().getProductionPrice(sites.weapon, side);
        std::lock_guard<std::mutex> lock(game->getCriticalSection());
        if (c.room == Places) {
          const KRVCPoint site = sites.sites[0];
          const KRVCBuilding* b = game->findBuildingAt(site.x, site.y);
          ASSERT_NE(b, nullptr);
          firstOrders = std::min<int>(game->getGameTables()->lands[game->getCell(site.x, site.y).m_land].capacity,
                                      KRVCProductionDialog::kMaxStored);
          for (int s = 0; s < KRVCBuilding::kSlots; ++s) firstOrders -= b->m_slotList[s] != 0 ? 1 : 0;
          ASSERT_GT(firstOrders, 0) << "the building has no free place";
        }
        firstSites.assign(static_cast<std::size_t>(firstOrders), sites.sites[0]);
        money = c.room == Funds ? price + price / 2 : price * 20;
        game->getCountry(side).m_money = money;
        troopsBefore = game->countLiveTroops(side);
        game->getCountry(side).m_troopLimit = static_cast<std::uint16_t>(c.room == Troops ? troopsBefore + 2 : 0xFFFF);
      });
      // The first orders, one opening each: the steps are laid out before the game tells how many.
      for (int k = 0; k < KRVCProductionDialog::kMaxStored; ++k) {
        runInLoop([&] { first = nullptr; });
        clickForProduction(window, firstSites, static_cast<std::size_t>(k), first);
        produceWithTheMouse(first, sites.weapon);
        runInLoop([&] {
          if (!first) return;
          ++firstOpenings;
          if (c.storage && findTopLevel<KRVCProductionDialog>() == first) clickWindow(GetDlgItem(first->getHandle(), KRVCProductionDialog::kOk));
        });
        runUntil([late = afterPolls(kWindowPolls)] { return late() || findTopLevel<KRVCProductionDialog>() == nullptr; });
      }
      clickForProduction(window, sites.sites, c.secondSite, second);
      runInLoop([&] {
        if (second && findTopLevel<KRVCProductionDialog>() == second) fundsShown = second->getFunds();
      });
      for (int k = 0; k < c.secondClicks; ++k) produceWithTheMouse(second, sites.weapon);
      runUntil([&, late = afterPolls(kWindowPolls)] { return late() || !boxes.boxes().empty(); });
      runInLoop([&, game] {
        secondStayed = second && findTopLevel<KRVCProductionDialog>() == second;
        if (secondStayed) clickWindow(GetDlgItem(second->getHandle(), KRVCProductionDialog::kCancel));
      });
      runUntil([late = afterPolls(kWindowPolls)] { return late() || findTopLevel<KRVCProductionDialog>() == nullptr; });
      auto closedAt = std::make_shared<int>(0);
      runInLoop([&, window, game, closedAt] {
        waitingAfter = game->getCommandQueue().waitingProductions(*game, game->getLocalCountry()).size();
        *closedAt = static_cast<int>(game->getGameStatus().m_clock);
        SendMessageA(window->getHandle(), WM_COMMAND, ID_SPEED_1, 0);
        SendMessageA(window->getHandle(), WM_COMMAND, ID_RESUME, 0);
      });
      runUntil([&, game, closedAt] { return static_cast<int>(game->getGameStatus().m_clock) > *closedAt + 1; });
      runInLoop([&, window, game] {
        SendMessageA(window->getHandle(), WM_COMMAND, ID_PAUSE, 0);
        troopsAfter = game->countLiveTroops(game->getLocalCountry());
      });
      runUntil([window] { return closeOnceComputerPlayersRest(window); });
    });
    ASSERT_EQ(sites.sites.size(), 2u);
    ASSERT_EQ(firstOpenings, firstOrders);
    // The hex's report may come and close the dialog before it is seen.
    if (c.room != Hex) {
      ASSERT_NE(second, nullptr);
      EXPECT_EQ(fundsShown, money - firstOrders * price) << "the first dialog's orders, still waiting, were not counted";
    }
    std::string shown;
    for (const RecordedBox& b : boxes.boxes()) shown += b.text + "\n";
    EXPECT_EQ(shown, std::string(c.message) + "\n") << "one box, the refusal";
    EXPECT_EQ(secondStayed, c.room != Hex) << "a refusal leaves the dialog open; the hex's report closes it";
    EXPECT_EQ(waitingAfter, static_cast<std::size_t>(firstOrders)) << "the second dialog ordered";
    EXPECT_EQ(troopsAfter, troopsBefore + firstOrders);
  }
}

// A production ordered in the production window while the clock stands paused (the modeless window:
// the clock runs while the player commands), with the storage rule and without, and the game saved at
// once: resumed in another program and run on, the troop is made and paid at the first minute, as the
// player was shown it accepted. The window's requests once waited for the next minute outside the
// order lists, and a save then did not hold them.
TEST(GameMap, AProductionOrderedInTheProductionWindowAndSavedAtOnceIsMadeAfterTheResume) {
  qkCApplication app;
  TempDir dir;
  for (const bool storage : {false, true}) {
    SCOPED_TRACE(storage ? "storage" : "no storage");
    MessageBoxRecorder boxes(IDYES);
    const std::string saved = platform::storedPath(dir.file(storage ? "stored.rkd" : "plain.rkd"));
    ProductionSites sites;
    KRVCProductionDialog* dialog = nullptr;
    int side = -1, price = -1, clockAtSave = -1;
    runOrderGame([&](KRVCMainWindow* window) {
      KRVCGame* game = &window->world();
      runInLoop([&, window, game] {
        sites = setUpModelessProduction(*game, storage);
        ASSERT_EQ(sites.sites.size(), 1u) << "no own building that produces a weapon of one pack";
        side = game->getLocalCountry();
        price = game->getTables().getProductionPrice(sites.weapon, side);
        mapOf(window)->onBuildingCommand(sites.sites[0].x, sites.sites[0].y);
      });
      runUntil([&, late = afterPolls(kWindowPolls)] {
        return sites.sites.empty() || late() || (dialog = findTopLevel<KRVCProductionDialog>()) != nullptr;
      });
      produceWithTheMouse(dialog, sites.weapon);
      if (storage)
        runInLoop([&] {
          if (dialog && findTopLevel<KRVCProductionDialog>() == dialog) clickWindow(GetDlgItem(dialog->getHandle(), KRVCProductionDialog::kOk));
        });
      runUntil([late = afterPolls(kWindowPolls)] { return late() || findTopLevel<KRVCProductionDialog>() == nullptr; });
      runInLoop([&, game] {
        clockAtSave = static_cast<int>(game->getGameStatus().m_clock);
        ASSERT_TRUE(game->isCommandPaused());
        ASSERT_TRUE(game->saveGame(saved.c_str(), false, false));
        game->setSaved(true);
      });
      runUntil([window] { return closeOnceComputerPlayersRest(window); });
    });
    ASSERT_EQ(sites.sites.size(), 1u);
    ASSERT_NE(dialog, nullptr);
    int moneyAtResume = -1, troopsAtResume = -1, moneyAfter = -1, troopsAfter = -1, madeAt = -1;
    KRVCPoint madeWhere{-1, -1};
    runProgram([&](KRVCMainWindow& main) {
      KRVCMainWindow* window = &main;
      KRVCGame* game = &main.world();
      runUntil(skipOpening(window));
      runInLoop([&, window, game] {
        window->buildGameLayout();
        ASSERT_TRUE(game->loadGame(saved.c_str(), false)) << game->getLastFileError();

        game->setCurrentSavePath(saved);
        game->environment().ShowIncome = 0;
        moneyAtResume = game->getCountry(side).m_money;
        troopsAtResume = game->countLiveTroops(side);
        game->startGame(true);
      });
      runUntil([game, window] { return game->isCommandPaused() && window->isWaitingForLocalCountry() && computerPlayersRest(window); });
      runInLoop([&, window, game] {
        // Read at the redraw of the minute that makes the troop, before later minutes' supply spends.
        MinuteWatcher::instance().attach(*window, [&, window, game] {
          if (troopsAfter >= 0 || game->countLiveTroops(side) <= troopsAtResume) return;
          moneyAfter = game->getCountry(side).m_money;
          troopsAfter = game->countLiveTroops(side);
          madeAt = static_cast<int>(game->getGameStatus().m_clock);
          for (int i = 0; i < game->getTroopCount(side); ++i) {
            const KRVCTroop& t = game->getTroop(side, i);
            if (t.m_inUse && t.m_weapon == sites.weapon && (t.m_actionState == KRVCStateOrdered || t.m_actionState == KRVCStateProducing))
              madeWhere = {t.m_col, t.m_row};
          }
          PostMessageA(window->getHandle(), WM_COMMAND, ID_PAUSE, 0);
        });
        SendMessageA(window->getHandle(), WM_COMMAND, ID_SPEED_1, 0);
        SendMessageA(window->getHandle(), WM_COMMAND, ID_RESUME, 0);
      });
      runUntil([&, game] { return troopsAfter >= 0 || static_cast<int>(game->getGameStatus().m_clock) > clockAtSave + 5; });
      runInLoop([&, window] {
        SendMessageA(window->getHandle(), WM_COMMAND, ID_PAUSE, 0);
        MinuteWatcher::instance().step = nullptr;
      });
      runUntil([window] { return closeOnceComputerPlayersRest(window); });
    });
    for (const RecordedBox& b : boxes.boxes()) ADD_FAILURE() << "message box: " << b.text;
    EXPECT_EQ(troopsAfter, troopsAtResume + 1) << "the production was lost with the resume";
    EXPECT_EQ(moneyAfter, moneyAtResume - price);
    EXPECT_EQ(madeAt, clockAtSave + 1);
    EXPECT_EQ(madeWhere, sites.sites[0]);
  }
}

// The production window of a building reopened in the minute its earlier opening ordered a stored
// production there: the order, still waiting for its minute, is listed among the building's troops
// beside the count that includes it, and <<取消<< takes it back; it gives the funds back and nothing
// is made or paid at the minute. The list once held only the building's troops, so the player could
// neither see nor cancel what the funds and the counts already held.
TEST(GameMap, AProductionWindowReopenedInTheSameMinuteListsTheEarlierOrderAndTakesItBack) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  ProductionSites sites;
  KRVCProductionDialog *first = nullptr, *second = nullptr;
  int side = -1, price = -1, money = -1, troops = -1, stationed = -1, rows = -1, fundsShown = -1, fundsAfterCancel = -1;
  int rowsAfterCancel = -1, troopsAfter = -1, productionLines = -1;
  std::string countShown;
  bool cancelEnabled = false;
  runOrderGame([&](KRVCMainWindow* window) {
    KRVCGame* game = &window->world();
    auto open = [&, window](KRVCProductionDialog*& dialog) {
      runInLoop([&, window] {
        if (!sites.sites.empty()) mapOf(window)->onBuildingCommand(sites.sites[0].x, sites.sites[0].y);
      });
      runUntil([&, late = afterPolls(kWindowPolls)] {
        return sites.sites.empty() || late() || (dialog = findTopLevel<KRVCProductionDialog>()) != nullptr;
      });
    };
    runInLoop([&, game] {
      sites = setUpModelessProduction(*game, true);
      ASSERT_EQ(sites.sites.size(), 1u) << "no own building with a free place that produces a weapon of one pack";
      side = game->getLocalCountry();
      price = game->getTables().getProductionPrice(sites.weapon, side);
      money = game->getCountry(side).m_money;
      troops = game->countLiveTroops(side);
      stationed = copyBuildingAt(*game, sites.sites[0].x, sites.sites[0].y)->countStationed();
    });
    open(first);
    produceWithTheMouse(first, sites.weapon);
    runInLoop([&] {
      if (first) clickWindow(GetDlgItem(first->getHandle(), KRVCProductionDialog::kOk));
    });
    runUntil([late = afterPolls(kWindowPolls)] { return late() || findTopLevel<KRVCProductionDialog>() == nullptr; });
    open(second);
    runInLoop([&] {
      if (!second) return;
      HWND d = second->getHandle();
      HWND stored = GetDlgItem(d, KRVCProductionDialog::kStored);
      rows = static_cast<int>(SendMessageA(stored, LB_GETCOUNT, 0, 0));
      fundsShown = second->getFunds();
      char text[64] = {};
      GetDlgItemTextA(d, KRVCProductionDialog::kStoredCount, text, sizeof text);
      countShown = text;
      // The player clicks the last row, the order of the first opening.
      RECT r{};
      SendMessageA(stored, LB_GETITEMRECT, rows - 1, reinterpret_cast<LPARAM>(&r));
      POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
      ClientToScreen(stored, &at);
      platform::ui::injectClick(platform::ui::MouseButton::Left, at.x, at.y);
    });
    runUntil([&, late = afterPolls(kWindowPolls)] {
      return !second || late() || SendMessageA(GetDlgItem(second->getHandle(), KRVCProductionDialog::kStored), LB_GETCURSEL, 0, 0) >= 0;
    });
    runInLoop([&] {
      if (!second) return;
      HWND cancel = GetDlgItem(second->getHandle(), KRVCProductionDialog::kCancelStored);
      cancelEnabled = IsWindowEnabled(cancel) != FALSE;
      clickWindow(cancel);
    });
    runUntil([&, late = afterPolls(kWindowPolls)] {
      return !second || late() || SendMessageA(GetDlgItem(second->getHandle(), KRVCProductionDialog::kStored), LB_GETCOUNT, 0, 0) < rows;
    });
    runInLoop([&] {
      if (!second) return;
      rowsAfterCancel = static_cast<int>(SendMessageA(GetDlgItem(second->getHandle(), KRVCProductionDialog::kStored), LB_GETCOUNT, 0, 0));
      fundsAfterCancel = second->getFunds();
      clickWindow(GetDlgItem(second->getHandle(), KRVCProductionDialog::kCancel));
    });
    runUntil([late = afterPolls(kWindowPolls)] { return late() || findTopLevel<KRVCProductionDialog>() == nullptr; });
    auto closedAt = std::make_shared<int>(0);
    // The side's production lines of the hex in the history, made or failed.
    auto countLines = [&](KRVCGame& world) {
      int lines = 0;
      for (int i = 0; i < world.getHistoryCount(); ++i) {
        const KRVCHistoryEvent e = world.getHistoryEntry(i);
        lines += e.kind == KRVCHistoryProductionStart && e.side0 == side && e.col == sites.sites[0].x && e.row == sites.sites[0].y;
      }
      return lines;
    };
    runInLoop([&, window, game, closedAt] {
      *closedAt = static_cast<int>(game->getGameStatus().m_clock);
      productionLines = countLines(*game);
      SendMessageA(window->getHandle(), WM_COMMAND, ID_SPEED_1, 0);
      SendMessageA(window->getHandle(), WM_COMMAND, ID_RESUME, 0);
    });
    runUntil([&, game, closedAt] { return static_cast<int>(game->getGameStatus().m_clock) > *closedAt + 1; });
    runInLoop([&, window, game] {
      SendMessageA(window->getHandle(), WM_COMMAND, ID_PAUSE, 0);
      troopsAfter = game->countLiveTroops(side);
      productionLines = countLines(*game) - productionLines;
    });
    runUntil([window] { return closeOnceComputerPlayersRest(window); });
  });
  ASSERT_EQ(sites.sites.size(), 1u);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(fundsShown, money - price);
  EXPECT_EQ(rows, stationed + 1) << "the earlier order is not listed";
  EXPECT_EQ(countShown.substr(0, countShown.find('/')), "収納数 " + std::to_string(stationed + 1));
  EXPECT_TRUE(cancelEnabled);
  EXPECT_EQ(rowsAfterCancel, stationed);
  EXPECT_EQ(fundsAfterCancel, money);
  EXPECT_EQ(troopsAfter, troops) << "the cancelled order was made";
  EXPECT_EQ(productionLines, 0) << "the cancelled order was tried";
  for (const RecordedBox& b : boxes.boxes()) ADD_FAILURE() << "message box: " << b.text;
}

// The production window reads the side's troop records under the world's lock, which a production
// holds while it writes a record. A refresh that comes while another thread holds the lock with a
// record half written (a troop out of use, put back before the lock goes) counts the side's troops
// as they stand once the lock is let go, never the half-written record. It once read them unlocked.
TEST(GameMap, TheProductionWindowReadsTheTroopRecordsUnderTheWorldsLock) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  KRVCPoint site{-1, -1};
  KRVCProductionDialog* dialog = nullptr;
  int countBefore = -1, countAfter = -1;
  runOrderGame([&](KRVCMainWindow* window) {
    KRVCGame* game = &window->world();
    openStorageProductionDialog(window, site, dialog);
    runInLoop([&, game] {
      if (!dialog) return;
      const int side = game->getLocalCountry();
      int record = 0;
      while (record < game->getTroopCount(side) && game->getTroop(side, record).m_inUse != 1) ++record;
      ASSERT_LT(record, game->getTroopCount(side)) << "the side has no troop";
      countBefore = dialog->getTroopCount();
      std::atomic<bool> held{false}, refreshed{false};
      // The holder puts the troop back and lets go once the refresh is back, or after a while.
      std::thread holder([&] {
        std::lock_guard<std::mutex> lock(game->getCriticalSection());
        game->getTroop(side, record).m_inUse = 0;
        held = true;
        for (int i = 0; i < 50 && !refreshed; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        game->getTroop(side, record).m_inUse = 1;
      });
      while (!held) std::this_thread::yield();
      SendMessageA(dialog->getHandle(), WM_NULL, 0, 0);
      refreshed = true;
      holder.join();
      countAfter = dialog->getTroopCount();
    });
    runInLoop([window] { window->closeProduction(); });
    runUntil([window] { return closeOnceComputerPlayersRest(window); });
  });
  ASSERT_GE(site.x, 0);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(countAfter, countBefore) << "the refresh counted a record the lock's holder was writing";
  for (const RecordedBox& b : boxes.boxes()) ADD_FAILURE() << "message box: " << b.text;
}

// The production window's OK with no troop record left for the side: the player is told, the
// window stays open with the collected production, and nothing is ordered. Such a production was
// once skipped without a word.
TEST(GameMap, AProductionWindowWithNoRecordLeftSaysSoAndKeepsTheCollectedProduction) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  ProductionSites sites;
  KRVCProductionDialog* dialog = nullptr;
  int side = -1, rowsBefore = -1, rowsAfter = -1, collected = -1;
  std::size_t waiting = 99;
  bool stayed = false;
  runOrderGame([&](KRVCMainWindow* window) {
    KRVCGame* game = &window->world();
    runInLoop([&, window, game] {
      sites = setUpModelessProduction(*game, true);
      ASSERT_EQ(sites.sites.size(), 1u) << "no own building with a free place that produces a weapon of one pack";
      side = game->getLocalCountry();
      {
        // Every record of the side's list holds a troop; the limit is not what stops it.
        std::lock_guard<std::mutex> lock(game->getCriticalSection());
        game->getCountry(side).m_troopLimit = 0xFFFF;
        while (game->allocateTroop(side) >= 0) {
        }
      }
      mapOf(window)->onBuildingCommand(sites.sites[0].x, sites.sites[0].y);
    });
    runUntil([&, late = afterPolls(kWindowPolls)] {
      return sites.sites.empty() || late() || (dialog = findTopLevel<KRVCProductionDialog>()) != nullptr;
    });
    runInLoop([&] {
      if (dialog) rowsBefore = static_cast<int>(SendMessageA(GetDlgItem(dialog->getHandle(), KRVCProductionDialog::kStored), LB_GETCOUNT, 0, 0));
    });
    produceWithTheMouse(dialog, sites.weapon);
    runInLoop([&] {
      if (dialog) clickWindow(GetDlgItem(dialog->getHandle(), KRVCProductionDialog::kOk));
    });
    runUntil([&, late = afterPolls(kWindowPolls)] { return !dialog || late() || !boxes.boxes().empty(); });
    runInLoop([&, game] {
      stayed = dialog && findTopLevel<KRVCProductionDialog>() == dialog;
      if (!stayed) return;
      HWND stored = GetDlgItem(dialog->getHandle(), KRVCProductionDialog::kStored);
      rowsAfter = static_cast<int>(SendMessageA(stored, LB_GETCOUNT, 0, 0));
      collected = rowsAfter > 0 ? static_cast<int>(SendMessageA(stored, LB_GETITEMDATA, rowsAfter - 1, 0)) : -1;
      waiting = game->getCommandQueue().waitingProductions(*game, side).size();
      clickWindow(GetDlgItem(dialog->getHandle(), KRVCProductionDialog::kCancel));
    });
    runUntil([late = afterPolls(kWindowPolls)] { return late() || findTopLevel<KRVCProductionDialog>() == nullptr; });
    runUntil([window] { return closeOnceComputerPlayersRest(window); });
  });
  ASSERT_EQ(sites.sites.size(), 1u);
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "この地点に兵器を生産することができませんでした。");
  EXPECT_TRUE(stayed) << "the window closed as if the production were ordered";
  EXPECT_EQ(rowsAfter, rowsBefore + 1);
  EXPECT_EQ(collected, sites.weapon + 1) << "the collected production is not kept";
  EXPECT_EQ(waiting, 0u);
}

// A click on an own city that cannot produce and holds nothing shows a menu that says why, where
// before only the panel changed; at the side's troop limit (its waiting productions counted) the
// city could produce but for that, and its 生産 is greyed under the reason.
TEST(GameMap, AClickOnAnOwnBuildingThatCannotProduceSaysWhy) {
  struct Case {
    const char* said;
    // Changes the world so that the site cannot produce, and gives back a step that undoes it.
    std::function<std::function<void()>(KRVCGame&, KRVCBuilding&, int side)> arrange;
    bool productionGreyed = false;
  };
  const Case cases[] = {
      {"建物が破壊されているため生産できません。",
       [](KRVCGame& game, KRVCBuilding& b, int) {
         b.m_destroyed = 1;
         return [&game, at = KRVCPoint{b.m_col, b.m_row}] { game.findBuildingAt(at.x, at.y)->m_destroyed = 0; };
       }},
      {"補給線がつながっていないため生産できません。",
       [](KRVCGame& game, KRVCBuilding& b, int) {
         const int rule = game.getRuleValue(KRVCGame::kRuleSupplyLines);
         const auto flags = b.m_flags;
         game.setRuleValue(KRVCGame::kRuleSupplyLines, 1);
         b.m_flags = static_cast<decltype(b.m_flags)>(b.m_flags & ~KRVCBuilding::SupplyLine);
         return [&game, at = KRVCPoint{b.m_col, b.m_row}, rule, flags] {
           game.setRuleValue(KRVCGame::kRuleSupplyLines, rule);
           game.findBuildingAt(at.x, at.y)->m_flags = flags;
         };
       }},
      {"司令部から離れすぎているため生産できません。",
       [](KRVCGame& game, KRVCBuilding& b, int side) {
         const KRVCPoint hq = game.getHqPosition(side);
         const int rule = game.getRuleValue(KRVCRuleProductionDistance);
         game.setRuleValue(KRVCRuleProductionDistance, 0);
         const KRVCMapSize size = game.getMapSize();
         for (int col = 0; col < size.width; ++col)
           for (int row = 0; row < size.height; ++row)
             if (getHexDistance({col, row}, {b.m_col, b.m_row}) > 8) game.setHqPosition(side, {col, row});
         return [&game, side, hq, rule] {
           game.setHqPosition(side, hq);
           game.setRuleValue(KRVCRuleProductionDistance, rule);
         };
       }},
      {"他の部隊が存在するため生産できません。",
       [](KRVCGame& game, KRVCBuilding& b, int) {
         // Every layer is being produced into by nobody the player sees.
         const int storage = game.getRuleValue(6);
         game.setRuleValue(6, 0);
         for (int layer = 0; layer < 5; ++layer) game.setHexProducingTroop(b.m_col, b.m_row, layer, KRVCGame::kCountries + 1, 0);
         return [&game, at = KRVCPoint{b.m_col, b.m_row}, storage] {
           for (int layer = 0; layer < 5; ++layer) game.setHexProducingTroop(at.x, at.y, layer, 0, 0);
           game.setRuleValue(6, storage);
         };
       }},
      {"この建物で生産できる兵器がありません。",
       [](KRVCGame& game, KRVCBuilding&, int side) {
         const KRVCProductType type = game.getCountryProductType(side);
         game.getCountryProductType(side) = KRVCProductType{};
         return [&game, side, type] { game.getCountryProductType(side) = type; };
       }},
      {"これ以上部隊を生産できません。",
       [](KRVCGame& game, KRVCBuilding&, int side) {
         const std::uint16_t limit = game.getCountry(side).m_troopLimit;
         game.getCountry(side).m_troopLimit = static_cast<std::uint16_t>(game.countLiveTroops(side));
         return [&game, side, limit] { game.getCountry(side).m_troopLimit = limit; };
       },
       true},
  };
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  KRVCPoint site{-1, -1};
  std::vector<std::string> said(std::size(cases));
  std::vector<bool> greyed(std::size(cases), false);
  runOrderGame([&](KRVCMainWindow* window) {
    KRVCGame* game = &window->world();
    runInLoop([&, game] {
      const int side = game->getLocalCountry();
      game->setRuleValue(KRVCRuleProductionDistance, 1);
      game->setRuleValue(KRVCGame::kRuleSupplyLines, 0);
      for (const KRVCBuilding& b : game->getBuildings()) {
        std::vector<KRVCTroopRef> there;
        if (b.m_owner == side + 1 && game->getTables().getLandProductionGroups(b.m_land) != 0 && b.countStationed() == 0 &&
            game->listHexTroops(b.m_col, b.m_row, there) == 0 && checkProductionSite(*game, b.m_col, b.m_row, side) == KRVCProductionRefusal::None)
          site = {b.m_col, b.m_row};
      }
      ASSERT_GE(site.x, 0) << "no own production building with nothing on or in it";
    });
    for (std::size_t k = 0; k < std::size(cases); ++k) {
      auto undo = std::make_shared<std::function<void()>>();
      runInLoop([&, window, game, k, undo] {
        if (site.x < 0) return;
        {
          std::lock_guard<std::mutex> lock(game->getCriticalSection());
          *undo = cases[k].arrange(*game, *game->findBuildingAt(site.x, site.y), game->getLocalCountry());
        }
        KRVCMapWindow* map = mapOf(window);
        map->centreOnHex(site.x, site.y);
        postClickHex(*map, site.x, site.y);
      });
      runUntil([&, window, k, late = afterPolls(kWindowPolls)] {
        RECT item;
        if (site.x >= 0 && platform::ui::trackedMenuItemRect(0, 0, &item)) {
          if (KRVCOrderMenu* menu = mapOf(window)->getOpenMenu()) {
            char text[128] = {};
            GetMenuStringA(menu->getHandle(), 0, text, sizeof text, MF_BYPOSITION);
            said[k] = text;
            const int items = GetMenuItemCount(menu->getHandle());
            greyed[k] = items > 0 && (GetMenuState(menu->getHandle(), static_cast<UINT>(items - 1), MF_BYPOSITION) & MF_GRAYED) != 0;
          }
          pressKey(VK_ESCAPE);
          return true;
        }
        return site.x < 0 || late();
      });
      runUntil([window, late = afterPolls(kWindowPolls)] { return late() || mapOf(window)->getOpenMenu() == nullptr; });
      runInLoop([game, undo] {
        std::lock_guard<std::mutex> lock(game->getCriticalSection());
        if (*undo) (*undo)();
      });
    }
    runUntil([window] { return closeOnceComputerPlayersRest(window); });
  });
  ASSERT_GE(site.x, 0);
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    EXPECT_EQ(said[k], cases[k].said) << "case " << k;
    if (cases[k].productionGreyed) {
      EXPECT_TRUE(greyed[k]) << "生産 is not greyed: " << cases[k].said;
    }
  }
  EXPECT_TRUE(boxes.boxes().empty());
}
