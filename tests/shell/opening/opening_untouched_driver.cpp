// The game built as its program is, with its application object a global as in the program, and
// nobody touching the opening: the logo and the opening movie must end by themselves and the title
// must hand over to the game layout. Once the layout is up, SIGTERM ends the run as from outside.
// Exit code: the program's; 3 when the layout did not come within the time (a movie that never told
// its end stays up until a click).
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/app/application.h"
#include "platform/backend/program.h"
#include "platform/win32.h"
#include "shell/app/game_start.h"
#include "shell/main/main_window.h"
#include "tests/support/process_program.h"
#include "tests/support/step_runner.h"

qkCApplication g_application;

namespace {

bool g_layoutReached = false;

}  // namespace

void qkCApplication::run() {
  KRVCGameStartOptions options;
  options.dataFolder = KRV_BIN_DIR;
  options.afterStart = [](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    runUntil([window, deadline] {
      g_layoutReached = window->hasGameLayout();
      if (!g_layoutReached && std::chrono::steady_clock::now() < deadline) return false;
      if (!g_layoutReached) std::fprintf(stderr, "opening_untouched_driver: no game layout in time\n");
      kill(getpid(), SIGTERM);  // to the process, as from outside
      return true;
    });
  };
  runGame(options);
}

int main(int argc, char** argv) {
  platform::setModuleFileNameForTesting(platform::storedPath(processProgramPath(KRV_BIN_DIR, "opening_untouched_driver")));
  // The one-copy lock lies in the runtime folder, which private_runtime_dir makes this run's own.
  const int status = platform::backend::runProgram(argc, argv, qkCMain);
  return g_layoutReached ? status : 3;
}
