// Where a tool window stands before it has a saved placement: in one corner of the main window's
// client area, so that no window covers the caption or the menu bar and they do not all stack in
// one place.
#pragma once

#include "editor/windows/tools/tool_host.h"
#include "platform/core/win_types.h"
#include "windows/common/tool_frame.h"

enum class KRVMECCorner { TopLeft, TopRight, BottomLeft, BottomRight };

// The window in whose client area the tool windows first stand: the map window, so that none
// covers its scroll bars, else the main window.
HWND placementArea(KRVMECToolHost& host);

// The position of a window of the outer size in that corner of the area window's client area, in
// the coordinates the window is moved in (its parent's client area for a child window, else the
// screen); the desktop's top-left corner when there is no area window.
POINT firstPlacement(HWND areaWindow, HWND window, KRVMECCorner corner, int outerWidth, int outerHeight);
// The outer size of the window for a client area of the size, from its styles (exact even while the
// window is still too small to hold its frame).
SIZE outerSizeFor(HWND window, int clientWidth, int clientHeight);
// The saved position under the class name in section "WindowInfo", else the first placement.
POINT readToolPlacement(const char* className, HWND areaWindow, HWND window, KRVMECCorner corner, int outerWidth,
                        int outerHeight);
// The saved rectangle (left, top, right, bottom) under the class name, else the first placement
// with the default outer size.
RECT readToolRect(const char* className, HWND areaWindow, HWND window, KRVMECCorner corner, int outerWidth, int outerHeight);
