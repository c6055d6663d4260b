/*
 * Turns a window handle or a key code into injected input: a left click at the window's centre, or
 * a press followed by its release.
 */
#include "tests/editor/app/script.h"

#include "platform/core/window.h"
#include "platform/ui/input.h"

void clickWindow(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  platform::ui::injectClick(platform::ui::MouseButton::Left, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

void pressKey(int virtualKey) {
  platform::ui::injectKey(virtualKey, true);
  platform::ui::injectKey(virtualKey, false);
}

