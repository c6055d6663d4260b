// The virtual desktop: its size, the system metrics, the work area and what the graphics layer
// needs to draw windows where they are seen.
#pragma once

#include <vector>

#include "platform/core/window.h"

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXCURSOR = 13;
constexpr int SM_CYCURSOR = 14;
constexpr int SM_CYMENU = 15;
constexpr int SM_CXFULLSCREEN = 16;
constexpr int SM_CYFULLSCREEN = 17;
constexpr int SM_CXMIN = 28;
constexpr int SM_CYMIN = 29;
constexpr int SM_CXSIZE = 30;
constexpr int SM_CYSIZE = 31;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;
constexpr int SM_CXFIXEDFRAME = SM_CXDLGFRAME;
constexpr int SM_CYFIXEDFRAME = SM_CYDLGFRAME;
constexpr int SM_CXSIZEFRAME = SM_CXFRAME;
constexpr int SM_CYSIZEFRAME = SM_CYFRAME;
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYEDGE = 46;
constexpr int SM_CYSMCAPTION = 51;
constexpr int SM_CXMAXIMIZED = 61;
constexpr int SM_CYMAXIMIZED = 62;
constexpr int SM_CXDRAG = 68;
constexpr int SM_CYDRAG = 69;
constexpr int SM_CMONITORS = 80;

int GetSystemMetrics(int index);

constexpr UINT SPI_GETSCREENSAVEACTIVE = 0x0010;
constexpr UINT SPI_SETSCREENSAVEACTIVE = 0x0011;
constexpr UINT SPI_GETWORKAREA = 0x0030;
constexpr UINT SPIF_UPDATEINIFILE = 0x0001;
constexpr UINT SPIF_SENDCHANGE = 0x0002;
// SPI_GETWORKAREA: the work area (the whole desktop: there is no task bar) into *(RECT*)param.
// SPI_GETSCREENSAVEACTIVE: whether the screen saver may start, into *(BOOL*)param.
// SPI_SETSCREENSAVEACTIVE: uiParam allows (TRUE) or stops (FALSE) it; the host's screen saver
// follows while the program runs and is the host's own again when it ends, so winIni changes nothing.
BOOL SystemParametersInfoA(UINT action, UINT uiParam, void* param, UINT winIni);

constexpr UINT GetDoubleClickTime() { return 500; }

namespace platform::ui {

constexpr int kMinimumDesktopWidth = 800;
constexpr int kMinimumDesktopHeight = 600;

// Whether the program lets the host's screen saver start (SPI_SETSCREENSAVEACTIVE); the backend
// follows it.
bool isScreenSaverAllowed();

// Sets the desktop size, never below 800 x 600; existing windows stay where they are.
void setDesktopSize(int width, int height);

// The backend tells the program whether its desktop has the user's attention; windows learn it
// through WM_ACTIVATEAPP.
void setApplicationActive(bool active);

// The part of a window that is seen, as screen rectangles: clipped to its ancestors' client areas,
// without its children when it has WS_CLIPCHILDREN and without the siblings above it when it has
// WS_CLIPSIBLINGS. clientOnly leaves out the frame. Top-level windows do not clip each other: each
// draws into its own surface. Nor do layers (below) clip anything: the windows beneath a layer
// draw under it too.
std::vector<RECT> visibleRects(HWND window, bool clientOnly);

// A layer is a child window with a shape (a window region): it and its descendants draw into a
// surface of its own, which the compositor lays over the picture through the shape, so that what
// lies beneath shows between the dots of a dotted shadow.
bool isLayer(HWND window);

// The window whose surface a window draws into: the nearest layer among the window and its
// ancestors, else its top-level window. Null for a window that does not exist.
HWND surfaceOwnerOf(HWND window);

// Where a visible layer is seen, as screen rectangles: its window rectangle clipped to its
// ancestors' client areas, without the windows above it (other layers aside, as they are laid over
// it in turn). Its own descendants draw into it and take nothing away.
std::vector<RECT> layerRects(HWND layer);

// Top-level windows from the bottom to the top, as the compositor draws them (visible ones only).
std::vector<HWND> topLevelWindowsBottomUp();

}  // namespace platform::ui
