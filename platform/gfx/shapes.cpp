// Rectangles, lines, pixels and 3-D edges.
#include <algorithm>
#include <cstdlib>

#include "platform/gfx/raster.h"

using namespace platform::gfx;

namespace {

// A brush given as a system colour index + 1, as class backgrounds are, stands for that colour.
BrushObject* brushOrSystemColour(HBRUSH brush) {
  auto value = reinterpret_cast<std::uintptr_t>(brush);
  // Value 1 means colour index 0, which keeps 0 free for a null handle. Real brush handles have to
  // lie above this range, or they would be taken for colours.
  if (value >= 1 && value <= COLOR_INACTIVECAPTIONTEXT + 1) brush = GetSysColorBrush(static_cast<int>(value - 1));
  return brushOf(brush);
}

// On false, rgb is not written, so callers may read it only after true. A null brush gives false
// just as a missing one does.
bool brushColour(DcObject* d, BrushObject* brush, std::uint32_t& rgb) {
  Surface* s = d->surface();
  if (!s || !brush || brush->style == BS_NULL) return false;
  rgb = storedRgb(*s, brush->color);
  return true;
}

void fillLogical(DcObject* d, const RECT& r, std::uint32_t rgb) {
  if (r.left >= r.right || r.top >= r.bottom) return;
  fillDeviceRect(d, toDevice(d, r), rgb);
}

// A one-pixel frame just inside r.
void frameLogical(DcObject* d, const RECT& r, std::uint32_t rgb) {
  if (r.left >= r.right || r.top >= r.bottom) return;
  // The sides overlap at the corners, which is harmless as they share one colour. A rectangle one
  // pixel high or wide is simply filled.
  fillLogical(d, RECT{r.left, r.top, r.right, r.top + 1}, rgb);
  fillLogical(d, RECT{r.left, r.bottom - 1, r.right, r.bottom}, rgb);
  fillLogical(d, RECT{r.left, r.top, r.left + 1, r.bottom}, rgb);
  fillLogical(d, RECT{r.right - 1, r.top, r.right, r.bottom}, rgb);
}

void plot(DcObject* d, int x, int y, int width, std::uint32_t rgb) {
  // The pen is a square around the point: width 3 at x = 10 covers 9 to 11, and width 2 covers 9
  // and 10.
  int half = width / 2;
  fillLogical(d, RECT{x - half, y - half, x - half + width, y - half + width}, rgb);
}

// Every pixel from (x0, y0) towards (x1, y1), the end pixel left out as the system does.
void line(DcObject* d, int x0, int y0, int x1, int y1) {
  PenObject* pen = d->state.pen;
  Surface* s = d->surface();
  if (!pen || pen->style == PS_NULL || !s) return;
  std::uint32_t rgb = storedRgb(*s, pen->color);
  // Bresenham's integer line: dy is held negative, and error tells which axis is due for a step.
  // From (0,0) to (3,1) it starts at 3 - 1 = 2 and plots (0,0), (1,0) and (2,1).
  int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  int stepX = x0 < x1 ? 1 : -1, stepY = y0 < y1 ? 1 : -1;
  int error = dx + dy;
  // Testing before plotting is what leaves out the end pixel; a line whose ends coincide draws
  // nothing.
  while (x0 != x1 || y0 != y1) {
    plot(d, x0, y0, pen->width, rgb);
    // Both tests use this one value, taken before either step changes error, so a diagonal move
    // can happen in a single pass.
    int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x0 += stepX;
    }
    if (twice <= dx) {
      error += dx;
      y0 += stepY;
    }
  }
}

}  // namespace

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  DcObject* d = dcOf(dc);
  std::uint32_t rgb;
  // The result is 0 for a null brush as well, not only for a bad DC or rectangle.
  if (!d || !rect || !brushColour(d, brushOrSystemColour(brush), rgb)) return 0;
  fillLogical(d, *rect, rgb);
  return 1;
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
  DcObject* d = dcOf(dc);
  std::uint32_t rgb;
  if (!d || !rect || !brushColour(d, brushOrSystemColour(brush), rgb)) return 0;
  frameLogical(d, *rect, rgb);
  return 1;
}

BOOL InvertRect(HDC dc, const RECT* rect) {
  DcObject* d = dcOf(dc);
  if (!d || !rect) return FALSE;
  // Inversion depends on the destination alone, so the pattern is passed as 0. An empty rectangle
  // is skipped but still reported as success.
  if (rect->left < rect->right && rect->top < rect->bottom) ropDeviceRect(d, toDevice(d, *rect), DSTINVERT, 0);
  return TRUE;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
  DcObject* d = dcOf(dc);
  if (!d || !d->surface()) return FALSE;
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  RECT r{left, top, right, bottom};
  std::uint32_t rgb;
  PenObject* pen = d->state.pen;
  bool framed = pen && pen->style != PS_NULL;
  if (brushColour(d, d->state.brush, rgb))
    fillLogical(d, framed ? RECT{left + 1, top + 1, right - 1, bottom - 1} : r, rgb);
  if (framed) frameLogical(d, r, storedRgb(*d->surface(), pen->color));
  return TRUE;
}

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous) {
  DcObject* d = dcOf(dc);
  if (!d) return FALSE;
  // The old position is handed out before it is replaced.
  if (previous) *previous = d->state.position;
  d->state.position = POINT{x, y};
  return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
  DcObject* d = dcOf(dc);
  if (!d) return FALSE;
  line(d, d->state.position.x, d->state.position.y, x, y);
  // The position moves even when the pen draws nothing. As the end pixel was left out, the next
  // LineTo starts by plotting it, so joints are not drawn twice.
  d->state.position = POINT{x, y};
  return TRUE;
}

BOOL Polyline(HDC dc, const POINT* points, int count) {
  DcObject* d = dcOf(dc);
  if (!d || !points || count < 2) return FALSE;
  // The segments come from the array alone: the current position is neither read nor moved, and
  // the last point stays unplotted.
  for (int i = 1; i < count; ++i) line(d, points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
  return TRUE;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour) {
  DcObject* d = dcOf(dc);
  Surface* s = d ? d->surface() : nullptr;
  if (!s) return CLR_INVALID;
  POINT p = toDevice(d, x, y);
  // The surface's pixel methods do not check x, so this test has to come before any access.
  if (!d->drawableArea().contains(p.x, p.y)) return CLR_INVALID;
  std::uint32_t rgb = storedRgb(*s, colour);
  // On a mono surface storedRgb has already reduced the colour to black or white, so any non-zero
  // value means index 1.
  if (s->format() == PixelFormat::Mono1) s->setIndex(p.x, p.y, rgb ? 1 : 0);
  else s->setRgb(p.x, p.y, rgb);
  // Reading back returns the colour as stored, which may differ from the one asked for: red 100 in
  // a 5-bit channel comes back as 99.
  return colorrefOf(s->getRgb(p.x, p.y));
}

COLORREF GetPixel(HDC dc, int x, int y) {
  DcObject* d = dcOf(dc);
  Surface* s = d ? d->surface() : nullptr;
  if (!s) return CLR_INVALID;
  POINT p = toDevice(d, x, y);
  if (!d->drawableArea().contains(p.x, p.y)) return CLR_INVALID;
  return colorrefOf(s->getRgb(p.x, p.y));
}

BOOL DrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags) {
  DcObject* d = dcOf(dc);
  if (!d || !rect || !d->surface()) return FALSE;
  struct Ring {
    UINT outerOrInner;
    int raisedLight, raisedDark, sunkenLight, sunkenDark;
  };
  // Outer ring first, then the inner one a pixel further in.
  const Ring rings[2] = {{BDR_RAISEDOUTER | BDR_SUNKENOUTER, COLOR_3DLIGHT, COLOR_3DDKSHADOW, COLOR_3DSHADOW, COLOR_3DHIGHLIGHT},
                         {BDR_RAISEDINNER | BDR_SUNKENINNER, COLOR_3DHIGHLIGHT, COLOR_3DSHADOW, COLOR_3DDKSHADOW, COLOR_3DLIGHT}};
  const UINT raisedBits[2] = {BDR_RAISEDOUTER, BDR_RAISEDINNER};
  RECT r = *rect;
  Surface& s = *d->surface();
  for (int i = 0; i < 2; ++i) {
    // A ring that is not asked for takes no space, so an inner ring alone is drawn at the very
    // edge.
    if (!(edge & rings[i].outerOrInner)) continue;
    bool raised = edge & raisedBits[i];
    std::uint32_t topLeft = storedRgb(s, GetSysColor(raised ? rings[i].raisedLight : rings[i].sunkenLight));
    std::uint32_t bottomRight = storedRgb(s, GetSysColor(raised ? rings[i].raisedDark : rings[i].sunkenDark));
    // Top and left stop a pixel short, leaving the top-right and bottom-left corners to the other
    // colour. In a 10 x 10 rectangle the top covers x 0 to 8 and the right side all of x = 9.
    if (flags & BF_TOP) fillLogical(d, RECT{r.left, r.top, r.right - 1, r.top + 1}, topLeft);
    if (flags & BF_LEFT) fillLogical(d, RECT{r.left, r.top, r.left + 1, r.bottom - 1}, topLeft);
    if (flags & BF_BOTTOM) fillLogical(d, RECT{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
    if (flags & BF_RIGHT) fillLogical(d, RECT{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
    // Only the sides that were drawn move inwards, so a missing side leaves its space to the next
    // ring and the middle.
    if (flags & BF_LEFT) r.left++;
    if (flags & BF_TOP) r.top++;
    if (flags & BF_RIGHT) r.right--;
    if (flags & BF_BOTTOM) r.bottom--;
  }
  if (flags & BF_MIDDLE) fillLogical(d, r, storedRgb(s, GetSysColor(COLOR_3DFACE)));
  // The caller gets back what is left inside the rings.
  if (flags & BF_ADJUST) *rect = r;
  return TRUE;
}
