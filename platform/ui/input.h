// Input injection: the one small door through which the backend (and tests) put mouse and keyboard
// input into the desktop. Input goes where the desktop routes it: the mouse to the capture window or
// the window under the pointer, keys to the focus window.
#pragma once

#include <string_view>

#include "platform/core/win_types.h"

namespace platform::ui {

enum class MouseButton { Left, Right, Middle };

void injectMouseMove(int x, int y);
void injectMouseButton(MouseButton button, bool down, int x, int y);
// A click: down then up at one point.
void injectClick(MouseButton button, int x, int y);
void injectMouseWheel(int delta, int x, int y);
void injectKey(int virtualKey, bool down);
// Committed text (CP932 bytes), one VK_PACKET key event per character.
void injectText(std::string_view cp932Text);

// Double clicks compare the times of input events: tests may give their own clock of input time.
void setInputTimeForTesting(DWORD (*clock)());

}  // namespace platform::ui
