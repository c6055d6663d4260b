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

namespace {

bool isTerrainTable(KRVMECChild child) {
  return child == KRVMECChild::LandList || child == KRVMECChild::LandMoveList || child == KRVMECChild::AvoidList ||
         child == KRVMECChild::TransportList;
}

// The screen rectangles of the shown windows among the kinds that pass the filter, but for the window itself.
template <class Filter>
std::vector<RECT> shownRects(KRVMECToolHost& host, HWND window, Filter keep) {
  static constexpr KRVMECChild kToolWindows[] = {
      KRVMECChild::Hq,         KRVMECChild::LandPalette, KRVMECChild::TroopPalette, KRVMECChild::BuildCount,
      KRVMECChild::TroopList,  KRVMECChild::WeaponList,  KRVMECChild::LabelList,    KRVMECChild::LandList,
      KRVMECChild::LandMoveList, KRVMECChild::AvoidList, KRVMECChild::TransportList};
  std::vector<RECT> rects;
  for (KRVMECChild child : kToolWindows) {
    HWND other = host.getChildHandle(child);
    if (!other || other == window || !IsWindowVisible(other) || !keep(child)) continue;
    RECT r;
    GetWindowRect(other, &r);
    rects.push_back(r);
  }
  return rects;
}

}  // namespace

std::vector<RECT> shownToolRects(KRVMECToolHost& host, HWND window, bool besidePalettes, bool withTerrainTables) {
  return shownRects(host, window, [&](KRVMECChild child) {
    if (!besidePalettes && (child == KRVMECChild::LandPalette || child == KRVMECChild::TroopPalette)) return false;
    return withTerrainTables || !isTerrainTable(child);
  });
}

std::vector<RECT> shownTerrainTableRects(KRVMECToolHost& host, HWND window) {
  return shownRects(host, window, isTerrainTable);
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

namespace {

// The screen rectangle of the area window's client area that lies in the work area.
RECT placementRect(HWND areaWindow) {
  RECT client;
  GetClientRect(areaWindow, &client);
  POINT origin{0, 0};
  ClientToScreen(areaWindow, &origin);
  // The client area may reach past the work area (a main window as large as the screen).
  RECT work;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  return RECT{origin.x, origin.y, std::min(origin.x + static_cast<int>(client.right), static_cast<int>(work.right)),
              std::min(origin.y + static_cast<int>(client.bottom), static_cast<int>(work.bottom))};
}

// A rectangle seen from the corner: mirrored so that the corner is the top-left one (its own
// inverse).
RECT fromCorner(const RECT& r, KRVMECCorner corner) {
  const bool right = corner == KRVMECCorner::TopRight || corner == KRVMECCorner::BottomRight;
  const bool bottom = corner == KRVMECCorner::BottomLeft || corner == KRVMECCorner::BottomRight;
  return RECT{right ? -r.right : r.left, bottom ? -r.bottom : r.top, right ? -r.left : r.right,
              bottom ? -r.top : r.bottom};
}

// The largest free rectangle of at most width x height whose top-left corner is (x, y), inside the
// area and clear of the taken rectangles; empty when (x, y) itself is taken. Where a taken
// rectangle lies both right of and below the corner, the cut that keeps more is made.
RECT freeRectAt(int x, int y, int width, int height, const RECT& area, const std::vector<RECT>& taken) {
  int w = std::min(width, static_cast<int>(area.right) - x), h = std::min(height, static_cast<int>(area.bottom) - y);
  for (bool cut = true; cut && w > 0 && h > 0;) {
    cut = false;
    for (const RECT& r : taken) {
      const RECT place{x, y, x + w, y + h};
      RECT both;
      if (!IntersectRect(&both, &place, &r)) continue;
      if (r.left <= x && r.top <= y) return RECT{x, y, x, y};
      const long long keepWidth = r.left > x ? static_cast<long long>(r.left - x) * h : -1;
      const long long keepHeight = r.top > y ? static_cast<long long>(w) * (r.top - y) : -1;
      if (keepWidth >= keepHeight) w = r.left - x;
      else h = r.top - y;
      cut = true;
    }
  }
  return RECT{x, y, x + std::max(w, 0), y + std::max(h, 0)};
}

}  // namespace

POINT firstPlacement(HWND areaWindow, HWND window, KRVMECCorner corner, int outerWidth, int outerHeight,
                     const std::vector<RECT>& taken) {
  if (!areaWindow || !IsWindow(areaWindow)) return POINT{0, 0};
  const RECT area = placementRect(areaWindow);
  POINT origin{area.left, area.top};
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

RECT firstPlacementRect(HWND areaWindow, HWND window, KRVMECCorner corner, int outerWidth, int outerHeight,
                        int minWidth, int minHeight, const std::vector<RECT>& taken,
                        const std::vector<RECT>& coverable) {
  std::vector<RECT> all = taken;
  all.insert(all.end(), coverable.begin(), coverable.end());
  const POINT at = firstPlacement(areaWindow, window, corner, outerWidth, outerHeight, all);
  RECT full{at.x, at.y, at.x + outerWidth, at.y + outerHeight};
  if (!areaWindow || !IsWindow(areaWindow)) return full;
  POINT screenAt = at;
  const bool child = window && (GetWindowLongPtrA(window, GWL_STYLE) & WS_CHILD) && GetParent(window);
  if (child) ClientToScreen(GetParent(window), &screenAt);
  const RECT screenFull{screenAt.x, screenAt.y, screenAt.x + outerWidth, screenAt.y + outerHeight};
  const RECT area = placementRect(areaWindow);
  RECT inside;
  if (coveredArea(screenFull, all) == 0 && IntersectRect(&inside, &screenFull, &area) && EqualRect(&inside, &screenFull))
    return full;
  // Seen from the corner, the places along the edges of the rectangles, as firstPlacement tries
  // them, at the smallest size: the free one nearest to the corner, so that the place beside it is
  // left to the next window; where none is free, the one that covers least of the coverable
  // rectangles and none of the taken ones.
  const RECT seenArea = fromCorner(area, corner);
  std::vector<RECT> seenTaken, seenAll;
  for (const RECT& r : taken) seenTaken.push_back(fromCorner(r, corner));
  for (const RECT& r : all) seenAll.push_back(fromCorner(r, corner));
  std::vector<int> xs{seenArea.left, seenArea.right - minWidth}, ys{seenArea.top, seenArea.bottom - minHeight};
  for (const RECT& r : seenAll) {
    xs.push_back(r.right);
    xs.push_back(r.left - minWidth);
    ys.push_back(r.bottom);
    ys.push_back(r.top - minHeight);
  }
  RECT best{0, 0, 0, 0};
  long long bestCovered = -1;
  int bestDistance = 0;
  for (int y : ys)
    for (int x : xs) {
      if (x < seenArea.left || y < seenArea.top || x >= seenArea.right || y >= seenArea.bottom) continue;
      const RECT place = freeRectAt(x, y, minWidth, minHeight, seenArea, seenTaken);
      if (place.right - place.left < minWidth || place.bottom - place.top < minHeight) continue;
      const long long covered = coveredArea(place, seenAll);
      const int distance = (x - seenArea.left) + (y - seenArea.top);
      if (bestCovered >= 0 && (covered > bestCovered || (covered == bestCovered && distance >= bestDistance))) continue;
      best = place;
      bestCovered = covered;
      bestDistance = distance;
    }
  if (bestCovered < 0) return full;
  RECT placed = fromCorner(best, corner);
  if (child) {
    POINT topLeft{placed.left, placed.top};
    ScreenToClient(GetParent(window), &topLeft);
    OffsetRect(&placed, topLeft.x - placed.left, topLeft.y - placed.top);
  }
  return placed;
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
