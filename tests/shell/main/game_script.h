// Steps run one after another from inside the program's message loop (and its nested loops), each
// once the messages the previous one caused have been handled.
#pragma once

#include <functional>

#include "platform/core/win_types.h"

void runInLoop(std::function<void()> step);
// Runs the step now and again every period until it answers true; then the next steps go on.
void runUntil(std::function<bool()> step, unsigned periodMs = 20);
// The first top-level window with that title, or null.
HWND findWindowTitled(const char* title);
