// The game started headless on the sample data: the main window, a game on the sample map whose
// clock runs ten minutes, saving, closing, starting again and resuming the save; pictures of the
// window with its menus open; and a second copy of each program handing over to the first.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "engine/clock/game_thread.h"
#include "framework/app/application.h"
#include "platform/backend/compositor.h"
#include "platform/core/kernel.h"
#include "platform/core/paths.h"
#include "platform/ui/desktop.h"
#include "platform/ui/input.h"
#include "platform/ui/instance.h"
#include "platform/ui/menu.h"
#include "shell/app/game_start.h"
#include "shell/main/game_resources.h"
#include "shell/main/main_window.h"
#include "shell/main/window_messages.h"
#include "tests/shell/main/main_tests_program.h"
#include "tests/support/game_script.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/process_program.h"
#include "tests/support/temp_dir.h"
#include "world/model/game.h"

extern char** environ;

KRVCGameStartOptions g_startOptions;
void qkCApplication::run() { runGame(g_startOptions); }

namespace {

std::string titleOf(HWND window) {
  char text[512] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

std::string sampleMap() { return platform::storedPath(std::string(KRV_BIN_DIR) + "/map/sample.krm"); }
std::string picturePath(const char* name) { return std::string(KRV_BIN_DIR) + "/../tests/" + name; }

// Runs the program once with the steps given to the main window before the message loop.
void runProgram(std::function<void(KRVCMainWindow&)> steps) {
  // The program folder is the sample data's, where the windows find their pictures; the settings
  // file is this process's own.
  platform::setModuleFileNameForTesting(platform::storedPath(mainTestsProgram()));
  g_startOptions.dataFolder = KRV_BIN_DIR;
  g_startOptions.afterStart = std::move(steps);
  WinMain(nullptr, nullptr, const_cast<char*>(""), 0);
  g_startOptions = {};
}

// Sends the key command of the menu bar that opens the popup with that access key.
void openMenu(HWND main, char accessKey) { PostMessageA(main, WM_SYSCOMMAND, SC_KEYMENU, accessKey); }
void closeMenus() {
  for (int i = 0; i < 3; ++i) {
    platform::ui::injectKey(VK_ESCAPE, true);
    platform::ui::injectKey(VK_ESCAPE, false);
  }
}

TEST(GameStart, ANewGameOnTheSampleMapRunsTenMinutesIsSavedClosedAndResumed) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  TempDir dir;
  const std::string savePath = platform::storedPath(dir.file("tenminutes.rkd"));
  std::string titleAtStart, titleInGame, titleAfterResume;
  bool layoutFilledWorkArea = false;
  int clockAtSave = -1;
  BOOL screenSaverWhilePlaying = TRUE, screenSaverAfter = FALSE;
  runProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    titleAtStart = titleOf(main.getHandle());
    SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &screenSaverWhilePlaying, 0);
    // The opening is skipped; the game layout fills the work area.
    runInLoop([window] { window->buildGameLayout(); });
    runInLoop([&, window, game] {
      RECT rect, work;
      GetWindowRect(window->getHandle(), &rect);
      SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
      layoutFilledWorkArea = rect.left == work.left && rect.top == work.top && rect.right == work.right && rect.bottom == work.bottom;
      ASSERT_TRUE(game->loadMapFile(sampleMap().c_str())) << game->getLastFileError();
      game->setCurrentSavePath("");
      game->startGame(false);
      window->setTitleText();
      titleInGame = titleOf(window->getHandle());
    });
    // Every run starts with the clock paused after its first minute; then the fastest speed and go.
    runUntil([game] { return game->isCommandPaused(); });
    runInLoop([window] {
      SendMessageA(window->getHandle(), WM_COMMAND, ID_SPEED_1, 0);
      SendMessageA(window->getHandle(), WM_COMMAND, ID_RESUME, 0);
    });
    runUntil([game] { return game->getGameStatus().m_clock >= 10; });
    runInLoop([window] { SendMessageA(window->getHandle(), WM_COMMAND, ID_PAUSE, 0); });
    // The computer players' pass of the paused minute ends before the save: it changes the world
    // (their orders belong in the save), and orders given after it would make the game unsaved
    // again, so that the close would wait on the save question.
    runUntil([game, window] {
      return game->isCommandPaused() && window->isWaitingForLocalCountry() && computerPlayersRest(window);
    });
    runInLoop([&, window, game] {
      clockAtSave = game->getGameStatus().m_clock;
      ASSERT_TRUE(game->saveGame(savePath.c_str(), true, false));
      game->setSaved(true);
      window->setTitleText();
      // An unchanged game closes without a question.
      PostMessageA(window->getHandle(), WM_CLOSE, 0, 0);
    });
  });
  SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &screenSaverAfter, 0);
  // The screen saver is held off while the game runs and allowed again after it.
  EXPECT_FALSE(screenSaverWhilePlaying);
  EXPECT_TRUE(screenSaverAfter);
  EXPECT_EQ(titleAtStart, "RT蒼嵐記ヴェルミナ1.0");
  EXPECT_TRUE(layoutFilledWorkArea);
  EXPECT_EQ(titleInGame.rfind("RT蒼嵐記ヴェルミナ1.0 [", 0), 0u) << titleInGame;
  EXPECT_NE(titleInGame.find("]-新規ゲーム"), std::string::npos) << titleInGame;
  EXPECT_GE(clockAtSave, 10);
  ASSERT_TRUE(std::filesystem::exists(platform::hostPath(savePath)));
  EXPECT_EQ(app.getProgramObject<void>(), nullptr);  // the loop's end deleted the world

  // Start again and resume the save: the same game state comes back.
  const std::string again = platform::storedPath(dir.file("again.rkd"));
  int clockResumed = -1;
  runProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    runInLoop([window] { window->buildGameLayout(); });
    runInLoop([&, window, game] {
      ASSERT_TRUE(game->loadGame(savePath.c_str(), false));
      clockResumed = game->getGameStatus().m_clock;
      ASSERT_TRUE(game->saveGame(again.c_str(), false, false));
      game->setCurrentSavePath(savePath);
      game->startGame(true);
      game->setSaved(true);
      window->setTitleText();
      titleAfterResume = titleOf(window->getHandle());
    });
    // The resumed minute wakes the computer players again; once they rest nothing changed since
    // the resume but their orders, which the player would not want saved.
    runUntil([game, window] {
      return game->isCommandPaused() && window->isWaitingForLocalCountry() && closeOnceComputerPlayersRest(window);
    });
  });
  EXPECT_EQ(clockResumed, clockAtSave);
  EXPECT_EQ(TempDir::readFile(platform::hostPath(again)), TempDir::readFile(platform::hostPath(savePath)));
  EXPECT_NE(titleAfterResume.find("]-" + savePath), std::string::npos) << titleAfterResume;
  EXPECT_TRUE(boxes.boxes().empty());
}

// A client of a resumed network game holds no file of its own: joining leaves it a blank saved-game
// path, and its title names the game as resumed rather than ending in a bare "-".
TEST(GameStart, AResumedNetworkGamesClientNamesTheGameResumedInItsTitle) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  std::string title;
  runProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    runInLoop([window] { window->buildGameLayout(); });
    runInLoop([&, window, game] {
      ASSERT_TRUE(game->loadMapFile(sampleMap().c_str())) << game->getLastFileError();
      game->startGame(false);
      game->setCurrentSavePath(" ");  // as joining the host's resumed game leaves it
      window->setTitleText();
      title = titleOf(window->getHandle());
    });
    runUntil([game, window] { return game->isCommandPaused() && window->isWaitingForLocalCountry() && computerPlayersRest(window); });
    runInLoop([window, game] {
      game->setSaved(true);
      PostMessageA(window->getHandle(), WM_CLOSE, 0, 0);
    });
  });
  EXPECT_EQ(title.rfind("RT蒼嵐記ヴェルミナ1.0 [", 0), 0u) << title;
  EXPECT_TRUE(title.ends_with("]-ゲーム再開")) << title;
}

TEST(GameStart, PicturesOfTheMainWindowWithEachMenuOpen) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  std::vector<std::string> written;
  runProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    runInLoop([window] { window->buildGameLayout(); });
    runInLoop([&, game] {
      ASSERT_TRUE(game->loadMapFile(sampleMap().c_str()));
      game->startGame(false);
    });
    runUntil([game] { return game->isCommandPaused(); });
    const char keys[] = {'f', 'i', 's', 'w', 'v', 'g', 'h'};
    for (int i = 0; i < 7; ++i) {
      const char key = keys[i];
      runInLoop([window, key] { openMenu(window->getHandle(), key); });
      // This step runs inside the menu's own loop, with the popup on the screen.
      runInLoop([&, i] {
        const std::string png = picturePath(("game_menu_" + std::to_string(i) + ".png").c_str());
        if (platform::backend::writeDesktopPng(png)) written.push_back(png);
        closeMenus();
      });
    }
    runUntil([window] { return closeOnceComputerPlayersRest(window); });
  });
  EXPECT_EQ(written.size(), 7u);
  for (const std::string& png : written) EXPECT_GT(std::filesystem::file_size(png), 1000u) << png;
}

// --- A second copy of a program hands over to the first and ends.

// The program runs from this process's program folder, where it keeps its settings; what it writes
// on standard error goes to the file given, when one is.
int runChild(const std::string& program, const std::string& errorFile = {}) {
  std::string path = processProgramFolder(KRV_BIN_DIR) + "/" + program;
  char headless[] = "--headless";
  char* argv[] = {path.data(), headless, nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!errorFile.empty()) posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, path.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

// The test plays the first copy in this process: for its time the programs' locks live in a runtime
// folder of its own (which keeps other runs of the programs, and of this test, out of it; the child
// copies inherit it) and reach across processes. The folder, the lock mode, the listener and the
// window classes it took are put back as they were, so that later tests in this process run the
// program as before.
class SecondCopy : public ::testing::TestWithParam<const char*> {
 protected:
  static constexpr const char* kOtherClass = "SecondCopyOther";
  void SetUp() override {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    m_savedRuntime = runtime ? std::optional<std::string>(runtime) : std::nullopt;
    setenv("XDG_RUNTIME_DIR", m_runtime.path().c_str(), 1);
    m_savedCrossProcess = platform::crossProcessMutexesEnabled();
    platform::enableCrossProcessMutexes();
    // The program run by an earlier test registered its main window's class; the test's own
    // windows are plain ones of that name.
    UnregisterClassA(GetParam(), nullptr);
  }
  void TearDown() override {
    platform::ui::stopListeningForInstanceRequests();
    for (HWND window : {first, other})
      if (window) DestroyWindow(window);
    UnregisterClassA(GetParam(), nullptr);
    UnregisterClassA(kOtherClass, nullptr);
    if (mutex) CloseHandle(mutex);
    platform::setCrossProcessMutexesForTesting(m_savedCrossProcess);
    if (m_savedRuntime) setenv("XDG_RUNTIME_DIR", m_savedRuntime->c_str(), 1);
    else unsetenv("XDG_RUNTIME_DIR");
  }
  HANDLE mutex = nullptr;
  HWND first = nullptr, other = nullptr;

 private:
  TempDir m_runtime;
  std::optional<std::string> m_savedRuntime;
  bool m_savedCrossProcess = false;
};

TEST_P(SecondCopy, RaisesTheFirstCopysWindowAndEnds) {
  const char* className = GetParam();
  // This process plays the first copy: it holds the program's mutex and shows a minimised window of
  // the program's main window class.
  mutex = CreateMutexA(nullptr, FALSE, className);
  ASSERT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << "another copy of the program runs";
  WNDCLASSA c{};
  c.lpfnWndProc = DefWindowProcA;
  c.lpszClassName = className;
  RegisterClassA(&c);
  first = CreateWindowExA(0, className, "first", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, nullptr, nullptr, nullptr, nullptr);
  c.lpszClassName = kOtherClass;
  RegisterClassA(&c);
  other = CreateWindowExA(0, kOtherClass, "other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 300, 200, nullptr, nullptr,
                          nullptr, nullptr);
  ShowWindow(first, SW_MINIMIZE);
  SetForegroundWindow(other);
  ASSERT_TRUE(IsIconic(first));
  platform::ui::listenForInstanceRequests(className);
  const auto started = std::chrono::steady_clock::now();
  const std::string program = std::string(className) == KRVCMainWindow::kClassName ? "game" : "mapeditor";
  EXPECT_EQ(runChild(program), 0);
  const auto took = std::chrono::steady_clock::now() - started;
  // The request arrives on the listener's thread; the window's own thread then handles it.
  for (int i = 0; i < 50 && (IsIconic(first) || GetForegroundWindow() != first); ++i) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_FALSE(IsIconic(first));
  EXPECT_EQ(GetForegroundWindow(), first);
  EXPECT_LT(std::chrono::duration_cast<std::chrono::seconds>(took).count(), 20);
}

// The first copy holds the program's mutex but hears no request (it is still starting, or stopped):
// the second copy cannot bring its window forward, and says so, and how to run one more, before it
// ends.
TEST_P(SecondCopy, ThatCannotRaiseTheFirstSaysWhyOnStandardError) {
  if (std::string(GetParam()) != KRVCMainWindow::kClassName) GTEST_SKIP() << "the game's own message";
  mutex = CreateMutexA(nullptr, FALSE, KRVCMainWindow::kClassName);
  ASSERT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << "another copy of the program runs";
  TempDir errors;
  const std::string said = errors.file("stderr.txt");
  EXPECT_EQ(runChild("game", said), 0);
  const std::string text = TempDir::readFile(said);
  EXPECT_NE(text.find("another copy of the game is running"), std::string::npos) << text;
  EXPECT_NE(text.find("could not be brought to the front"), std::string::npos) << text;
  EXPECT_NE(text.find(platform::instanceLockPath(KRVCMainWindow::kClassName)), std::string::npos) << text;
  EXPECT_NE(text.find("XDG_RUNTIME_DIR"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Programs, SecondCopy, ::testing::Values("KRVCREAL_MAINWINDOW_CNAME", "KRVREAL_MAINWINDOW_CNAME"));

}  // namespace
