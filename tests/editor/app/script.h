// The editor's tests drive its dialogs with the shared step runner, plus a click and a key press.
#pragma once

#include "platform/core/win_types.h"
#include "tests/support/step_runner.h"

// A click in the middle of a window, and a key press.
void clickWindow(HWND window);
void pressKey(int virtualKey);

