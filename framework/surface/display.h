// The display of a drawing window: a back buffer that the program draws into and presents into the
// window's area of the screen. With a device the back buffer is a device surface and the screen
// its primary surface; in the GDI form it is a device bitmap presented through the window's DC.
#pragma once

#include "framework/gdi/bitmap.h"
#include "framework/surface/surface.h"
#include "framework/window/window.h"

class qkCDisplay {
 public:
  qkCDisplay() = default;
  ~qkCDisplay() { release(); }
  qkCDisplay(const qkCDisplay&) = delete;
  qkCDisplay& operator=(const qkCDisplay&) = delete;

  // directDraw null makes the GDI form. A back size of -1 means the display's size. Throws
  // qkCDirectDrawError 2 when the device cannot make the display.
  void create(IDirectDraw7* directDraw, qkCWindow* owner, int tag, int width, int height, int backWidth = -1,
              int backHeight = -1);
  void release();
  void restore();

  void drawSurface(POINT at, qkCSurface* source, const RECT& sourceRect, DWORD flags);
  // Scales the source rectangle into the destination rectangle of the back buffer.
  HRESULT drawSurfaceStretched(const RECT& destination, qkCSurface* source, const RECT& sourceRect, DWORD flags);
  void copyToSurface(POINT at, qkCSurface* target, const RECT& sourceRect, DWORD flags);
  // Copies a back-buffer rectangle into a rectangle of the screen (scaling when sizes differ).
  void present(const RECT& destination, const RECT& source);
  void presentAll();
  void presentRect(const RECT& source);

  HDC getDC();
  void releaseDC(HDC dc);
  void setOrigin(int x, int y);
  void setSize(int width, int height);
  HRESULT lock(RECT* rect, DDSURFACEDESC2* desc);
  void unlock();

  bool isGdi() const { return m_pBackBuffer == nullptr; }
  int getWidth() const { return m_nWidth; }
  int getHeight() const { return m_nHeight; }
  int getTag() const { return m_nTag; }
  const RECT& getDisplayRect() const { return m_displayRect; }
  IDirectDrawSurface7* getPrimary() const { return m_pPrimary; }
  IDirectDrawSurface7* getBackBuffer() const { return m_pBackBuffer; }
  qkCBitmap* getBackBitmap() const { return m_pBackBitmap; }

 private:
  void createDeviceSurfaces(IDirectDraw7* directDraw, int backWidth, int backHeight);
  // The surfaces that take part in a blit are restored with the display when they were lost.
  void restoreWith(qkCSurface* surface);

  qkCWindow* m_pOwner = nullptr;
  IDirectDrawSurface7* m_pPrimary = nullptr;
  IDirectDrawSurface7* m_pBackBuffer = nullptr;
  IDirectDrawClipper* m_pClipper = nullptr;
  IDirectDrawPalette* m_pPalette = nullptr;
  int m_nWidth = 0;
  int m_nHeight = 0;
  int m_nTag = 0;
  qkCBitmap* m_pBackBitmap = nullptr;
  HGDIOBJ m_hSavedBitmap = nullptr;
  HDC m_hBackDC = nullptr;
  RECT m_displayRect{};
};
