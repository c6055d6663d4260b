// The drawing manager of one window: a display and a table of off-screen surfaces that programs
// address by numbers of their own choosing, the list of rectangles changed since the last present,
// and a software cross-fade. When the device cannot make the display, the manager drops the device
// and does everything through GDI from then on.
#pragma once

#include <vector>

#include "framework/surface/direct_draw_error.h"
#include "framework/surface/display.h"
#include "framework/surface/surface.h"

class qkCDirectDraw {
 public:
  static constexpr int kMaxChangedRects = 100;

  // Throws qkCDirectDrawError 0 when the device refuses the window.
  qkCDirectDraw(qkCWindow* owner, bool fullScreen, bool emulation);
  virtual ~qkCDirectDraw();
  qkCDirectDraw(const qkCDirectDraw&) = delete;
  qkCDirectDraw& operator=(const qkCDirectDraw&) = delete;

  virtual qkCDisplay** getDisplayTable() { return m_displays.data(); }

  // Program-wide: set by every manager from its constructor argument.
  static bool isFullScreen();

  void startup(qkCWindow* owner);
  void createDisplay(qkCWindow* owner, int tag, int width, int height, int backWidth = -1, int backHeight = -1);
  void releaseAll();

  // Surface table. A creation that throws leaves the table as it was.
  void createSurface(int id, int width, int height);
  void createSurfaceKeyed(int id, int width, int height, COLORREF key);
  void loadSurface(const char* fileName, int id, qkSurfaceBitmapFactory factory = nullptr, int userData = 0,
                   int argument = 0);
  void loadSurfaceKeyed(const char* fileName, int id, COLORREF key, qkSurfaceBitmapFactory factory = nullptr,
                        int userData = 0, int argument = 0);
  void releaseSurface(int id);
  int findSurface(int id) const;
  qkCSurface* getSurface(int id) const;
  // Unknown id: width and height are left as they are.
  void getSurfaceSize(int id, int* width, int* height) const;

  // Blits. Unknown ids do nothing.
  void drawSurface(int display, POINT at, int id, const RECT& sourceRect, DWORD flags);
  void drawSurfaceKeyed(int display, POINT at, int id, const RECT& sourceRect, DWORD flags);
  // Returns -1 for an unknown id.
  HRESULT drawSurfaceStretched(int id, const RECT& destination, const RECT& sourceRect, DWORD flags);
  void copySurface(int targetId, POINT at, int sourceId, const RECT& sourceRect, DWORD flags);
  void copySurfaceKeyed(int targetId, POINT at, int sourceId, const RECT& sourceRect, DWORD flags);
  void grabBackBuffer(int display, POINT at, int id, const RECT& sourceRect, DWORD flags);

  // Display.
  void present(int display);
  void presentRect(int display, const RECT& sourceRect);
  void getDisplaySize(int display, SIZE* size) const;
  // Counts the whole screen as changed, then gives the back buffer's DC.
  HDC getBackBufferDC(int display);
  HDC getBackBufferDCRaw(int display);
  void releaseBackBufferDC(int display, HDC dc);
  HDC getSurfaceDC(int id);
  void releaseSurfaceDC(int id, HDC dc);
  void setDisplayOrigin(int x, int y);
  void setDisplaySize(int width, int height);

  // Changed rectangles. The owner turns tracking on and empties the list after presenting.
  void addDirtyRect(const RECT& rect);
  void setChangeTracking(bool on) { m_bTrackChanges = on; }
  bool isChangeTracking() const { return m_bTrackChanges; }
  int getChangedCount() const { return m_nChanged; }
  const RECT& getChangedRect(int index) const { return m_changed[index]; }
  bool isChangeListComplete() const { return m_bChangeListComplete; }
  void clearChangeList();

  // Mixes two surfaces into a target (an unknown target id means the back buffer), level in
  // sixteenths from 0 (the first only) to 16 (the second only). With interlace, one row in four is
  // rewritten per level step.
  void crossFade(int targetId, const RECT& targetRect, int firstId, const RECT& firstRect, int secondId,
                 const RECT& secondRect, int level, bool interlace);
  void blendThroughMask(int targetId, const RECT& targetRect, int firstId, const RECT& firstRect, int secondId,
                        const RECT& secondRect, int level, bool interlace) {
    crossFade(targetId, targetRect, firstId, firstRect, secondId, secondRect, level, interlace);
  }

  IDirectDraw7* getDirectDraw() const { return m_pDirectDraw; }
  qkCDisplay* getDisplay() const { return m_displays.empty() ? nullptr : m_displays.front(); }
  int getSurfaceCount() const { return int(m_surfaces.size()); }
  qkCSurface* getSurfaceAt(int index) const { return m_surfaces[std::size_t(index)]; }

 protected:
  void appendSurface(qkCSurface* surface);

  IDirectDraw7* m_pDirectDraw = nullptr;
  std::vector<qkCDisplay*> m_displays;
  std::vector<qkCSurface*> m_surfaces;
  bool m_bTrackChanges = false;
  RECT m_changed[kMaxChangedRects]{};
  int m_nChanged = 0;
  bool m_bChangeListComplete = false;
  qkCWindow* m_pOwner;
  bool m_bEmulation;
};
