/*
 * Answers questions about the virtual desktop and the windows on it: metrics, work area, visible
 * parts, drawing order and what lies under a point. Window facts come from the shared
 * DesktopState, read under its lock. Visibility starts from one rectangle, clips it to the client
 * areas of the ancestors, then cuts covering windows out of it piece by piece. Helpers whose names
 * end in Locked, and the two subtract helpers that read windows, expect the caller to hold that
 * lock. Code that sends messages or invalidates copies the handles first and releases the lock
 * before acting on them.
 */
#include "platform/ui/desktop.h"

#include <algorithm>
#include <atomic>

#include "platform/core/kernel.h"
#include "platform/core/message_queue.h"
#include "platform/core/paint.h"
#include "platform/core/rect.h"
#include "platform/ui/frame_layout.h"
#include "platform/ui/window_manager_internal.h"

using namespace platform::detail;

namespace {

constexpr int kCaption = 20;
constexpr int kSmallCaption = 16;
constexpr int kBorder = 1;
constexpr int kFixedFrame = 3;
constexpr int kSizingFrame = 4;
constexpr int kEdge = 2;
constexpr int kMenu = 19;
constexpr int kScrollBar = 16;

// Removes cut from every rectangle of the list, splitting them as needed.
void subtract(std::vector<RECT>& rects, const RECT& cut) {
  // The result is built aside, since one rectangle can turn into as many as four. Cutting
  // {20,30,60,70} from {0,0,100,100} leaves {0,0,100,30} above, {0,70,100,100} below, {0,30,20,70}
  // to the left and {60,30,100,70} to the right. The upper and lower strips take the full width
  // and the side pieces only the height of the overlap, so no two pieces overlap. A rectangle
  // wholly covered adds nothing.
  std::vector<RECT> out;
  for (const RECT& r : rects) {
    RECT overlap;
    if (!IntersectRect(&overlap, &r, &cut)) {
      out.push_back(r);
      continue;
    }
    if (overlap.top > r.top) out.push_back(RECT{r.left, r.top, r.right, overlap.top});
    if (overlap.bottom < r.bottom) out.push_back(RECT{r.left, overlap.bottom, r.right, r.bottom});
    if (overlap.left > r.left) out.push_back(RECT{r.left, overlap.top, overlap.left, overlap.bottom});
    if (overlap.right < r.right) out.push_back(RECT{overlap.right, overlap.top, r.right, overlap.bottom});
  }
  rects = std::move(out);
}

// A shaped child window draws into a surface of its own, laid over the windows beneath it through
// its shape, so it cuts nothing out of them: they paint under its shadow dots as well.
bool isLayerLocked(const Window& w) { return w.parent && w.shaped; }

// Takes out the visible windows above w among its siblings, layers aside.
void subtractSiblingsAbove(std::vector<RECT>& rects, const Window& w) {
  // Top-level windows stop here, so they are never cut by one another.
  if (!w.parent) return;
  Window& parent = requireWindow(w.parent);
  for (HWND sibling : parent.children) {
    // The children are listed from the top down, so those met before w lie above it and the rest
    // cannot cover it.
    if (sibling == w.handle) break;
    Window& s = requireWindow(sibling);
    if (isVisibleLocked(s) && !isLayerLocked(s)) subtract(rects, screenRectLocked(s));
  }
}

// The area clipped to the client areas of w's ancestors; empty when nothing is left.
bool clipToAncestorsLocked(const Window& w, RECT& area) {
  // Climbs parent by parent, narrowing area at each step, and gives up at the first ancestor that
  // leaves nothing. The value of area is of use only when the answer is true.
  for (Window* a = w.parent ? findWindow(w.parent) : nullptr; a; a = a->parent ? findWindow(a->parent) : nullptr) {
    RECT clip = screenClientLocked(*a);
    if (!IntersectRect(&area, &area, &clip)) return false;
  }
  return true;
}

}  // namespace

int GetSystemMetrics(int index) {
  DesktopState& s = state();
  std::lock_guard guard(s.lock);
  switch (index) {
    case SM_CXSCREEN: case SM_CXFULLSCREEN: case SM_CXMAXIMIZED: return s.width;
    case SM_CYSCREEN: case SM_CYMAXIMIZED: return s.height;
    // The screen less one caption: a desktop 600 high gives 580.
    case SM_CYFULLSCREEN: return s.height - kCaption;
    case SM_CXVSCROLL: case SM_CYHSCROLL: return kScrollBar;
    case SM_CYCAPTION: return kCaption;
    case SM_CYSMCAPTION: return kSmallCaption;
    case SM_CXBORDER: case SM_CYBORDER: return kBorder;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return kFixedFrame;
    case SM_CXFRAME: case SM_CYFRAME: return kSizingFrame;
    case SM_CXEDGE: case SM_CYEDGE: return kEdge;
    case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_CYMENU: return kMenu;
    case SM_CXMIN: return 112;
    case SM_CYMIN: return 27;
    case SM_CXSIZE: case SM_CYSIZE: return kCaption - 2;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: case SM_CXDRAG: case SM_CYDRAG: return 4;
    case SM_CMONITORS: return 1;
    default: return 0;
  }
}

namespace {
// Atomic because it is read and written without the desktop lock.
std::atomic<bool> g_screenSaverAllowed{true};
}  // namespace

BOOL SystemParametersInfoA(UINT action, UINT uiParam, void* param, UINT) {
  if (action == SPI_SETSCREENSAVEACTIVE) {
    g_screenSaverAllowed = uiParam != 0;
    return TRUE;
  }
  if (action == SPI_GETSCREENSAVEACTIVE && param) {
    *static_cast<BOOL*>(param) = g_screenSaverAllowed ? TRUE : FALSE;
    return TRUE;
  }
  // A request to read the screen saver setting with a null param ends here too, as an invalid
  // parameter.
  if (action != SPI_GETWORKAREA || !param) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard guard(state().lock);
  return SetRect(static_cast<RECT*>(param), 0, 0, state().width, state().height);
}

namespace platform::ui {

bool isScreenSaverAllowed() { return g_screenSaverAllowed; }

void setDesktopSize(int width, int height) {
  std::lock_guard guard(state().lock);
  // Each side is raised to its minimum by itself: 640 x 900 becomes 800 x 900.
  state().width = std::max(width, kMinimumDesktopWidth);
  state().height = std::max(height, kMinimumDesktopHeight);
}

void setApplicationActive(bool active) {
  std::vector<HWND> windows;
  {
    std::lock_guard guard(state().lock);
    // Telling the same state twice sends nothing, so windows hear of changes only.
    if (state().applicationActive == active) return;
    state().applicationActive = active;
    // Copied so that the messages go out after the lock is released.
    windows = state().topLevels;
  }
  // Not waited for: the real window's thread tells of its focus, and must not stand still while the
  // program's thread is busy (at its start, say) and takes no messages.
  for (HWND w : windows)
    SendNotifyMessageA(w, WM_ACTIVATEAPP, active ? TRUE : FALSE, static_cast<LPARAM>(GetCurrentThreadId()));
}

std::vector<RECT> visibleRects(HWND window, bool clientOnly) {
  std::lock_guard guard(state().lock);
  Window* w = findWindow(window);
  if (!w || !isVisibleLocked(*w)) return {};
  // The list starts as this single rectangle; an unknown, hidden or fully clipped window gets an
  // empty list instead.
  RECT area = clientOnly ? screenClientLocked(*w) : screenRectLocked(*w);
  if (!clipToAncestorsLocked(*w, area)) return {};
  std::vector<RECT> rects{area};
  if (w->style & WS_CLIPCHILDREN) {
    // A child shows only inside its parent's client area: the frame beside it is still the parent's.
    const RECT client = screenClientLocked(*w);
    for (HWND child : w->children) {
      Window& c = requireWindow(child);
      const RECT own = screenRectLocked(c);
      RECT shown;
      if (isVisibleLocked(c) && !isLayerLocked(c) && IntersectRect(&shown, &client, &own)) subtract(rects, shown);
    }
  }
  // A window above an ancestor hides this window as well, so the siblings of every level count,
  // each level by its own WS_CLIPSIBLINGS.
  for (Window* a = w; a; a = a->parent ? findWindow(a->parent) : nullptr)
    if (a->style & WS_CLIPSIBLINGS) subtractSiblingsAbove(rects, *a);
  return rects;
}

HWND surfaceOwnerOf(HWND window) {
  std::lock_guard guard(state().lock);
  Window* w = findWindow(window);
  while (w && w->parent && !w->shaped) w = findWindow(w->parent);
  // Null also when the climb meets a parent that can no longer be found.
  return w ? w->handle : nullptr;
}

bool isLayer(HWND window) {
  std::lock_guard guard(state().lock);
  Window* w = findWindow(window);
  return w && isLayerLocked(*w);
}

std::vector<RECT> layerRects(HWND layer) {
  std::lock_guard guard(state().lock);
  Window* w = findWindow(layer);
  if (!w || !isVisibleLocked(*w)) return {};
  RECT area = screenRectLocked(*w);
  if (!clipToAncestorsLocked(*w, area)) return {};
  // The windows above it cover it whatever their clip styles: it is laid over the picture after
  // they have drawn.
  std::vector<RECT> rects{area};
  // Unlike visibleRects, this does not ask for WS_CLIPSIBLINGS at any level; it stops early once
  // nothing is left to cut.
  for (Window* a = w; a && !rects.empty(); a = a->parent ? findWindow(a->parent) : nullptr) subtractSiblingsAbove(rects, *a);
  return rects;
}

std::vector<HWND> topLevelWindowsBottomUp() {
  std::lock_guard guard(state().lock);
  std::vector<HWND> out;
  // The list runs from the top down, so it is walked backwards.
  for (auto it = state().topLevels.rbegin(); it != state().topLevels.rend(); ++it)
    if (isVisibleLocked(requireWindow(*it))) out.push_back(*it);
  return out;
}

}  // namespace platform::ui

namespace platform::ui::detail {

int frameThickness(DWORD style, DWORD exStyle) {
  int frame = 0;
  // WS_DLGFRAME counts only without WS_THICKFRAME, but WS_EX_DLGMODALFRAME wins over both. The
  // edges below are added to whichever frame was chosen: a fixed frame with a client edge is 3 + 2
  // = 5 thick.
  if ((exStyle & WS_EX_DLGMODALFRAME) || (style & (WS_THICKFRAME | WS_DLGFRAME)) == WS_DLGFRAME) {
    frame = kFixedFrame;
  } else if (style & WS_THICKFRAME) {
    frame = kSizingFrame;
  } else if (style & WS_BORDER) {
    frame = kBorder;
  }
  if (exStyle & WS_EX_CLIENTEDGE) frame += kEdge;
  if (exStyle & WS_EX_STATICEDGE) frame += kBorder;
  return frame;
}

RECT nonClientInsets(DWORD style, DWORD exStyle, bool hasMenu) {
  int frame = frameThickness(style, exStyle);
  RECT in{frame, frame, frame, frame};
  // WS_CAPTION is made of two bits, so both must be tested; WS_BORDER alone is no caption. With a
  // fixed frame, a caption and a menu the top inset is 3 + 20 + 19 = 42.
  if ((style & WS_CAPTION) == WS_CAPTION) in.top += (exStyle & WS_EX_TOOLWINDOW) ? kSmallCaption : kCaption;
  if (hasMenu) in.top += kMenu;
  if (style & WS_VSCROLL) in.right += kScrollBar;
  if (style & WS_HSCROLL) in.bottom += kScrollBar;
  return in;
}

LRESULT defaultHitTest(HWND window, POINT pt) {
  platform::ui::FrameLayout layout;
  if (!platform::ui::frameLayoutOf(window, layout)) return HTNOWHERE;
  std::lock_guard guard(state().lock);
  // Looked up again under the lock, because the layout was fetched before it was taken and the
  // window may have gone since.
  Window* w = findWindow(window);
  if (!w) return HTNOWHERE;
  RECT outer = screenRectLocked(*w);
  if (!PtInRect(&outer, pt)) return HTNOWHERE;
  RECT client = screenClientLocked(*w);
  if (PtInRect(&client, pt)) return HTCLIENT;
  RECT frameless = outer;
  InflateRect(&frameless, -layout.frame, -layout.frame);
  if (!PtInRect(&frameless, pt)) {
    // Only a sizing frame of a window neither minimized nor maximized answers with sides and
    // corners.
    if (!(w->style & WS_THICKFRAME) || (w->style & (WS_MINIMIZE | WS_MAXIMIZE))) return HTBORDER;
    // The right and bottom edges of a rectangle lie outside it, hence >=. With outer
    // {100,100,300,200} and a frame of 4 the inner part is {104,104,296,196}: (102,101) is the top
    // left corner and (298,150) the right side.
    bool left = pt.x < frameless.left, right = pt.x >= frameless.right;
    bool top = pt.y < frameless.top, bottom = pt.y >= frameless.bottom;
    if (top) return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
    if (bottom) return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
    return left ? HTLEFT : HTRIGHT;
  }
  if (PtInRect(&layout.caption, pt)) {
    // The boxes lie within the caption, so they are tried before it is taken as a whole.
    if (PtInRect(&layout.closeBox, pt)) return HTCLOSE;
    if (PtInRect(&layout.maximizeBox, pt)) return HTMAXBUTTON;
    if (PtInRect(&layout.minimizeBox, pt)) return HTMINBUTTON;
    if (PtInRect(&layout.sysMenuBox, pt)) return HTSYSMENU;
    return HTCAPTION;
  }
  if (PtInRect(&layout.menuBar, pt)) return HTMENU;
  if (pt.x >= client.right && pt.y >= client.top && pt.y < client.bottom && (w->style & WS_VSCROLL)) return HTVSCROLL;
  if (pt.y >= client.bottom && (w->style & WS_HSCROLL)) return HTHSCROLL;
  return HTBORDER;
}

void exposeScreenArea(const RECT& area, HWND skip) {
  std::vector<HWND> all;
  {
    std::lock_guard guard(state().lock);
    for (HWND top : state().topLevels) {
      all.push_back(top);
      collectDescendantsLocked(top, all);
    }
  }
  for (HWND h : all) {
    RECT clientOnScreen, overlap;
    {
      std::lock_guard guard(state().lock);
      Window* w = findWindow(h);
      // The handles were gathered under an earlier lock, so each window may have been destroyed or
      // hidden by now.
      if (!w || h == skip || isDescendantLocked(skip, h) || !isVisibleLocked(*w)) continue;
      clientOnScreen = screenClientLocked(*w);
    }
    if (!IntersectRect(&overlap, &area, &clientOnScreen)) continue;
    // InvalidateRect takes client coordinates: an overlap starting at (110,120) over a client area
    // at (100,100) becomes (10,20).
    OffsetRect(&overlap, -clientOnScreen.left, -clientOnScreen.top);
    InvalidateRect(h, &overlap, TRUE);
  }
}

}  // namespace platform::ui::detail
