#include "platform/backend/program.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/backend/sdl_backend.h"
#include "platform/backend/window_surfaces.h"
#include "platform/core/kernel.h"

namespace platform::backend {

BackendChoice chooseBackend(int argc, char** argv, const char* backendVariable, const char* x11Display,
                            const char* waylandDisplay) {
  for (int i = 1; i < argc; ++i)
    if (argv[i] && std::strcmp(argv[i], "--headless") == 0) return BackendChoice::Headless;
  if (backendVariable && std::strcmp(backendVariable, "headless") == 0) return BackendChoice::Headless;
  bool display = (x11Display && *x11Display) || (waylandDisplay && *waylandDisplay);
  return display ? BackendChoice::Sdl : BackendChoice::NoDisplay;
}

int runProgram(int argc, char** argv, ProgramMain programMain) {
  installWindowSurfaces();
  // A program's single-instance mutex is seen by its other copies.
  platform::enableCrossProcessMutexes();
  BackendChoice choice =
      chooseBackend(argc, argv, std::getenv("KRV_BACKEND"), std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
  // The backend's own argument is not the program's.
  std::vector<char*> arguments;
  for (int i = 0; i < argc; ++i)
    if (i == 0 || !argv[i] || std::strcmp(argv[i], "--headless") != 0) arguments.push_back(argv[i]);
  int count = static_cast<int>(arguments.size());
  arguments.push_back(nullptr);
  switch (choice) {
    case BackendChoice::Headless: return programMain(count, arguments.data());
    case BackendChoice::Sdl: return runSdlBackend([&] { return programMain(count, arguments.data()); });
    case BackendChoice::NoDisplay:
    default:
      std::fprintf(stderr,
                   "No display is available (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                   "Start the program on a desktop, or run it without a window with --headless "
                   "or KRV_BACKEND=headless.\n");
      return 1;
  }
}

}  // namespace platform::backend
