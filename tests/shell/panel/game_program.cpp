/*
 * Runs the whole game program inside a test process and drives it from its own message loop. A
 * test's steps go from runGameProgram through the global start options to run(), and those steps
 * queue lambdas that play in order as the loop turns. So startSampleGame comes before steps that
 * need a running game, and closeGameProgram comes last.
 */
#include "tests/shell/panel/game_program.h"

#include <gtest/gtest.h>

#include "framework/app/application.h"
#include "platform/core/message_queue.h"
#include "platform/core/window.h"
#include "platform/core/paths.h"
#include "shell/app/game_start.h"
#include "shell/main/main_window.h"
#include "tests/support/game_script.h"
#include "tests/support/process_program.h"
#include "tests/support/process_settings.h"
#include "world/model/game.h"

KRVCGameStartOptions g_startOptions;
void qkCApplication::run() { runGame(g_startOptions); }

namespace {
// The program folder is the sample data's; the settings file is this process's own.
std::string program() { return processProgramPath(KRV_BIN_DIR, "shell_panel_tests"); }
// The value is not read; the call in the initialiser is what counts, made at static
// initialisation.
const bool g_freshSettingsEachTest = startEachTestWithoutSettings(program());
}  // namespace

std::string ownDataFolder() { return processProgramFolder(KRV_BIN_DIR); }

void runGameProgram(std::function<void(KRVCMainWindow&)> steps, bool ownData) {
  platform::setModuleFileNameForTesting(platform::storedPath(program()));
  g_startOptions.dataFolder = ownData ? ownDataFolder() : std::string(KRV_BIN_DIR);
  g_startOptions.afterStart = std::move(steps);
  WinMain(nullptr, nullptr, const_cast<char*>(""), 0);
  // The steps capture the test's locals by reference, so they are dropped here before those locals
  // end.
  g_startOptions = {};
}

void startSampleGame(KRVCMainWindow& main, std::function<void(KRVCGame*)> setUp) {
  // Pointers, since the queued lambdas run after this function has returned.
  KRVCMainWindow* window = &main;
  KRVCGame* game = &main.world();
  runUntil(skipOpening(window));
  runInLoop([game, setUp] {
    const std::string map = platform::storedPath(std::string(KRV_BIN_DIR) + "/map/sample.krm");
    ASSERT_TRUE(game->loadMapFile(map.c_str())) << game->getLastFileError();
    // After the load and before the start: a side that setUp makes Human is already so when
    // startGame runs.
    if (setUp) setUp(game);
    game->setCurrentSavePath("");
    game->startGame(false);
  });
  // The computer players' pass of that minute may still run beside the stood clock; steps that
  // change the world or swap its hooks must not meet it.
  runUntil([game, window] {
    return game->isCommandPaused() && window->isWaitingForLocalCountry() && computerPlayersRest(window);
  });
}

void closeGameProgram(KRVCMainWindow& main) {
  KRVCMainWindow* window = &main;
  runUntil([window] { return closeOnceComputerPlayersRest(window); });
}

void openThroughMenu(KRVCMainWindow& main, int child, UINT command) {
  KRVCMainWindow* window = &main;
  const auto kind = static_cast<KRVCGameChild>(child);
  runInLoop([window, kind, command] {
    if (window->isChildOpen(kind)) SendMessageA(window->getHandle(), WM_COMMAND, command, 0);
  });
  // An open window gets the command twice, a closed one once, so both end open.
  runInLoop([window, command] { SendMessageA(window->getHandle(), WM_COMMAND, command, 0); });
}

std::string testPicturePath(const std::string& name) { return std::string(KRV_BIN_DIR) + "/../tests/" + name; }

int optionGapAfterRaising(HWND window, HWND options) {
  SetWindowPos(options, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Only the stacking order changes here, so the options window moves only if raising its
  // neighbour brings it along.
  SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  RECT w, o;
  GetWindowRect(window, &w);
  GetWindowRect(options, &o);
  // Zero means the edges touch, negative an overlap: left 290 against right 300 gives -10.
  return o.left - w.right;
}
