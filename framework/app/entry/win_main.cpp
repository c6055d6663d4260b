// The program's entry: main hands over to WinMain, which runs the program's run.
#include <string>

#include "framework/app/application.h"
#include "platform/core/cp932.h"
#include "platform/ui/message_box_window.h"
#include "platform/ui/window_manager.h"

int WinMain(HINSTANCE instance, HINSTANCE previousInstance, char* commandLine, int showCommand) {
  qkCApplication* app = qkCApplication::get();
  if (!app) return 0;
  app->init(instance, previousInstance, commandLine, showCommand);
  app->run();
  return app->getExitCode();
}

int qkCMain(int argc, char** argv) {
  platform::ui::installMessageBox();
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    std::string argument = cp932::fromUtf8(argv[i]);
    if (!commandLine.empty()) commandLine += ' ';
    commandLine += argument.find(' ') == std::string::npos ? argument : "\"" + argument + "\"";
  }
  // The instance handle only tells the program's resources apart from the system's.
  static const HINSTANCE kInstance = reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x400000));
  return WinMain(kInstance, nullptr, commandLine.data(), SW_SHOWDEFAULT);
}
