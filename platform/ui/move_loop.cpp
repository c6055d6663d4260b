// The caption drag: the window follows the pointer until the button is released. WM_MOVING lets
// the window change the rectangle it is about to take.
#include "platform/core/rect.h"
#include "platform/ui/window_manager.h"
#include "platform/ui/window_manager_internal.h"

namespace platform::ui::detail {

void runMoveLoop(HWND window, POINT start) {
  RECT startRect;
  if (!GetWindowRect(window, &startRect)) return;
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
      RECT r = startRect;
      OffsetRect(&r, msg.pt.x - start.x, msg.pt.y - start.y);
      SendMessageA(window, WM_MOVING, 0, reinterpret_cast<LPARAM>(&r));
      POINT topLeft{r.left, r.top};
      if (parent) ScreenToClient(parent, &topLeft);
      SetWindowPos(window, nullptr, topLeft.x, topLeft.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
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

}  // namespace platform::ui::detail
