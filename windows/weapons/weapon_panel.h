// The panel that the weapon and troop detail windows share: its buttons and the normal /
// high-speed switch of the movement table.
#pragma once

#include "platform/core/win_types.h"

class KRVCCanvas;
class qkCWindow;

// Control ids of the panel, the same in both windows.
enum KRVCWeaponPanelControl {
  KRVCPanelClose = 1000, KRVCPanelBaseForm = 1003, KRVCPanelPack0 = 1004, KRVCPanelNext = 1008,
  KRVCPanelPrevious = 1009, KRVCPanelNormalMove = 1010, KRVCPanelFastMove = 1011
};

// Creates the panel's buttons (previous, next, close, base form, the movement switch with normal
// latched, one button per pack); they delete themselves with the window.
void createWeaponPanelButtons(qkCWindow* window);

// Latches the button of the chosen mode (the other one is released) and draws that mode's movement
// table into area of the canvas; the caller shows the area.
void showMoveMode(HWND window, int normalButtonId, int fastButtonId, KRVCCanvas& canvas, const RECT& area, int pack,
                  int weapon, bool highSpeed);
