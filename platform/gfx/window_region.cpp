// Window regions: the shape of a window, kept by the window layer as rectangles.
#include <vector>

#include "platform/core/paint.h"
#include "platform/core/window.h"
#include "platform/gfx/objects.h"

using namespace platform::gfx;

int SetWindowRgn(HWND window, HRGN region, BOOL redraw) {
  std::vector<RECT> rects;
  RegionObject* r = region ? regionOf(region) : nullptr;
  if (region && !r) return 0;
  if (r) rects = r->region.rects();
  if (!platform::setWindowShape(window, r ? &rects : nullptr)) return 0;
  // The window owns the region from here on, as the caller may not use it again.
  if (region) DeleteObject(region);
  if (redraw) InvalidateRect(window, nullptr, TRUE);
  return 1;
}

int GetWindowRgn(HWND window, HRGN region) {
  RegionObject* r = regionOf(region);
  std::vector<RECT> rects;
  if (!r || !platform::getWindowShape(window, rects)) return ERROR;
  Region shape;
  for (const RECT& rect : rects) shape = shape.united(Region(rect));
  r->region = shape;
  return shape.empty() ? NULLREGION : shape.rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
