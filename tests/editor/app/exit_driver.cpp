// The map editor built as its program is (one global application object, the backend's start),
// with a scripted user who leaves it one way, named by the first argument: "menu" (the exit
// command), "closebox" (a click on the main window's close box) or "sigterm".
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "editor/app/application.h"
#include "editor/app/main_window.h"
#include "framework/app/application.h"
#include "platform/backend/program.h"
#include "platform/core/paths.h"
#include "platform/ui/frame_layout.h"
#include "platform/ui/input.h"
#include "tests/editor/app/script.h"
#include "tests/support/process_program.h"

qkCApplication g_application;

namespace {

std::string g_way;

void leave(HWND main) {
  if (g_way == "menu") {
    platform::ui::FrameLayout frame;
    platform::ui::frameLayoutOf(main, frame);
    platform::ui::injectClick(platform::ui::MouseButton::Left, frame.menuBar.left + 12,
                              (frame.menuBar.top + frame.menuBar.bottom) / 2);
    // The file menu is open now: its exit item by its mnemonic.
    runInLoop([] { pressKey('X'); });
  } else if (g_way == "closebox") {
    platform::ui::FrameLayout frame;
    platform::ui::frameLayoutOf(main, frame);
    platform::ui::injectClick(platform::ui::MouseButton::Left, (frame.closeBox.left + frame.closeBox.right) / 2,
                              (frame.closeBox.top + frame.closeBox.bottom) / 2);
  } else if (g_way == "sigterm") {
    kill(getpid(), SIGTERM);  // to the process, as from outside
  } else {
    std::fprintf(stderr, "unknown way out: %s\n", g_way.c_str());
  }
}

}  // namespace

void qkCApplication::run() {
  KRVMECStartOptions options;
  options.dataFolder = KRV_BIN_DIR;
  options.afterStart = [](KRVMECMainWindow& main) {
    HWND window = main.getHandle();
    runInLoop([window] { leave(window); });
  };
  runEditor(options);
}

int main(int argc, char** argv) {
  if (argc > 1) g_way = argv[1];
  // The program folder is the sample data's, as for the installed editor; the settings file is this
  // driver's own, as the exit tests run side by side.
  platform::setModuleFileNameForTesting(platform::storedPath(processProgramPath(KRV_BIN_DIR, "editor_exit_driver")));
  return platform::backend::runProgram(argc, argv, qkCMain);
}
