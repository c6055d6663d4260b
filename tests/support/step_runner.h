// Steps run one after another from inside the program's message loop (and its nested loops: a step
// queued before a modal dialog starts runs inside the dialog's loop), each once the messages the
// step before caused have been handled.
#pragma once

#include <functional>
#include <set>

#include "platform/core/win_types.h"

void runInLoop(std::function<void()> step);
// Runs the step now and again every period until it answers true; then the next steps go on.
void runUntil(std::function<bool()> step, unsigned periodMs = 20);
// Runs the call (typically one that shows a modal dialog) from a posted message once the current
// step has ended, so that the steps queued after it run inside the dialog's loop.
void runPosted(std::function<void()> call);

// The first top-level window with that title, or null; findDialog only looks at visible ones.
HWND findWindowTitled(const char* title);
HWND findDialog(const char* caption);
// The top-level windows now visible.
std::set<HWND> visibleTopLevelWindows();
