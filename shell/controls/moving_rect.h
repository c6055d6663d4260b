// WM_MOVING of the floating windows: a dragged window never leaves the work area entirely.
#pragma once

#include "platform/core/win_types.h"

// Moves the rectangle so that at least 20 pixels of it (30 at the work area's right edge) stay
// inside the desktop work area.
void clampMovingRect(RECT& dragged);
