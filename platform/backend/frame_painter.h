// Frames and captions of windows, drawn by the layer: the border, the caption bar with the
// window's title, and the close box.
#pragma once

#include "platform/core/win_types.h"

namespace platform::backend {

// Draws the non-client area of window through dc, whose coordinates are screen coordinates.
void paintFrame(HWND window, HDC dc);

}  // namespace platform::backend
