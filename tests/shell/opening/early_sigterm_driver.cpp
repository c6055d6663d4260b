// The game built as its program is, taking SIGTERM before it has made any window: the signal comes
// while the program starts (before the world is loaded), and the program must still end, with
// status 0, instead of running on with nobody to close it.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "framework/app/application.h"
#include "platform/backend/program.h"
#include "platform/win32.h"
#include "shell/app/game_start.h"
#include "tests/support/process_program.h"

qkCApplication g_application;

namespace {
bool g_signalTaken = false;
}  // namespace

void qkCApplication::run() {
  kill(getpid(), SIGTERM);  // to the process, as from outside
  // The signal's own thread takes it: wait until it has, so that it surely came before any window.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!platform::backend::programEndRequested() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  g_signalTaken = platform::backend::programEndRequested();
  KRVCGameStartOptions options;
  options.dataFolder = KRV_BIN_DIR;
  runGame(options);
}

int main(int argc, char** argv) {
  platform::setModuleFileNameForTesting(platform::storedPath(processProgramPath(KRV_BIN_DIR, "early_sigterm_driver")));
  // The one-copy lock lies in the runtime folder, which private_runtime_dir makes this run's own.
  const int status = platform::backend::runProgram(argc, argv, qkCMain);
  // 3: the signal never reached the program, which proves nothing.
  return g_signalTaken ? status : 3;
}
