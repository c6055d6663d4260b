#include "tests/support/step_runner.h"

#include <cstring>
#include <deque>
#include <memory>
#include <string>

#include "platform/core/message_queue.h"
#include "platform/core/timer.h"
#include "platform/core/window.h"
#include "platform/ui/window_manager.h"

namespace {

struct Step {
  std::function<bool()> run;
  unsigned periodMs;
};

std::deque<Step>& steps() {
  static std::deque<Step> queue;
  return queue;
}

constexpr UINT_PTR kStepTimer = 1;
constexpr UINT kRunPosted = WM_APP + 77;

// A hidden window of this thread that receives the runner's messages.
HWND runnerWindow(HWND& window, const char* className, WNDPROC proc) {
  if (window && IsWindow(window)) return window;
  WNDCLASSA c{};
  c.lpfnWndProc = proc;
  c.lpszClassName = className;
  RegisterClassA(&c);
  window = CreateWindowExA(0, className, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  return window;
}

// A timer message comes only when no sent, posted or input message waits, so each step sees the
// input of the steps before it handled. The step leaves the queue before it runs: a modal loop it
// opens runs the steps after it, and comes back to the front while it is not done yet.
LRESULT stepProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_TIMER || wParam != kStepTimer) return DefWindowProcA(window, message, wParam, lParam);
  KillTimer(window, kStepTimer);
  if (steps().empty()) return 0;
  Step step = std::move(steps().front());
  steps().pop_front();
  const bool done = step.run();
  const unsigned periodMs = step.periodMs;
  if (!done) steps().push_front(std::move(step));
  if (!steps().empty()) SetTimer(window, kStepTimer, done ? 0 : periodMs, nullptr);
  return 0;
}

HWND stepWindow() {
  static HWND window = nullptr;
  return runnerWindow(window, "TestStepRunner", &stepProc);
}

LRESULT postedProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kRunPosted) return DefWindowProcA(window, message, wParam, lParam);
  std::unique_ptr<std::function<void()>> call(reinterpret_cast<std::function<void()>*>(lParam));
  (*call)();
  return 0;
}

HWND postedWindow() {
  static HWND window = nullptr;
  return runnerWindow(window, "TestPostedRunner", &postedProc);
}

void push(Step step) {
  steps().push_back(std::move(step));
  SetTimer(stepWindow(), kStepTimer, 0, nullptr);
}

bool isTitled(HWND window, const char* title) {
  char text[256] = {};
  GetWindowTextA(window, text, sizeof text);
  return std::strcmp(text, title) == 0;
}

}  // namespace

void runInLoop(std::function<void()> step) {
  push({[step = std::move(step)] {
          step();
          return true;
        },
        0});
}

void runUntil(std::function<bool()> step, unsigned periodMs) { push({std::move(step), periodMs}); }

void runPosted(std::function<void()> call) {
  PostMessageA(postedWindow(), kRunPosted, 0, reinterpret_cast<LPARAM>(new std::function<void()>(std::move(call))));
}

HWND findWindowTitled(const char* title) {
  return platform::findTopLevelWindow([title](HWND window) { return isTitled(window, title); });
}

HWND findDialog(const char* caption) {
  return platform::findTopLevelWindow([caption](HWND window) { return IsWindowVisible(window) && isTitled(window, caption); });
}

std::set<HWND> visibleTopLevelWindows() {
  std::set<HWND> out;
  EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        if (IsWindowVisible(window)) reinterpret_cast<std::set<HWND>*>(param)->insert(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&out));
  return out;
}
