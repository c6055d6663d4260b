// The situation chart in a running game of the sample map: opened from the information menu, its
// pages and their scales.
#include <gtest/gtest.h>

#include <filesystem>

#include "framework/app/application.h"
#include "platform/backend/compositor.h"
#include "platform/ui/window_manager.h"
#include "shell/main/game_resources.h"
#include "shell/main/main_window.h"
#include "tests/shell/panel/game_program.h"
#include "tests/support/game_script.h"
#include "tests/support/message_box_recorder.h"
#include "windows/chart/condition_info_window.h"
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
