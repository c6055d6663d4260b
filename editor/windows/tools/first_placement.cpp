#include "editor/windows/tools/first_placement.h"

#include <algorithm>

#include "framework/window/window.h"
#include "platform/core/window.h"
#include "platform/ui/desktop.h"
#include "platform/ui/window_manager.h"

HWND placementArea(KRVMECToolHost& host) {
  HWND map = host.getChildHandle(KRVMECChild::Map);
  return map ? map : host.getMainHandle();
}

POINT firstPlacement(HWND areaWindow, HWND window, KRVMECCorner corner, int outerWidth, int outerHeight) {
  if (!areaWindow || !IsWindow(areaWindow)) return POINT{0, 0};
  RECT client;
  GetClientRect(areaWindow, &client);
  POINT origin{0, 0};
  ClientToScreen(areaWindow, &origin);
  const bool right = corner == KRVMECCorner::TopRight || corner == KRVMECCorner::BottomRight;
  const bool bottom = corner == KRVMECCorner::BottomLeft || corner == KRVMECCorner::BottomRight;
  // A window larger than the client area keeps its top-left corner inside it.
  int x = origin.x + (right ? std::max(0, static_cast<int>(client.right) - outerWidth) : 0);
  int y = origin.y + (bottom ? std::max(0, static_cast<int>(client.bottom) - outerHeight) : 0);
  // The client area may reach past the work area (a main window as large as the screen).
  RECT work;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  x = std::max(std::min(x, static_cast<int>(work.right) - outerWidth), origin.x);
  y = std::max(std::min(y, static_cast<int>(work.bottom) - outerHeight), origin.y);
  POINT at{x, y};
  if (window && (GetWindowLongPtrA(window, GWL_STYLE) & WS_CHILD) && GetParent(window)) ScreenToClient(GetParent(window), &at);
  return at;
}

SIZE outerSizeFor(HWND window, int clientWidth, int clientHeight) {
  RECT frame{0, 0, clientWidth, clientHeight};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrA(window, GWL_EXSTYLE)));
  return SIZE{frame.right - frame.left, frame.bottom - frame.top};
}

POINT readToolPlacement(const char* className, HWND areaWindow, HWND window, KRVMECCorner corner, int outerWidth,
                        int outerHeight) {
  const POINT first = firstPlacement(areaWindow, window, corner, outerWidth, outerHeight);
  return POINT{qkCWindow::readPlacementValue(className, "WindowPosLeft", first.x),
               qkCWindow::readPlacementValue(className, "WindowPosTop", first.y)};
}

RECT readToolRect(const char* className, HWND areaWindow, HWND window, KRVMECCorner corner, int outerWidth, int outerHeight) {
  const POINT at = readToolPlacement(className, areaWindow, window, corner, outerWidth, outerHeight);
  return RECT{at.x, at.y, qkCWindow::readPlacementValue(className, "WindowPosRight", at.x + outerWidth),
              qkCWindow::readPlacementValue(className, "WindowPosBottom", at.y + outerHeight)};
}
