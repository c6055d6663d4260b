// WM_MOVING of the floating windows: a dragged window never leaves the work area entirely.
#pragma once

#include "platform/core/win_types.h"

// Moves the rectangle, keeping its size, so that it stays within reach: its top at most 20 above
// the work area's bottom, its bottom at least 20 below the top, its left at most 20 left of the
// right edge and its right at least 30 right of the left edge.
void clampMovingRect(RECT& dragged);
