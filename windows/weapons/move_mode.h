// The normal / high-speed switch of the windows that show a weapon's movement table.
#pragma once

#include "platform/core/win_types.h"

class KRVCCanvas;

// Latches the button of the chosen mode (the other one is released) and draws that mode's movement
// table into area of the canvas; the caller shows the area.
void showMoveMode(HWND window, int normalButtonId, int fastButtonId, KRVCCanvas& canvas, const RECT& area, int pack,
                  int weapon, bool highSpeed);
