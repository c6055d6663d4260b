// Opens a web page or a file with the desktop's own handler, as the shell's "open" verb does.
#pragma once

// A path in the stored form ("\" separators) or a URL; false when no handler could be started.
bool openWithDesktop(const char* target);
