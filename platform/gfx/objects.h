// The objects behind graphics handles. A handle is the object's address; every use looks it up in
// the table of live objects first, so a stale or foreign handle is refused instead of followed.
#pragma once

#include <cstdint>

#include <atomic>
#include <memory>
#include <functional>
#include <optional>
#include <vector>

#include "platform/gfx/gdi.h"
#include "platform/gfx/region.h"
#include "platform/gfx/surface.h"

namespace platform::gfx {

enum class Kind { Pen, Brush, Font, Bitmap, Region, Palette, Dc };

struct GdiObject {
  explicit GdiObject(Kind k) : kind(k) {}
  virtual ~GdiObject() = default;
  Kind kind;
  bool stock = false;
  std::atomic<int> selections{0};  // device contexts holding it; a selected object is not deleted
};

struct PenObject : GdiObject {
  PenObject() : GdiObject(Kind::Pen) {}
  int style = PS_SOLID;
  int width = 1;
  COLORREF color = 0;
};

struct BrushObject : GdiObject {
  BrushObject() : GdiObject(Kind::Brush) {}
  UINT style = BS_SOLID;
  COLORREF color = 0;
};

struct FontObject : GdiObject {
  FontObject() : GdiObject(Kind::Font) {}
  LOGFONTA logFont;
};

struct BitmapObject : GdiObject {
  BitmapObject(int w, int h, PixelFormat f) : GdiObject(Kind::Bitmap), surface(w, h, f) {}
  explicit BitmapObject(Surface s) : GdiObject(Kind::Bitmap), surface(std::move(s)) {}
  Surface surface;
  bool dibSection = false;
};

struct RegionObject : GdiObject {
  RegionObject() : GdiObject(Kind::Region) {}
  Region region;
};

struct PaletteObject : GdiObject {
  PaletteObject() : GdiObject(Kind::Palette) {}
  std::vector<PALETTEENTRY> entries;
};

// Attributes that SaveDC keeps and RestoreDC brings back.
struct DcState {
  PenObject* pen = nullptr;
  BrushObject* brush = nullptr;
  FontObject* font = nullptr;
  BitmapObject* bitmap = nullptr;
  PaletteObject* palette = nullptr;
  COLORREF textColor = RGB(0, 0, 0);
  COLORREF bkColor = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  int stretchMode = BLACKONWHITE;
  POINT position;
  std::optional<Region> clip;  // in logical coordinates; none: the whole surface
};

struct DcObject : GdiObject {
  DcObject() : GdiObject(Kind::Dc) {}
  ~DcObject() override;
  // Memory DCs draw on their selected bitmap; other DCs on a surface of their window or screen.
  bool memory = true;
  // A DC on a window's surface: what it draws is seen on the desktop.
  bool window = false;
  Surface* target = nullptr;
  POINT origin;                  // device position of logical (0, 0)
  std::optional<Region> bounds;  // device area the DC may touch (a window's visible part)
  DcState state;
  std::vector<DcState> saved;

  Surface* surface() { return memory ? (state.bitmap ? &state.bitmap->surface : nullptr) : target; }
  // The device rectangles to draw into: surface, bounds and clip region together.
  Region drawableArea();
};

// Handle table.
void registerObject(GdiObject* object);
GdiObject* lookup(const void* handle, Kind kind);
GdiObject* lookupAny(const void* handle);
// Removes and deletes the object; false for stock, selected or unknown objects.
bool destroyObject(const void* handle);
inline DcObject* dcOf(HDC dc) { return static_cast<DcObject*>(lookup(dc, Kind::Dc)); }
inline BitmapObject* bitmapOf(HBITMAP b) { return static_cast<BitmapObject*>(lookup(b, Kind::Bitmap)); }
inline BrushObject* brushOf(HBRUSH b) { return static_cast<BrushObject*>(lookup(b, Kind::Brush)); }
inline PenObject* penOf(HPEN p) { return static_cast<PenObject*>(lookup(p, Kind::Pen)); }
inline FontObject* fontOf(HFONT f) { return static_cast<FontObject*>(lookup(f, Kind::Font)); }
inline RegionObject* regionOf(HRGN r) { return static_cast<RegionObject*>(lookup(r, Kind::Region)); }
inline PaletteObject* paletteOf(HPALETTE p) { return static_cast<PaletteObject*>(lookup(p, Kind::Palette)); }

template <typename H>
H handleOf(GdiObject* object) {
  return reinterpret_cast<H>(object);
}

// Stock objects, made once and never deleted.
PenObject* stockPen(int index);
BrushObject* stockBrush(int index);
FontObject* stockFont();
PaletteObject* stockPalette();
BitmapObject* stockBitmap();  // the 1 x 1 mono bitmap of a fresh memory DC

// The layer that keeps the windows' surfaces answers GetDC of a window through this.
void setWindowDcProvider(std::function<HDC(HWND)> provider);

// Makes a DC drawing on target with its own origin and bounds. Window DCs are made this way.
HDC createSurfaceDC(Surface* target, POINT origin, const std::optional<Region>& bounds);

// Window DCs, counted so that the desktop is only composed again when windows may have drawn: the
// generation changes whenever a window DC is made or let go, and drawing can only happen while one
// is live.
void markWindowDc(HDC dc);
std::uint64_t windowDrawingGeneration();
int liveWindowDcs();

// Registers a new bitmap on a surface and returns its handle.
HBITMAP createBitmapObject(Surface surface, bool dibSection);
// The surface a bitmap handle draws, or null.
Surface* surfaceOfBitmap(HBITMAP bitmap);
// The surface a DC draws into, or null.
Surface* surfaceOfDC(HDC dc);

}  // namespace platform::gfx
