// The caption drag: the window follows the pointer until the button is released. WM_MOVING lets
// the window change the rectangle it is about to take. The border drag of a sizeable window works
// the same way with WM_SIZING, within the window's minimum tracking size.
#include <algorithm>
#include <functional>

#include "platform/core/rect.h"
#include "platform/ui/window_manager.h"
#include "platform/ui/window_manager_internal.h"

namespace platform::ui::detail {

namespace {

// Follows the pointer while the button is held: each move gives the rectangle for the pointer's
// offset from the start, which the window may change (notice, with noticeParam) before it takes
// it. The release or Escape ends the drag.
void runDragLoop(HWND window, POINT start, UINT notice, WPARAM noticeParam, bool resize,
                 const std::function<RECT(int dx, int dy)>& rectFor) {
  HWND parent = (GetWindowLongPtrA(window, GWL_STYLE) & WS_CHILD) ? GetParent(window) : nullptr;
  SendMessageA(window, WM_ENTERSIZEMOVE, 0, 0);
  SetCapture(window);
  MSG msg;
  while (GetCapture() == window && IsWindow(window)) {
    BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (got < 0) continue;
    if (msg.message == WM_MOUSEMOVE && msg.hwnd == window) {
      RECT r = rectFor(msg.pt.x - start.x, msg.pt.y - start.y);
      SendMessageA(window, notice, noticeParam, reinterpret_cast<LPARAM>(&r));
      POINT topLeft{r.left, r.top};
      if (parent) ScreenToClient(parent, &topLeft);
      SetWindowPos(window, nullptr, topLeft.x, topLeft.y, r.right - r.left, r.bottom - r.top,
                   (resize ? 0 : SWP_NOSIZE) | SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (msg.message == WM_LBUTTONUP || (msg.message == WM_KEYDOWN && msg.wParam == static_cast<WPARAM>(VK_ESCAPE))) {
      break;
    } else {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  if (GetCapture() == window) ReleaseCapture();
  if (IsWindow(window)) SendMessageA(window, WM_EXITSIZEMOVE, 0, 0);
}

}  // namespace

void runMoveLoop(HWND window, POINT start) {
  RECT startRect;
  if (!GetWindowRect(window, &startRect)) return;
  runDragLoop(window, start, WM_MOVING, 0, false, [&startRect](int dx, int dy) {
    RECT r = startRect;
    OffsetRect(&r, dx, dy);
    return r;
  });
}

namespace {

// The dragged edges moved by (dx, dy), no smaller than the minimum size.
RECT sizedRect(const RECT& start, WPARAM edge, int dx, int dy, POINT minimum) {
  RECT r = start;
  const bool left = edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT;
  const bool right = edge == WMSZ_RIGHT || edge == WMSZ_TOPRIGHT || edge == WMSZ_BOTTOMRIGHT;
  const bool top = edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT;
  const bool bottom = edge == WMSZ_BOTTOM || edge == WMSZ_BOTTOMLEFT || edge == WMSZ_BOTTOMRIGHT;
  if (left) r.left = std::min(start.left + dx, start.right - minimum.x);
  if (right) r.right = std::max(start.right + dx, start.left + minimum.x);
  if (top) r.top = std::min(start.top + dy, start.bottom - minimum.y);
  if (bottom) r.bottom = std::max(start.bottom + dy, start.top + minimum.y);
  return r;
}

}  // namespace

void runSizeLoop(HWND window, WPARAM edge, POINT start) {
  RECT startRect;
  if (edge < WMSZ_LEFT || edge > WMSZ_BOTTOMRIGHT || !GetWindowRect(window, &startRect)) return;
  MINMAXINFO limits{};
  limits.ptMinTrackSize = POINT{1, 1};
  SendMessageA(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  // The window may snap the rectangle (whole rows of a list, say) before it is taken.
  runDragLoop(window, start, WM_SIZING, edge, true,
              [&](int dx, int dy) { return sizedRect(startRect, edge, dx, dy, limits.ptMinTrackSize); });
}

}  // namespace platform::ui::detail
