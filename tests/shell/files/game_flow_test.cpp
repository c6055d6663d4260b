// The game as a player meets it, headless: the opening skipped by clicks, File → new game on the sample map, the condition
// settings with one person and two computer sides, ten game minutes, quitting with the save
// prompt (which saves through the save dialog), starting again and File → resume: the same state.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

#include "framework/app/application.h"
#include "framework/base/ini_key.h"
#include "platform/backend/compositor.h"
#include "platform/controls/controls.h"
#include "platform/core/paths.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/menu.h"
#include "platform/win32.h"
#include "shell/app/game_start.h"
#include "shell/main/game_resources.h"
#include "shell/main/main_window.h"
#include "shell/main/window_messages.h"
#include "shell/opening/opening_window.h"
#include "tests/shell/files/game_program_steps.h"
#include "tests/support/game_script.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/process_program.h"
#include "tests/support/temp_dir.h"
#include "windows/conditions/condition_setting_dialog.h"
#include "world/model/game.h"

namespace {

// Skips the opening, starts the sample game of one player and two computers through the menus and
// waits for the clock's first pause.
void startSampleGameToItsFirstPause(KRVCMainWindow* window, bool& openingSkipped) {
  KRVCGame* game = &window->world();
  runUntil(skipOpening(window, openingSkipped));
  startSampleGameOfOnePersonAndTwoComputers(window);
  runUntil([game] { return game->isRunning() && game->isCommandPaused(); });
}

}  // namespace

TEST(GameFlow, NewGameThroughTheMenusRunsIsSavedOnQuittingAndResumesTheSameState) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDOK);
  // The saves go to a folder of the test's own, chosen as the player's last save folder, so the
  // shared program folder that other tests copy stays as it is.
  TempDir saves;
  const std::string saveFolder = useSaveFolder(saves);
  const std::string name = "flow";
  const std::string saved = saveFolder + "\\" + name + ".rkd";
  const std::string again = saveFolder + "\\" + name + "_again.rkd";
  int clockAtQuit = -1, controls[3] = {-1, -1, -1};
  bool promptShown = false, openingSkipped = false, openingSkippedAgain = false;
  runProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    startSampleGameToItsFirstPause(window, openingSkipped);
    runInLoop([&, window, game] {
      for (int s = 0; s < 3; ++s) controls[s] = game->getCountry(s).m_control;
      SendMessageA(window->getHandle(), WM_COMMAND, ID_SPEED_1, 0);
      SendMessageA(window->getHandle(), WM_COMMAND, ID_RESUME, 0);
    });
    runUntil([game] { return game->getGameStatus().m_clock >= 10; });
    runInLoop([window] { SendMessageA(window->getHandle(), WM_COMMAND, ID_PAUSE, 0); });
    runUntil([game, window] { return game->isCommandPaused() && window->isWaitingForLocalCountry(); });
    runInLoop([&, window, game] {
      clockAtQuit = game->getGameStatus().m_clock;
      PostMessageA(window->getHandle(), WM_CLOSE, 0, 0);
    });
    runUntil([&] {
      if (!item(IDNO) || fileDialogUp()) return false;
      promptShown = true;
      press(IDYES);  // save: there is no file yet, so the save dialog asks for one
      return true;
    });
    runUntil(fileName(name));
  });
  EXPECT_TRUE(openingSkipped);
  EXPECT_EQ(controls[0], KRVCCountry::Human);
  EXPECT_EQ(controls[1], KRVCCountry::Computer);
  EXPECT_EQ(controls[2], KRVCCountry::Computer);
  EXPECT_TRUE(promptShown);
  EXPECT_GE(clockAtQuit, 10);
  ASSERT_TRUE(std::filesystem::exists(platform::hostPath(saved)));

  int clockResumed = -1;
  std::string resumedFrom, caption, captionRunning;
  runProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    runUntil(skipOpening(window, openingSkippedAgain));
    runInLoop([window] { PostMessageA(window->getHandle(), WM_COMMAND, ID_OPEN_GAME, 0); });
    runUntil(fileName(name + ".rkd"));
    runUntil([&, game] {
      if (!game->isRunning()) return false;
      clockResumed = game->getGameStatus().m_clock;
      resumedFrom = game->getCurrentSavePath();
      return true;
    });
    const auto title = [window] {
      char text[512] = {};
      GetWindowTextA(window->getHandle(), text, sizeof text);
      return std::string(text);
    };
    // The caption as the resumed game stands for orders, and once the player has resumed it.
    runUntil([game, window] { return game->isCommandPaused() && window->isWaitingForLocalCountry(); });
    runInLoop([&, window, title] {
      caption = title();
      SendMessageA(window->getHandle(), WM_COMMAND, ID_RESUME, 0);
    });
    runUntil([&, game] { return game->getGameStatus().m_clock > clockResumed; });
    runInLoop([&, window, title] {
      captionRunning = title();
      SendMessageA(window->getHandle(), WM_COMMAND, ID_PAUSE, 0);
    });
    runUntil([game, window] { return game->isCommandPaused() && window->isWaitingForLocalCountry(); });
    runInLoop([&, game, window] {
      // The resumed run has moved on by its first minute; what the program read from the file is
      // read again with the clock stopped and written back, which must give the same bytes.
      game->resetGame();
      EXPECT_TRUE(game->loadGame(saved.c_str(), false));
      EXPECT_TRUE(game->saveGame(again.c_str(), false, false));
      PostMessageA(window->getHandle(), WM_CLOSE, 0, 0);
    });
  });
  EXPECT_TRUE(openingSkippedAgain);
  EXPECT_EQ(clockResumed, clockAtQuit);
  EXPECT_EQ(resumedFrom, saved);
  // The caption names the saved game in one form, the host's, as the file dialogs show folders,
  // with the pause while the resumed game stands for orders and without it once it runs.
  const std::string named = "RT蒼嵐記ヴェルミナ1.0 [サンプルマップ]-" + saves.path() + name + ".rkd";
  EXPECT_EQ(caption, named + KRVCMainWindow::kPausedMark);
  EXPECT_EQ(captionRunning, named);
  EXPECT_EQ(TempDir::readFile(platform::hostPath(again)), TempDir::readFile(platform::hostPath(saved)));
  EXPECT_TRUE(boxes.boxes().empty());
}

TEST(GameFlow, TheEnvironmentCommandOpensTheSettingsOverTheMainWindow) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDOK);
  bool opened = false, openingSkipped = false;
  const std::string shot = std::string(KRV_BIN_DIR) + "/../tests/environment_in_game.png";
  runProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    runUntil(skipOpening(window, openingSkipped));
    runInLoop([window] { PostMessageA(window->getHandle(), WM_COMMAND, ID_ENVIRONMENT, 0); });
    runUntil([&] {
      if (!item(1049)) return false;  // the display-method box
      opened = true;
      UpdateWindow(active());
      EXPECT_TRUE(platform::backend::writeDesktopPng(shot));
      press(1001);
      return true;
    });
    runInLoop([window] { PostMessageA(window->getHandle(), WM_CLOSE, 0, 0); });
  });
  EXPECT_TRUE(opened);
  EXPECT_TRUE(boxes.boxes().empty());
}

// A termination signal closes the main window while the settings run their own loop over it: the
// settings are cancelled and the program ends once their loop has returned.
TEST(GameFlow, ClosingWhileTheSettingsAreOpenCancelsThemAndEnds) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDOK);
  bool opened = false, openingSkipped = false;
  runProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    runUntil(skipOpening(window, openingSkipped));
    runInLoop([window] { PostMessageA(window->getHandle(), WM_COMMAND, ID_ENVIRONMENT, 0); });
    runUntil([&, window] {
      if (!item(1049)) return false;
      opened = true;
      PostMessageA(window->getHandle(), WM_CLOSE, 0, 0);
      return true;
    });
  });
  EXPECT_TRUE(opened);
  EXPECT_TRUE(boxes.boxes().empty());
}

// The player closes while the clock runs and answers the save question: the close waits for the
// clock's next pause. The run ends before it (as when the clock's question about a player whose
// line was cut is answered no to going on): the close goes on then, after the save asked for.
TEST(GameFlow, AClosePutOffToTheClocksPauseEndsTheProgramWhenTheRunEndsFirst) {
  struct Case {
    int answer;
    const char* name;
  };
  qkCApplication app;
  MessageBoxRecorder boxes(IDOK);
  for (const Case c : {Case{IDNO, ""}, Case{IDYES, "closed"}}) {
    SCOPED_TRACE(c.answer);
    TempDir saves;
    const std::string saved = useSaveFolder(saves) + "\\" + c.name + ".rkd";
    bool openingSkipped = false, answered = false, leftOpen = false;
    // The program must end by itself: one still open a while after the answer is closed from outside.
    std::mutex lock;
    std::condition_variable ended;
    bool over = false;
    std::thread watchdog;
    runProgram([&](KRVCMainWindow& main) {
      KRVCMainWindow* window = &main;
      KRVCGame* game = &main.world();
      startSampleGameToItsFirstPause(window, openingSkipped);
      // The slowest speed: the clock stays inside its minute, away from its pause, while the
      // player answers.
      runInLoop([window] {
        SendMessageA(window->getHandle(), WM_COMMAND, ID_SPEED_10, 0);
        SendMessageA(window->getHandle(), WM_COMMAND, ID_RESUME, 0);
      });
      runUntil([game] { return game->getGameStatus().m_clock >= 2 && !game->isCommandPaused(); });
      runInLoop([window] { PostMessageA(window->getHandle(), WM_CLOSE, 0, 0); });
      runUntil([&, window] {
        if (!item(IDNO) || fileDialogUp()) return false;
        press(c.answer);
        PostMessageA(window->getHandle(), WM_MAIN_END_GAME, 0, 0);
        answered = true;
        watchdog = std::thread([&, handle = window->getHandle()] {
          std::unique_lock<std::mutex> guard(lock);
          if (ended.wait_for(guard, std::chrono::seconds(20), [&] { return over; })) return;
          leftOpen = true;
          PostMessageA(handle, WM_CLOSE, 0, 0);
        });
        return true;
      });
      if (c.answer == IDYES) runUntil(fileName(c.name));
    });
    {
      std::lock_guard<std::mutex> guard(lock);
      over = true;
    }
    ended.notify_all();
    if (watchdog.joinable()) watchdog.join();
    EXPECT_TRUE(answered);
    EXPECT_FALSE(leftOpen);
    if (c.answer == IDYES) {
      EXPECT_TRUE(std::filesystem::exists(platform::hostPath(saved)));
    }
  }
}

// The network game command over a game paused for the player's orders first asks whether to save
// it: cancelled, the game goes on; declined, the game ends and the connection dialog opens.
struct NetworkOverGameCase {
  const char* name;
  int answer;
  bool gameGoesOn;
};
void PrintTo(const NetworkOverGameCase& c, std::ostream* out) { *out << c.name; }

class NetworkCommandOverAGame : public ::testing::TestWithParam<NetworkOverGameCase> {};

TEST_P(NetworkCommandOverAGame, TheSaveQuestionDecidesWhetherTheGameIsLeftForTheConnectionDialog) {
  const NetworkOverGameCase& c = GetParam();
  qkCApplication app;
  MessageBoxRecorder boxes(IDOK);
  bool offered = false, asked = false, running = false, connecting = false, openingSkipped = false;
  runProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &window->world();
    startSampleGameToItsFirstPause(window, openingSkipped);
    runUntil([window] { return window->isWaitingForLocalCountry(); });
    runInLoop([&, window] {
      HMENU file = GetSubMenu(GetMenu(window->getHandle()), 0);
      SendMessageA(window->getHandle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), 0);
      offered = !(GetMenuState(file, ID_NETWORK_GAME, MF_BYCOMMAND) & MF_GRAYED);
      PostMessageA(window->getHandle(), WM_COMMAND, ID_NETWORK_GAME, 0);
    });
    // Fifteen seconds at most for each: a program that never gets there fails the checks below
    // instead of hanging the test.
    auto waited = std::make_shared<int>(0);
    runUntil([&, waited] {
      if (!item(IDNO) || fileDialogUp()) return ++*waited > 750;
      asked = true;
      press(c.answer);
      return true;
    });
    if (!c.gameGoesOn) runUntil([waited] { return findWindowTitled("ネットワーク接続") != nullptr || ++*waited > 1500; });
    runInLoop([&, game] {
      running = game->isRunning();
      HWND connection = findWindowTitled("ネットワーク接続");
      connecting = connection != nullptr;
      if (connection) PostMessageA(connection, WM_CLOSE, 0, 0);
    });
    runUntil([window] { return closeOnceComputerPlayersRest(window); });
  });
  EXPECT_TRUE(offered);
  EXPECT_TRUE(asked);
  EXPECT_EQ(running, c.gameGoesOn);
  EXPECT_EQ(connecting, !c.gameGoesOn);
}

INSTANTIATE_TEST_SUITE_P(Answers, NetworkCommandOverAGame,
                         ::testing::Values(NetworkOverGameCase{"Cancelled", IDCANCEL, true},
                                           NetworkOverGameCase{"NotSaved", IDNO, false}),
                         [](const ::testing::TestParamInfo<NetworkOverGameCase>& info) { return std::string(info.param.name); });
