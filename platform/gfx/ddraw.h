// Surfaces in the shape the system's drawing code expects of DirectDraw 7: a device object that makes
// a primary surface, off-screen surfaces and clippers, and surfaces that blit, lock and hand out
// device contexts, with the same type names, flags and result codes where that code relies on them.
// Every surface is memory: the primary is the screen picture, the others hold their own pixels.
// A device can be told to fail in chosen ways, so that the callers' fallbacks can be exercised.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "platform/gfx/gdi.h"
#include "platform/gfx/surface.h"

using HRESULT = LONG;

constexpr HRESULT DD_OK = 0;
constexpr HRESULT DDERR_GENERIC = static_cast<HRESULT>(0x80004005u);  // E_FAIL
constexpr HRESULT DDERR_INVALIDPARAMS = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT DDERR_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT DDERR_INVALIDRECT = static_cast<HRESULT>(0x88760096u);
constexpr HRESULT DDERR_NOTLOCKED = static_cast<HRESULT>(0x88760248u);
constexpr HRESULT DDERR_CANTCREATEDC = static_cast<HRESULT>(0x88760249u);
constexpr HRESULT DDERR_SURFACEBUSY = static_cast<HRESULT>(0x887601AEu);
constexpr HRESULT DDERR_SURFACELOST = static_cast<HRESULT>(0x887601C2u);
constexpr HRESULT DDERR_WASSTILLDRAWING = static_cast<HRESULT>(0x8876021Cu);
constexpr HRESULT DDERR_NOCOOPERATIVELEVELSET = static_cast<HRESULT>(0x887600D4u);
constexpr HRESULT DDERR_NOCLIPPERATTACHED = static_cast<HRESULT>(0x887600CDu);
constexpr HRESULT DDERR_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);

constexpr DWORD DDCREATE_EMULATIONONLY = 0x00000002;

constexpr DWORD DDSCL_FULLSCREEN = 0x00000001;
constexpr DWORD DDSCL_ALLOWREBOOT = 0x00000002;
constexpr DWORD DDSCL_NORMAL = 0x00000008;
constexpr DWORD DDSCL_EXCLUSIVE = 0x00000010;

constexpr DWORD DDSD_CAPS = 0x00000001;
constexpr DWORD DDSD_HEIGHT = 0x00000002;
constexpr DWORD DDSD_WIDTH = 0x00000004;
constexpr DWORD DDSD_PITCH = 0x00000008;
constexpr DWORD DDSD_BACKBUFFERCOUNT = 0x00000020;
constexpr DWORD DDSD_LPSURFACE = 0x00000800;
constexpr DWORD DDSD_PIXELFORMAT = 0x00001000;

constexpr DWORD DDSCAPS_BACKBUFFER = 0x00000004;
constexpr DWORD DDSCAPS_COMPLEX = 0x00000008;
constexpr DWORD DDSCAPS_FLIP = 0x00000010;
constexpr DWORD DDSCAPS_OFFSCREENPLAIN = 0x00000040;
constexpr DWORD DDSCAPS_PRIMARYSURFACE = 0x00000200;
constexpr DWORD DDSCAPS_SYSTEMMEMORY = 0x00000800;
constexpr DWORD DDSCAPS_VIDEOMEMORY = 0x00004000;

constexpr DWORD DDPF_PALETTEINDEXED8 = 0x00000020;
constexpr DWORD DDPF_RGB = 0x00000040;

constexpr DWORD DDBLTFAST_NOCOLORKEY = 0x00000000;
constexpr DWORD DDBLTFAST_SRCCOLORKEY = 0x00000001;
constexpr DWORD DDBLTFAST_WAIT = 0x00000010;
constexpr DWORD DDBLT_WAIT = 0x01000000;
constexpr DWORD DDBLT_KEYSRC = 0x00008000;

constexpr DWORD DDCKEY_SRCBLT = 0x00000008;
constexpr DWORD DDPCAPS_8BIT = 0x00000004;

struct DDCOLORKEY {
  DWORD dwColorSpaceLowValue = 0;
  DWORD dwColorSpaceHighValue = 0;
};

struct DDPIXELFORMAT {
  DWORD dwSize = sizeof(DDPIXELFORMAT);
  DWORD dwFlags = 0;
  DWORD dwFourCC = 0;
  DWORD dwRGBBitCount = 0;
  DWORD dwRBitMask = 0;
  DWORD dwGBitMask = 0;
  DWORD dwBBitMask = 0;
  DWORD dwRGBAlphaBitMask = 0;
};

struct DDSCAPS2 {
  DWORD dwCaps = 0;
  DWORD dwCaps2 = 0;
  DWORD dwCaps3 = 0;
  DWORD dwCaps4 = 0;
};

struct DDSURFACEDESC2 {
  DWORD dwSize = sizeof(DDSURFACEDESC2);
  DWORD dwFlags = 0;
  DWORD dwHeight = 0;
  DWORD dwWidth = 0;
  LONG lPitch = 0;
  DWORD dwBackBufferCount = 0;
  void* lpSurface = nullptr;
  DDCOLORKEY ddckCKSrcBlt;
  DDPIXELFORMAT ddpfPixelFormat;
  DDSCAPS2 ddsCaps;
};

constexpr bool DD_SUCCEEDED(HRESULT r) { return r >= 0; }

namespace platform::gfx {

// How the device behaves: the depth of its display and the failures it should produce. The
// failures stand for a driver or a screen that refuses; a test sets them before a device is made.
struct DirectDrawSetup {
  PixelFormat displayFormat = PixelFormat::Xrgb32;  // Index8, Rgb555, Rgb565, Rgb24 or Xrgb32
  bool noDevice = false;             // no device object can be made at all
  bool refuseEmulation = false;      // Initialize(DDCREATE_EMULATIONONLY) answers DDERR_GENERIC
  bool refuseCooperativeLevel = false;
  bool refusePrimary = false;        // the primary surface cannot be made
  bool refuseVideoMemory = false;    // surfaces without DDSCAPS_SYSTEMMEMORY cannot be made
  int refuseSurfaceCreations = 0;    // so many of the next off-screen creations fail
};
void setDirectDrawSetup(const DirectDrawSetup& setup);
DirectDrawSetup directDrawSetup();

}  // namespace platform::gfx

class IDirectDraw7;

class IDirectDrawClipper {
 public:
  HRESULT SetHWnd(DWORD flags, HWND window);
  HWND window() const { return m_window; }
  ULONG Release();

 private:
  HWND m_window = nullptr;
};

class IDirectDrawPalette {
 public:
  explicit IDirectDrawPalette(const PALETTEENTRY* entries) : m_entries(entries, entries + 256) {}
  const std::vector<PALETTEENTRY>& entries() const { return m_entries; }
  ULONG Release();

 private:
  std::vector<PALETTEENTRY> m_entries;
};

class IDirectDrawSurface7 {
 public:
  IDirectDrawSurface7(IDirectDraw7* device, DWORD caps, platform::gfx::Surface* external,
                      std::unique_ptr<platform::gfx::Surface> own);
  ~IDirectDrawSurface7();
  IDirectDrawSurface7(const IDirectDrawSurface7&) = delete;
  IDirectDrawSurface7& operator=(const IDirectDrawSurface7&) = delete;

  // Copies a source rectangle (null: all of it) to (x, y), clipped to both surfaces.
  HRESULT BltFast(DWORD x, DWORD y, IDirectDrawSurface7* source, RECT* sourceRect, DWORD flags);
  // Scales a source rectangle into a destination rectangle (null: whole surfaces), nearest pixel.
  HRESULT Blt(RECT* destRect, IDirectDrawSurface7* source, RECT* sourceRect, DWORD flags, void* fx);
  HRESULT Lock(RECT* rect, DDSURFACEDESC2* desc, DWORD flags, HANDLE event);
  HRESULT Unlock(RECT* rect);
  HRESULT GetDC(HDC* dc);
  HRESULT ReleaseDC(HDC dc);
  HRESULT SetColorKey(DWORD flags, DDCOLORKEY* key);
  HRESULT GetPixelFormat(DDPIXELFORMAT* format);
  HRESULT GetSurfaceDesc(DDSURFACEDESC2* desc);
  HRESULT GetAttachedSurface(DDSCAPS2* caps, IDirectDrawSurface7** attached);
  HRESULT SetClipper(IDirectDrawClipper* clipper);
  HRESULT SetPalette(IDirectDrawPalette* palette);
  HRESULT Restore();
  HRESULT IsLost();
  ULONG AddRef() { return ++m_refs; }
  ULONG Release();

  // The surface's pixels as the layer sees them.
  platform::gfx::Surface& pixels() { return *m_pixels; }
  bool isLocked() const { return m_locks > 0; }
  bool hasDC() const { return m_dc != nullptr; }
  // Marks the surface lost, as a mode switch does: its contents are gone until Restore.
  void loseContents();
  // The next calls that act on this surface (blits, locks, DCs) answer these results first,
  // one each, as a busy or still-drawing driver would.
  void queueResults(std::vector<HRESULT> results);
  IDirectDraw7* device() const { return m_device; }
  void detachFromDevice() { m_device = nullptr; }

 private:
  friend class IDirectDraw7;
  HRESULT takeQueuedResult();
  HRESULT checkUsable();

  IDirectDraw7* m_device;
  DWORD m_caps;
  std::unique_ptr<platform::gfx::Surface> m_own;
  platform::gfx::Surface* m_pixels;
  IDirectDrawSurface7* m_attached = nullptr;  // the back buffer of a flipping primary
  IDirectDrawClipper* m_clipper = nullptr;
  IDirectDrawPalette* m_palette = nullptr;
  bool m_hasKey = false;
  DDCOLORKEY m_key;
  bool m_lost = false;
  int m_locks = 0;
  HDC m_dc = nullptr;
  std::deque<HRESULT> m_queued;
  ULONG m_refs = 1;
};

class IDirectDraw7 {
 public:
  IDirectDraw7() = default;
  ~IDirectDraw7();
  IDirectDraw7(const IDirectDraw7&) = delete;
  IDirectDraw7& operator=(const IDirectDraw7&) = delete;

  // driver: 0 for the default device or DDCREATE_EMULATIONONLY for software drawing only.
  HRESULT Initialize(DWORD driver);
  HRESULT SetCooperativeLevel(HWND window, DWORD flags);
  HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** surface, void* outer);
  HRESULT CreateClipper(DWORD flags, IDirectDrawClipper** clipper, void* outer);
  HRESULT CreatePalette(DWORD flags, const PALETTEENTRY* entries, IDirectDrawPalette** palette, void* outer);
  ULONG Release();

  bool isEmulationOnly() const { return m_emulation; }
  DWORD cooperativeLevel() const { return m_level; }
  // A mode switch or another program taking the screen: every surface of the device is lost.
  void loseAllSurfaces();
  // Surfaces made by this device and not released yet.
  const std::vector<IDirectDrawSurface7*>& liveSurfaces() const { return m_surfaces; }
  void remember(IDirectDrawSurface7* surface) { m_surfaces.push_back(surface); }
  void forget(IDirectDrawSurface7* surface);

 private:
  platform::gfx::PixelFormat m_format = platform::gfx::PixelFormat::Xrgb32;
  bool m_initialized = false;
  bool m_emulation = false;
  DWORD m_level = 0;
  std::vector<IDirectDrawSurface7*> m_surfaces;
};

// Makes a device (CoCreateInstance of the DirectDraw class); null when the setup has none.
IDirectDraw7* createDirectDrawDevice();

namespace platform::gfx {
// The pixel format record of a surface format.
DDPIXELFORMAT ddPixelFormatOf(PixelFormat format);
// The raw value of the pixel at (x, y), of the format's own width.
std::uint32_t rawPixel(const Surface& s, int x, int y);
void setRawPixel(Surface& s, int x, int y, std::uint32_t value);
}  // namespace platform::gfx
