// Device contexts, object selection and the small objects: pens, brushes, bitmaps, system colours.
#include <algorithm>
#include <functional>
#include <mutex>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/gfx/objects.h"
#include "platform/gfx/screen.h"

using namespace platform::gfx;

namespace platform::gfx {

namespace {
int g_screenWidth = 1024;
int g_screenHeight = 768;
}  // namespace

// Sizes below 800 by 600 are raised to it, so 640 by 480 gives 800 by 600. The new surface is
// assigned into the existing object, so pointers that screen DCs hold to it stay valid, but the
// old picture is not carried over.
void setScreenSize(int width, int height) {
  std::lock_guard<std::mutex> guard(screenLock());
  g_screenWidth = std::max(width, 800);
  g_screenHeight = std::max(height, 600);
  screenSurface() = Surface(g_screenWidth, g_screenHeight, PixelFormat::Xrgb32);
}

SIZE screenSize() { return SIZE{g_screenWidth, g_screenHeight}; }

Surface& screenSurface() {
  // Never deleted, so code that runs during static destruction can still draw on it. Its first
  // size is whatever the two globals hold at the first call.
  static Surface* surface = new Surface(g_screenWidth, g_screenHeight, PixelFormat::Xrgb32);
  return *surface;
}

std::mutex& screenLock() {
  // Built on the first call, so it is ready even for callers running before main.
  static std::mutex lock;
  return lock;
}

namespace {
std::mutex g_providerLock;
// Made on first use: a program's global objects set the provider before this file's own globals
// would be constructed, and a global here would then wipe it.
std::function<HDC(HWND)>& windowDcProvider() {
  static auto* provider = new std::function<HDC(HWND)>;
  return *provider;
}
}  // namespace

void setWindowDcProvider(std::function<HDC(HWND)> provider) {
  std::lock_guard<std::mutex> guard(g_providerLock);
  windowDcProvider() = std::move(provider);
}

}  // namespace platform::gfx

HDC GetDC(HWND window) {
  if (window) {
    // Windows get their DCs from the layer that keeps their surfaces.
    std::function<HDC(HWND)> provider;
    {
      // The provider is copied out and called after the lock is released, so it may itself call
      // GetDC or setWindowDcProvider without deadlock.
      std::lock_guard<std::mutex> guard(g_providerLock);
      provider = windowDcProvider();
    }
    return provider ? provider(window) : nullptr;
  }
  // A null window means the whole screen. Each call makes a new DC, which ReleaseDC destroys.
  return createSurfaceDC(&screenSurface(), POINT{0, 0}, std::nullopt);
}

// The window argument is ignored. Memory DCs are refused with 0; those go through DeleteDC.
int ReleaseDC(HWND, HDC dc) {
  DcObject* d = dcOf(dc);
  if (!d || d->memory) return 0;
  return destroyObject(d) ? 1 : 0;
}

// The argument is only checked for being null or a real DC; nothing of its state is copied to the
// new one.
HDC CreateCompatibleDC(HDC dc) {
  if (dc && !dcOf(dc)) return nullptr;
  return createSurfaceDC(nullptr, POINT{0, 0}, std::nullopt);
}

BOOL DeleteDC(HDC dc) {
  DcObject* d = dcOf(dc);
  return d && destroyObject(d) ? TRUE : FALSE;
}

namespace {
template <typename T>
T* swapSelection(T*& slot, T* object) {
  // The new object is counted before the old one is released, so selecting the object already in
  // the slot leaves its count unchanged and never lets it touch a lower value.
  T* previous = slot;
  object->selections++;
  slot = object;
  if (previous) previous->selections--;
  return previous;
}
}  // namespace

// Pens, brushes, fonts and bitmaps answer with the object they replace, which the caller normally
// keeps in order to select it back. The selection counts kept here record how many DC states refer
// to an object.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  DcObject* d = dcOf(dc);
  GdiObject* o = lookupAny(object);
  if (!d || !o) return nullptr;
  switch (o->kind) {
    case Kind::Pen: return swapSelection(d->state.pen, static_cast<PenObject*>(o));
    case Kind::Brush: return swapSelection(d->state.brush, static_cast<BrushObject*>(o));
    case Kind::Font: return swapSelection(d->state.font, static_cast<FontObject*>(o));
    case Kind::Bitmap: {
      // A bitmap lives in one memory DC at a time, as the system expects.
      if (!d->memory || (o->selections > 0 && !o->stock && o != d->state.bitmap)) return nullptr;
      return swapSelection(d->state.bitmap, static_cast<BitmapObject*>(o));
    }
    // The answer for a region is the type number from SelectClipRgn cast to a handle, not an
    // earlier object, so it cannot be selected back.
    case Kind::Region: {
      int type = SelectClipRgn(dc, static_cast<HRGN>(object));
      return reinterpret_cast<HGDIOBJ>(static_cast<std::intptr_t>(type));
    }
    default: return nullptr;
  }
}

// Returns what is selected without raising its selection count.
HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
  DcObject* d = dcOf(dc);
  if (!d) return nullptr;
  switch (type) {
    case OBJ_PEN: return d->state.pen;
    case OBJ_BRUSH: return d->state.brush;
    case OBJ_FONT: return d->state.font;
    case OBJ_BITMAP: return d->state.bitmap;
    case OBJ_PAL: return d->state.palette;
    default: return nullptr;
  }
}

// DCs are refused here and must go through DeleteDC or ReleaseDC.
BOOL DeleteObject(HGDIOBJ object) {
  GdiObject* o = lookupAny(object);
  if (!o || o->kind == Kind::Dc) return FALSE;
  return destroyObject(o) ? TRUE : FALSE;
}

HGDIOBJ GetStockObject(int index) {
  switch (index) {
    case WHITE_BRUSH: case LTGRAY_BRUSH: case GRAY_BRUSH: case DKGRAY_BRUSH: case BLACK_BRUSH: case NULL_BRUSH:
      return stockBrush(index);
    case WHITE_PEN: case BLACK_PEN: case NULL_PEN: return stockPen(index);
    case SYSTEM_FONT: case DEFAULT_GUI_FONT: return stockFont();
    case DEFAULT_PALETTE: return stockPalette();
    default: return nullptr;
  }
}

DWORD GetObjectType(HGDIOBJ object) {
  GdiObject* o = lookupAny(object);
  if (!o) return 0;
  switch (o->kind) {
    case Kind::Pen: return OBJ_PEN;
    case Kind::Brush: return OBJ_BRUSH;
    case Kind::Font: return OBJ_FONT;
    case Kind::Bitmap: return OBJ_BITMAP;
    case Kind::Region: return OBJ_REGION;
    case Kind::Palette: return OBJ_PAL;
    case Kind::Dc: return static_cast<DcObject*>(o)->memory ? OBJ_MEMDC : OBJ_DC;
  }
  return 0;
}

int GetObjectA(HGDIOBJ object, int size, void* out) {
  GdiObject* o = lookupAny(object);
  if (!o || size < 0) return 0;
  // With no buffer the answer is the size needed. A buffer that is too small gets nothing and the
  // answer is 0; a larger one is filled only up to the size of the structure.
  auto give = [&](const auto& value) {
    if (!out) return int(sizeof(value));
    if (size < int(sizeof(value))) return 0;
    std::memcpy(out, &value, sizeof(value));
    return int(sizeof(value));
  };
  switch (o->kind) {
    case Kind::Bitmap: {
      auto* b = static_cast<BitmapObject*>(o);
      BITMAP info;
      info.bmWidth = b->surface.width();
      info.bmHeight = b->surface.height();
      info.bmWidthBytes = LONG(b->surface.pitch());
      info.bmPlanes = 1;
      info.bmBitsPixel = WORD(bitsPerPixel(b->surface.format()));
      // Only a DIB section exposes its pixels; for other bitmaps the pointer is null.
      info.bmBits = b->dibSection ? b->surface.bits() : nullptr;
      return give(info);
    }
    case Kind::Font: return give(static_cast<FontObject*>(o)->logFont);
    case Kind::Pen: {
      auto* p = static_cast<PenObject*>(o);
      LOGPEN pen;
      pen.lopnStyle = UINT(p->style);
      pen.lopnWidth.x = p->width;
      pen.lopnColor = p->color;
      return give(pen);
    }
    case Kind::Brush: {
      auto* b = static_cast<BrushObject*>(o);
      LOGBRUSH brush;
      brush.lbStyle = b->style;
      brush.lbColor = b->color;
      return give(brush);
    }
    case Kind::Palette: {
      // A palette answers with just its number of entries, as a WORD, not with the entries.
      WORD count = WORD(static_cast<PaletteObject*>(o)->entries.size());
      return give(count);
    }
    default: return 0;
  }
}

int SaveDC(HDC dc) {
  DcObject* d = dcOf(dc);
  if (!d) return 0;
  // The saved copy refers to the same objects as the live state, so each one is counted once more;
  // RestoreDC gives these counts back.
  for (GdiObject* o : std::initializer_list<GdiObject*>{d->state.pen, d->state.brush, d->state.font, d->state.bitmap,
                                                        d->state.palette})
    if (o) o->selections++;
  d->saved.push_back(d->state);
  // Levels count from 1: the first save returns 1, the second 2.
  return int(d->saved.size());
}

BOOL RestoreDC(HDC dc, int saved) {
  DcObject* d = dcOf(dc);
  if (!d) return FALSE;
  int count = int(d->saved.size());
  // After three saves, both 3 and -1 mean index 2, and 1 means index 0. Level 0 and -4 both come
  // to index -1 and are refused.
  int index = saved < 0 ? count + saved : saved - 1;  // negative: relative to the latest
  if (index < 0 || index >= count) return FALSE;
  auto release = [](DcState& s) {
    for (GdiObject* o : std::initializer_list<GdiObject*>{s.pen, s.brush, s.font, s.bitmap, s.palette})
      if (o) o->selections--;
  };
  // The live state gives up its counts, and the saved state takes its place together with the
  // counts SaveDC took for it. That is why the loop below releases only the levels above index and
  // not index itself.
  release(d->state);
  d->state = d->saved[index];
  for (int i = count - 1; i > index; --i) release(d->saved[i]);
  // Drops the restored level as well as those above it, so a level can be restored only once.
  d->saved.resize(index);
  return TRUE;
}

namespace {
// One value of a DC's state, set (answering the one it replaces) or read; `none` answers for a
// handle that is no DC.
template <typename T>
T exchangeState(HDC dc, T DcState::*field, std::type_identity_t<T> value, std::type_identity_t<T> none) {
  DcObject* d = dcOf(dc);
  return d ? std::exchange(d->state.*field, value) : none;
}
// T is deduced from the field alone, because type_identity_t keeps the other parameter out of
// deduction; a plain 0 or CLR_INVALID then converts to the field's type.
template <typename T>
T readState(HDC dc, T DcState::*field, std::type_identity_t<T> none) {
  DcObject* d = dcOf(dc);
  return d ? d->state.*field : none;
}
}  // namespace

// Colours are stored as given. Blits convert them to the surface's format when they use them, so a
// later change of bitmap needs no update here.
COLORREF SetTextColor(HDC dc, COLORREF c) { return exchangeState(dc, &DcState::textColor, c, CLR_INVALID); }
COLORREF GetTextColor(HDC dc) { return readState(dc, &DcState::textColor, CLR_INVALID); }
COLORREF SetBkColor(HDC dc, COLORREF c) { return exchangeState(dc, &DcState::bkColor, c, CLR_INVALID); }
COLORREF GetBkColor(HDC dc) { return readState(dc, &DcState::bkColor, CLR_INVALID); }
int SetBkMode(HDC dc, int mode) {
  // An unknown mode leaves the DC unchanged and answers 0, the same answer as for a handle that is
  // no DC.
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return exchangeState(dc, &DcState::bkMode, mode, 0);
}
int GetBkMode(HDC dc) { return readState(dc, &DcState::bkMode, 0); }
int SetStretchBltMode(HDC dc, int mode) {
  // The valid modes are consecutive numbers, 1 to 4, so a range check is enough.
  if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
  return exchangeState(dc, &DcState::stretchMode, mode, 0);
}
int GetStretchBltMode(HDC dc) { return readState(dc, &DcState::stretchMode, 0); }

HPEN CreatePen(int style, int width, COLORREF colour) {
  auto* p = new PenObject();
  // Every style other than PS_NULL becomes a solid pen, and a width of 0 or less becomes 1: a
  // dashed pen of width 0 is created as a solid one of width 1.
  p->style = style == PS_NULL ? PS_NULL : PS_SOLID;
  p->width = std::max(width, 1);
  p->color = colour;
  registerObject(p);
  return handleOf<HPEN>(p);
}

HBRUSH CreateSolidBrush(COLORREF colour) {
  auto* b = new BrushObject();
  b->color = colour;
  registerObject(b);
  return handleOf<HBRUSH>(b);
}

namespace {
// The classic fixed scheme: the layer has no user-chosen colours.
constexpr COLORREF kSysColors[] = {
    RGB(192, 192, 192), RGB(0, 128, 128), RGB(0, 0, 128),     RGB(128, 128, 128), RGB(192, 192, 192),
    RGB(255, 255, 255), RGB(0, 0, 0),     RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255),
    RGB(192, 192, 192), RGB(192, 192, 192), RGB(128, 128, 128), RGB(0, 0, 128),   RGB(255, 255, 255),
    RGB(192, 192, 192), RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),     RGB(192, 192, 192),
    RGB(255, 255, 255), RGB(0, 0, 0),     RGB(223, 223, 223), RGB(0, 0, 0),       RGB(255, 255, 225)};
// The table has 25 entries, so valid indexes run from 0 to 24.
constexpr int kSysColorCount = int(sizeof(kSysColors) / sizeof(kSysColors[0]));
}  // namespace

// An index out of range gives 0, which is also black, so the caller cannot tell the two apart.
DWORD GetSysColor(int index) { return index >= 0 && index < kSysColorCount ? kSysColors[index] : 0; }

HBRUSH GetSysColorBrush(int index) {
  if (index < 0 || index >= kSysColorCount) return nullptr;
  static BrushObject* brushes[kSysColorCount] = {};
  static std::once_flag once;
  // The first call makes all the brushes, and call_once holds back other threads until the array
  // is filled. Later calls hand out the same shared handles, marked as stock.
  std::call_once(once, [] {
    for (int i = 0; i < kSysColorCount; ++i) {
      auto* b = new BrushObject();
      b->color = kSysColors[i];
      b->stock = true;
      registerObject(b);
      brushes[i] = b;
    }
  });
  return handleOf<HBRUSH>(brushes[index]);
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits) {
  // The size limits apply before any memory is taken, and only one-plane bitmaps of 1 or 32 bits
  // per pixel are made.
  if (width <= 0 || height <= 0 || width > 32768 || height > 32768 || planes != 1) return nullptr;
  PixelFormat format;
  switch (bitCount) {
    case 1: format = PixelFormat::Mono1; break;
    case 32: format = PixelFormat::Xrgb32; break;
    default: return nullptr;
  }
  Surface surface(width, height, format);
  // A mono row of 17 pixels takes (17 + 15) / 16 = 2 words, so 4 bytes. The surface's own row
  // length may differ, so each row is copied separately and only as far as the shorter of the two.
  // The caller's data must hold height full rows.
  if (bits) {
    // Rows of the caller's data are padded to 2 bytes.
    std::size_t rowBytes = ((std::size_t(width) * bitCount + 15) / 16) * 2;
    for (int y = 0; y < height; ++y)
      std::memcpy(surface.row(y), static_cast<const std::uint8_t*>(bits) + y * rowBytes, std::min(rowBytes, surface.pitch()));
  }
  return createBitmapObject(std::move(surface), false);
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  DcObject* d = dcOf(dc);
  if (!d || width < 0 || height < 0 || width > 32768 || height > 32768) return nullptr;
  // A zero size is raised to 1, so it still yields a bitmap; negative sizes were refused above.
  width = std::max(width, 1);
  height = std::max(height, 1);
  // A memory DC makes bitmaps of the format of the bitmap it holds: a fresh one holds a mono bitmap.
  Surface* s = d->surface();
  PixelFormat format = d->memory && s && s->format() == PixelFormat::Mono1 ? PixelFormat::Mono1 : PixelFormat::Xrgb32;
  return createBitmapObject(Surface(width, height, format), false);
}
