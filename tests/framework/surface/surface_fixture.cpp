/*
 * Creates the manager and its display for a test, fills surfaces by drawing through a DC and reads
 * pixels directly from where they are stored. A surface or back buffer with a null device pointer
 * is held as a bitmap, and the helpers that handle both forms choose their path by that pointer.
 */
#include "tests/framework/surface/surface_fixture.h"

#include "framework/gdi/dc.h"
#include "platform/gfx/objects.h"

qkCDirectDraw& SurfaceTest::make(const platform::gfx::DirectDrawSetup& setup, int width, int height) {
  // The setup must be in place before the constructor and createDisplay run, as both depend on it.
  // Calling make again destroys the earlier manager, so references to it end there.
  platform::gfx::setDirectDrawSetup(setup);
  m_dd = std::make_unique<qkCDirectDraw>(nullptr, false, false);
  m_dd->createDisplay(nullptr, 0, width, height);
  return *m_dd;
}

void SurfaceTest::fillSurface(qkCDirectDraw& dd, int id, const RECT& r, COLORREF colour) {
  qkCSurface* s = dd.getSurface(id);
  ASSERT_NE(s, nullptr);
  if (s->getSurface()) {
    HDC dc = dd.getSurfaceDC(id);
    ASSERT_NE(dc, nullptr);
    qkCDC(dc).fillRect(r.left, r.top, r.right, r.bottom, colour);
    dd.releaseSurfaceDC(id, dc);
  } else {
    qkCMemoryDC dc;
    HGDIOBJ previous = SelectObject(dc, s->getBitmap()->getHandle());
    dc.fillRect(r.left, r.top, r.right, r.bottom, colour);
    // The bitmap is selected out again before the memory DC goes away, which leaves it free for
    // another DC.
    SelectObject(dc, previous);
  }
}

void SurfaceTest::fillBackBuffer(qkCDirectDraw& dd, const RECT& r, COLORREF colour) {
  HDC dc = dd.getBackBufferDC(0);
  ASSERT_NE(dc, nullptr);
  qkCDC(dc).fillRect(r.left, r.top, r.right, r.bottom, colour);
  dd.releaseBackBufferDC(0, dc);
}

std::uint32_t SurfaceTest::surfacePixel(qkCDirectDraw& dd, int id, int x, int y) {
  qkCSurface* s = dd.getSurface(id);
  if (s->getSurface()) return s->getSurface()->pixels().getRgb(x, y);
  return platform::gfx::surfaceOfBitmap(s->getBitmap()->getHandle())->getRgb(x, y);
}

std::uint32_t SurfaceTest::backPixel(qkCDirectDraw& dd, int x, int y) {
  qkCDisplay* d = dd.getDisplay();
  if (d->getBackBuffer()) return d->getBackBuffer()->pixels().getRgb(x, y);
  return platform::gfx::surfaceOfBitmap(d->getBackBitmap()->getHandle())->getRgb(x, y);
}

// Only for an id that exists and is held as a device surface: there is no bitmap path here.
std::uint32_t SurfaceTest::rawSurfacePixel(qkCDirectDraw& dd, int id, int x, int y) {
  return platform::gfx::rawPixel(dd.getSurface(id)->getSurface()->pixels(), x, y);
}
