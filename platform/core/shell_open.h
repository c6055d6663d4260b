// Opens a web page or a file with the desktop's own handler, as the shell's "open" verb does.
#pragma once

#include <string>

// A path in the stored form ("\" separators) or a URL; false when no handler could be started.
bool openWithDesktop(const char* target);
// What the desktop is given to open, in the host's form (UTF-8, "/" separators), as it is shown
// to the player when it cannot be opened.
std::string desktopTarget(const char* target);
// The line shown to the player when the desktop could not open the target (CP932).
std::string desktopOpenFailure(const char* target);
