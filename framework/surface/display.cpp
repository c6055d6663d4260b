/*
 * Builds a window's picture in a back buffer and copies it to the screen, through DirectDraw
 * surfaces or, when create is given no device, through a GDI bitmap. Whether m_pBackBuffer is set
 * decides the form, and the drawing methods test it before anything else touches the picture.
 * Device blits go through settleSurfaceCall together with a callback that restores lost surfaces.
 * Before create and after release neither form exists, so drawing and presenting do nothing.
 */
#include "framework/surface/display.h"

#include <utility>

#include "framework/gdi/app_palette.h"
#include "framework/gdi/dc.h"
#include "framework/surface/blit_rule.h"
#include "framework/surface/direct_draw.h"
#include "platform/core/window.h"

namespace {

HWND handleOf(qkCWindow* owner) { return owner ? owner->getHandle() : nullptr; }

// The owner's client area, where presents go: in screen coordinates for the device, whose primary
// is the whole screen, in client coordinates for GDI. Without an owner window it is the display's
// own size at the screen's origin.
RECT ownerClientRect(qkCWindow* owner, bool inScreen, int width, int height) {
  HWND window = handleOf(owner);
  RECT r{0, 0, width, height};
  if (!window || !GetClientRect(window, &r)) return RECT{0, 0, width, height};
  if (inScreen) {
    // The client rectangle starts at 0,0, so adding the origin moves it as a whole: a 640x480
    // client area whose corner is at 100,50 on the screen gives {100, 50, 740, 530}.
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    r = RECT{r.left + origin.x, r.top + origin.y, r.right + origin.x, r.bottom + origin.y};
  }
  return r;
}

// A memory DC holding bitmap for the length of one GDI operation.
class BitmapDC : public qkCMemoryDC {
 public:
  explicit BitmapDC(HBITMAP bitmap) : m_previous(SelectObject(m_hDC, bitmap)) {}
  ~BitmapDC() override {
    // GDI lets a bitmap be selected into only one memory DC at a time, so it is taken out here,
    // before the base destructor runs, and is free for the next operation.
    if (m_previous) SelectObject(m_hDC, m_previous);
  }

 private:
  HGDIOBJ m_previous;
};

}  // namespace

// A throw part-way leaves what was already made in the members, where release() finds and frees
// it.
void qkCDisplay::createDeviceSurfaces(IDirectDraw7* directDraw, int backWidth, int backHeight) {
  DDSURFACEDESC2 desc;
  desc.dwFlags = DDSD_CAPS;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  // Full screen makes the primary with one attached back buffer, which takes the primary's size;
  // backWidth and backHeight count only in the windowed branch.
  if (qkCDirectDraw::isFullScreen()) {
    desc.dwFlags |= DDSD_BACKBUFFERCOUNT;
    desc.ddsCaps.dwCaps |= DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    desc.dwBackBufferCount = 1;
    if (directDraw->CreateSurface(&desc, &m_pPrimary, nullptr) != DD_OK) throw new qkCDirectDrawError(qkCDirectDrawError::Display);
    DDSCAPS2 caps;
    caps.dwCaps = DDSCAPS_BACKBUFFER;
    if (m_pPrimary->GetAttachedSurface(&caps, &m_pBackBuffer) != DD_OK) throw new qkCDirectDrawError(qkCDirectDrawError::Display);
  } else {
    if (directDraw->CreateSurface(&desc, &m_pPrimary, nullptr) != DD_OK) throw new qkCDirectDrawError(qkCDirectDrawError::Display);
    DDSURFACEDESC2 back;
    back.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    back.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    back.dwWidth = DWORD(backWidth);
    back.dwHeight = DWORD(backHeight);
    if (directDraw->CreateSurface(&back, &m_pBackBuffer, nullptr) != DD_OK) {
      // No room in video memory: the back buffer lives in system memory instead.
      back.ddsCaps.dwCaps |= DDSCAPS_SYSTEMMEMORY;
      if (directDraw->CreateSurface(&back, &m_pBackBuffer, nullptr) != DD_OK) throw new qkCDirectDrawError(qkCDirectDrawError::Display);
    }
    // The clipper keeps presents inside the visible part of the owner's window; without it a blit
    // to the primary would paint over windows lying on top.
    if (directDraw->CreateClipper(0, &m_pClipper, nullptr) != DD_OK || m_pClipper->SetHWnd(0, handleOf(m_pOwner)) != DD_OK ||
        m_pPrimary->SetClipper(m_pClipper) != DD_OK)
      throw new qkCDirectDrawError(qkCDirectDrawError::Display);
  }
  // The palette goes on the primary, whose colours are what the screen shows; outside palette mode
  // m_pPalette stays null.
  if (qkCAppPalette::isPaletteMode() && qkCAppPalette::getEntries()) {
    if (directDraw->CreatePalette(DDPCAPS_8BIT, qkCAppPalette::getEntries(), &m_pPalette, nullptr) != DD_OK ||
        m_pPrimary->SetPalette(m_pPalette) != DD_OK)
      throw new qkCDirectDrawError(qkCDirectDrawError::Display);
  }
}

void qkCDisplay::create(IDirectDraw7* directDraw, qkCWindow* owner, int tag, int width, int height, int backWidth,
                        int backHeight) {
  m_pOwner = owner;
  if (backWidth == -1) backWidth = width;
  if (backHeight == -1) backHeight = height;
  if (directDraw) {
    createDeviceSurfaces(directDraw, backWidth, backHeight);
  } else {
    qkCWindowDC ownerDC(handleOf(owner));
    qkCWindowDC screenDC(nullptr);
    m_pBackBitmap = new qkCBitmap();
    // The bitmap must match a window or screen DC, because one made compatible with a fresh memory
    // DC would be monochrome. The back size is not used in this form.
    m_pBackBitmap->createCompatible(ownerDC.getHandle() ? ownerDC.getHandle() : screenDC.getHandle(), width, height);
  }
  m_nWidth = width;
  m_nHeight = height;
  m_nTag = tag;
  // Runs after the surfaces are made because m_pBackBuffer chooses between screen and client
  // coordinates. The rectangle is measured once and stays in use until setOrigin or setSize
  // changes it.
  m_displayRect = ownerClientRect(owner, m_pBackBuffer != nullptr, width, height);
}

void qkCDisplay::release() {
  // The DC goes first: it still has the back bitmap selected, and GDI does not delete a selected
  // bitmap. Each member is nulled as it is freed, so a second call does nothing.
  if (m_hBackDC) releaseDC(m_hBackDC);
  if (m_pBackBuffer) std::exchange(m_pBackBuffer, nullptr)->Release();
  if (m_pPalette) std::exchange(m_pPalette, nullptr)->Release();
  if (m_pPrimary) std::exchange(m_pPrimary, nullptr)->Release();
  if (m_pClipper) std::exchange(m_pClipper, nullptr)->Release();
  delete std::exchange(m_pBackBitmap, nullptr);
}

// Brings back the memory of the surfaces but not their pixels; the back buffer's picture is
// undefined until it is drawn again.
void qkCDisplay::restore() {
  for (IDirectDrawSurface7* surface : {m_pPrimary, m_pBackBuffer}) {
    if (!surface) continue;
    if (retryWhileDrawing([&] { return surface->Restore(); }) != DD_OK)
      throw new qkCDirectDrawError(qkCDirectDrawError::RestoreDisplay);
  }
}

void qkCDisplay::restoreWith(qkCSurface* surface) {
  restore();
  if (surface) surface->restore();
}

void qkCDisplay::drawSurface(POINT at, qkCSurface* source, const RECT& sourceRect, DWORD flags) {
  if (!source) return;
  if (m_pBackBuffer) {
    if (!source->getSurface()) return;
    RECT r = sourceRect;
    settleSurfaceCall([&] { return m_pBackBuffer->BltFast(DWORD(at.x), DWORD(at.y), source->getSurface(), &r, flags); },
                      [&] { restoreWith(source); });
    return;
  }
  if (!m_pBackBitmap || !source->getBitmap()) return;
  // GDI has no key stored in the bitmap, so the key remembered by the source surface is passed
  // with each copy.
  if (wantsSourceKey(flags))
    m_pBackBitmap->copyFromTransparent(at.x, at.y, source->getBitmap()->getHandle(), sourceRect, source->getColorKey());
  else
    m_pBackBitmap->copyFrom(at.x, at.y, source->getBitmap()->getHandle(), sourceRect);
}

HRESULT qkCDisplay::drawSurfaceStretched(const RECT& destination, qkCSurface* source, const RECT& sourceRect, DWORD flags) {
  if (!source) return DD_OK;
  if (m_pBackBuffer) {
    if (!source->getSurface()) return DD_OK;
    RECT d = destination, s = sourceRect;
    return settleSurfaceCall([&] { return m_pBackBuffer->Blt(&d, source->getSurface(), &s, flags, nullptr); },
                             [&] { restoreWith(source); });
  }
  if (!m_pBackBitmap || !source->getBitmap()) return DD_OK;
  BitmapDC back(m_pBackBitmap->getHandle());
  // The flags here are those of Blt, not of BltFast as in drawSurface, hence the different test.
  // The two sets use different bits and cannot be exchanged.
  if (flags & DDBLT_KEYSRC)
    source->getBitmap()->stretchDrawTransparent(back, destination, sourceRect, source->getColorKey());
  else
    source->getBitmap()->stretchDraw(back, destination, sourceRect);
  return DD_OK;
}

void qkCDisplay::copyToSurface(POINT at, qkCSurface* target, const RECT& sourceRect, DWORD flags) {
  if (!target) return;
  if (m_pBackBuffer) {
    if (!target->getSurface()) return;
    RECT r = sourceRect;
    settleSurfaceCall([&] { return target->getSurface()->BltFast(DWORD(at.x), DWORD(at.y), m_pBackBuffer, &r, flags); },
                      [&] { restoreWith(target); });
    return;
  }
  if (!m_pBackBitmap || !target->getBitmap()) return;
  // The back bitmap carries no key of its own, so the target's key is used.
  if (wantsSourceKey(flags))
    target->getBitmap()->copyFromTransparent(at.x, at.y, m_pBackBitmap->getHandle(), sourceRect, target->getColorKey());
  else
    target->getBitmap()->copyFrom(at.x, at.y, m_pBackBitmap->getHandle(), sourceRect);
}

void qkCDisplay::present(const RECT& destination, const RECT& source) {
  if (m_pPrimary && m_pBackBuffer) {
    RECT d = destination, s = source;
    // Full screen copies as well instead of flipping, so the back buffer keeps its picture after a
    // present. No off-screen surface takes part, so restoring the display is enough.
    settleSurfaceCall([&] { return m_pPrimary->Blt(&d, m_pBackBuffer, &s, 0, nullptr); }, [&] { restore(); });
    return;
  }
  if (!m_pBackBitmap) return;
  qkCWindowDC window(handleOf(m_pOwner));
  if (!window.getHandle()) return;
  BitmapDC back(m_pBackBitmap->getHandle());
  StretchBlt(window, destination.left, destination.top, destination.right - destination.left,
             destination.bottom - destination.top, back, source.left, source.top, source.right - source.left,
             source.bottom - source.top, SRCCOPY);
}

void qkCDisplay::presentAll() { present(m_displayRect, RECT{0, 0, m_nWidth, m_nHeight}); }

// The destination is the whole display rectangle, not the matching part of it: a 320x240 source
// fills a 640x480 display at double size.
void qkCDisplay::presentRect(const RECT& source) { present(m_displayRect, source); }

HDC qkCDisplay::getDC() {
  if (m_pBackBuffer) {
    HDC dc = nullptr;
    HRESULT result = m_pBackBuffer->GetDC(&dc);
    // A lost surface is restored and a drawing one simply asked again, up to kMaxSurfaceAttempts
    // calls in all. A busy surface or a DC that cannot be made ends the loop and gives null rather
    // than an exception, so callers must check the result.
    for (int attempt = 1; attempt < kMaxSurfaceAttempts; ++attempt) {
      if (result == DD_OK || result == DDERR_SURFACEBUSY || result == DDERR_CANTCREATEDC) break;
      if (result == DDERR_SURFACELOST)
        restore();
      else if (result != DDERR_WASSTILLDRAWING)
        throw new qkCDirectDrawError(qkCDirectDrawError::Operation);
      result = m_pBackBuffer->GetDC(&dc);
    }
    return result == DD_OK ? dc : nullptr;
  }
  // The GDI form lends out one DC at a time; a second request before releaseDC gets null.
  if (!m_pBackBitmap || m_hBackDC) return nullptr;
  qkCWindowDC ownerDC(handleOf(m_pOwner));
  m_hBackDC = CreateCompatibleDC(ownerDC.getHandle());
  if (!m_hBackDC) return nullptr;
  // The back bitmap stays selected here until releaseDC, and drawing or presenting needs to select
  // it elsewhere, so the DC should be given back first.
  m_hSavedBitmap = SelectObject(m_hBackDC, m_pBackBitmap->getHandle());
  return m_hBackDC;
}

void qkCDisplay::releaseDC(HDC dc) {
  if (!dc) return;
  if (m_pBackBuffer) {
    settleSurfaceCall([&] { return m_pBackBuffer->ReleaseDC(dc); }, [&] { restore(); });
    return;
  }
  // Only the DC lent by getDC is accepted. Its original bitmap goes back in before the DC is
  // deleted, which frees the back bitmap for other DCs.
  if (dc != m_hBackDC) return;
  if (m_hSavedBitmap) SelectObject(dc, std::exchange(m_hSavedBitmap, nullptr));
  DeleteDC(std::exchange(m_hBackDC, nullptr));
}

void qkCDisplay::setOrigin(int x, int y) {
  LONG w = m_displayRect.right - m_displayRect.left, h = m_displayRect.bottom - m_displayRect.top;
  m_displayRect = RECT{x, y, x + w, y + h};
}

// Changes only the area on the screen; m_nWidth and m_nHeight stay. A 640x480 display set to
// 1280x960 is therefore shown by presentAll at double size.
void qkCDisplay::setSize(int width, int height) {
  m_displayRect.right = m_displayRect.left + width;
  m_displayRect.bottom = m_displayRect.top + height;
}

HRESULT qkCDisplay::lock(RECT* rect, DDSURFACEDESC2* desc) {
  // The GDI form has no surface memory to lock, so callers must be ready for this failure.
  if (!m_pBackBuffer) return DDERR_GENERIC;
  return retryWhileDrawing([&] { return m_pBackBuffer->Lock(rect, desc, 0, nullptr); });
}

void qkCDisplay::unlock() {
  if (m_pBackBuffer) m_pBackBuffer->Unlock(nullptr);
}
