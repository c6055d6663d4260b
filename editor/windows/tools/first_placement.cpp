#include "editor/windows/tools/first_placement.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "framework/window/window.h"
#include "platform/core/rect.h"
#include "platform/core/window.h"
#include "platform/ui/desktop.h"
#include "platform/ui/window_manager.h"

HWND placementArea(KRVMECToolHost& host) {
  HWND map = host.getChildHandle(KRVMECChild::Map);
  return map ? map : host.getMainHandle();
}

std::vector<RECT> shownToolRects(KRVMECToolHost& host, HWND window, bool besidePalettes) {
  static constexpr KRVMECChild kToolWindows[] = {
      KRVMECChild::Hq,         KRVMECChild::LandPalette, KRVMECChild::TroopPalette, KRVMECChild::BuildCount,
      KRVMECChild::TroopList,  KRVMECChild::WeaponList,  KRVMECChild::LabelList,    KRVMECChild::LandList,
      KRVMECChild::LandMoveList, KRVMECChild::AvoidList, KRVMECChild::TransportList};
  std::vector<RECT> rects;
  for (KRVMECChild child : kToolWindows) {
    HWND other = host.getChildHandle(child);
    if (!other || other == window || !IsWindowVisible(other)) continue;
    if (!besidePalettes && (child == KRVMECChild::LandPalette || child == KRVMECChild::TroopPalette)) continue;
    RECT r;
    GetWindowRect(other, &r);
    rects.push_back(r);
  }
  return rects;
}

namespace {

// The two palettes take turns, each shown only in its own edit mode, so they share their corner.
bool isPalette(const char* className) {
  return std::strcmp(className, "KRVMEC_LANDPALETTEWINDOW_CNAME") == 0 ||
         std::strcmp(className, "KRVMEC_TROOPPALETTEWINDOW_CNAME") == 0;
}

// How much of the taken rectangles the place covers.
long long coveredArea(const RECT& place, const std::vector<RECT>& taken) {
  long long covered = 0;
  RECT both;
  for (const RECT& r : taken)
    if (IntersectRect(&both, &place, &r)) covered += static_cast<long long>(both.right - both.left) * (both.bottom - both.top);
  return covered;
}

}  // namespace

POINT firstPlacement(HWND areaWindow, HWND window, KRVMECCorner corner, int outerWidth, int outerHeight,
                     const std::vector<RECT>& taken) {
  if (!areaWindow || !IsWindow(areaWindow)) return POINT{0, 0};
  RECT client;
  GetClientRect(areaWindow, &client);
  POINT origin{0, 0};
  ClientToScreen(areaWindow, &origin);
  // The client area may reach past the work area (a main window as large as the screen).
  RECT work;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  const RECT area{origin.x, origin.y, std::min(origin.x + static_cast<int>(client.right), static_cast<int>(work.right)),
                  std::min(origin.y + static_cast<int>(client.bottom), static_cast<int>(work.bottom))};
  const bool right = corner == KRVMECCorner::TopRight || corner == KRVMECCorner::BottomRight;
  const bool bottom = corner == KRVMECCorner::BottomLeft || corner == KRVMECCorner::BottomRight;
  // A window larger than the client area keeps its top-left corner inside it.
  const int cornerX = std::max(right ? static_cast<int>(area.right) - outerWidth : origin.x, origin.x);
  const int cornerY = std::max(bottom ? static_cast<int>(area.bottom) - outerHeight : origin.y, origin.y);
  POINT at{cornerX, cornerY};
  long long leastCovered = coveredArea(RECT{cornerX, cornerY, cornerX + outerWidth, cornerY + outerHeight}, taken);
  if (leastCovered > 0) {
    // Beside the windows there: on the corner's own lines or along an edge of one of them, the
    // place that covers least of them, the nearest to the corner of those.
    std::vector<int> xs{cornerX}, ys{cornerY};
    for (const RECT& r : taken) {
      xs.push_back(right ? r.left - outerWidth : r.right);
      ys.push_back(bottom ? r.top - outerHeight : r.bottom);
    }
    int nearest = 0;
    for (int y : ys) {
      for (int x : xs) {
        const RECT place{x, y, x + outerWidth, y + outerHeight};
        if (place.left < area.left || place.top < area.top || place.right > area.right || place.bottom > area.bottom)
          continue;
        const long long covered = coveredArea(place, taken);
        const int distance = std::abs(x - cornerX) + std::abs(y - cornerY);
        if (covered < leastCovered || (covered == leastCovered && distance < nearest)) {
          leastCovered = covered;
          nearest = distance;
          at = POINT{x, y};
        }
      }
    }
  }
  if (window && (GetWindowLongPtrA(window, GWL_STYLE) & WS_CHILD) && GetParent(window)) ScreenToClient(GetParent(window), &at);
  return at;
}

SIZE outerSizeFor(HWND window, int clientWidth, int clientHeight) {
  RECT frame{0, 0, clientWidth, clientHeight};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrA(window, GWL_EXSTYLE)));
  return SIZE{frame.right - frame.left, frame.bottom - frame.top};
}

POINT readToolPlacement(const char* className, KRVMECToolHost& host, HWND window, KRVMECCorner corner, int outerWidth,
                        int outerHeight) {
  const POINT first =
      firstPlacement(placementArea(host), window, corner, outerWidth, outerHeight,
                     shownToolRects(host, window, !isPalette(className)));
  return POINT{qkCWindow::readPlacementValue(className, "WindowPosLeft", first.x),
               qkCWindow::readPlacementValue(className, "WindowPosTop", first.y)};
}

RECT readToolRect(const char* className, KRVMECToolHost& host, HWND window, KRVMECCorner corner, int outerWidth,
                  int outerHeight) {
  const POINT at = readToolPlacement(className, host, window, corner, outerWidth, outerHeight);
  return RECT{at.x, at.y, qkCWindow::readPlacementValue(className, "WindowPosRight", at.x + outerWidth),
              qkCWindow::readPlacementValue(className, "WindowPosBottom", at.y + outerHeight)};
}

void keepInParentClient(HWND window, int& left, int& top, int outerWidth, int outerHeight) {
  if (!window || !(GetWindowLongPtrA(window, GWL_STYLE) & WS_CHILD)) return;
  HWND parent = GetParent(window);
  RECT client;
  if (!parent || !GetClientRect(parent, &client)) return;
  left = std::max(std::min(left, static_cast<int>(client.right) - outerWidth), 0);
  top = std::max(std::min(top, static_cast<int>(client.bottom) - outerHeight), 0);
}

void keepCaptionInParent(HWND window, RECT& dragged) {
  if (!window || !(GetWindowLongPtrA(window, GWL_STYLE) & WS_CHILD)) return;
  HWND parent = GetParent(window);
  RECT client;
  if (!parent || !GetClientRect(parent, &client)) return;
  POINT origin{0, 0};
  ClientToScreen(parent, &origin);
  const int top = origin.y, bottom = origin.y + static_cast<int>(client.bottom);
  const int left = origin.x, right = origin.x + static_cast<int>(client.right);
  const int caption = GetSystemMetrics(SM_CYSMCAPTION);
  int dx = 0, dy = 0;
  if (dragged.top > bottom - caption) dy = bottom - caption - dragged.top;
  if (dragged.top + dy < top) dy = top - dragged.top;
  if (dragged.left > right - 30) dx = right - 30 - dragged.left;
  if (dragged.right + dx < left + 30) dx = left + 30 - dragged.right;
  OffsetRect(&dragged, dx, dy);
}
