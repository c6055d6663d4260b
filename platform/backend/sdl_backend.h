// The SDL2 backend: one real window showing the virtual desktop, scaled by whole numbers when the
// window is larger (shrunk when a window manager makes it smaller), with the pointer, buttons,
// wheel, keys, text input and the clipboard fed into the desktop. It runs on the process's main
// thread while the program runs on its UI thread.
#pragma once

#include <functional>
#include <string_view>

#include "platform/core/win_types.h"

namespace platform::backend {

// Runs the backend until program (started on a thread of its own) returns; returns its exit code,
// or 1 when SDL cannot open a window (said on standard error).
int runSdlBackend(const std::function<int()>& program);

// Where the desktop's picture lies in the real window, centred: at the largest whole-number scale
// (at least 1) at which it fits, or shrunk to fit a window smaller than the desktop.
struct DesktopPlacement {
  int scale = 1;
  int offsetX = 0;
  int offsetY = 0;
  int width = 0;  // the picture's size in the window
  int height = 0;
};
DesktopPlacement placeDesktop(int windowWidth, int windowHeight, int desktopWidth, int desktopHeight);
// The desktop point shown at a point of the real window.
POINT windowToDesktop(const DesktopPlacement& placement, int x, int y, int desktopWidth, int desktopHeight);

// Whether the key messages of the layer already make this character (through TranslateMessage);
// committed text of such characters is not injected again.
bool keysMakeCharacter(char c);

// Committed text (UTF-8) that must reach the program as characters, converted to CP932; empty
// when the key messages carry it already.
std::string textToInject(std::string_view utf8);

}  // namespace platform::backend
