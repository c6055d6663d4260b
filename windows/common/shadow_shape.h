// The shape of the game's floating palettes: a body with an eight-pixel checkered drop shadow along
// its right and bottom edges.
#pragma once

#include "platform/core/win_types.h"

// Shapes the window to a body of (width - 8) x (height - 8) and its dotted shadow; the right band
// starts at row rightBandTop, and the corners beside the shadow's ends lie outside.
void setShadowedShape(HWND window, int width, int height, int rightBandTop = 8);
