// The program's start: the backend is chosen, then the program's own entry (the hand-over to
// WinMain) runs. With the SDL backend the process's main thread belongs to the backend, which
// shows the desktop and feeds input, and the program runs on a UI thread of its own; headless, the
// program runs on the calling thread and nothing is shown.
#pragma once

#include <functional>
#include <string>

#include "platform/core/win_types.h"

namespace platform::backend {

using ProgramMain = int (*)(int argc, char** argv);

enum class BackendChoice { Headless, Sdl, NoDisplay };

// "--headless" among the arguments or KRV_BACKEND=headless choose headless; otherwise the SDL
// backend, when the environment names a display (DISPLAY or WAYLAND_DISPLAY).
BackendChoice chooseBackend(int argc, char** argv, const char* backendVariable, const char* x11Display,
                            const char* waylandDisplay);

// What the program does when the user or the system asks it to end (the real window's close box,
// SIGTERM or SIGINT): by default the owner window of the active window (the program's main window)
// is asked to close. Safe from any thread.
void setCloseRequestHandler(std::function<void()> handler);
// Runs the handler, or the default.
void requestProgramClose();
// A termination signal's request (SIGTERM, SIGINT): the program ends without asking anything, and
// nothing is saved without the player's word. Marks the end as asked for, then closes the program
// as requestProgramClose does; the programs' close paths skip their questions once it is marked.
void requestProgramEnd();
bool programEndRequested();
// For a program's main window just made: a termination signal taken while the program was still
// starting found no window to close, so this one closes now, as it would have then.
void closeIfEndRequested(HWND mainWindow);

// Asks a modal window that nobody will answer to end: a dialog is closed (its Cancel), a message
// box answers "いいえ" where it has one, else as its close box would. Posts only: safe from any
// thread.
void endUnansweredQuestion(HWND modal);

// A modal dialog or message box over the program's window runs its loop inside one of the
// window's commands, which goes on with the window once the loop returns: a close that finds the
// window disabled ends the active modal window first (endUnansweredQuestion) and posts the close
// again, the round counted in lParam. So does a popup menu's loop, on the stack of the window that
// opened it: a close while one runs ends the menu first. True while the close is so put off; after
// kModalCloseRounds rounds (a modal window that refuses to end) it goes ahead.
constexpr LPARAM kModalCloseRounds = 200;
bool putOffCloseForModal(HWND window, LPARAM closeRound);

// A program's check, before any window is made, for a copy of it that already runs: true when one
// does and this copy has handed over to it (see one_copy.h); the program then ends at once.
using SecondCopyCheck = bool (*)();

// Runs programMain on the chosen backend and returns its exit code. Without a display and without
// the headless choice it says so on standard error and returns 1. A second copy (secondCopy says
// so) ends with 0 before the backend makes its window.
int runProgram(int argc, char** argv, ProgramMain programMain, SecondCopyCheck secondCopy = nullptr);

}  // namespace platform::backend
