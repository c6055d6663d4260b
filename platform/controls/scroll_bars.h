// The scroll bars of windows, as the frame painter and the default window procedure reach them.
#pragma once

#include "platform/core/win_types.h"

namespace platform::controls::detail {
// Draws the window's scroll bars through a DC in screen coordinates.
void paintWindowScrollBars(HWND window, HDC screenDC);
// A press on a window's scroll bar: tracks it and sends WM_HSCROLL / WM_VSCROLL to the window.
bool trackWindowScrollBar(HWND window, bool vertical, POINT screenPoint);
}  // namespace platform::controls::detail
