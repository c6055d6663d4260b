// What the window manager's files share among themselves.
#pragma once

#include <vector>

#include "platform/core/window_state.h"

namespace platform::ui::detail {

// Thickness of the border or frame alone.
int frameThickness(DWORD style, DWORD exStyle);
// Thickness of the frame, caption, menu and scroll bars on each side for a window of this style.
RECT nonClientInsets(DWORD style, DWORD exStyle, bool hasMenu);
// Moves a window in its siblings' z-order (lock held): HWND_TOP, HWND_BOTTOM, HWND_TOPMOST,
// HWND_NOTOPMOST or after a sibling; a top-level window takes its owned windows along above it.
void reorderLocked(platform::detail::Window& w, HWND insertAfter);
// The default WM_NCHITTEST answer for a screen point.
LRESULT defaultHitTest(HWND window, POINT screenPoint);
// Asks the window for its client area (WM_NCCALCSIZE) and stores it.
void recalculateClient(HWND window);
// Makes a top-level window the active one (null: none), with the messages that go with it.
void activate(HWND window, WORD how);
// Passes activation on when the active window is hidden or destroyed: to its owner when it can
// take it, else to the topmost other visible and enabled top-level window.
void activateOtherThan(HWND window);
// A press on a window that a modal loop holds disabled brings that loop's box (the topmost window
// of its thread that the held window owns and that can be active) to the front and activates it,
// so that the player sees what holds the window.
void activateModalBoxHolding(HWND pressed);
// A child window with a caption of its own (a floating window inside its parent) that is shown,
// raised or brought to the foreground becomes the one the keyboard goes to: the focus moves to its
// first tab stop (or to the window itself) unless it is already inside it. Its caption then shows
// it active, as a top-level window's does.
void activateCaptionedChild(HWND window);
// Every visible window under a screen area, except skip and its descendants, repaints that part.
void exposeScreenArea(const RECT& area, HWND skip);
// The deepest window at a screen point, passing over disabled children and the skipped windows
// (lock held).
HWND windowAtLocked(POINT point, const std::vector<HWND>& skipped);
// Runs the caption drag loop of a window.
void runMoveLoop(HWND window, POINT start);
// The border drag of a sizeable window: edge is a WMSZ_* value.
void runSizeLoop(HWND window, WPARAM edge, POINT start);
// Installs the input cooker in the message queues (once).
void installInputCooker();

}  // namespace platform::ui::detail
