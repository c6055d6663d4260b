#include "platform/backend/compositor.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <optional>

#include "platform/backend/frame_painter.h"
#include "platform/backend/window_surfaces.h"
#include "platform/core/rect.h"
#include "platform/core/window.h"
#include "platform/gfx/gdi.h"
#include "platform/gfx/image_files.h"
#include "platform/gfx/objects.h"
#include "platform/ui/desktop.h"
#include "platform/ui/menu_internal.h"
#include "platform/ui/nonclient.h"
#include "platform/ui/window_manager.h"

namespace platform::backend {

namespace {

constexpr std::uint32_t kDesktopColour = 0x3A6EA5;

void copySurface(const gfx::Surface& from, gfx::Surface& to, int x, int y) {
  for (int row = 0; row < from.height(); ++row) {
    int ty = y + row;
    if (ty < 0 || ty >= to.height()) continue;
    int start = std::max(0, -x);
    int end = std::min(from.width(), to.width() - x);
    if (end > start) std::copy(from.row32(row) + start, from.row32(row) + end, to.row32(ty) + x + start);
  }
}

// Every descendant of window, parents before children and lower siblings first, so that frames
// drawn later are the ones seen on top.
void descendantsBottomUp(HWND window, std::vector<HWND>& out) {
  std::vector<HWND> children;
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) children.push_back(child);
  std::reverse(children.begin(), children.end());
  for (HWND child : children) {
    if (!IsWindowVisible(child)) continue;
    out.push_back(child);
    descendantsBottomUp(child, out);
  }
}

// The union of rects[first, last), halves first: a shape of some thousand dots (a dotted shadow)
// would cost a union with the whole growing region per dot when added one by one.
gfx::Region unionOf(const std::vector<RECT>& rects, std::size_t first, std::size_t last) {
  if (last - first == 1) return gfx::Region(rects[first]);
  if (last == first) return gfx::Region();
  const std::size_t middle = first + (last - first) / 2;
  return unionOf(rects, first, middle).united(unionOf(rects, middle, last));
}

// The window's shape in screen coordinates, or nothing when it has none.
std::optional<gfx::Region> screenShapeOf(HWND window) {
  std::vector<RECT> rects;
  if (!getWindowShape(window, rects)) return std::nullopt;
  RECT outer;
  GetWindowRect(window, &outer);
  gfx::Region shape = unionOf(rects, 0, rects.size());
  shape.offset(outer.left, outer.top);
  return shape;
}

// rootShape: the shape of the window's top-level window, when it has one.
void paintFrameClipped(HWND window, gfx::Surface& out, const std::optional<gfx::Region>& rootShape) {
  // The frame only: the client area shows what the window painted.
  gfx::Region visible, client;
  for (const RECT& r : ui::visibleRects(window, false)) visible = visible.united(gfx::Region(r));
  for (const RECT& r : ui::visibleRects(window, true)) client = client.united(gfx::Region(r));
  visible = visible.subtracted(client);
  if (rootShape) visible = visible.intersected(*rootShape);
  if (visible.empty()) return;
  HDC dc = gfx::createSurfaceDC(&out, POINT{0, 0}, visible);
  if (!dc) return;
  paintFrame(window, dc);
  if (auto extra = ui::nonClientExtras().paint) extra(window, dc);
  ReleaseDC(nullptr, dc);
}

}  // namespace

void composeDesktop(gfx::Surface& out) {
  int width = GetSystemMetrics(SM_CXSCREEN);
  int height = GetSystemMetrics(SM_CYSCREEN);
  if (out.width() != width || out.height() != height) out = gfx::Surface(width, height, gfx::PixelFormat::Xrgb32);
  out.fillRgb(RECT{0, 0, width, height}, kDesktopColour);
  for (HWND top : ui::topLevelWindowsBottomUp()) {
    RECT rect;
    if (!GetWindowRect(top, &rect)) continue;
    std::vector<RECT> shape;
    bool shaped = getWindowShape(top, shape);
    withWindowSurface(top, [&](gfx::Surface& surface) {
      if (!shaped) {
        copySurface(surface, out, rect.left, rect.top);
        return;
      }
      // Only the parts inside the window's shape are seen.
      for (const RECT& part : shape) {
        RECT inside{std::max<LONG>(part.left, 0), std::max<LONG>(part.top, 0), std::min<LONG>(part.right, surface.width()),
                    std::min<LONG>(part.bottom, surface.height())};
        for (int y = inside.top; y < inside.bottom; ++y) {
          int ty = rect.top + y;
          if (ty < 0 || ty >= out.height()) continue;
          for (int x = inside.left; x < inside.right; ++x) {
            int tx = rect.left + x;
            if (tx >= 0 && tx < out.width()) out.row32(ty)[tx] = surface.row32(y)[x];
          }
        }
      }
    });
    // Worked out once for the window and all its children.
    const std::optional<gfx::Region> rootShape = shaped ? screenShapeOf(top) : std::nullopt;
    paintFrameClipped(top, out, rootShape);
    std::vector<HWND> children;
    descendantsBottomUp(top, children);
    for (HWND child : children) paintFrameClipped(child, out, rootShape);
  }
}

namespace {

// FNV-1a over the state the compositor reads; collisions only delay a picture to the next check.
struct Fingerprint {
  std::uint64_t value = 1469598103934665603ull;
  void add(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) value = (value ^ bytes[i]) * 1099511628211ull;
  }
  template <typename T>
  void add(const T& v) {
    add(&v, sizeof v);
  }
};

void addWindow(Fingerprint& f, HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  f.add(window);
  f.add(rect);
  f.add(GetWindowLongA(window, GWL_STYLE));
  f.add(IsIconic(window));
  // Read without a message: a window thread that is busy must not hold up the desktop.
  std::string title = storedWindowText(window);
  f.add(title.data(), title.size());
  if (HMENU menu = GetMenu(window)) {
    f.add(ui::menu_detail::barHighlightOf(window));
    if (auto items = ui::menu_detail::itemsOf(menu)) {
      for (const auto& item : *items) {
        f.add(item.state);
        f.add(item.text.data(), item.text.size());
      }
    }
  }
}

}  // namespace

std::uint64_t desktopFingerprint() {
  static std::atomic<std::uint64_t> whileDrawing{0};
  Fingerprint f;
  f.add(gfx::windowDrawingGeneration());
  if (gfx::liveWindowDcs() > 0) f.add(whileDrawing.fetch_add(1));
  f.add(GetSystemMetrics(SM_CXSCREEN));
  f.add(GetSystemMetrics(SM_CYSCREEN));
  f.add(GetActiveWindow());
  f.add(GetCursor());
  for (HWND top : ui::topLevelWindowsBottomUp()) {
    addWindow(f, top);
    std::vector<HWND> children;
    descendantsBottomUp(top, children);
    for (HWND child : children) addWindow(f, child);
  }
  return f.value;
}

bool writeDesktopPng(const std::string& hostPath) {
  gfx::Surface picture(1, 1, gfx::PixelFormat::Xrgb32);
  composeDesktop(picture);
  return gfx::writePngFile(picture, hostPath);
}

bool writeWindowPng(HWND window, const std::string& hostPath) {
  RECT rect;
  if (!GetWindowRect(window, &rect)) return false;
  gfx::Surface desktop(1, 1, gfx::PixelFormat::Xrgb32);
  composeDesktop(desktop);
  RECT screen{0, 0, desktop.width(), desktop.height()};
  if (!IntersectRect(&rect, &rect, &screen)) return false;
  gfx::Surface part(rectWidth(rect), rectHeight(rect), gfx::PixelFormat::Xrgb32);
  for (int y = 0; y < part.height(); ++y)
    std::copy_n(desktop.row32(rect.top + y) + rect.left, part.width(), part.row32(y));
  return gfx::writePngFile(part, hostPath);
}

}  // namespace platform::backend
