/*
 * Keeps an off-screen image as a system-memory DirectDraw surface when there is a device, or as a
 * GDI bitmap when there is none. Loading always produces a bitmap first, which takeImage either
 * draws into a device surface or keeps. The source of the image is remembered because a restored
 * surface has lost its pixels: restore gets the memory back, then reload repeats the load.
 */
#include "framework/surface/surface.h"

#include <cstring>
#include <memory>

#include "framework/base/tarne_archive.h"
#include "framework/gdi/dc.h"
#include "framework/surface/blit_rule.h"

qkCSurface::qkCSurface(qkSurfaceBitmapFactory factory, int userData, int argument)
    : m_factory(factory), m_nFactoryUserData(userData), m_nFactoryArgument(argument) {}

qkCSurface::~qkCSurface() { release(); }

qkCBitmap* qkCSurface::makeBitmap() const {
  qkCBitmap* bitmap = m_factory ? m_factory(m_nFactoryUserData, m_nFactoryArgument) : nullptr;
  // A factory may decline by returning null; a plain bitmap then takes its place, so the result is
  // never null. The caller owns it.
  return bitmap ? bitmap : new qkCBitmap();
}

qkCBitmap* qkCSurface::loadRememberedImage() const {
  std::unique_ptr<qkCBitmap> bitmap(makeBitmap());
  // A negative member number means that the name is an image file itself; from 0 up it is the
  // position of the image inside the archive of that name.
  if (m_nArchiveMember < 0) {
    bitmap->loadFile(m_fileName.c_str());
  } else {
    qkCTarneArchive archive(m_fileName.c_str());
    archive.detectFormat();
    std::uint8_t* member = nullptr;
    int size = archive.readMember(m_nArchiveMember, &member);
    bitmap->loadImage(member, std::size_t(size));
  }
  return bitmap.release();
}

void qkCSurface::makeDeviceSurface(IDirectDraw7* directDraw, int width, int height) {
  DDSURFACEDESC2 desc;
  desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
  desc.dwWidth = DWORD(width);
  desc.dwHeight = DWORD(height);
  IDirectDrawSurface7* surface = nullptr;
  for (int attempt = 0; attempt < 2 && !surface; ++attempt)
    if (directDraw->CreateSurface(&desc, &surface, nullptr) != DD_OK) surface = nullptr;
  if (!surface) throw new qkCDirectDrawError(qkCDirectDrawError::CreateSurface);
  m_pSurface = surface;
}

// With a device the image is drawn into a new surface of its size and dropped; without one the
// bitmap is the surface's image.
void qkCSurface::takeImage(IDirectDraw7* directDraw, qkCBitmap* image) {
  // Owns the image from the start, so it is freed if making or filling the surface throws. The
  // size is read before release() can empty the pointer.
  std::unique_ptr<qkCBitmap> held(image);
  SIZE size = held->getSize();
  if (directDraw) {
    makeDeviceSurface(directDraw, size.cx, size.cy);
    stretchBitmapToSurface(m_pSurface, held->getHandle(), 0, 0, 0, 0);
  } else {
    m_pBitmap = held.release();
  }
  m_nWidth = size.cx;
  m_nHeight = size.cy;
}

void qkCSurface::createEmpty(IDirectDraw7* directDraw, int id, int width, int height) {
  if (directDraw) makeDeviceSurface(directDraw, width, height);
  // An empty name tells reload that there is no image to load.
  m_fileName.clear();
  m_nId = id;
  m_nWidth = width;
  m_nHeight = height;
}

void qkCSurface::createFromFile(IDirectDraw7* directDraw, const char* fileName, int id) {
  std::string previousName = std::exchange(m_fileName, fileName ? fileName : "");
  int previousMember = std::exchange(m_nArchiveMember, -1);
  qkCBitmap* image = nullptr;
  try {
    image = loadRememberedImage();
  } catch (...) {
    // The old source is put back after a failed load, so a later restore does not look for the
    // file that failed.
    m_fileName = previousName;
    m_nArchiveMember = previousMember;
    throw;
  }
  takeImage(directDraw, image);
  m_nId = id;
}

void qkCSurface::createFromFileKeyed(IDirectDraw7* directDraw, const char* fileName, int id, COLORREF key) {
  createFromFile(directDraw, fileName, id);
  // Remembered separately because setColorKey does nothing without a device surface, while the GDI
  // copies read m_colorKey each time.
  m_colorKey = key;
  setColorKey(key);
}

void qkCSurface::setColorKey(COLORREF colour) {
  if (!m_pSurface) return;
  std::uint32_t value = matchSurfaceColor(m_pSurface, colour);
  // Low and high ends are equal, so exactly one colour is transparent.
  DDCOLORKEY key{value, value};
  if (m_pSurface->SetColorKey(DDCKEY_SRCBLT, &key) != DD_OK) throw new qkCDirectDrawError(qkCDirectDrawError::Operation);
}

void qkCSurface::copySurface(POINT at, qkCSurface* source, const RECT& sourceRect, DWORD flags) {
  if (!source) return;
  if (m_pSurface && source->m_pSurface) {
    RECT r = sourceRect;
    // The result does not say which of the two surfaces was lost, so the callback restores both.
    settleSurfaceCall([&] { return m_pSurface->BltFast(DWORD(at.x), DWORD(at.y), source->m_pSurface, &r, flags); },
                      [&] {
                        restore();
                        source->restore();
                      });
    return;
  }
  if (!m_pBitmap || !source->m_pBitmap) return;
  if (wantsSourceKey(flags))
    m_pBitmap->copyFromTransparent(at.x, at.y, source->m_pBitmap->getHandle(), sourceRect, source->m_colorKey);
  else
    m_pBitmap->copyFrom(at.x, at.y, source->m_pBitmap->getHandle(), sourceRect);
}

void qkCSurface::restore() {
  if (!m_pSurface) return;
  if (m_pSurface->Restore() != DD_OK) throw new qkCDirectDrawError(qkCDirectDrawError::RestoreSurface);
  // Must follow Restore, since the image can only be drawn once the surface has its memory again.
  reload();
}

void qkCSurface::reload() {
  if (m_fileName.empty()) return;
  std::unique_ptr<qkCBitmap> image(loadRememberedImage());
  if (m_pSurface) {
    // The surface keeps its size; an image whose size has changed since is stretched to fit.
    stretchBitmapToSurface(m_pSurface, image->getHandle(), 0, 0, 0, 0);
  } else {
    delete m_pBitmap;
    m_pBitmap = image.release();
  }
}

void qkCSurface::release() {
  if (m_pSurface) std::exchange(m_pSurface, nullptr)->Release();
  delete std::exchange(m_pBitmap, nullptr);
}

HDC qkCSurface::getDC() {
  HDC dc = nullptr;
  if (m_pSurface && m_pSurface->GetDC(&dc) != DD_OK) return nullptr;
  return dc;
}

void qkCSurface::releaseDC(HDC dc) {
  if (m_pSurface) m_pSurface->ReleaseDC(dc);
}

HRESULT qkCSurface::lock(RECT* rect, DDSURFACEDESC2* desc) {
  if (!m_pSurface) return DDERR_GENERIC;
  return retryWhileDrawing([&] { return m_pSurface->Lock(rect, desc, 0, nullptr); });
}

void qkCSurface::unlock() {
  if (m_pSurface) m_pSurface->Unlock(nullptr);
}

void stretchBitmapToSurface(IDirectDrawSurface7* surface, HBITMAP bitmap, int sx, int sy, int sw, int sh) {
  if (!surface || !bitmap) return;
  // A lost surface gives no DC, so its memory is brought back before drawing.
  surface->Restore();
  qkCMemoryDC source;
  HGDIOBJ previous = SelectObject(source, bitmap);
  BITMAP info;
  GetObjectA(bitmap, sizeof(info), &info);
  // Zero stands for the full width or height of the bitmap; with sx and sy also 0 the whole image
  // is used.
  if (sw == 0) sw = info.bmWidth;
  if (sh == 0) sh = info.bmHeight;
  DDSURFACEDESC2 desc;
  surface->GetSurfaceDesc(&desc);
  HDC target = nullptr;
  if (surface->GetDC(&target) != DD_OK) {
    // The bitmap is deselected before the throw too, so that its owner can delete it.
    SelectObject(source, previous);
    throw new qkCDirectDrawError(qkCDirectDrawError::SurfaceDC);
  }
  StretchBlt(target, 0, 0, int(desc.dwWidth), int(desc.dwHeight), source, sx, sy, sw, sh, SRCCOPY);
  surface->ReleaseDC(target);
  SelectObject(source, previous);
}

std::uint32_t matchSurfaceColor(IDirectDrawSurface7* surface, COLORREF colour) {
  // The colour is drawn into the first pixel through GDI and read back raw, which gives the exact
  // value the surface stores for it; the first pixel is put back afterwards.
  COLORREF kept = CLR_INVALID;
  // With CLR_INVALID nothing is drawn, and the result is the value of whatever colour the first
  // pixel already has.
  if (colour != CLR_INVALID) {
    HDC dc = nullptr;
    if (surface->GetDC(&dc) != DD_OK) return 0xFFFFFFFF;
    kept = GetPixel(dc, 0, 0);
    SetPixel(dc, 0, 0, colour);
    surface->ReleaseDC(dc);
  }
  DDSURFACEDESC2 desc;
  std::uint32_t value = 0xFFFFFFFF;
  if (retryWhileDrawing([&] { return surface->Lock(nullptr, &desc, 0, nullptr); }) == DD_OK) {
    std::uint32_t word = 0;
    std::memcpy(&word, desc.lpSurface, sizeof(word));
    surface->Unlock(nullptr);
    const DDPIXELFORMAT& pf = desc.ddpfPixelFormat;
    // Four bytes are read whatever the pixel size, and the masks cut off what does not belong to
    // the pixel. With 16-bit 5-6-5 pixels the masks join to 0xFFFF, so a word of 0x1234F81F gives
    // 0xF81F, without the neighbouring pixel's 0x1234.
    value = word & (pf.dwRBitMask | pf.dwGBitMask | pf.dwBBitMask);
  }
  // Still CLR_INVALID when no colour was drawn or the old pixel could not be read, and then there
  // is nothing to put back.
  if (kept != CLR_INVALID) {
    HDC dc = nullptr;
    if (surface->GetDC(&dc) == DD_OK) {
      SetPixel(dc, 0, 0, kept);
      surface->ReleaseDC(dc);
    }
  }
  return value;
}
