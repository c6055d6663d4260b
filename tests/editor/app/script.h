// Steps that run inside a modal loop: queued before the dialog starts, each runs once the loop is
// idle, in order, after the input that the step before injected.
#pragma once

#include <functional>

#include "platform/core/win_types.h"

void runInLoop(std::function<void()> step);

// The first visible top-level window of this class ("#32770" for dialogs) other than except.
HWND findDialog(const char* caption);

// A click in the middle of a window, and a key press.
void clickWindow(HWND window);
void pressKey(int virtualKey);
