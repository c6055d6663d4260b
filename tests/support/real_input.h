// Input as the player gives it: presses and clicks go through the desktop's input queue, and the
// program's own loop takes them, as it does a real mouse's and keyboard's.
#pragma once

#include "platform/core/win_types.h"

// A click in the middle of a window (a combo box drops its list).
void clickWindow(HWND window);
// A key pressed and let go.
void pressKey(int virtualKey);
// A click on an item of a combo box's dropped list, which hangs below the box.
void clickDroppedItem(HWND combo, int item);
