// Where a tool window stands before it has a saved placement: in one corner of the main window's
// client area, so that no window covers the caption or the menu bar and they do not all stack in
// one place.
#pragma once

#include "platform/core/win_types.h"

enum class KRVMECCorner { TopLeft, TopRight, BottomLeft, BottomRight };

// The screen position of a window of the outer size in that corner of the main window's client
// area; the desktop's top-left corner when there is no main window.
POINT firstPlacement(HWND mainWindow, KRVMECCorner corner, int outerWidth, int outerHeight);
// The saved position under the class name in section "WindowInfo", else the first placement.
POINT readToolPlacement(const char* className, HWND mainWindow, KRVMECCorner corner, int outerWidth, int outerHeight);
