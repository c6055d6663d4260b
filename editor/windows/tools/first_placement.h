// Where a tool window stands before it has a saved placement: in one corner of the map window's
// client area, so that no window covers the caption, the menu bar or the map's scroll bars; when
// tool windows already shown stand there, beside them.
#pragma once

#include <vector>

#include "editor/windows/tools/tool_host.h"
#include "platform/core/win_types.h"
#include "windows/common/tool_frame.h"

enum class KRVMECCorner { TopLeft, TopRight, BottomLeft, BottomRight };

// The window in whose client area the tool windows first stand: the map window, so that none
// covers its scroll bars, else the main window.
HWND placementArea(KRVMECToolHost& host);
// The screen rectangles of the host's tool windows that are shown, but for the window itself and,
// unless besidePalettes, the two palettes, and unless withTerrainTables, the four terrain tables.
std::vector<RECT> shownToolRects(KRVMECToolHost& host, HWND window, bool besidePalettes, bool withTerrainTables = true);
// The screen rectangles of the terrain tables that are shown, but for the window itself.
std::vector<RECT> shownTerrainTableRects(KRVMECToolHost& host, HWND window);

// The position of a window of the outer size in that corner of the area window's client area, in
// the coordinates the window is moved in (its parent's client area for a child window, else the
// screen); the desktop's top-left corner when there is no area window. When the corner place
// overlaps some of the taken screen rectangles, the window goes beside them (below or left of them
// from a top or right corner, and so on), inside the area: to the place that covers least of them,
// the nearest to the corner of those, so that it covers none where there is room.
POINT firstPlacement(HWND areaWindow, HWND window, KRVMECCorner corner, int outerWidth, int outerHeight,
                     const std::vector<RECT>& taken = {});
// The rectangle of a window that can be made smaller (a table that scrolls): its full size where
// firstPlacement puts it when that place covers none of the taken and coverable rectangles; else
// minWidth x minHeight, at the place beside them nearest to the corner that is free, so that the
// rest is left to the windows opened next; where none is free, at the one that covers none of the
// taken rectangles and least of the coverable ones; only where there is none either, the full size
// where firstPlacement puts it. In the coordinates the window is moved in.
RECT firstPlacementRect(HWND areaWindow, HWND window, KRVMECCorner corner, int outerWidth, int outerHeight,
                        int minWidth, int minHeight, const std::vector<RECT>& taken,
                        const std::vector<RECT>& coverable = {});
// The outer size of the window for a client area of the size, from its styles (exact even while the
// window is still too small to hold its frame).
SIZE outerSizeFor(HWND window, int clientWidth, int clientHeight);
// The saved position under the class name in section "WindowInfo", else the first placement among
// the host's shown tool windows.
POINT readToolPlacement(const char* className, KRVMECToolHost& host, HWND window, KRVMECCorner corner, int outerWidth,
                        int outerHeight);
// The saved rectangle (left, top, right, bottom) under the class name, else the first placement
// with the default outer size.
RECT readToolRect(const char* className, KRVMECToolHost& host, HWND window, KRVMECCorner corner, int outerWidth,
                  int outerHeight);
// Moves the position (in the parent's client coordinates) of a child window of the outer size so
// that the whole window lies in its parent's client area; one larger than the area keeps its top
// left corner, with the caption, inside it. A window that is not a child is left alone.
void keepInParentClient(HWND window, int& left, int& top, int outerWidth, int outerHeight);
// WM_MOVING of a tool window inside the main window: the dragged screen rectangle is moved so that
// the caption stays within the parent's client area (at least 30 pixels of it across, its whole
// height below the client area's top). Dragged higher, the caption slid under the menu bar, and
// nothing was left to take hold of the window by. A window that is not a child is left alone.
void keepCaptionInParent(HWND window, RECT& dragged);
