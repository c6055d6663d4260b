/*
 * Turns windows and list items into screen points and injects mouse and key events there, so
 * whatever window lies on top at that point gets the click.
 */
#include "tests/support/real_input.h"

#include "platform/controls/controls.h"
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

void clickDroppedItem(HWND combo, int item) {
  RECT r;
  GetWindowRect(combo, &r);
  const int height = static_cast<int>(SendMessageA(combo, CB_GETITEMHEIGHT, 0, 0));
  // With the box's bottom at 100 and items 16 high, item 2 is clicked at 100 + 1 + 32 + 8 = 141.
  platform::ui::injectClick(platform::ui::MouseButton::Left, r.left + 20, r.bottom + 1 + height * item + height / 2);
}
