// Whole games played through the program at the fastest speed until they end: computer sides
// fighting a skirmish out, a game reaching its day limit, and the player surrendering. The end
// report shows each time and closing it brings the program back to no game. In the skirmish, every
// minute the sides' money and the troops' strength, fuel and ammunition stay in their ranges and
// the clock moves on by one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/app/application.h"
#include "platform/backend/compositor.h"
#include "platform/core/paths.h"
#include "platform/core/window.h"
#include "shell/main/game_resources.h"
#include "shell/main/main_window.h"
#include "shell/main/window_messages.h"
#include "shell/notices/defeat_notice.h"
#include "shell/report/end_report_dialog.h"
#include "tests/shell/main/minute_watcher.h"
#include "tests/shell/panel/game_program.h"
#include "tests/support/game_script.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/temp_dir.h"
#include "tools/samplemap/named_tables.h"
#include "world/files/map_builder.h"
#include "world/model/game.h"

namespace {

template <class Window>
Window* activeWindowOf() {
  HWND active = GetActiveWindow();
  return active ? dynamic_cast<Window*>(qkCWindow::fromHandle(active)) : nullptr;
}

// A skirmish of two computer sides on a small plain: BLUE's tank and infantry stand before RED's
// last infantry company, and RED has no money to buy more.
void writeSkirmishMap(const std::string& path) {
  const KRVCNamedTables t(KRV_BIN_DIR);
  const int plain = t.land("平地");
  KRVCMapBuilder map(10, 6, plain, t.image(plain));
  map.name("小競り合い").dayLimit(3);
  map.data().rules = t.data.ruleSets[0].values;
  map.side(0, "BLUE", 2, 0, 20000, 20).side(1, "RED", 2, 0, 0, 20);
  for (int s = 0; s < 2; ++s) map.productType(s, t.data.products.getProductType(0));
  map.building(1, 2, t.land("首都"), 0, t.image(t.land("首都")));
  map.building(8, 2, t.land("首都"), 1, t.image(t.land("首都")));
  map.troop(0, t.weapon("主力戦車"), 4, 2);
  map.troop(0, t.weapon("歩兵中隊"), 4, 3);
  map.troop(1, t.weapon("歩兵中隊"), 5, 2);
  map.equipAsPlaced(t.data.weapons);
  map.write(platform::storedPath(path).c_str());
}

// What must hold after every minute, as text for each breach.
void checkRanges(const KRVCGame& game, std::vector<std::string>& breaches) {
  const int clock = game.getGameStatus().m_clock;
  for (int s = 0; s < KRVCGame::kCountries; ++s) {
    if (!game.takesPart(s)) continue;
    if (game.getCountry(s).m_money < 0)
      breaches.push_back("minute " + std::to_string(clock) + ": side " + std::to_string(s) + " money " +
                         std::to_string(game.getCountry(s).m_money));
    for (int i = 0; i < game.getTroopCount(s); ++i) {
      const KRVCTroop& troop = game.getTroop(s, i);
      if (!troop.m_inUse || troop.getAliveState() != 1) continue;
      const std::string who = "minute " + std::to_string(clock) + ": troop " + std::to_string(s) + "/" + std::to_string(i);
      // Merging may fill a troop past its weapon's troop size, up to ten units.
      const int units = troop.getUnits();
      if (units < 1 || units > std::max(10, game.getTables().getUnitsPerTroop(troop.m_weapon)))
        breaches.push_back(who + " units " + std::to_string(units));
      if (troop.m_fuel > troop.getFuelCapacity()) breaches.push_back(who + " fuel " + std::to_string(troop.m_fuel));
      for (int slot = 0; slot < KRVCTroop::kSlotCount; ++slot)
        if (troop.getAmmo(slot) > troop.getMaxAmmo(slot))
          breaches.push_back(who + " ammunition " + std::to_string(troop.getAmmo(slot)));
    }
  }
}

// The player pages through the end report to its last page, which closes it; counts the pages
// and waits until the game has stopped.
void pageThroughEndReport(KRVCGame* game, int& pagesTurned) {
  runUntil([&pagesTurned, game] {
    if (auto* report = activeWindowOf<KRVCEndReportDialog>()) {
      ++pagesTurned;
      SendMessageA(report->getHandle(), WM_COMMAND, KRVCEndReportDialog::kNext, 0);
      return false;
    }
    return !game->isRunning();
  });
}

}  // namespace

TEST(WholeGame, ComputerSidesPlayASkirmishToItsEndAndTheReportShowsAndCloses) {
  // A tenth of the day limit: the skirmish is decided long before.
  constexpr int kMinuteCap = 400;
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  TempDir dir;
  const std::string mapPath = dir.file("skirmish.krm");
  writeSkirmishMap(mapPath);

  int minutes = 0, lastClock = -1, clockSkips = 0, notices = 0;
  int reason = -1, resultKind = -1, blueResult = -1, redResult = -1, clockAtEnd = -1;
  bool reported = false, runningAfter = true;
  int pagesTurned = 0;
  std::string titleAfter;
  std::vector<std::string> breaches;
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    runUntil(skipOpening(window));
    runInLoop([&, game] {
      ASSERT_TRUE(game->loadMapFile(platform::storedPath(mapPath).c_str())) << game->getLastFileError();
      game->setCurrentSavePath("");
      game->startGame(false);
    });
    // Every run first stands paused after its first minute.
    runUntil([game, window] { return game->isCommandPaused() && window->isWaitingForLocalCountry(); });
    runInLoop([&, window, game] {
      MinuteWatcher::instance().attach(*window, [&, game] {
        const int clock = game->getGameStatus().m_clock;
        if (lastClock >= 0 && clock != lastClock + 1) ++clockSkips;
        lastClock = clock;
        ++minutes;
        checkRanges(*game, breaches);
      });
      SendMessageA(window->getHandle(), WM_COMMAND, ID_SPEED_1, 0);
      SendMessageA(window->getHandle(), WM_COMMAND, ID_RESUME, 0);
    });
    runUntil([&] {
      if (auto* notice = activeWindowOf<KRVCDefeatNotice>()) {
        ++notices;
        SendMessageA(notice->getHandle(), WM_LBUTTONDOWN, 0, 0);
      }
      return activeWindowOf<KRVCEndReportDialog>() != nullptr || minutes > kMinuteCap;
    });
    runInLoop([&, game] {
      MinuteWatcher::instance().step = nullptr;
      KRVCEndReportDialog* report = activeWindowOf<KRVCEndReportDialog>();
      reported = report != nullptr;
      reason = game->getGameStatus().m_gameOver;
      clockAtEnd = game->getGameStatus().m_clock;
      blueResult = game->getCountry(0).m_result;
      redResult = game->getCountry(1).m_result;
      if (report) resultKind = report->getResultKind();
    });
    // The player pages through the report to its last page and closes it there.
    pageThroughEndReport(game, pagesTurned);
    runInLoop([&, game, window] {
      runningAfter = game->isRunning();
      char text[256] = {};
      GetWindowTextA(window->getHandle(), text, sizeof text);
      titleAfter = text;
    });
    closeGameProgram(main);
  });
  ASSERT_TRUE(reported) << "no end report after " << minutes << " minutes";
  // RED's last troop or its capital fell: BLUE alone is left and wins.
  EXPECT_TRUE(reason == 1 || reason == 2) << reason;
  EXPECT_EQ(blueResult, 1);
  EXPECT_NE(redResult, 1);
  EXPECT_LT(clockAtEnd, kMinuteCap);
  // RED's fall was told to the onlooker.
  EXPECT_GE(notices, 1);
  // Nobody plays here, so the report is the onlooker's.
  EXPECT_EQ(resultKind, 1);
  EXPECT_EQ(clockSkips, 0);
  EXPECT_TRUE(breaches.empty()) << breaches.front();
  // Summary, seven graphs and the evaluation; no staff roll for an onlooker.
  EXPECT_EQ(pagesTurned, 9);
  EXPECT_FALSE(runningAfter);
  // The caption names no map any more.
  EXPECT_EQ(titleAfter.find('['), std::string::npos) << titleAfter;
  EXPECT_TRUE(boxes.boxes().empty());
}

// The sample map's game in the last minutes of a one-day limit, the player's side still standing
// among its enemies: the clock stops after minute 1439, and the report shows a game ended undecided.
TEST(WholeGame, AGameEndsAfterTheLastMinuteOfItsDayLimitWithTheReport) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  int lastMinute = -1, reason = -1, resultKind = -1, pagesTurned = 0;
  bool runningAfter = true;
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    startSampleGame(main, [](KRVCGame* game) { game->getMapInfo().m_dayLimit = 1; });
    runInLoop([&, window, game] {
      // The clock stands between two minutes: the game goes on from minute 1430.
      game->getGameStatus().m_clock = 1429;
      MinuteWatcher::instance().attach(*window, [&, game] { lastMinute = game->getGameStatus().m_clock; });
      SendMessageA(window->getHandle(), WM_COMMAND, ID_SPEED_1, 0);
      SendMessageA(window->getHandle(), WM_COMMAND, ID_RESUME, 0);
    });
    runUntil([] { return activeWindowOf<KRVCEndReportDialog>() != nullptr; });
    runInLoop([&, game] {
      MinuteWatcher::instance().step = nullptr;
      reason = game->getGameStatus().m_gameOver;
      resultKind = activeWindowOf<KRVCEndReportDialog>()->getResultKind();
      platform::backend::writeDesktopPng(testPicturePath("whole_game_day_limit_report.png"));
    });
    pageThroughEndReport(game, pagesTurned);
    runInLoop([&, game] { runningAfter = game->isRunning(); });
    closeGameProgram(main);
  });
  EXPECT_EQ(lastMinute, 1439);
  EXPECT_EQ(reason, 0);
  EXPECT_EQ(resultKind, 2);
  EXPECT_EQ(pagesTurned, 9);
  EXPECT_FALSE(runningAfter);
  EXPECT_TRUE(boxes.boxes().empty());
}

// The player surrenders the only human side of the sample map through the menu while the computer
// sides still fight each other: the game is over at once, as a defeat.
TEST(WholeGame, ThePlayerSurrenderingEndsTheGameWithTheReportOfADefeat) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  int reason = -1, resultKind = -1, blueState = -1, pagesTurned = 0, notices = 0;
  bool runningAfter = true;
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    startSampleGame(main);
    runInLoop([window] { PostMessageA(window->getHandle(), WM_COMMAND, ID_SURRENDER, 0); });
    runUntil([&] {
      if (auto* notice = activeWindowOf<KRVCDefeatNotice>()) {
        ++notices;
        SendMessageA(notice->getHandle(), WM_LBUTTONDOWN, 0, 0);
      }
      return activeWindowOf<KRVCEndReportDialog>() != nullptr;
    });
    runInLoop([&, game] {
      reason = game->getGameStatus().m_gameOver;
      blueState = game->getCountry(0).m_playState;
      resultKind = activeWindowOf<KRVCEndReportDialog>()->getResultKind();
    });
    pageThroughEndReport(game, pagesTurned);
    runInLoop([&, game] { runningAfter = game->isRunning(); });
    closeGameProgram(main);
  });
  // The question was asked and answered yes.
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(reason, 1);
  EXPECT_EQ(blueState, KRVCCountry::Destroyed);
  EXPECT_GE(notices, 1);
  EXPECT_EQ(resultKind, 1);
  EXPECT_EQ(pagesTurned, 9);
  EXPECT_FALSE(runningAfter);
}
