// Region handles and the clipping of device contexts.
#include "platform/gfx/raster.h"

using namespace platform::gfx;

namespace {
// The count is meaningful because regions are kept canonical: a plain rectangle is one entry
// however it was put together.
int complexity(const Region& r) { return r.empty() ? NULLREGION : r.rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION; }

// Clip area of a DC in logical coordinates: its clip region, or the whole surface.
Region clipArea(DcObject* d) {
  // A stored clip is already logical and is returned as it is; the surface size and bounds matter
  // only when no clip is set.
  if (d->state.clip) return *d->state.clip;
  Surface* s = d->surface();
  RECT whole{0, 0, s ? s->width() : 0, s ? s->height() : 0};
  Region area(whole);
  if (d->bounds) area = area.intersected(*d->bounds);
  // The surface and bounds are in device coordinates. With the origin at (10, 20), a 100 x 50
  // surface becomes {-10,-20,90,30}.
  area.offset(-d->origin.x, -d->origin.y);
  return area;
}
}  // namespace

// Corners may come in either order. Equal edges still give a valid handle, to an empty region.
HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  auto* r = new RegionObject();
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  r->region = Region(RECT{left, top, right, bottom});
  registerObject(r);
  return handleOf<HRGN>(r);
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
  return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
  RegionObject* r = regionOf(region);
  if (!r) return FALSE;
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  r->region = Region(RECT{left, top, right, bottom});
  return TRUE;
}

// The destination may also be one of the sources, since each operation builds its result before it
// is assigned. An unknown mode leaves the destination as it was.
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
  RegionObject* d = regionOf(dest);
  RegionObject* ra = regionOf(a);
  // A copy takes no second source, so the first stands in for it and passes the check below.
  RegionObject* rb = mode == RGN_COPY ? ra : regionOf(b);
  if (!d || !ra || !rb) return ERROR;
  switch (mode) {
    case RGN_AND: d->region = ra->region.intersected(rb->region); break;
    case RGN_OR: d->region = ra->region.united(rb->region); break;
    case RGN_XOR: d->region = ra->region.xored(rb->region); break;
    case RGN_DIFF: d->region = ra->region.subtracted(rb->region); break;
    case RGN_COPY: d->region = ra->region; break;
    default: return ERROR;
  }
  return complexity(d->region);
}

int OffsetRgn(HRGN region, int dx, int dy) {
  RegionObject* r = regionOf(region);
  if (!r) return ERROR;
  r->region.offset(dx, dy);
  return complexity(r->region);
}

int GetRgnBox(HRGN region, RECT* box) {
  RegionObject* r = regionOf(region);
  if (!r || !box) return ERROR;
  *box = r->region.box();
  return complexity(r->region);
}

BOOL PtInRegion(HRGN region, int x, int y) {
  RegionObject* r = regionOf(region);
  return r && r->region.contains(x, y) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN region, const RECT* rect) {
  RegionObject* r = regionOf(region);
  return r && rect && r->region.intersects(*rect) ? TRUE : FALSE;
}

BOOL EqualRgn(HRGN a, HRGN b) {
  RegionObject* ra = regionOf(a);
  RegionObject* rb = regionOf(b);
  return ra && rb && ra->region == rb->region ? TRUE : FALSE;
}

BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush) {
  DcObject* d = dcOf(dc);
  RegionObject* r = regionOf(region);
  BrushObject* b = brushOf(brush);
  if (!d || !r || !b || !d->surface()) return FALSE;
  // A null brush counts as success with nothing painted.
  if (b->style == BS_NULL) return TRUE;
  std::uint32_t rgb = storedRgb(*d->surface(), b->color);
  for (const RECT& rect : r->region.rects()) fillDeviceRect(d, toDevice(d, rect), rgb);
  return TRUE;
}

int SelectClipRgn(HDC dc, HRGN region) {
  DcObject* d = dcOf(dc);
  if (!d) return ERROR;
  // No region removes the clip, whereas a handle that does not resolve is an error and keeps the
  // present one.
  if (!region) {
    d->state.clip.reset();
    return SIMPLEREGION;
  }
  RegionObject* r = regionOf(region);
  if (!r) return ERROR;
  d->state.clip = r->region;
  return complexity(r->region);
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  DcObject* d = dcOf(dc);
  if (!d) return ERROR;
  // Without a clip, the start is the whole surface within its bounds, so the first call turns that
  // default into a stored clip. An empty result is stored too, and differs from having no clip:
  // clipArea then returns nothing rather than the surface.
  d->state.clip = clipArea(d).intersected(RECT{left, top, right, bottom});
  return complexity(*d->state.clip);
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
  DcObject* d = dcOf(dc);
  if (!d) return ERROR;
  // Cutting {0,0,100,40} from a 100 x 100 area leaves one rectangle, a simple region; cutting a
  // hole from its middle leaves four, a complex one.
  d->state.clip = clipArea(d).subtracted(Region(RECT{left, top, right, bottom}));
  return complexity(*d->state.clip);
}

int GetClipBox(HDC dc, RECT* box) {
  DcObject* d = dcOf(dc);
  if (!d || !box) return ERROR;
  Region area = d->drawableArea();
  // The drawable area is in device coordinates, while the caller expects the box in logical ones.
  area.offset(-d->origin.x, -d->origin.y);
  *box = area.box();
  return complexity(area);
}
