// The frame of the floating tool windows of both programs (lists, palettes, charts, option panels).
#pragma once

#include "platform/core/win_types.h"

class qkCWindow;

// Creates the window with a tool-window frame of the style, 40 x 40 at the parent's origin until
// it is placed. False when the window could not be made.
bool createToolFrame(qkCWindow& window, const char* title, DWORD style, HBRUSH background);

// WM_SIZING of a list window: the dragged height snaps to fixedHeight plus whole rows (none when
// smaller); the top edge moves when a top edge or corner is dragged, else the bottom edge.
void snapSizingToRows(RECT& dragged, WPARAM edge, int fixedHeight, int rowHeight);
// The same across: the dragged width snaps to fixedWidth plus whole columns; the left edge moves
// when a left edge or corner is dragged, else the right edge.
void snapSizingToColumns(RECT& dragged, WPARAM edge, int fixedWidth, int columnWidth);
