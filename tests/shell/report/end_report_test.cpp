// The end-of-game report after a scripted victory and a defeat on the sample map: opened by the
// main window at the game's end, paged through with a picture of every kind of page.
#include <gtest/gtest.h>

#include <filesystem>

#include "framework/app/application.h"
#include "platform/backend/compositor.h"
#include "platform/core/paint.h"
#include "platform/ui/window_manager.h"
#include "shell/main/game_sound.h"
#include "shell/main/main_window.h"
#include "shell/main/window_messages.h"
#include "shell/report/end_report_dialog.h"
#include "tests/shell/panel/game_program.h"
#include "tests/support/game_script.h"
#include "tests/support/message_box_recorder.h"
#include "world/data/names.h"
#include "world/model/game.h"

namespace {

KRVCEndReportDialog* activeReport() {
  HWND active = GetActiveWindow();
  return active ? dynamic_cast<KRVCEndReportDialog*>(qkCWindow::fromHandle(active)) : nullptr;
}

// Hourly figures for a game of a day and a half, rising for the local side.
void recordHours(KRVCGame& game, int hours) {
  auto& list = game.getHourStatsList();
  for (int h = 0; h < hours; ++h) {
    KRVCHourStats stats{};
    for (int s = 0; s < KRVCGame::kCountries; ++s) {
      stats.m_country[s].buildings = 3 + (s == game.getLocalCountry() ? h / 6 : 0);
      stats.m_country[s].income = 100 * (s + 1) + 10 * h;
      stats.m_country[s].troops = 5 + s;
      stats.m_country[s].kills = h / (s + 2);
    }
    list.push_back(stats);
  }
  game.getGameStatus().m_clock = 60 * hours + 30;
}

}  // namespace

TEST(EndReport, AVictoryPagesThroughGraphsEvaluationAndStaffRoll) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  int kind = -1, lastPage = -1, evaluationPhase = -1;
  long long score = -2;
  bool revealed = false, closedAfterRoll = false;
  int musicFadeSteps = -1;
  std::vector<std::string> pictures;
  auto shoot = [&](const char* name) {
    pictures.push_back(testPicturePath(name));
    platform::backend::writeDesktopPng(pictures.back());
  };
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    startSampleGame(main);
    runInLoop([&, window, game] {
      // Music on at half volume: the victory music fades from there before the ending music.
      game->environment().PlayBGM = 1;
      game->environment().WaveVolume = -2000;
      if (KRVCGameSound* sound = window->soundEngines()) sound->initSoundEngines();
      const int local = game->getLocalCountry();
      // Every other side is beaten: the local side has won.
      for (int s = 0; s < KRVCGame::kCountries; ++s)
        if (s != local && game->takesPart(s)) game->getCountry(s).m_playState = KRVCCountry::NotInPlay;
      game->getCountry(local).m_result = 1;
      game->getCountry(local).m_moneyReceived = 5000;
      game->getCountry(local).m_moneySpent = 1000;
      game->getCountry(local).m_unitsProduced = 40;
      recordHours(*game, 36);
      PostMessageA(window->getHandle(), WM_MAIN_GAME_OVER, 0, 0);
    });
    runUntil([] { return activeReport() != nullptr; });
    runInLoop([&] {
      kind = activeReport()->getResultKind();
      shoot("end_report_summary.png");
      for (int i = 0; i < 2; ++i) activeReport()->nextPage();
    });
    runUntil([&] { return activeReport()->getRevealWidth() >= 500; });
    runInLoop([&] {
      revealed = true;
      shoot("end_report_graph_income.png");
      for (int i = 0; i < 6; ++i) activeReport()->nextPage();
    });
    runUntil([&] { return activeReport()->getEvaluationPhase() >= 7; }, 50);
    runInLoop([&] {
      evaluationPhase = activeReport()->getEvaluationPhase();
      score = activeReport()->evaluation()[KRVCEvaluation::Score];
      shoot("end_report_evaluation.png");
      activeReport()->nextPage();
    });
    runUntil([&] { return activeReport()->getRollPhase() == 1; }, 50);
    // Let the roll run until its first lines are well inside the picture.
    runUntil([&] { return activeReport()->getRollTicks() >= 100; }, 50);
    runInLoop([&] {
      shoot("end_report_staff_roll.png");
      musicFadeSteps = activeReport()->getMusicFadeSteps();
      lastPage = activeReport()->getPage();
      activeReport()->nextPage();
    });
    runUntil([window] { return !window->world().isRunning() || activeReport() == nullptr; });
    runInLoop([&] { closedAfterRoll = activeReport() == nullptr; });
    closeGameProgram(main);
  });
  EXPECT_EQ(kind, 0);
  EXPECT_TRUE(revealed);
  EXPECT_EQ(evaluationPhase, 7);
  EXPECT_GE(score, 0);
  EXPECT_EQ(lastPage, 9);
  // -2000, -2100, ... -4000: the music went down to silence in steps of 100.
  EXPECT_EQ(musicFadeSteps, 21);
  EXPECT_TRUE(closedAfterRoll);
  for (const std::string& png : pictures) EXPECT_TRUE(std::filesystem::exists(png)) << png;
}

TEST(EndReport, ADefeatEndsAfterTheEvaluationWithoutGrades) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  int kind = -1, pageAtClose = -1;
  long long score = -2;
  bool closeShown = false, closed = false;
  std::string picture;
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    startSampleGame(main);
    runInLoop([&, window, game] {
      game->getCountry(game->getLocalCountry()).m_playState = KRVCCountry::NotInPlay;
      recordHours(*game, 5);
      PostMessageA(window->getHandle(), WM_MAIN_GAME_OVER, 0, 0);
    });
    runUntil([] { return activeReport() != nullptr; });
    runInLoop([&] {
      kind = activeReport()->getResultKind();
      for (int i = 0; i < 8; ++i) activeReport()->nextPage();
    });
    runUntil([&] { return activeReport()->getEvaluationPhase() >= 7; }, 50);
    runInLoop([&] {
      score = activeReport()->evaluation()[KRVCEvaluation::Score];
      closeShown = IsWindowVisible(GetDlgItem(activeReport()->getHandle(), KRVCEndReportDialog::kClose)) != 0;
      picture = testPicturePath("end_report_defeat_evaluation.png");
      platform::backend::writeDesktopPng(picture);
      pageAtClose = activeReport()->getPage();
      SendMessageA(activeReport()->getHandle(), WM_COMMAND, KRVCEndReportDialog::kClose, 0);
    });
    runUntil([] { return activeReport() == nullptr; });
    runInLoop([&] { closed = true; });
    closeGameProgram(main);
  });
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(score, -1);
  EXPECT_TRUE(closeShown);
  EXPECT_EQ(pageAtClose, 8);
  EXPECT_TRUE(closed);
  EXPECT_TRUE(std::filesystem::exists(picture));
}

// A game of 125 days (3000 hours) whose local side earned nothing until hour 2000 and then a steady
// income: the income graph takes the game's whole length, so the line of those last thousand hours
// stands inside the plot, from 2000/4800 to 3000/4800 of its width, and not beyond the picture.
TEST(EndReport, TheGraphsOfALongGameShowItsLastHours) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  int inside = -1, beyond = -1, before = -1;
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    startSampleGame(main);
    runInLoop([&, window, game] {
      const int local = game->getLocalCountry();
      auto& list = game->getHourStatsList();
      list.clear();
      for (int h = 0; h <= 3000; ++h) {
        KRVCHourStats stats{};
        stats.m_country[local].income = h < 2000 ? 0 : 40;
        list.push_back(stats);
      }
      game->getGameStatus().m_clock = 60 * 3000 + 30;
      PostMessageA(window->getHandle(), WM_MAIN_GAME_OVER, 0, 0);
    });
    runUntil([] { return activeReport() != nullptr; });
    runInLoop([&] { for (int i = 0; i < 2; ++i) activeReport()->nextPage(); });
    runUntil([&] { return activeReport()->getRevealWidth() >= 500; });
    runInLoop([&, game] {
      HWND report = activeReport()->getHandle();
      UpdateWindow(report);
      platform::backend::writeWindowPng(report, testPicturePath("end_report_long_game_income.png"));
      const COLORREF line = getCountryColor(game->getLocalCountry() + 1).toColorRef() & 0xFFFFFF;
      inside = beyond = before = 0;
      HDC dc = GetDC(report);
      for (int x = 71; x < 640; ++x)
        for (int y = 36; y < 436; ++y) {
          if ((GetPixel(dc, x, y) & 0xFFFFFF) != line) continue;
          if (x < 71 + 2000 * 500 / 4800 - 1) ++before;
          else if (x <= 71 + 3000 * 500 / 4800 + 1) ++inside;
          else ++beyond;
        }
      ReleaseDC(report, dc);
      SendMessageA(report, WM_CLOSE, 0, 0);
    });
    runUntil([] { return activeReport() == nullptr; });
    closeGameProgram(main);
  });
  EXPECT_GT(inside, 100);  // the level line of a thousand hours, some hundred pixels long
  EXPECT_EQ(before, 0);
  EXPECT_EQ(beyond, 0);
}
