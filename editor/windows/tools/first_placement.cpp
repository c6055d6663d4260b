#include "editor/windows/tools/first_placement.h"

#include <algorithm>

#include "framework/window/window.h"
#include "platform/core/window.h"

POINT firstPlacement(HWND mainWindow, KRVMECCorner corner, int outerWidth, int outerHeight) {
  if (!mainWindow || !IsWindow(mainWindow)) return POINT{0, 0};
  RECT client;
  GetClientRect(mainWindow, &client);
  POINT origin{0, 0};
  ClientToScreen(mainWindow, &origin);
  const bool right = corner == KRVMECCorner::TopRight || corner == KRVMECCorner::BottomRight;
  const bool bottom = corner == KRVMECCorner::BottomLeft || corner == KRVMECCorner::BottomRight;
  // A window larger than the client area keeps its top-left corner inside it.
  const int x = right ? std::max(0, static_cast<int>(client.right) - outerWidth) : 0;
  const int y = bottom ? std::max(0, static_cast<int>(client.bottom) - outerHeight) : 0;
  return POINT{origin.x + x, origin.y + y};
}

POINT readToolPlacement(const char* className, HWND mainWindow, KRVMECCorner corner, int outerWidth, int outerHeight) {
  const POINT first = firstPlacement(mainWindow, corner, outerWidth, outerHeight);
  return POINT{qkCWindow::readPlacementValue(className, "WindowPosLeft", first.x),
               qkCWindow::readPlacementValue(className, "WindowPosTop", first.y)};
}
