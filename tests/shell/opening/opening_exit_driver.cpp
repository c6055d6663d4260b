// The game built as its program is, started from a program folder without the logo movie (the
// folder given as the first argument). Once the box reporting the missing movie is up, SIGTERM comes
// to the process as from outside: the program must end with status 0 while the opening, whose set-up
// the box interrupts, is closed under it.
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "framework/app/application.h"
#include "platform/backend/program.h"
#include "platform/core/window.h"
#include "platform/win32.h"
#include "shell/app/game_start.h"
#include "tests/support/process_program.h"

qkCApplication g_application;

namespace {

bool g_signalled = false;

bool isMissingLogoBox(HWND window) {
  char title[512] = {};
  GetWindowTextA(window, title, sizeof title);
  return IsWindowVisible(window) && std::string(title).find("Logo.avi") != std::string::npos;
}

}  // namespace

void qkCApplication::run() {
  // A thread timer fires in whichever loop runs, the box's own included.
  SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR timer, DWORD) {
    if (g_signalled || !platform::findTopLevelWindow(isMissingLogoBox)) return;
    g_signalled = true;
    KillTimer(nullptr, timer);
    kill(getpid(), SIGTERM);
  });
  KRVCGameStartOptions options;
  options.dataFolder = KRV_BIN_DIR;
  runGame(options);
}

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  // The program folder is the one given; the settings file is this process's own.
  platform::setModuleFileNameForTesting(platform::storedPath(processProgramPath(argv[1], "opening_exit_driver")));
  // The game itself sees the other arguments only.
  std::vector<char*> arguments{argv[0]};
  for (int i = 2; i <= argc; ++i) arguments.push_back(argv[i]);
  const int status = platform::backend::runProgram(argc - 1, arguments.data(), qkCMain);
  // Ending before the box came up would prove nothing.
  return g_signalled ? status : 3;
}
