/*
 * Emulates part of DirectDraw 7 on in-memory pixel surfaces. Callers go from
 * createDirectDrawDevice through Initialize and SetCooperativeLevel to CreateSurface, which
 * refuses until both have succeeded. A surface either owns its pixels or points at the shared
 * screen picture; a null m_own tells the blits to take the screen's lock. BltFast and Blt check
 * both surfaces, clip, and hand rows or single pixels to PixelCopier for keying and format
 * conversion. Failure settings sit in one mutex-guarded global, and device and surfaces hold plain
 * pointers to each other that their destructors clear.
 */
#include "platform/gfx/ddraw.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>

#include "platform/core/window.h"
#include "platform/gfx/objects.h"
#include "platform/gfx/screen.h"

using platform::gfx::PixelFormat;
using platform::gfx::Surface;

namespace {

// Guards g_setup. Not recursive: code that holds it must read g_setup directly, since
// directDrawSetup() would lock it again.
std::mutex g_setupLock;
platform::gfx::DirectDrawSetup g_setup;

constexpr int kMaxSurfaceSide = 16384;

// 3-3-2 colour cube: the colours an 8-bit display shows when nothing else is said.
std::vector<RGBQUAD> cubePalette() {
  // Integer division spreads each field over 0 to 255. Index 73 has fields 2, 2 and 1, which gives
  // red 72, green 72 and blue 85.
  std::vector<RGBQUAD> colors(256);
  for (int i = 0; i < 256; ++i) {
    colors[i].rgbRed = BYTE(((i >> 5) & 7) * 255 / 7);
    colors[i].rgbGreen = BYTE(((i >> 2) & 7) * 255 / 7);
    colors[i].rgbBlue = BYTE((i & 3) * 255 / 3);
  }
  return colors;
}

// Decides by bit depth alone, except at 16 bits, where a green mask of 0x03E0 means 5-5-5 and any
// other mask, zero included, means 5-6-5. On false, *out is left as it was.
bool formatOfRecord(const DDPIXELFORMAT& pf, PixelFormat* out) {
  switch (pf.dwRGBBitCount) {
    case 8: *out = PixelFormat::Index8; return true;
    case 16: *out = pf.dwGBitMask == 0x03E0 ? PixelFormat::Rgb555 : PixelFormat::Rgb565; return true;
    case 24: *out = PixelFormat::Rgb24; return true;
    case 32: *out = PixelFormat::Xrgb32; return true;
    default: return false;
  }
}

std::unique_ptr<Surface> makePixels(int width, int height, PixelFormat format) {
  auto s = std::make_unique<Surface>(width, height, format);
  // An indexed surface needs colours before SetPalette is ever called on it, or its indexes could
  // not be converted to RGB meaningfully.
  if (format == PixelFormat::Index8) s->setColors(cubePalette());
  return s;
}

RECT wholeOf(const Surface& s) { return RECT{0, 0, s.width(), s.height()}; }

// Equal edges pass, so an empty rectangle counts as valid; the blits turn it into a successful
// copy of nothing.
bool isOrdered(const RECT& r) { return r.left <= r.right && r.top <= r.bottom; }

// Holds the screen's lock while a surface that is the screen takes part in an operation.
class ScreenGuard {
 public:
  explicit ScreenGuard(bool needed) {
    // When no lock is needed m_lock stays empty and its destructor does nothing; otherwise the
    // mutex is held until the guard leaves scope.
    if (needed) m_lock = std::unique_lock<std::mutex>(platform::gfx::screenLock());
  }

 private:
  std::unique_lock<std::mutex> m_lock;
};

}  // namespace

namespace platform::gfx {

void setDirectDrawSetup(const DirectDrawSetup& setup) {
  std::lock_guard<std::mutex> guard(g_setupLock);
  // Replaces the whole record, including what is left of the refuseSurfaceCreations countdown.
  g_setup = setup;
}

DirectDrawSetup directDrawSetup() {
  std::lock_guard<std::mutex> guard(g_setupLock);
  return g_setup;
}

// The record's member initialisers zero the masks, so the palette branch has only flags to set.
// The two 16-bit cases differ in their green mask, which is what formatOfRecord tests on the way
// back.
DDPIXELFORMAT ddPixelFormatOf(PixelFormat format) {
  DDPIXELFORMAT pf;
  pf.dwFlags = DDPF_RGB;
  pf.dwRGBBitCount = DWORD(bitsPerPixel(format));
  switch (format) {
    case PixelFormat::Xrgb32:
    case PixelFormat::Rgb24:
      pf.dwRBitMask = 0xFF0000;
      pf.dwGBitMask = 0x00FF00;
      pf.dwBBitMask = 0x0000FF;
      break;
    case PixelFormat::Rgb565:
      pf.dwRBitMask = 0xF800;
      pf.dwGBitMask = 0x07E0;
      pf.dwBBitMask = 0x001F;
      break;
    case PixelFormat::Rgb555:
      pf.dwRBitMask = 0x7C00;
      pf.dwGBitMask = 0x03E0;
      pf.dwBBitMask = 0x001F;
      break;
    default: pf.dwFlags = DDPF_RGB | DDPF_PALETTEINDEXED8; break;
  }
  return pf;
}

// Gives the stored value without colour conversion, which is the form colour keys are compared in.
// The 16- and 24-bit formats are put together low byte first: bytes 33 22 11 (hex) read as
// 0x112233. Coordinates are not checked here, so callers clip first.
std::uint32_t rawPixel(const Surface& s, int x, int y) {
  const std::uint8_t* p = s.row(y);
  switch (s.format()) {
    case PixelFormat::Xrgb32: return s.row32(y)[x];
    case PixelFormat::Rgb24: return p[x * 3] | (p[x * 3 + 1] << 8) | (std::uint32_t(p[x * 3 + 2]) << 16);
    case PixelFormat::Rgb555:
    case PixelFormat::Rgb565: return p[x * 2] | (p[x * 2 + 1] << 8);
    default: return s.getIndex(x, y);
  }
}

// The inverse of rawPixel, with the same byte order. Bits above the format's width are dropped in
// the 16- and 24-bit cases.
void setRawPixel(Surface& s, int x, int y, std::uint32_t value) {
  std::uint8_t* p = s.row(y);
  switch (s.format()) {
    case PixelFormat::Xrgb32: s.row32(y)[x] = value; break;
    case PixelFormat::Rgb24:
      p[x * 3] = std::uint8_t(value);
      p[x * 3 + 1] = std::uint8_t(value >> 8);
      p[x * 3 + 2] = std::uint8_t(value >> 16);
      break;
    case PixelFormat::Rgb555:
    case PixelFormat::Rgb565:
      p[x * 2] = std::uint8_t(value);
      p[x * 2 + 1] = std::uint8_t(value >> 8);
      break;
    default: s.setIndex(x, y, value); break;
  }
}

}  // namespace platform::gfx

// ---- Clipper and palette -----------------------------------------------------------------------

HRESULT IDirectDrawClipper::SetHWnd(DWORD, HWND window) {
  m_window = window;
  return DD_OK;
}

// There is no reference count: the first Release destroys the clipper. Surfaces keep a bare
// pointer to it that Blt follows, so detach it with SetClipper(nullptr) before releasing it.
ULONG IDirectDrawClipper::Release() {
  delete this;
  return 0;
}

ULONG IDirectDrawPalette::Release() {
  delete this;
  return 0;
}

// ---- Device ------------------------------------------------------------------------------------

IDirectDraw7* createDirectDrawDevice() {
  if (platform::gfx::directDrawSetup().noDevice) return nullptr;
  return new IDirectDraw7();
}

// Clearing each surface's back pointer keeps its later destructor from calling forget on a deleted
// device. Detaching does not change m_surfaces, so the loop may walk it directly.
IDirectDraw7::~IDirectDraw7() {
  // Surfaces the program still holds stay usable as memory; they only lose their device.
  for (IDirectDrawSurface7* s : m_surfaces) s->detachFromDevice();
}

HRESULT IDirectDraw7::Initialize(DWORD driver) {
  platform::gfx::DirectDrawSetup setup = platform::gfx::directDrawSetup();
  // A refusal returns before any member changes, so the device keeps the state it had.
  if ((driver & DDCREATE_EMULATIONONLY) && setup.refuseEmulation) return DDERR_GENERIC;
  // The display format is fixed here; a later setDirectDrawSetup does not alter it, while the
  // refusal settings are read afresh at each call that uses them.
  m_format = setup.displayFormat;
  m_emulation = (driver & DDCREATE_EMULATIONONLY) != 0;
  m_initialized = true;
  return DD_OK;
}

HRESULT IDirectDraw7::SetCooperativeLevel(HWND, DWORD flags) {
  if (!m_initialized) return DDERR_NOTINITIALIZED;
  if (platform::gfx::directDrawSetup().refuseCooperativeLevel) return DDERR_INVALIDPARAMS;
  // One of these two flags is required, so a stored level is never zero and CreateSurface can take
  // zero to mean that no level was set.
  if (!(flags & (DDSCL_NORMAL | DDSCL_FULLSCREEN))) return DDERR_INVALIDPARAMS;
  m_level = flags;
  return DD_OK;
}

HRESULT IDirectDraw7::CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** out, void*) {
  if (!desc || !out) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (!m_initialized) return DDERR_NOTINITIALIZED;
  if (!m_level) return DDERR_NOCOOPERATIVELEVELSET;
  DWORD caps = desc->ddsCaps.dwCaps;
  // Held to the end because the countdown below is read and changed in g_setup itself, which must
  // be one step for threads creating surfaces at the same time.
  std::lock_guard<std::mutex> guard(g_setupLock);

  if (caps & DDSCAPS_PRIMARYSURFACE) {
    if (g_setup.refusePrimary) return DDERR_GENERIC;
    // The primary gets the screen picture as external pixels and owns none, so size and format in
    // desc are ignored for it.
    auto* primary = new IDirectDrawSurface7(this, caps, &platform::gfx::screenSurface(), nullptr);
    // One back buffer is made however many are asked for. It is screen-sized, owns its pixels, and
    // its first reference belongs to the primary.
    if ((caps & DDSCAPS_FLIP) && (desc->dwFlags & DDSD_BACKBUFFERCOUNT) && desc->dwBackBufferCount > 0) {
      SIZE size = platform::gfx::screenSize();
      primary->m_attached = new IDirectDrawSurface7(this, DDSCAPS_BACKBUFFER, nullptr, makePixels(size.cx, size.cy, m_format));
    }
    *out = primary;
    return DD_OK;
  }

  if (!(desc->dwFlags & DDSD_WIDTH) || !(desc->dwFlags & DDSD_HEIGHT)) return DDERR_INVALIDPARAMS;
  // Checked while still unsigned, so a negative size passed as DWORD is refused as too large and
  // the int casts below cannot overflow. A side of 16384 passes, 16385 does not.
  if (desc->dwWidth == 0 || desc->dwHeight == 0 || desc->dwWidth > kMaxSurfaceSide || desc->dwHeight > kMaxSurfaceSide)
    return DDERR_INVALIDPARAMS;
  PixelFormat format = m_format;
  // Without DDSD_PIXELFORMAT the record is not looked at and the surface takes the display's
  // format.
  if ((desc->dwFlags & DDSD_PIXELFORMAT) && !formatOfRecord(desc->ddpfPixelFormat, &format)) return DDERR_INVALIDPARAMS;
  if (!(caps & DDSCAPS_SYSTEMMEMORY) && g_setup.refuseVideoMemory) return DDERR_OUTOFMEMORY;
  // Requests refused by the checks above do not use up the countdown, nor do primary surfaces.
  // With 2 set, the next two requests that get this far fail and the third succeeds.
  if (g_setup.refuseSurfaceCreations > 0) {
    --g_setup.refuseSurfaceCreations;
    return DDERR_OUTOFMEMORY;
  }
  *out = new IDirectDrawSurface7(this, caps, nullptr, makePixels(int(desc->dwWidth), int(desc->dwHeight), format));
  return DD_OK;
}

HRESULT IDirectDraw7::CreateClipper(DWORD, IDirectDrawClipper** clipper, void*) {
  if (!clipper) return DDERR_INVALIDPARAMS;
  *clipper = new IDirectDrawClipper();
  return DD_OK;
}

HRESULT IDirectDraw7::CreatePalette(DWORD flags, const PALETTEENTRY* entries, IDirectDrawPalette** palette, void*) {
  // The palette's constructor copies 256 entries, so the caller's array must hold that many.
  if (!palette || !entries || !(flags & DDPCAPS_8BIT)) return DDERR_INVALIDPARAMS;
  *palette = new IDirectDrawPalette(entries);
  return DD_OK;
}

ULONG IDirectDraw7::Release() {
  delete this;
  return 0;
}

void IDirectDraw7::loseAllSurfaces() {
  // Back buffers register with the device like other surfaces, so they are reached here without
  // going through their primary.
  for (IDirectDrawSurface7* s : m_surfaces) s->loseContents();
}

void IDirectDraw7::forget(IDirectDrawSurface7* surface) { std::erase(m_surfaces, surface); }

// ---- Surface life --------------------------------------------------------------------------------

IDirectDrawSurface7::IDirectDrawSurface7(IDirectDraw7* device, DWORD caps, Surface* external,
                                         std::unique_ptr<Surface> own)
    : m_device(device), m_caps(caps), m_own(std::move(own)), m_pixels(external ? external : m_own.get()) {
  // Runs for back buffers too. In the initialiser list, m_pixels relies on m_own being declared
  // before it: m_own.get() must already see the moved-in pixels.
  if (m_device) m_device->remember(this);
}

IDirectDrawSurface7::~IDirectDrawSurface7() {
  // The global scope is needed because the member ReleaseDC hides the system function. The DC
  // draws on this surface's pixels, so it goes back before they are freed.
  if (m_dc) ::ReleaseDC(nullptr, m_dc);
  // Drops just the primary's own reference; a back buffer that a caller got from
  // GetAttachedSurface lives on until that caller releases it.
  if (m_attached) m_attached->Release();
  if (m_device) m_device->forget(this);
}

ULONG IDirectDrawSurface7::Release() {
  if (--m_refs > 0) return m_refs;
  delete this;
  return 0;
}

void IDirectDrawSurface7::loseContents() {
  if (m_lost) return;
  m_lost = true;
  // The screen itself is not ours to wipe; an own surface's memory is gone with the mode.
  if (m_own) std::memset(m_own->bits(), 0, m_own->byteSize());
}

void IDirectDrawSurface7::queueResults(std::vector<HRESULT> results) {
  // New results line up behind those still waiting.
  m_queued.insert(m_queued.end(), results.begin(), results.end());
}

// Uses up one entry per call. A queued DD_OK counts as an entry and lets that call go on, so
// queueing DD_OK and then DDERR_SURFACEBUSY makes the second call fail, not the first.
HRESULT IDirectDrawSurface7::takeQueuedResult() {
  if (m_queued.empty()) return DD_OK;
  HRESULT r = m_queued.front();
  m_queued.pop_front();
  return r;
}

// The gate for blits and GetDC. The queue comes first, so a queued failure is reported, and used
// up, even when the surface is also lost or busy.
HRESULT IDirectDrawSurface7::checkUsable() {
  if (HRESULT queued = takeQueuedResult(); queued != DD_OK) return queued;
  if (m_lost) return DDERR_SURFACELOST;
  if (m_locks > 0 || m_dc) return DDERR_SURFACEBUSY;
  return DD_OK;
}

HRESULT IDirectDrawSurface7::Restore() {
  // Clears the mark but brings no pixels back: an own surface stays zeroed from loseContents until
  // the caller redraws it.
  m_lost = false;
  if (m_attached) m_attached->Restore();
  return DD_OK;
}

HRESULT IDirectDrawSurface7::IsLost() { return m_lost ? DDERR_SURFACELOST : DD_OK; }

HRESULT IDirectDrawSurface7::GetAttachedSurface(DDSCAPS2* caps, IDirectDrawSurface7** attached) {
  if (!caps || !attached) return DDERR_INVALIDPARAMS;
  *attached = nullptr;
  if (!(caps->dwCaps & DDSCAPS_BACKBUFFER) || !m_attached) return DDERR_INVALIDPARAMS;
  // The caller receives a reference of its own and must Release it.
  m_attached->AddRef();
  *attached = m_attached;
  return DD_OK;
}

HRESULT IDirectDrawSurface7::SetClipper(IDirectDrawClipper* clipper) {
  m_clipper = clipper;
  return DD_OK;
}

HRESULT IDirectDrawSurface7::SetPalette(IDirectDrawPalette* palette) {
  // Only the pointer is kept, without a reference. The colours are copied into an Index8 surface
  // now, so passing null later leaves them in place.
  m_palette = palette;
  if (palette && m_pixels->format() == PixelFormat::Index8) {
    std::vector<RGBQUAD> colors(256);
    // RGBQUAD is laid out blue, green, red, the reverse of PALETTEENTRY, hence the swapped order.
    for (int i = 0; i < 256; ++i) colors[i] = RGBQUAD{palette->entries()[i].peBlue, palette->entries()[i].peGreen, palette->entries()[i].peRed, 0};
    m_pixels->setColors(std::move(colors));
  }
  return DD_OK;
}

HRESULT IDirectDrawSurface7::SetColorKey(DWORD flags, DDCOLORKEY* key) {
  if (!(flags & DDCKEY_SRCBLT)) return DDERR_INVALIDPARAMS;
  if (m_lost) return DDERR_SURFACELOST;
  // A null key switches keying off through m_hasKey; m_key keeps its last value.
  m_hasKey = key != nullptr;
  if (key) m_key = *key;
  return DD_OK;
}

HRESULT IDirectDrawSurface7::GetPixelFormat(DDPIXELFORMAT* format) {
  if (!format) return DDERR_INVALIDPARAMS;
  if (HRESULT queued = takeQueuedResult(); queued != DD_OK) return queued;
  *format = platform::gfx::ddPixelFormatOf(m_pixels->format());
  return DD_OK;
}

HRESULT IDirectDrawSurface7::GetSurfaceDesc(DDSURFACEDESC2* desc) {
  if (!desc) return DDERR_INVALIDPARAMS;
  // Overwrites dwFlags and leaves lpSurface alone. It uses up no queued result, which lets Lock
  // call it after taking its own.
  desc->dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
  desc->dwWidth = DWORD(m_pixels->width());
  desc->dwHeight = DWORD(m_pixels->height());
  desc->lPitch = LONG(m_pixels->pitch());
  desc->ddpfPixelFormat = platform::gfx::ddPixelFormatOf(m_pixels->format());
  desc->ddsCaps.dwCaps = m_caps;
  desc->ddckCKSrcBlt = m_key;
  return DD_OK;
}

// ---- Pixel access --------------------------------------------------------------------------------

HRESULT IDirectDrawSurface7::Lock(RECT* rect, DDSURFACEDESC2* desc, DWORD, HANDLE) {
  if (!desc) return DDERR_INVALIDPARAMS;
  // Does not go through checkUsable, because that refuses a locked surface while Lock may be
  // nested.
  if (HRESULT queued = takeQueuedResult(); queued != DD_OK) return queued;
  if (m_lost) return DDERR_SURFACELOST;
  if (m_dc) return DDERR_SURFACEBUSY;
  RECT r = rect ? *rect : wholeOf(*m_pixels);
  // A rectangle reaching outside the surface is refused, not clipped, since the caller will write
  // through the pointer.
  if (!isOrdered(r) || r.left < 0 || r.top < 0 || r.right > m_pixels->width() || r.bottom > m_pixels->height())
    return DDERR_INVALIDRECT;
  GetSurfaceDesc(desc);
  // Must follow GetSurfaceDesc, which assigns dwFlags afresh.
  desc->dwFlags |= DDSD_LPSURFACE;
  // Points at the rectangle's top left pixel: with 4 bytes per pixel, left 10 adds 40 bytes to the
  // row's start. Width, height and pitch in desc still describe the whole surface, so callers step
  // down by lPitch.
  desc->lpSurface = m_pixels->row(r.top) + std::size_t(r.left) * std::size_t(platform::gfx::bitsPerPixel(m_pixels->format()) / 8);
  ++m_locks;
  return DD_OK;
}

HRESULT IDirectDrawSurface7::Unlock(RECT*) {
  // Each Lock needs its own Unlock; the surface stays busy for blits and GetDC until the count is
  // back at zero.
  if (m_locks == 0) return DDERR_NOTLOCKED;
  --m_locks;
  return DD_OK;
}

HRESULT IDirectDrawSurface7::GetDC(HDC* dc) {
  if (!dc) return DDERR_INVALIDPARAMS;
  *dc = nullptr;
  // Refuses while locked or while an earlier DC is out, so m_dc never has to track more than one.
  if (HRESULT r = checkUsable(); r != DD_OK) return r;
  m_dc = platform::gfx::createSurfaceDC(m_pixels, POINT{0, 0}, std::nullopt);
  if (!m_dc) return DDERR_CANTCREATEDC;
  *dc = m_dc;
  return DD_OK;
}

HRESULT IDirectDrawSurface7::ReleaseDC(HDC dc) {
  // Accepts just the DC that GetDC handed out; a second release finds m_dc null and is refused.
  if (!m_dc || dc != m_dc) return DDERR_INVALIDPARAMS;
  ::ReleaseDC(nullptr, std::exchange(m_dc, nullptr));
  return DD_OK;
}

// ---- Blits ---------------------------------------------------------------------------------------

namespace {

// Copies pixel by pixel, through the raw value when both share a format, leaving out source pixels
// inside the key range.
struct PixelCopier {
  const Surface& src;
  Surface& dst;
  const DDCOLORKEY* key;
  // Computed from src and dst, so it must stay declared after them.
  bool sameFormat = src.format() == dst.format();

  // A run of pixels of one row, unscaled: whole rows move as bytes when nothing is left out.
  void copyRun(int sx, int sy, int dx, int dy, int count) const {
    // The byte arithmetic needs whole bytes per pixel, which rules out Mono1 and Index4. Between
    // two Index8 surfaces the indexes move unchanged, even if their palettes differ.
    if (sameFormat && !key && src.format() != PixelFormat::Mono1 && src.format() != PixelFormat::Index4) {
      std::size_t bytes = std::size_t(platform::gfx::bitsPerPixel(src.format()) / 8);
      std::memmove(dst.row(dy) + std::size_t(dx) * bytes, src.row(sy) + std::size_t(sx) * bytes, std::size_t(count) * bytes);
      return;
    }
    if (sameFormat && key && src.format() == PixelFormat::Xrgb32 && key->dwColorSpaceLowValue <= key->dwColorSpaceHighValue) {
      // The map and the sprites draw keyed 32-bit tiles by the thousand: one branch-free loop per
      // run, which the compiler turns into vector compares and blends. A pixel outside the key
      // range is one whose distance above the range's low end exceeds the range's width.
      const std::uint32_t* from = src.row32(sy) + sx;
      std::uint32_t* to = dst.row32(dy) + dx;
      // Unsigned wrap does both comparisons in one. For a key of 10 to 12 the width is 2: pixel 9
      // wraps to a huge distance and is copied, 11 gives 1 and is left out, 13 gives 3 and is
      // copied. A reversed range would wrap the width instead and drop nearly everything, so the
      // condition above sends it to copy(), where it matches nothing.
      const std::uint32_t low = key->dwColorSpaceLowValue, width = key->dwColorSpaceHighValue - low;
      for (int i = 0; i < count; ++i) {
        const std::uint32_t pixel = from[i];
        to[i] = pixel - low > width ? pixel : to[i];
      }
      return;
    }
    for (int i = 0; i < count; ++i) copy(sx + i, sy, dx + i, dy);
  }

  void copy(int sx, int sy, int dx, int dy) const {
    std::uint32_t raw = platform::gfx::rawPixel(src, sx, sy);
    // Compared in the source's own format, before conversion. For Xrgb32 the top byte counts too:
    // 0xFFFF00FF does not match a key of 0x00FF00FF.
    if (key && raw >= key->dwColorSpaceLowValue && raw <= key->dwColorSpaceHighValue) return;
    if (sameFormat)
      platform::gfx::setRawPixel(dst, dx, dy, raw);
    else
      dst.setRgb(dx, dy, src.getRgb(sx, sy));
  }
};

}  // namespace

HRESULT IDirectDrawSurface7::BltFast(DWORD x, DWORD y, IDirectDrawSurface7* source, RECT* sourceRect, DWORD flags) {
  if (!source) return DDERR_INVALIDPARAMS;
  if (HRESULT r = checkUsable(); r != DD_OK) return r;
  // A surface copied onto itself is checked once, so that one call uses up one queued result.
  if (source != this)
    if (HRESULT r = source->checkUsable(); r != DD_OK) return r;
  RECT s = sourceRect ? *sourceRect : wholeOf(*source->m_pixels);
  if (!isOrdered(s)) return DDERR_INVALIDRECT;
  // Clip to the source, then to this surface; what falls outside is not drawn.
  int dx = LONG(x), dy = LONG(y);
  int left = std::max<int>(s.left, 0), top = std::max<int>(s.top, 0);
  int right = std::min<int>(s.right, source->m_pixels->width()), bottom = std::min<int>(s.bottom, source->m_pixels->height());
  // Trimming the source's left or top moves the destination along, and the reverse below. With x =
  // -5 and a source left of -3, left becomes 0 and dx -2; then left becomes 2 and dx 0, so source
  // column 2 lands in column 0.
  dx += left - s.left;
  dy += top - s.top;
  if (dx < 0) { left -= dx; dx = 0; }
  if (dy < 0) { top -= dy; dy = 0; }
  // Limits the run to the room right of dx: at dx 630 on a 640-wide surface, 10 columns remain. A
  // start beyond the edge makes this negative and ends in the empty case below.
  right = std::min(right, left + (m_pixels->width() - dx));
  bottom = std::min(bottom, top + (m_pixels->height() - dy));
  if (left >= right || top >= bottom) return DD_OK;

  // Taken before the snapshot, so that a copy of the screen is also read under its lock.
  ScreenGuard guard(!m_own || !source->m_own);
  const DDCOLORKEY* key = (flags & DDBLTFAST_SRCCOLORKEY) && source->m_hasKey ? &source->m_key : nullptr;
  // A copy within one surface reads from a snapshot so that overlapping rectangles come out whole.
  Surface snapshot = source == this ? *m_pixels : Surface(0, 0, m_pixels->format());
  // memmove copes with overlap inside one row, but moving a block down would overwrite source rows
  // not yet read.
  const Surface& from = source == this ? snapshot : *source->m_pixels;
  PixelCopier copier{from, *m_pixels, key};
  for (int row = top; row < bottom; ++row) copier.copyRun(left, row, dx, dy + (row - top), right - left);
  return DD_OK;
}

namespace {

// Copies s of from onto d of target, scaled to nearest pixels, touching only what lies in clip
// (target coordinates).
void stretchCopy(Surface& target, const RECT& d, const Surface& from, const RECT& s, const DDCOLORKEY* key,
                 const RECT& clip) {
  // dw and dh are divisors further down, so d must not be empty; Blt returns early for empty
  // rectangles.
  int dw = d.right - d.left, dh = d.bottom - d.top, sw = s.right - s.left, sh = s.bottom - s.top;
  PixelCopier copier{from, target, key};
  // Clipping narrows the loops but not dw and dh, so the scale is that of the full rectangle and
  // several clip rectangles join without a seam.
  int top = std::max<int>({d.top, 0, clip.top}), bottom = std::min<int>({d.bottom, target.height(), clip.bottom});
  int left = std::max<int>({d.left, 0, clip.left}), right = std::min<int>({d.right, target.width(), clip.right});
  if (dw == sw && dh == sh) {
    // Unscaled: the same clipped copy as BltFast, row by row.
    int sx = s.left + (left - d.left), ex = right;
    // A source starting left of its surface skips those columns: with s.left -4 and d.left 10,
    // drawing starts at column 14 from source column 0.
    if (sx < 0) { left -= sx; sx = 0; }
    ex = std::min(ex, left + (from.width() - sx));
    for (int y = top; y < bottom && left < ex; ++y) {
      int sy = s.top + (y - d.top);
      if (sy >= 0 && sy < from.height()) copier.copyRun(sx, sy, left, y, ex - left);
    }
    return;
  }
  for (int y = top; y < bottom; ++y) {
    // The product is 64-bit because offset times size can exceed an int. Division rounds down:
    // stretching 2 rows to 4 reads rows 0, 0, 1, 1, and shrinking 4 to 2 reads rows 0 and 2.
    int sy = s.top + int(std::int64_t(y - d.top) * sh / dh);
    if (sy < 0 || sy >= from.height()) continue;
    for (int x = left; x < right; ++x) {
      int sx = s.left + int(std::int64_t(x - d.left) * sw / dw);
      if (sx < 0 || sx >= from.width()) continue;
      copier.copy(sx, sy, x, y);
    }
  }
}

// A windowed program's primary surface shows through its clipper's window: the destination, in
// screen coordinates, lands in that window's surface, clipped to what is seen of the window.
bool copyIntoClipperWindow(HWND window, const RECT& d, const Surface& from, const RECT& s, const DDCOLORKEY* key) {
  HDC dc = GetDC(window);
  platform::gfx::DcObject* object = platform::gfx::dcOf(dc);
  // Without a target surface the function reports false, and Blt then draws on the primary's own
  // pixels.
  if (!object || !object->target) {
    if (dc) ReleaseDC(window, dc);
    return false;
  }
  POINT topLeft{d.left, d.top};
  ScreenToClient(window, &topLeft);
  // Screen to client to target coordinates. If the client area starts at (100, 50) and the DC's
  // origin is (5, 5), screen point (120, 60) becomes (25, 15).
  RECT device{topLeft.x + object->origin.x, topLeft.y + object->origin.y, 0, 0};
  device.right = device.left + (d.right - d.left);
  device.bottom = device.top + (d.bottom - d.top);
  Surface& target = *object->target;
  // The copy is repeated for each visible rectangle. With none, nothing is drawn but true is still
  // returned, so Blt does not paint the screen instead.
  if (object->bounds) {
    for (const RECT& clip : object->bounds->rects()) stretchCopy(target, device, from, s, key, clip);
  } else {
    stretchCopy(target, device, from, s, key, RECT{0, 0, target.width(), target.height()});
  }
  ReleaseDC(window, dc);
  return true;
}

}  // namespace

HRESULT IDirectDrawSurface7::Blt(RECT* destRect, IDirectDrawSurface7* source, RECT* sourceRect, DWORD flags, void*) {
  if (!source) return DDERR_INVALIDPARAMS;
  if (HRESULT r = checkUsable(); r != DD_OK) return r;
  if (source != this)
    if (HRESULT r = source->checkUsable(); r != DD_OK) return r;
  RECT d = destRect ? *destRect : wholeOf(*m_pixels);
  RECT s = sourceRect ? *sourceRect : wholeOf(*source->m_pixels);
  if (!isOrdered(d) || !isOrdered(s)) return DDERR_INVALIDRECT;
  if (d.right == d.left || d.bottom == d.top || s.right == s.left || s.bottom == s.top) return DD_OK;

  // Keying needs both the flag and a key set on the source; the flag alone gives a plain copy.
  const DDCOLORKEY* key = (flags & DDBLT_KEYSRC) && source->m_hasKey ? &source->m_key : nullptr;
  // A copy from the primary to itself is kept out because this path reads the source directly,
  // without the snapshot made below.
  if ((m_caps & DDSCAPS_PRIMARYSURFACE) && m_clipper && m_clipper->window() && source != this &&
      copyIntoClipperWindow(m_clipper->window(), d, *source->m_pixels, s, key))
    return DD_OK;

  ScreenGuard guard(!m_own || !source->m_own);
  // Stretching in place would read pixels it has already overwritten. Other copies make just an
  // empty 0 by 0 surface.
  Surface snapshot = source == this ? *m_pixels : Surface(0, 0, m_pixels->format());
  const Surface& from = source == this ? snapshot : *source->m_pixels;
  stretchCopy(*m_pixels, d, from, s, key, wholeOf(*m_pixels));
  return DD_OK;
}
