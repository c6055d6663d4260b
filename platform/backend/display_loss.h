// The X server going away under a running program (its display closed, the server killed): Xlib
// hears of it in whichever call meets the broken connection and calls its I/O error handler, whose
// default ends the process with exit(). Static destructors would then run while the program's
// threads still run, and the process would abort instead of ending with an error.
#pragma once

namespace platform::backend {

// The exit status of a program whose display went away.
constexpr int kLostDisplayExitCode = 1;

// Makes a lost X connection end the process at once: a line on standard error, then _exit with
// kLostDisplayExitCode, running no destructors and no exit handlers (the leak check's among them:
// nothing was freed on the way out). Process-wide; harmless where no X display is used.
void endOnLostDisplay();

}  // namespace platform::backend
