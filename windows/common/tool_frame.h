// The frame of the floating tool windows of both programs (lists, palettes, charts, option panels).
#pragma once

#include "platform/core/win_types.h"

class qkCWindow;

// Creates the window with a tool-window frame of the style, 40 x 40 at the parent's origin until
// it is placed. False when the window could not be made.
bool createToolFrame(qkCWindow& window, const char* title, DWORD style, HBRUSH background);
