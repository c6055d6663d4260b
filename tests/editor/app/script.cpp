#include "tests/editor/app/script.h"

#include <cstring>
#include <deque>

#include "platform/core/message_queue.h"
#include "platform/core/timer.h"
#include "platform/core/window.h"
#include "platform/ui/input.h"
#include "platform/ui/window_manager.h"

namespace {

std::deque<std::function<void()>>& steps() {
  static std::deque<std::function<void()>> queue;
  return queue;
}

constexpr UINT_PTR kStepTimer = 1;

// A timer message comes only when no sent, posted or input message waits, so each step sees the
// input of the steps before it handled.
LRESULT scriptProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_TIMER || wParam != kStepTimer) return DefWindowProcA(window, message, wParam, lParam);
  KillTimer(window, kStepTimer);
  if (steps().empty()) return 0;
  std::function<void()> step = std::move(steps().front());
  steps().pop_front();
  step();
  if (!steps().empty()) SetTimer(window, kStepTimer, 0, nullptr);
  return 0;
}

HWND scriptWindow() {
  static HWND window = nullptr;
  if (window && IsWindow(window)) return window;
  WNDCLASSA c{};
  c.lpfnWndProc = &scriptProc;
  c.lpszClassName = "EdAppScript";
  RegisterClassA(&c);
  window = CreateWindowExA(0, "EdAppScript", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  return window;
}

}  // namespace

void runInLoop(std::function<void()> step) {
  steps().push_back(std::move(step));
  SetTimer(scriptWindow(), kStepTimer, 0, nullptr);
}

HWND findDialog(const char* caption) {
  struct Search {
    const char* caption;
    HWND found;
  } search{caption, nullptr};
  EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        char text[256] = {};
        GetWindowTextA(window, text, sizeof text);
        if (!IsWindowVisible(window) || std::strcmp(text, s->caption) != 0) return TRUE;
        s->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

void clickWindow(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  platform::ui::injectClick(platform::ui::MouseButton::Left, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

void pressKey(int virtualKey) {
  platform::ui::injectKey(virtualKey, true);
  platform::ui::injectKey(virtualKey, false);
}
