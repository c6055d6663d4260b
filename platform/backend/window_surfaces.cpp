#include "platform/backend/window_surfaces.h"

#include <map>
#include <memory>

#include "platform/backend/desktop_watch.h"
#include "platform/core/paint.h"
#include "platform/core/rect.h"
#include "platform/core/window.h"
#include "platform/gfx/gdi.h"
#include "platform/gfx/objects.h"
#include "platform/ui/desktop.h"
#include "platform/ui/window_manager.h"

namespace platform::backend {

namespace {

std::mutex g_lock;
// Surfaces stay at one address for a window's life, so DCs made on them stay valid when it resizes.
std::map<HWND, std::unique_ptr<gfx::Surface>> g_surfaces;

// The surface of top-level window or a layer, made or resized to its window rectangle (lock held).
gfx::Surface* surfaceLocked(HWND owner) {
  RECT rect;
  if (!IsWindow(owner) || !GetWindowRect(owner, &rect)) {
    g_surfaces.erase(owner);
    return nullptr;
  }
  // Drop surfaces of windows that are gone, so a reused slot never shows an old picture.
  for (auto it = g_surfaces.begin(); it != g_surfaces.end();) it = IsWindow(it->first) ? std::next(it) : g_surfaces.erase(it);
  int width = std::max(1, rectWidth(rect));
  int height = std::max(1, rectHeight(rect));
  auto& slot = g_surfaces[owner];
  if (!slot) {
    slot = std::make_unique<gfx::Surface>(width, height, gfx::PixelFormat::Xrgb32);
  } else if (slot->width() != width || slot->height() != height) {
    gfx::Surface resized(width, height, gfx::PixelFormat::Xrgb32);
    for (int y = 0; y < std::min(height, slot->height()); ++y)
      std::copy_n(slot->row32(y), std::min(width, slot->width()), resized.row32(y));
    *slot = std::move(resized);
  }
  return slot.get();
}

}  // namespace

bool withWindowSurface(HWND owner, const std::function<void(gfx::Surface&)>& f) {
  std::lock_guard<std::mutex> guard(g_lock);
  gfx::Surface* surface = surfaceLocked(owner);
  if (!surface) return false;
  f(*surface);
  return true;
}

HDC createWindowDC(HWND window, bool clientOnly) {
  HWND owner = ui::surfaceOwnerOf(window);
  RECT ownerRect;
  if (!owner || !GetWindowRect(owner, &ownerRect)) return nullptr;
  gfx::Surface* surface;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    surface = surfaceLocked(owner);
  }
  if (!surface) return nullptr;
  POINT origin{0, 0};
  if (clientOnly) {
    ClientToScreen(window, &origin);
  } else {
    RECT own;
    GetWindowRect(window, &own);
    origin = POINT{own.left, own.top};
  }
  gfx::Region visible;
  for (const RECT& r : ui::visibleRects(window, clientOnly)) visible = visible.united(gfx::Region(r));
  visible.offset(-ownerRect.left, -ownerRect.top);
  // Origin and bounds are in the owning surface's coordinates.
  HDC dc = gfx::createSurfaceDC(surface, POINT{origin.x - ownerRect.left, origin.y - ownerRect.top}, visible);
  gfx::markWindowDc(dc);
  // Drawing may come from any thread, not only one that goes back to its messages afterwards.
  desktopMayHaveChanged();
  return dc;
}

void installWindowSurfaces() {
  static std::once_flag once;
  std::call_once(once, [] {
    gfx::setWindowDcProvider([](HWND window) { return createWindowDC(window, true); });
    PaintProvider provider;
    provider.beginPaint = [](HWND window, const RECT& clip) -> HDC {
      HDC dc = createWindowDC(window, true);
      if (dc) IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
      return dc;
    };
    provider.endPaint = [](HWND, HDC dc) {
      if (dc) ReleaseDC(nullptr, dc);
    };
    provider.eraseBackground = [](HWND window, HDC dc, HBRUSH brush) {
      if (!dc || !brush) return false;
      RECT client;
      GetClientRect(window, &client);
      FillRect(dc, &client, brush);
      return true;
    };
    setPaintProvider(std::move(provider));
  });
}

}  // namespace platform::backend
