#include "tests/shell/panel/game_program.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "framework/app/application.h"
#include "platform/core/window.h"
#include "platform/core/paths.h"
#include "shell/app/game_start.h"
#include "shell/main/main_window.h"
#include "tests/shell/main/game_script.h"
#include "world/model/game.h"

KRVCGameStartOptions g_startOptions;
void qkCApplication::run() { runGame(g_startOptions); }

namespace {

// Each test process keeps its own settings file: tests running side by side must not read the
// windows another one has just closed. It goes when the process ends.
std::string programName() { return std::string(KRV_BIN_DIR) + "/shell_panel_tests_" + std::to_string(getpid()); }

struct SettingsFileRemover {
  ~SettingsFileRemover() {
    std::error_code ignored;
    std::filesystem::remove(programName() + ".ini", ignored);
  }
};

}  // namespace

void runGameProgram(std::function<void(KRVCMainWindow&)> steps) {
  static SettingsFileRemover remover;
  platform::setModuleFileNameForTesting(platform::storedPath(programName()));
  g_startOptions.dataFolder = KRV_BIN_DIR;
  g_startOptions.afterStart = std::move(steps);
  WinMain(nullptr, nullptr, const_cast<char*>(""), 0);
  g_startOptions = {};
}

void startSampleGame(KRVCMainWindow& main) {
  KRVCMainWindow* window = &main;
  KRVCGame* game = &main.world();
  runUntil([window] { return window->hasGameLayout(); });
  runInLoop([game] {
    const std::string map = platform::storedPath(std::string(KRV_BIN_DIR) + "/map/sample.krm");
    ASSERT_TRUE(game->loadMapFile(map.c_str())) << game->getLastFileError();
    game->setCurrentSavePath("");
    game->startGame(false);
  });
  runUntil([game, window] { return game->isCommandPaused() && window->isWaitingForLocalCountry(); });
}

void closeGameProgram(KRVCMainWindow& main) {
  KRVCMainWindow* window = &main;
  KRVCGame* game = &main.world();
  runInLoop([window, game] {
    game->setSaved(true);
    PostMessageA(window->getHandle(), WM_CLOSE, 0, 0);
  });
}

std::string testPicturePath(const std::string& name) { return std::string(KRV_BIN_DIR) + "/../tests/" + name; }
