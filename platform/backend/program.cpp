#include "platform/backend/program.h"

#include <malloc.h>

#include <csignal>
#include <cstdio>
#include <atomic>
#include <mutex>
#include <thread>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/backend/first_frame.h"
#include "platform/backend/sdl_backend.h"
#include "platform/backend/window_surfaces.h"
#include "platform/core/kernel.h"
#include "platform/core/window.h"
#include "platform/ui/desktop.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box_window.h"
#include "platform/ui/window_manager.h"
#include "platform/core/message_queue.h"

namespace platform::backend {

namespace {

std::mutex g_closeLock;
std::function<void()> g_closeHandler;
std::atomic<bool> g_endRequested{false};

// SIGTERM and SIGINT are taken by one thread of their own, which ends the program; every other
// thread keeps them blocked (SDL's own handler included, which would make them a close box's click).
void watchTerminationSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::thread([signals] {
    int received = 0;
    while (sigwait(&signals, &received) == 0) requestProgramEnd();
  }).detach();
}

}  // namespace

void setCloseRequestHandler(std::function<void()> handler) {
  std::lock_guard guard(g_closeLock);
  g_closeHandler = std::move(handler);
}

void requestProgramClose() {
  std::function<void()> handler;
  {
    std::lock_guard guard(g_closeLock);
    handler = g_closeHandler;
  }
  if (handler) {
    handler();
    return;
  }
  HWND target = GetActiveWindow();
  if (!target) {
    auto windows = ui::topLevelWindowsBottomUp();
    if (!windows.empty()) target = windows.back();
  }
  // The program is its owner window: an active palette or dialog closing alone would leave it running.
  while (target && GetWindow(target, GW_OWNER)) target = GetWindow(target, GW_OWNER);
  if (target) PostMessageA(target, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void requestProgramEnd() {
  g_endRequested = true;
  requestProgramClose();
}

bool programEndRequested() { return g_endRequested; }

void closeIfEndRequested(HWND mainWindow) {
  if (g_endRequested) PostMessageA(mainWindow, WM_CLOSE, 0, 0);
}

void endUnansweredQuestion(HWND modal) {
  if (!ui::declineMessageBox(modal)) PostMessageA(modal, WM_CLOSE, 0, 0);
}

bool putOffCloseForModal(HWND window, LPARAM closeRound) {
  if (closeRound >= kModalCloseRounds) return false;
  if (!IsWindowEnabled(window)) {
    if (HWND modal = GetActiveWindow(); modal && modal != window) endUnansweredQuestion(modal);
  } else if (RECT item; ui::trackedMenuItemRect(0, 0, &item)) {
    // Taking the mouse from a menu ends its loop.
    ReleaseCapture();
  } else {
    return false;
  }
  PostMessageA(window, WM_CLOSE, 0, closeRound + 1);
  return true;
}

BackendChoice chooseBackend(int argc, char** argv, const char* backendVariable, const char* x11Display,
                            const char* waylandDisplay) {
  for (int i = 1; i < argc; ++i)
    if (argv[i] && std::strcmp(argv[i], "--headless") == 0) return BackendChoice::Headless;
  if (backendVariable && std::strcmp(backendVariable, "headless") == 0) return BackendChoice::Headless;
  bool display = (x11Display && *x11Display) || (waylandDisplay && *waylandDisplay);
  return display ? BackendChoice::Sdl : BackendChoice::NoDisplay;
}

int runProgram(int argc, char** argv, ProgramMain programMain, SecondCopyCheck secondCopy) {
  // Blocks from 128 KiB up (pictures, surfaces, file contents) are mapped on their own and go back
  // to the system when freed. By default the threshold climbs after the first such block is freed,
  // and later ones stay in the heap for the rest of the run.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  installWindowSurfaces();
  // A program's single-instance mutex is seen by its other copies.
  platform::enableCrossProcessMutexes();
  // A real window made only to be closed again would take the display's focus from the first copy.
  if (secondCopy && secondCopy()) return 0;
  BackendChoice choice =
      chooseBackend(argc, argv, std::getenv("KRV_BACKEND"), std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
  // The backend's own argument is not the program's.
  std::vector<char*> arguments;
  for (int i = 0; i < argc; ++i)
    if (i == 0 || !argv[i] || std::strcmp(argv[i], "--headless") != 0) arguments.push_back(argv[i]);
  int count = static_cast<int>(arguments.size());
  arguments.push_back(nullptr);
  switch (choice) {
    case BackendChoice::Headless: {
      watchTerminationSignals();
      HeadlessFirstFrameWatch firstFrame;
      return programMain(count, arguments.data());
    }
    case BackendChoice::Sdl:
      watchTerminationSignals();
      return runSdlBackend([&] { return programMain(count, arguments.data()); });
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
