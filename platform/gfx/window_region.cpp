// Window regions: the shape of a window, kept by the window layer as rectangles.
#include <vector>

#include "platform/core/paint.h"
#include "platform/core/rect.h"
#include "platform/core/window.h"
#include "platform/gfx/objects.h"

using namespace platform::gfx;

namespace {

BOOL collectWindow(HWND window, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

// A shape decides whether a child window draws into a surface of its own, laid over what lies
// beneath it, or into its parent's: the child, its descendants and the windows beneath it in its
// parent all draw their part of its rectangle again.
void redrawChildArea(HWND child) {
  HWND parent = GetAncestor(child, GA_PARENT);
  RECT area;
  if (!parent || !GetWindowRect(child, &area)) return;
  std::vector<HWND> windows{parent};
  EnumChildWindows(parent, collectWindow, reinterpret_cast<LPARAM>(&windows));
  for (HWND w : windows) {
    RECT client, overlap;
    if (!IsWindowVisible(w) || !GetClientRect(w, &client)) continue;
    MapWindowPoints(w, nullptr, reinterpret_cast<POINT*>(&client), 2);
    if (!IntersectRect(&overlap, &area, &client)) continue;
    OffsetRect(&overlap, -client.left, -client.top);
    InvalidateRect(w, &overlap, TRUE);
  }
}

}  // namespace

int SetWindowRgn(HWND window, HRGN region, BOOL redraw) {
  std::vector<RECT> rects;
  RegionObject* r = region ? regionOf(region) : nullptr;
  if (region && !r) return 0;
  if (r) rects = r->region.rects();
  if (!platform::setWindowShape(window, r ? &rects : nullptr)) return 0;
  // The window owns the region from here on, as the caller may not use it again.
  if (region) DeleteObject(region);
  if (redraw && (GetWindowLongA(window, GWL_STYLE) & WS_CHILD) && IsWindowVisible(window))
    redrawChildArea(window);
  else if (redraw)
    InvalidateRect(window, nullptr, TRUE);
  return 1;
}

int GetWindowRgn(HWND window, HRGN region) {
  RegionObject* r = regionOf(region);
  std::vector<RECT> rects;
  if (!r || !platform::getWindowShape(window, rects)) return ERROR;
  Region shape = Region::fromRects(rects);
  r->region = shape;
  return shape.empty() ? NULLREGION : shape.rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
