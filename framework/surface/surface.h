// One numbered off-screen surface of a display: made empty or from a BMP picture, kept as a device
// surface, or as a device bitmap when the display works through GDI. A surface made from a file
// remembers it, so that its image can be loaded again after the surface was lost.
#pragma once

#include <string>

#include "framework/gdi/bitmap.h"
#include "platform/gfx/ddraw.h"

// Makes the bitmap object a surface loads its image through, so that a caller can give its own
// subclass; null stands for a plain qkCBitmap.
using qkSurfaceBitmapFactory = qkCBitmap* (*)(int userData, int argument);

class qkCSurface {
 public:
  explicit qkCSurface(qkSurfaceBitmapFactory factory = nullptr, int userData = 0, int argument = 0);
  ~qkCSurface();
  qkCSurface(const qkCSurface&) = delete;
  qkCSurface& operator=(const qkCSurface&) = delete;

  // Without a device (directDraw null) an empty surface has no image at all.
  void createEmpty(IDirectDraw7* directDraw, int id, int width, int height);
  // The file errors of the bitmap reader pass through; the surface is then left as it was.
  void createFromFile(IDirectDraw7* directDraw, const char* fileName, int id);
  void createFromFileKeyed(IDirectDraw7* directDraw, const char* fileName, int id, COLORREF key);
  // Sets the device surface's source key to the pixel value of colour; the stored key is kept.
  void setColorKey(COLORREF colour);
  // Copies a rectangle of source to at; with DDBLTFAST_SRCCOLORKEY or DDBLT_KEYSRC the source's
  // key colour stays transparent.
  void copySurface(POINT at, qkCSurface* source, const RECT& sourceRect, DWORD flags);
  void restore();
  void reload();
  void release();
  HDC getDC();
  void releaseDC(HDC dc);
  HRESULT lock(RECT* rect, DDSURFACEDESC2* desc);
  void unlock();

  int getId() const { return m_nId; }
  int getWidth() const { return m_nWidth; }
  int getHeight() const { return m_nHeight; }
  COLORREF getColorKey() const { return m_colorKey; }
  const std::string& getFileName() const { return m_fileName; }
  int getArchiveMember() const { return m_nArchiveMember; }
  IDirectDrawSurface7* getSurface() const { return m_pSurface; }
  qkCBitmap* getBitmap() const { return m_pBitmap; }

 private:
  qkCBitmap* makeBitmap() const;
  // Loads the remembered image into a new bitmap; the caller owns it.
  qkCBitmap* loadRememberedImage() const;
  void makeDeviceSurface(IDirectDraw7* directDraw, int width, int height);
  void takeImage(IDirectDraw7* directDraw, qkCBitmap* image);

  std::string m_fileName;
  IDirectDrawSurface7* m_pSurface = nullptr;
  qkCBitmap* m_pBitmap = nullptr;
  COLORREF m_colorKey = 0;
  int m_nId = 0;
  int m_nWidth = 0;
  int m_nHeight = 0;
  int m_nArchiveMember = -1;
  qkSurfaceBitmapFactory m_factory;
  int m_nFactoryUserData;
  int m_nFactoryArgument;
};

// Stretches a rectangle of bitmap over the whole surface (a zero width or height means the
// bitmap's). Throws qkCDirectDrawError 4 when the surface gives no device context.
void stretchBitmapToSurface(IDirectDrawSurface7* surface, HBITMAP bitmap, int sx, int sy, int sw, int sh);
// The surface's pixel value for a GDI colour, found by drawing the colour and reading it back;
// 0xFFFFFFFF when the surface cannot be read.
std::uint32_t matchSurfaceColor(IDirectDrawSurface7* surface, COLORREF colour);
// True when flags ask for the source colour key, in either the fast or the stretching form.
inline bool wantsSourceKey(DWORD flags) { return (flags & (DDBLTFAST_SRCCOLORKEY | DDBLT_KEYSRC)) != 0; }
