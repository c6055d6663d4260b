// The SDL2 backend: one real window showing the virtual desktop, scaled by whole numbers when the
// window is larger, with the pointer, buttons, wheel, keys, text input and the clipboard fed into
// the desktop. It runs on the process's main thread while the program runs on its UI thread.
#pragma once

#include <functional>
#include <string_view>

namespace platform::backend {

// Runs the backend until program (started on a thread of its own) returns; returns its exit code,
// or 1 when SDL cannot open a window (said on standard error).
int runSdlBackend(const std::function<int()>& program);

// The whole-number scale and offset that fit a desktop into a window: the largest factor (at
// least 1) at which it fits, centred.
struct DesktopPlacement {
  int scale = 1;
  int offsetX = 0;
  int offsetY = 0;
};
DesktopPlacement placeDesktop(int windowWidth, int windowHeight, int desktopWidth, int desktopHeight);

// Whether the key messages of the layer already make this character (through TranslateMessage);
// committed text of such characters is not injected again.
bool keysMakeCharacter(char c);

// Committed text (UTF-8) that must reach the program as characters, converted to CP932; empty
// when the key messages carry it already.
std::string textToInject(std::string_view utf8);

}  // namespace platform::backend
