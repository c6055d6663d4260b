/*
 * Keeps the set of live graphics objects, makes the stock ones, and builds device contexts and
 * bitmaps on top. Creation ends in registerObject, lookups go through the same locked set, and
 * destroyObject takes an object out before deleting it. Selection counts tie the objects together:
 * a device context adds one to each object it holds and gives it back in its destructor, and a
 * count above zero blocks deletion. Two atomic counters track window device contexts apart from
 * the set.
 */
#include "platform/gfx/objects.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <unordered_set>

namespace platform::gfx {

namespace {
std::mutex& tableLock() {
  static std::mutex lock;
  return lock;
}
// Callers hold tableLock() while they use the set. It is never freed, so it is not torn down with
// the other statics at exit.
std::unordered_set<GdiObject*>& table() {
  static auto* objects = new std::unordered_set<GdiObject*>();
  return *objects;
}

template <typename T>
T* makeStock(T* object) {
  // Set before registering, so the object can never be found, and destroyed, without its stock
  // mark.
  object->stock = true;
  registerObject(object);
  return object;
}

void select(GdiObject* object, int delta) {
  if (object) object->selections += delta;
}
}  // namespace

void registerObject(GdiObject* object) {
  std::lock_guard<std::mutex> guard(tableLock());
  table().insert(object);
}

// The handle is only compared as an address here and not followed, so a stale value is harmless to
// look up. It must be the GdiObject address that handleOf gives.
GdiObject* lookupAny(const void* handle) {
  if (!handle) return nullptr;
  std::lock_guard<std::mutex> guard(tableLock());
  auto it = table().find(static_cast<GdiObject*>(const_cast<void*>(handle)));
  return it == table().end() ? nullptr : *it;
}

// The kind check is what makes the static_casts in dcOf, bitmapOf and the like valid.
GdiObject* lookup(const void* handle, Kind kind) {
  GdiObject* object = lookupAny(handle);
  return object && object->kind == kind ? object : nullptr;
}

bool destroyObject(const void* handle) {
  GdiObject* object = nullptr;
  {
    // Checking and erasing under one lock means that of two calls with the same handle only one
    // reaches the delete. The destructor then runs with the lock released.
    std::lock_guard<std::mutex> guard(tableLock());
    auto it = table().find(static_cast<GdiObject*>(const_cast<void*>(handle)));
    if (it == table().end() || (*it)->stock || (*it)->selections > 0) return false;
    object = *it;
    table().erase(it);
  }
  delete object;
  return true;
}

namespace {
std::atomic<std::uint64_t> g_windowDrawingGeneration{0};
std::atomic<int> g_liveWindowDcs{0};
}  // namespace

void markWindowDc(HDC handle) {
  DcObject* dc = dcOf(handle);
  // A repeated call changes nothing, so the single decrement in the destructor always matches.
  if (!dc || dc->window) return;
  dc->window = true;
  g_liveWindowDcs.fetch_add(1);
  g_windowDrawingGeneration.fetch_add(1);
}

std::uint64_t windowDrawingGeneration() { return g_windowDrawingGeneration.load(); }
int liveWindowDcs() { return g_liveWindowDcs.load(); }

DcObject::~DcObject() {
  if (window) {
    g_liveWindowDcs.fetch_sub(1);
    g_windowDrawingGeneration.fetch_add(1);
  }
  for (DcState* s : {&state}) {
    select(s->pen, -1);
    select(s->brush, -1);
    select(s->font, -1);
    select(s->bitmap, -1);
    select(s->palette, -1);
  }
  // Saved states give back counts too, so whoever pushes a state must add one for each object in
  // it.
  for (DcState& s : saved) {
    select(s.pen, -1);
    select(s.brush, -1);
    select(s.font, -1);
    select(s.bitmap, -1);
    select(s.palette, -1);
  }
}

Region DcObject::drawableArea() {
  Surface* s = surface();
  if (!s) return Region();
  Region area(RECT{0, 0, s->width(), s->height()});
  if (bounds) area = area.intersected(*bounds);
  if (state.clip) {
    Region clip = *state.clip;
    // The clip is logical while the surface and bounds are in device units, so a copy is shifted
    // first. With origin (10, 20), a clip of (0, 0)-(50, 50) becomes (10, 20)-(60, 70).
    clip.offset(origin.x, origin.y);
    area = area.intersected(clip);
  }
  return area;
}

// Any index other than WHITE_PEN or NULL_PEN gives the black pen.
PenObject* stockPen(int index) {
  static PenObject* white = [] { auto* p = new PenObject(); p->color = RGB(255, 255, 255); return makeStock(p); }();
  static PenObject* black = makeStock(new PenObject());
  static PenObject* none = [] { auto* p = new PenObject(); p->style = PS_NULL; return makeStock(p); }();
  return index == WHITE_PEN ? white : index == NULL_PEN ? none : black;
}

BrushObject* stockBrush(int index) {
  static BrushObject* brushes[6] = {};
  static std::once_flag once;
  std::call_once(once, [] {
    const COLORREF colors[5] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128), RGB(64, 64, 64), RGB(0, 0, 0)};
    for (int i = 0; i < 6; ++i) {
      auto* b = new BrushObject();
      // The null brush is the sixth, and colors has only five entries, so it must not be read for
      // it.
      if (i == NULL_BRUSH) b->style = BS_NULL; else b->color = colors[i];
      brushes[i] = makeStock(b);
    }
  });
  return index >= 0 && index < 6 ? brushes[index] : brushes[WHITE_BRUSH];
}

FontObject* stockFont() {
  static FontObject* font = [] {
    auto* f = new FontObject();
    f->logFont.lfHeight = 12;
    f->logFont.lfWeight = FW_NORMAL;
    f->logFont.lfCharSet = SHIFTJIS_CHARSET;
    f->logFont.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    return makeStock(f);
  }();
  return font;
}

BitmapObject* stockBitmap() {
  static BitmapObject* bitmap = makeStock(new BitmapObject(1, 1, PixelFormat::Mono1));
  return bitmap;
}

// A null target makes a memory DC that starts on the stock bitmap. Otherwise the DC keeps the bare
// pointer without owning it, so the surface must outlive the DC.
HDC createSurfaceDC(Surface* target, POINT origin, const std::optional<Region>& bounds) {
  auto* dc = new DcObject();
  dc->memory = target == nullptr;
  dc->target = target;
  dc->origin = origin;
  dc->bounds = bounds;
  dc->state.pen = stockPen(BLACK_PEN);
  dc->state.brush = stockBrush(WHITE_BRUSH);
  dc->state.font = stockFont();
  dc->state.palette = stockPalette();
  if (dc->memory) dc->state.bitmap = stockBitmap();
  // One count for each starting object, matched by the destructor. The bitmap is null for a DC
  // that is not a memory DC, and select skips it.
  for (GdiObject* o : std::initializer_list<GdiObject*>{dc->state.pen, dc->state.brush, dc->state.font,
                                                        dc->state.palette, dc->state.bitmap})
    select(o, +1);
  registerObject(dc);
  return handleOf<HDC>(dc);
}

HBITMAP createBitmapObject(Surface surface, bool dibSection) {
  auto* b = new BitmapObject(std::move(surface));
  b->dibSection = dibSection;
  registerObject(b);
  return handleOf<HBITMAP>(b);
}

// The pointer leads into the bitmap object itself and is good only until that object is destroyed.
Surface* surfaceOfBitmap(HBITMAP bitmap) {
  BitmapObject* b = bitmapOf(bitmap);
  return b ? &b->surface : nullptr;
}

Surface* surfaceOfDC(HDC dc) {
  DcObject* d = dcOf(dc);
  return d ? d->surface() : nullptr;
}

}  // namespace platform::gfx
