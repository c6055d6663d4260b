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

class KRVCMainWindow;
// A step for runUntil: skips the opening as a player does (a click on the logo, on the movie, on
// the title) and answers true once the game layout is up. seen is set when an opening was shown.
std::function<bool()> skipOpening(KRVCMainWindow* window, bool& seen);
