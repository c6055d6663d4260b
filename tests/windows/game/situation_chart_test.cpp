// The situation chart in a running game of the sample map: opened from the information menu, its
// pages and their scales.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "framework/app/application.h"
#include "framework/gdi/dc.h"
#include "platform/backend/compositor.h"
#include "platform/ui/window_manager.h"
#include "shell/main/game_resources.h"
#include "shell/main/main_window.h"
#include "shell/main/window_messages.h"
#include "tests/shell/panel/game_program.h"
#include "tests/support/game_script.h"
#include "tests/support/message_box_recorder.h"
#include "windows/chart/condition_info_window.h"
#include "world/data/names.h"
#include "world/model/game.h"

TEST(SituationChart, ScalesAreTheFirstThatHoldTheValue) {
  EXPECT_EQ(KRVCConditionInfoWindow::scaleFor({24, 192, 480, 960, 2400}, 0), 24);
  EXPECT_EQ(KRVCConditionInfoWindow::scaleFor({24, 192, 480, 960, 2400}, 720), 960);
  EXPECT_EQ(KRVCConditionInfoWindow::scaleFor({24, 192, 480, 960, 2400}, 5000), 2400);
  EXPECT_EQ(KRVCConditionInfoWindow::scaleFor({40, 100, 200}, 40), 40);
  EXPECT_EQ(KRVCConditionInfoWindow::scaleFor({40, 100, 200}, 41), 100);
}

TEST(SituationChart, OpensFromTheMenuAndPagesThroughItsGraphs) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  bool opened = false, samePageKept = false;
  int hourScale = -1, graphPage = -1;
  std::string pictures[2];
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    startSampleGame(main);
    openThroughMenu(main, KRVCChildConditionInfo, ID_CONDITION_INFO);
    runInLoop([&, window, game] {
      auto* chart = dynamic_cast<KRVCConditionInfoWindow*>(window->getChild(KRVCChildConditionInfo));
      opened = chart != nullptr;
      ASSERT_NE(chart, nullptr);
      pictures[0] = testPicturePath("situation_chart_buildings.png");
      platform::backend::writeDesktopPng(pictures[0]);
      // Thirty days of hourly figures: the hour scale becomes 960.
      for (int h = 0; h < 720; ++h) {
        KRVCHourStats stats{};
        for (int s = 0; s < KRVCGame::kCountries; ++s) stats.m_country[s].income = 100 + h * (s + 1);
        game->getHourStatsList().push_back(stats);
      }
      game->getGameStatus().m_clock = 720 * 60;
      SendMessageA(chart->getHandle(), WM_COMMAND, KRVCConditionInfoWindow::kFirstPageButton + 1, 0);
      graphPage = chart->getPage();
      hourScale = chart->getScaleX();
      SendMessageA(chart->getHandle(), WM_COMMAND, KRVCConditionInfoWindow::kFirstPageButton + 1, 0);
      samePageKept = chart->getPage() == 1;
      pictures[1] = testPicturePath("situation_chart_income.png");
      platform::backend::writeDesktopPng(pictures[1]);
    });
    closeGameProgram(main);
  });
  EXPECT_TRUE(opened);
  EXPECT_EQ(graphPage, 1);
  EXPECT_EQ(hourScale, 960);
  EXPECT_TRUE(samePageKept);
  for (const std::string& png : pictures) EXPECT_TRUE(std::filesystem::exists(png)) << png;
}

// Page 0 with side information public: each side keeps its own 4-pixel slot in every building row,
// also a side that does not take part but holds a building; each bar starts at x 43.
TEST(SituationChart, EverySideKeepsItsSlotInTheBuildingRows) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  int checkedBars = 0, misplaced = 0, absentSideBars = 0;
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    startSampleGame(main);
    openThroughMenu(main, KRVCChildConditionInfo, ID_CONDITION_INFO);
    runInLoop([&, window, game] {
      auto* chart = dynamic_cast<KRVCConditionInfoWindow*>(window->getChild(KRVCChildConditionInfo));
      ASSERT_NE(chart, nullptr);
      game->setRuleValue(32, 1);
      const int absent = 5;  // side 6 is not on the sample map
      ASSERT_FALSE(game->takesPart(absent));
      // Which rows hold a bar for which side, the last building going to the absent side.
      const auto& lands = game->getGameTables()->lands;
      auto groupOf = [&](const KRVCBuilding& b) {
        const int c = lands[b.m_land].category;
        return c == 15 ? 0 : c == 17 ? 1 : c == 16 ? 2 : (c == 18 || c == 19) ? 3 : (c >= 11 && c <= 14) ? 4 : -1;
      };
      for (auto it = game->getBuildings().rbegin(); it != game->getBuildings().rend(); ++it)
        if (groupOf(*it) >= 0) {
          it->m_owner = absent + 1;
          break;
        }
      bool held[8][5] = {};
      for (const KRVCBuilding& b : game->getBuildings())
        if (b.m_owner >= 1 && b.m_owner <= 8 && groupOf(b) >= 0) held[b.m_owner - 1][groupOf(b)] = true;
      SendMessageA(chart->getHandle(), WM_CHILD_REFRESH, 0, 0);
      platform::backend::writeDesktopPng(testPicturePath("situation_chart_slots.png"));
      qkCMemoryDC dc;
      HGDIOBJ old = SelectObject(dc, chart->canvas());
      static constexpr int kRows[5] = {42, 75, 108, 141, 174};
      for (int s = 0; s < KRVCGame::kCountries; ++s)
        for (int g = 0; g < 5; ++g) {
          if (!held[s][g]) continue;
          ++checkedBars;
          absentSideBars += s == absent ? 1 : 0;
          const COLORREF want = getCountryColor(s + 1).toColorRef() & 0xFFFFFF;
          if ((GetPixel(dc, 43, kRows[g] + 4 * s) & 0xFFFFFF) != want) ++misplaced;
        }
      SelectObject(dc, old);
    });
    closeGameProgram(main);
  });
  EXPECT_GT(checkedBars, 1);
  EXPECT_EQ(absentSideBars, 1);
  EXPECT_EQ(misplaced, 0);
}

// The game thread adds an hour's figures every game hour while the chart may be drawing them: the
// list grows by reallocation, and a graph drawn from the list's old storage read freed memory (the
// sanitizer build reports it). The chart draws from what it reads under the world's lock.
TEST(SituationChart, HourGraphsDrawnWhileTheHourlyFiguresGrowReadThemWhole) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  int refreshes = 0;
  std::size_t recorded = 0;
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    startSampleGame(main);
    openThroughMenu(main, KRVCChildConditionInfo, ID_CONDITION_INFO);
    runInLoop([&, window, game] {
      auto* chart = dynamic_cast<KRVCConditionInfoWindow*>(window->getChild(KRVCChildConditionInfo));
      ASSERT_NE(chart, nullptr);
      game->getGameStatus().m_clock = 2400 * 60;
      const std::size_t before = game->getHourStatsList().size();
      for (const int page : {1, 3}) {
        SendMessageA(chart->getHandle(), WM_COMMAND, KRVCConditionInfoWindow::kFirstPageButton + page, 0);
        std::atomic<bool> done{false};
        // The clock stands after the first minute: this thread adds the hours as the game thread
        // would.
        std::thread hours([&] {
          for (int h = 0; h < 20000; ++h) {
            game->recordHourStats();
            if (h % 256 == 0) std::this_thread::yield();
          }
          done = true;
        });
        while (!done) {
          // A reload also rescales the page from the figures.
          SendMessageA(chart->getHandle(), page == 1 ? WM_CHILD_REFRESH : WM_CHILD_RELOAD, 0, 0);
          ++refreshes;
        }
        hours.join();
      }
      recorded = game->getHourStatsList().size() - before;
    });
    closeGameProgram(main);
  });
  EXPECT_EQ(recorded, 40000u);
  EXPECT_GT(refreshes, 2);
}
