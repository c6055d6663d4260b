/*
 * Runs queued test steps one at a time from a timer on a hidden window, so that each runs inside
 * whichever message loop is pumping, a modal one included. Steps go in at the back through
 * runInLoop and runUntil; the timer procedure runs the front one and drops it only once it answers
 * true, so order is kept and an unfinished step holds back those behind it. The rest finds windows
 * and clicks through the opening.
 */
#include "tests/shell/main/game_script.h"

#include "shell/main/main_window.h"
#include "shell/opening/opening_window.h"

#include <cstring>
#include <deque>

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
HWND scriptWindow();

// A timer message comes only when no sent, posted or input message waits.
LRESULT scriptProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_TIMER || wParam != kStepTimer) return DefWindowProcA(window, message, wParam, lParam);
  // Stopped before the step and set again after it: while a step sits in a modal loop of its own,
  // the queue stands still unless something is pushed, so a step should post what opens such a
  // loop.
  KillTimer(window, kStepTimer);
  if (steps().empty()) return 0;
  Step step = steps().front();
  const bool done = step.run();
  if (done) steps().pop_front();
  if (!steps().empty()) SetTimer(window, kStepTimer, done ? 0 : step.periodMs, nullptr);
  return 0;
}

HWND scriptWindow() {
  static HWND window = nullptr;
  // The handle outlives one program run; a window destroyed since is made anew.
  if (window && IsWindow(window)) return window;
  WNDCLASSA c{};
  c.lpfnWndProc = &scriptProc;
  c.lpszClassName = "GameTestScript";
  RegisterClassA(&c);
  window = CreateWindowExA(0, "GameTestScript", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  return window;
}

void push(Step step) {
  steps().push_back(std::move(step));
  SetTimer(scriptWindow(), kStepTimer, 0, nullptr);
}

}  // namespace

void runInLoop(std::function<void()> step) {
  push({[step] {
          step();
          return true;
        },
        0});
}

void runUntil(std::function<bool()> step, unsigned periodMs) { push({std::move(step), periodMs}); }

HWND findWindowTitled(const char* title) {
  struct Search {
    const char* title;
    HWND found;
  } search{title, nullptr};
  EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        // Holds 255 bytes of title, so a longer one never matches.
        char text[256] = {};
        GetWindowTextA(window, text, sizeof text);
        if (std::strcmp(text, s->title) != 0) return TRUE;
        s->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Holds seen by reference, so the flag must outlive the queued step.
std::function<bool()> skipOpening(KRVCMainWindow* window, bool& seen) {
  return [window, &seen] {
    if (window->hasGameLayout()) return true;
    auto* opening = dynamic_cast<KRVCOpeningWindow*>(window->getOpeningWindow());
    if (!opening) return false;
    seen = true;
    if (opening->m_bLogoPlaying && opening->m_pLogo) {
      SendMessageA(opening->m_pLogo->getHandle(), WM_LBUTTONDOWN, 0, 0);
    } else if (opening->m_pTitle) {
      SendMessageA(opening->getHandle(), WM_LBUTTONDOWN, 0, 0);
    } else if (HWND movie = GetActiveWindow(); movie && movie != opening->getHandle() && movie != window->getHandle()) {
      PostMessageA(movie, WM_LBUTTONUP, 0, 0);
    }
    return false;
  };
}
