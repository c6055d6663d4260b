/*
 * Manages the DirectDraw device, the displays that show pictures and a table of surfaces found by
 * id. Construction sets up the device; createDisplay adds a display, and falls back to one without
 * a device when creation fails. Draw calls look up a surface, note the changed rectangle if
 * tracking is on, and pass the work to the display, whose contents present puts on screen.
 * crossFade instead locks three pictures and mixes their pixels directly. Displays and surfaces
 * are owned here and released before the device.
 */
#include "framework/surface/direct_draw.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>

#include "framework/surface/blit_rule.h"
#include "framework/surface/cross_fade.h"

namespace {

// One flag for the whole process, set by the constructor. startup reads it to choose the
// cooperative level and releaseAll to undo it.
std::atomic<bool> g_fullScreen{false};

HWND handleOf(qkCWindow* owner) { return owner ? owner->getHandle() : nullptr; }

}  // namespace

bool qkCDirectDraw::isFullScreen() { return g_fullScreen.load(); }

qkCDirectDraw::qkCDirectDraw(qkCWindow* owner, bool fullScreen, bool emulation)
    : m_pOwner(owner), m_bEmulation(emulation) {
  g_fullScreen = fullScreen;
  try {
    startup(owner);
  } catch (...) {
    // The destructor does not run when a constructor throws, so what startup has made is released
    // here.
    releaseAll();
    throw;
  }
}

qkCDirectDraw::~qkCDirectDraw() { releaseAll(); }

void qkCDirectDraw::startup(qkCWindow* owner) {
  m_pDirectDraw = createDirectDrawDevice();
  // Without any device the manager works through GDI from the start, as after a display failure.
  if (!m_pDirectDraw) return;
  // Without emulation the first test is true and Initialize(0) runs at once. With it, the
  // emulation-only device is tried first, and only DDERR_GENERIC leads to the ordinary one.
  if (!m_bEmulation || m_pDirectDraw->Initialize(DDCREATE_EMULATIONONLY) == DDERR_GENERIC) m_pDirectDraw->Initialize(0);
  // DirectDraw accepts exclusive mode only together with full screen, so the flags are set as a
  // group.
  DWORD level = isFullScreen() ? DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT | DDSCL_EXCLUSIVE : DDSCL_NORMAL;
  if (m_pDirectDraw->SetCooperativeLevel(handleOf(owner), level) != DD_OK)
    throw new qkCDirectDrawError(qkCDirectDrawError::Startup);
}

void qkCDirectDraw::createDisplay(qkCWindow* owner, int tag, int width, int height, int backWidth, int backHeight) {
  auto display = std::make_unique<qkCDisplay>();
  try {
    display->create(m_pDirectDraw, owner, tag, width, height, backWidth, backHeight);
  } catch (qkCError* error) {
    // The device cannot show this window: drop it with everything it made and draw through GDI.
    delete error;
    // The half-made display goes before releaseAll gives up the device it was created with.
    // releaseAll also drops the earlier displays and surfaces, so their ids are no longer found
    // afterwards.
    display.reset();
    releaseAll();
    display = std::make_unique<qkCDisplay>();
    // A null device selects GDI drawing. An error from this second attempt is not caught and
    // reaches the caller.
    display->create(nullptr, owner, tag, width, height, backWidth, backHeight);
  }
  // From here the list owns the display, and releaseAll deletes it.
  m_displays.push_back(display.release());
}

// Works from the dependents to the device: displays, surfaces, then the device itself. It can run
// again, since the lists are emptied and the device pointer is nulled.
void qkCDirectDraw::releaseAll() {
  for (qkCDisplay* display : m_displays) delete display;
  m_displays.clear();
  for (qkCSurface* surface : m_surfaces) {
    surface->release();
    delete surface;
  }
  m_surfaces.clear();
  if (m_pDirectDraw) {
    // Full screen is given up while the device still exists to do it.
    if (isFullScreen()) m_pDirectDraw->SetCooperativeLevel(handleOf(m_pOwner), DDSCL_NORMAL);
    std::exchange(m_pDirectDraw, nullptr)->Release();
  }
}

// ---- Surface table ---------------------------------------------------------------------------------

void qkCDirectDraw::appendSurface(qkCSurface* surface) { m_surfaces.push_back(surface); }

namespace {

// Runs a creation on a new surface and hands it over only when the creation did not throw.
template <typename Create>
qkCSurface* makeSurface(qkSurfaceBitmapFactory factory, int userData, int argument, Create create) {
  // The unique_ptr frees the surface if create throws; the caller then never reaches
  // appendSurface, so the table stays as it was.
  auto surface = std::make_unique<qkCSurface>(factory, userData, argument);
  create(*surface);
  return surface.release();
}

}  // namespace

void qkCDirectDraw::createSurface(int id, int width, int height) {
  appendSurface(makeSurface(nullptr, 0, 0, [&](qkCSurface& s) { s.createEmpty(m_pDirectDraw, id, width, height); }));
}

void qkCDirectDraw::createSurfaceKeyed(int id, int width, int height, COLORREF key) {
  appendSurface(makeSurface(nullptr, 0, 0, [&](qkCSurface& s) {
    s.createEmpty(m_pDirectDraw, id, width, height);
    // Set inside the creation step, so a surface whose key cannot be set never enters the table.
    s.setColorKey(key);
  }));
}

void qkCDirectDraw::loadSurface(const char* fileName, int id, qkSurfaceBitmapFactory factory, int userData, int argument) {
  appendSurface(makeSurface(factory, userData, argument,
                            [&](qkCSurface& s) { s.createFromFile(m_pDirectDraw, fileName, id); }));
}

void qkCDirectDraw::loadSurfaceKeyed(const char* fileName, int id, COLORREF key, qkSurfaceBitmapFactory factory,
                                     int userData, int argument) {
  appendSurface(makeSurface(factory, userData, argument,
                            [&](qkCSurface& s) { s.createFromFileKeyed(m_pDirectDraw, fileName, id, key); }));
}

void qkCDirectDraw::releaseSurface(int id) {
  int index = findSurface(id);
  if (index < 0) return;
  qkCSurface* surface = m_surfaces[std::size_t(index)];
  // Taken out of the table first, so a lookup cannot return a surface that is being released.
  m_surfaces.erase(m_surfaces.begin() + index);
  surface->release();
  delete surface;
}

// The oldest surface with the id wins. Creation does not check for duplicates, so a second one
// under the same id is found only after the first is released.
int qkCDirectDraw::findSurface(int id) const {
  for (std::size_t i = 0; i < m_surfaces.size(); ++i)
    if (m_surfaces[i]->getId() == id) return int(i);
  return -1;
}

qkCSurface* qkCDirectDraw::getSurface(int id) const {
  int index = findSurface(id);
  return index < 0 ? nullptr : m_surfaces[std::size_t(index)];
}

void qkCDirectDraw::getSurfaceSize(int id, int* width, int* height) const {
  qkCSurface* surface = getSurface(id);
  // For an unknown id the outputs keep their old values, so callers should set them beforehand.
  if (!surface) return;
  if (width) *width = surface->getWidth();
  if (height) *height = surface->getHeight();
}

// ---- Blits -----------------------------------------------------------------------------------------

void qkCDirectDraw::drawSurface(int, POINT at, int id, const RECT& sourceRect, DWORD flags) {
  // The copy is not scaled, so the changed area has the source's size: a 32 by 16 source drawn at
  // (10, 20) records (10, 20, 42, 36).
  qkCSurface* surface = getSurface(id);
  if (!surface) return;
  if (m_bTrackChanges)
    addDirtyRect(RECT{at.x, at.y, at.x + (sourceRect.right - sourceRect.left), at.y + (sourceRect.bottom - sourceRect.top)});
  if (qkCDisplay* display = getDisplay()) display->drawSurface(at, surface, sourceRect, flags);
}

void qkCDirectDraw::drawSurfaceKeyed(int display, POINT at, int id, const RECT& sourceRect, DWORD flags) {
  // Keying has no step of its own here; the flags go through unchanged.
  drawSurface(display, at, id, sourceRect, flags);
}

HRESULT qkCDirectDraw::drawSurfaceStretched(int id, const RECT& destination, const RECT& sourceRect, DWORD flags) {
  qkCSurface* surface = getSurface(id);
  qkCDisplay* display = getDisplay();
  // As an HRESULT, -1 is negative and so counts as a failure.
  if (!surface || !display) return -1;
  // Stretching makes the destination the changed area, whatever the size of the source.
  if (m_bTrackChanges) addDirtyRect(destination);
  return display->drawSurfaceStretched(destination, surface, sourceRect, flags);
}

// Works between two surfaces only. The display is not touched, so no changed rectangle is
// recorded.
void qkCDirectDraw::copySurface(int targetId, POINT at, int sourceId, const RECT& sourceRect, DWORD flags) {
  qkCSurface* target = getSurface(targetId);
  qkCSurface* source = getSurface(sourceId);
  if (target && source) target->copySurface(at, source, sourceRect, flags);
}

void qkCDirectDraw::copySurfaceKeyed(int targetId, POINT at, int sourceId, const RECT& sourceRect, DWORD flags) {
  copySurface(targetId, at, sourceId, sourceRect, flags);
}

// The reverse of drawSurface: pixels go from the display into a surface, so nothing is recorded as
// changed.
void qkCDirectDraw::grabBackBuffer(int, POINT at, int id, const RECT& sourceRect, DWORD flags) {
  qkCSurface* surface = getSurface(id);
  qkCDisplay* display = getDisplay();
  if (surface && display) display->copyToSurface(at, surface, sourceRect, flags);
}

// ---- Display ---------------------------------------------------------------------------------------

void qkCDirectDraw::present(int) {
  if (qkCDisplay* display = getDisplay()) display->presentAll();
}

void qkCDirectDraw::presentRect(int, const RECT& sourceRect) {
  if (qkCDisplay* display = getDisplay()) display->presentRect(sourceRect);
}

void qkCDirectDraw::getDisplaySize(int, SIZE* size) const {
  qkCDisplay* display = getDisplay();
  if (!display || !size) return;
  size->cx = display->getWidth();
  size->cy = display->getHeight();
}

HDC qkCDirectDraw::getBackBufferDC(int display) {
  // Whatever is drawn through the DC is not recorded, so the whole screen counts as changed.
  m_bChangeListComplete = false;
  return getBackBufferDCRaw(display);
}

// Leaves the change list marked complete, so whoever draws through this DC has to record the area
// with addDirtyRect.
HDC qkCDirectDraw::getBackBufferDCRaw(int) {
  qkCDisplay* display = getDisplay();
  return display ? display->getDC() : nullptr;
}

void qkCDirectDraw::releaseBackBufferDC(int, HDC dc) {
  if (qkCDisplay* display = getDisplay()) display->releaseDC(dc);
}

HDC qkCDirectDraw::getSurfaceDC(int id) {
  qkCSurface* surface = getSurface(id);
  // Null for an unknown id. A DC obtained here goes back through releaseSurfaceDC with the same
  // id.
  return surface ? surface->getDC() : nullptr;
}

void qkCDirectDraw::releaseSurfaceDC(int id, HDC dc) {
  if (qkCSurface* surface = getSurface(id)) surface->releaseDC(dc);
}

void qkCDirectDraw::setDisplayOrigin(int x, int y) {
  if (qkCDisplay* display = getDisplay()) display->setOrigin(x, y);
}

void qkCDirectDraw::setDisplaySize(int width, int height) {
  if (qkCDisplay* display = getDisplay()) display->setSize(width, height);
}

// ---- Changed rectangles ----------------------------------------------------------------------------

void qkCDirectDraw::addDirtyRect(const RECT& rect) {
  // Once kMaxChangedRects are stored, further rectangles are dropped and the list is marked
  // incomplete, which tells its reader not to rely on it alone.
  if (!m_bTrackChanges) return;
  if (m_nChanged < kMaxChangedRects)
    m_changed[m_nChanged++] = rect;
  else
    m_bChangeListComplete = false;
}

// Starts a new round of recording and lifts the incomplete mark left by a full list or by
// getBackBufferDC. Whether tracking is on does not change.
void qkCDirectDraw::clearChangeList() {
  m_nChanged = 0;
  m_bChangeListComplete = true;
}

// ---- Cross-fade ------------------------------------------------------------------------------------

namespace {

// One locked picture taking part in the fade; unlocks itself.
class FadeLock {
 public:
  // Accepts a surface or a display, as both offer lock and unlock. The holder is kept by pointer
  // and must outlive this object.
  template <typename Holder>
  FadeLock(Holder* holder, const RECT& rect) : m_rect(rect) {
    // m_unlock is set only when the lock succeeded, so it serves both as the answer of locked()
    // and as the guard against unlocking something never locked.
    if (holder->lock(&m_rect, &m_desc) == DD_OK) m_unlock = [holder] { holder->unlock(); };
  }
  ~FadeLock() {
    if (m_unlock) m_unlock();
  }
  bool locked() const { return static_cast<bool>(m_unlock); }
  qkFadePlane plane() const { return {static_cast<std::uint8_t*>(m_desc.lpSurface), long(m_desc.lPitch)}; }
  const DDPIXELFORMAT& format() const { return m_desc.ddpfPixelFormat; }
  int width() const { return m_rect.right - m_rect.left; }
  int height() const { return m_rect.bottom - m_rect.top; }

 private:
  RECT m_rect;
  DDSURFACEDESC2 m_desc;
  std::function<void()> m_unlock;
};

// The depth alone is not enough: 5-5-5 and 5-6-5 pixels are both 16 bits wide but differ in their
// masks.
bool sameFormat(const DDPIXELFORMAT& a, const DDPIXELFORMAT& b) {
  return a.dwRGBBitCount == b.dwRGBBitCount && a.dwRBitMask == b.dwRBitMask && a.dwGBitMask == b.dwGBitMask &&
         a.dwBBitMask == b.dwBBitMask;
}

}  // namespace

void qkCDirectDraw::crossFade(int targetId, const RECT& targetRect, int firstId, const RECT& firstRect, int secondId,
                              const RECT& secondRect, int level, bool interlace) {
  qkCSurface* first = getSurface(firstId);
  qkCSurface* second = getSurface(secondId);
  qkCSurface* target = getSurface(targetId);
  qkCDisplay* display = getDisplay();
  // Both sources are required, but an unknown target id is allowed: the fade then goes to the
  // display.
  if (!first || !second || (!target && !display)) return;
  // crossFadeRows computes 16 - level as an unsigned weight, so a level above 16 would wrap to a
  // huge number.
  level = std::clamp(level, 0, 16);

  // Locks are taken target, first, second and given back in the opposite order on every path.
  std::unique_ptr<FadeLock> targetLock = target ? std::make_unique<FadeLock>(target, targetRect)
                                                : std::make_unique<FadeLock>(display, targetRect);
  // A picture that cannot be locked cancels the fade without an error; locks already taken are
  // undone as their objects go out of scope.
  if (!targetLock->locked()) return;
  FadeLock firstLock(first, firstRect);
  if (!firstLock.locked()) return;
  FadeLock secondLock(second, secondRect);
  if (!secondLock.locked()) return;

  DDPIXELFORMAT format;
  // Asked of the first surface and then compared with the descriptions the other two locks
  // returned, so all three must agree before pixels are mixed.
  if (retryWhileDrawing([&] { return first->getSurface()->GetPixelFormat(&format); }) != DD_OK) return;
  // Pictures of another layout would be read with the wrong pixel size.
  if (!sameFormat(format, targetLock->format()) || !sameFormat(format, secondLock.format())) return;
  // Rows and pixels stay inside the smallest of the three locked rectangles.
  int width = std::min({targetLock->width(), firstLock.width(), secondLock.width()});
  // With heights of 480, 480 and 400, only 400 rows are mixed and the rest of the target stays as
  // it was.
  int height = std::min({targetLock->height(), firstLock.height(), secondLock.height()});
  // Runs while the three locks are held, because the planes point straight into locked memory.
  crossFadeRows(format, targetLock->plane(), firstLock.plane(), secondLock.plane(), width, height, level, interlace);
}
