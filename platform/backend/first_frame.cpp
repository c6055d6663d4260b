/*
 * Decides from the windows' pending paints whether the desktop shows a drawn window, and appends a
 * timestamped line when it does. FirstFrameSignal writes from its caller's thread when told of a
 * frame, while HeadlessFirstFrameWatch polls on a thread of its own. Both read the path once, at
 * construction.
 */
#include "platform/backend/first_frame.h"

#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/core/paint.h"
#include "platform/core/rect.h"
#include "platform/core/window.h"
#include "platform/gfx/objects.h"
#include "platform/ui/desktop.h"

namespace platform::backend {

namespace {

const char* signalPath() {
  const char* path = std::getenv("KRV_FIRST_FRAME_FILE");
  // A variable set to an empty string counts as unset.
  return path && *path ? path : nullptr;
}

void writeSignal(const std::string& path) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  long long ns = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
  if (std::FILE* f = std::fopen(path.c_str(), "a")) {
    std::fprintf(f, "first-frame %lld\n", ns);
    std::fclose(f);
  }
}

bool drawnWithDescendants(HWND window) {
  RECT update{};
  // FALSE: asking must not trigger an erase of the background.
  if (GetUpdateRect(window, &update, FALSE) && !IsRectEmpty(&update)) return false;
  // A hidden child is skipped with its whole subtree, so its pending paint holds nothing up.
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (IsWindowVisible(child) && !drawnWithDescendants(child)) return false;
  return true;
}

}  // namespace

bool desktopShowsDrawnWindow() {
  if (gfx::windowDrawingGeneration() == 0 || gfx::liveWindowDcs() > 0) return false;
  bool anyVisible = false;
  for (HWND top : ui::topLevelWindowsBottomUp()) {
    if (!IsWindowVisible(top)) continue;
    anyVisible = true;
    if (!drawnWithDescendants(top)) return false;
  }
  // With no visible window the loop finds nothing unpainted, yet nothing is shown either.
  return anyVisible;
}

FirstFrameSignal::FirstFrameSignal() {
  if (const char* path = signalPath()) m_path = path;
}

void FirstFrameSignal::frameShown() {
  if (!armed()) return;
  // Disarms the signal, so later frames return early.
  m_written = true;
  writeSignal(m_path);
}

HeadlessFirstFrameWatch::HeadlessFirstFrameWatch() {
  const char* path = signalPath();
  if (!path) return;
  m_thread = std::thread([this, file = std::string(path)] {
    while (!m_stop) {
      if (desktopShowsDrawnWindow()) {
        writeSignal(file);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
}

HeadlessFirstFrameWatch::~HeadlessFirstFrameWatch() {
  // Set before the join, which would otherwise wait until some window is drawn.
  m_stop = true;
  if (m_thread.joinable()) m_thread.join();
}

}  // namespace platform::backend
