// Placement, z-order and showing.
#include <algorithm>

#include "platform/core/kernel.h"
#include "platform/core/paint.h"
#include "platform/core/rect.h"
#include "platform/ui/desktop.h"
#include "platform/ui/window_manager.h"
#include "platform/ui/window_manager_internal.h"

using namespace platform::detail;
using namespace platform::ui::detail;

namespace {

// Gives the list that holds the window's place in the z-order: the shared top-level list, or the
// children of its parent. The caller holds the lock. Null is the answer when the parent can no
// longer be found.
std::vector<HWND>* siblingsLocked(Window& w) {
  if (!w.parent) return &state().topLevels;
  Window* p = findWindow(w.parent);
  return p ? &p->children : nullptr;
}

// Owned windows stay above their owner, as tool windows and dialogs do: they move with it, just
// above it, in the order they had among themselves (siblings is topmost first).
void raiseOwnedAboveLocked(const Window& owner, std::vector<HWND>& siblings) {
  // Follows the whole chain of owners, so a dialog owned by another dialog of this owner counts as
  // well.
  auto ownedBy = [&](HWND h) {
    for (HWND o = requireWindow(h).owner; o; o = requireWindow(o).owner)
      if (o == owner.handle) return true;
    return false;
  };
  const bool ownerTopmost = owner.exStyle & WS_EX_TOPMOST;
  std::vector<HWND> owned;
  // Only owned windows in the owner's own band are gathered. Placing a normal window beside a
  // topmost owner, or the reverse, would break the rule that topmost windows come first in the
  // list.
  for (HWND h : siblings)
    if (h != owner.handle && ownedBy(h) && ((requireWindow(h).exStyle & WS_EX_TOPMOST) != 0) == ownerTopmost) owned.push_back(h);
  if (owned.empty()) return;
  // The owned windows are taken out before the owner is looked up, since erasing shifts positions.
  // Inserting at the owner puts them above it: A, owner, B, C with B and C owned becomes A, B, C,
  // owner.
  std::erase_if(siblings, [&](HWND h) { return std::find(owned.begin(), owned.end(), h) != owned.end(); });
  auto at = std::find(siblings.begin(), siblings.end(), owner.handle);
  siblings.insert(at, owned.begin(), owned.end());
}

}  // namespace

void platform::ui::detail::reorderLocked(Window& w, HWND insertAfter) {
  std::vector<HWND>* siblings = siblingsLocked(w);
  if (!siblings) return;
  bool topLevel = !w.parent;
  // The style bit is settled before the bands are measured, because it decides which band the
  // window belongs to. For a child window neither value touches the style, and both then place it
  // as HWND_TOP does.
  if (topLevel && insertAfter == HWND_TOPMOST) w.exStyle |= WS_EX_TOPMOST;
  if (topLevel && insertAfter == HWND_NOTOPMOST) w.exStyle &= ~WS_EX_TOPMOST;
  // The window leaves the list first, so that it is not counted in a band or found as its own
  // predecessor, and so that the iterators below are taken after the erase.
  std::erase(*siblings, w.handle);
  auto isTopmost = [&](HWND h) { return topLevel && (requireWindow(h).exStyle & WS_EX_TOPMOST); };
  // Topmost windows form a band above the others; a window is placed inside its own band.
  auto bandStart = siblings->begin();
  auto bandEnd = siblings->begin();
  while (bandEnd != siblings->end() && isTopmost(*bandEnd)) ++bandEnd;
  // With topmost T1, T2 and normal A, B in the list, the band of a normal window runs from A to
  // the end, so HWND_TOP puts it between T2 and A.
  if (!(topLevel && (w.exStyle & WS_EX_TOPMOST))) {
    bandStart = bandEnd;
    bandEnd = siblings->end();
  }
  auto position = bandStart;
  if (insertAfter == HWND_BOTTOM) {
    position = bandEnd;
  } else if (insertAfter != HWND_TOP && insertAfter != HWND_TOPMOST && insertAfter != HWND_NOTOPMOST) {
    // A sibling that is not in this band is not found, and the window then goes to the top of its
    // band.
    auto it = std::find(bandStart, bandEnd, insertAfter);
    if (it != bandEnd) position = it + 1;
  }
  siblings->insert(position, w.handle);
  if (topLevel) raiseOwnedAboveLocked(w, *siblings);
}

namespace {

RECT workArea() {
  RECT r;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &r, 0);
  return r;
}

// The frame lies outside the area, so that the client and caption fill it.
RECT maximizedRect(RECT area, DWORD style, DWORD exStyle) {
  int frame = frameThickness(style, exStyle);
  // With a frame of 4, an area from 0,0 to 800,600 becomes -4,-4 to 804,604.
  InflateRect(&area, frame, frame);
  return area;
}

// As a change of the display's resolution does, a maximised top-level window takes the new work
// area before it hears of the change, so it is never left larger than the desktop.
void refitMaximizedOnDisplayChange(HWND window) {
  DWORD style, exStyle;
  {
    // The styles are copied out and the lock released before SetWindowPos, which takes the lock
    // itself and sends messages.
    std::lock_guard guard(state().lock);
    Window* w = findWindow(window);
    if (!w || w->parent || !(w->style & WS_MAXIMIZE) || (w->style & WS_MINIMIZE)) return;
    style = w->style;
    exStyle = w->exStyle;
  }
  RECT target = maximizedRect(workArea(), style, exStyle);
  SetWindowPos(window, nullptr, target.left, target.top, rectWidth(target), rectHeight(target),
               SWP_NOZORDER | SWP_NOACTIVATE);
}

// The initialiser makes the registration while the program's statics are set up; the comma
// operator then gives the flag its value.
[[maybe_unused]] const bool g_refitRegistered = (platform::setDisplayChangeStep(&refitMaximizedOnDisplayChange), true);

}  // namespace

namespace platform::ui::detail {

void recalculateClient(HWND window) {
  RECT r;
  {
    std::lock_guard guard(state().lock);
    Window* w = findWindow(window);
    if (!w) return;
    r = w->rect;
  }
  // Sent without the lock, because the window's procedure runs here and may call functions that
  // take it. With wParam FALSE the rectangle holds the window's area going in and the client area
  // coming out.
  SendMessageA(window, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&r));
  std::lock_guard guard(state().lock);
  // The procedure may have destroyed the window, so it is looked up again.
  Window* w = findWindow(window);
  if (!w) return;
  // The client area always lies inside the window, however the procedure answered.
  r.left = std::clamp(r.left, w->rect.left, w->rect.right);
  // The lower bound is the left edge just clamped, so right never falls below left. For a window
  // from 0 to 100, an answer of left 120 and right 50 gives 100 and 100, an empty client.
  r.right = std::clamp(r.right, r.left, w->rect.right);
  r.top = std::clamp(r.top, w->rect.top, w->rect.bottom);
  r.bottom = std::clamp(r.bottom, r.top, w->rect.bottom);
  w->client = r;
}

}  // namespace platform::ui::detail

// Works in stages: the window may alter the request, the result is stored under the lock, and then
// come the client area, repainting, the report and activation. The lock is not held while messages
// are sent, so the window is looked up again after WM_WINDOWPOSCHANGING.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
  WINDOWPOS pos{window, insertAfter, x, y, width, height, flags};
  {
    std::lock_guard guard(state().lock);
    Window* w = findWindow(window);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    // The caller's numbers are replaced by the current ones, so the window hears real values and
    // the code below needs no case for an unchanged position or size.
    if (flags & SWP_NOMOVE) {
      pos.x = w->rect.left;
      pos.y = w->rect.top;
    }
    if (flags & SWP_NOSIZE) {
      pos.cx = rectWidth(w->rect);
      pos.cy = rectHeight(w->rect);
    }
  }
  // The handler may edit pos. The rectangle, the z-order, showing and hiding follow the edited
  // copy; the redraw, frame and activation tests further down read the caller's own arguments.
  if (!(flags & SWP_NOSENDCHANGING)) SendMessageA(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));

  RECT oldScreen;
  bool wasVisible, isVisible, geometryChanged, topLevel;
  {
    std::lock_guard guard(state().lock);
    Window* w = findWindow(window);
    if (!w) return FALSE;
    // Taken before anything changes, as the old area and visibility decide later what has to be
    // repainted.
    oldScreen = screenRectLocked(*w);
    wasVisible = isVisibleLocked(*w);
    // A negative size becomes an empty one: x 10 with width -5 gives left and right 10.
    RECT next{pos.x, pos.y, pos.x + std::max(0, pos.cx), pos.y + std::max(0, pos.cy)};
    geometryChanged = !EqualRect(&next, &w->rect);
    w->rect = next;
    if (pos.flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
    if (pos.flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
    if (!(pos.flags & SWP_NOZORDER)) reorderLocked(*w, pos.hwndInsertAfter);
    isVisible = isVisibleLocked(*w);
    topLevel = !w->parent;
  }
  if (geometryChanged || (flags & SWP_FRAMECHANGED)) recalculateClient(window);
  if (!(flags & SWP_NOREDRAW)) {
    // The windows beneath repaint when a visible window changes its rectangle or disappears; the
    // window's own tree repaints when it appears, changes its rectangle or has its frame changed.
    if (wasVisible && (geometryChanged || !isVisible)) exposeScreenArea(oldScreen, window);
    if (isVisible && (geometryChanged || !wasVisible || (flags & SWP_FRAMECHANGED))) platform::invalidateWindowTree(window, true);
  }
  SendMessageA(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  if (topLevel) {
    // Hiding passes activation on even with SWP_NOACTIVATE, which only keeps this window from
    // being activated.
    if (wasVisible && !isVisible) {
      activateOtherThan(window);
    } else if (isVisible && !(flags & SWP_NOACTIVATE) && IsWindowEnabled(window)) {
      activate(window, WA_ACTIVE);
    }
  } else if (isVisible && !(flags & SWP_NOACTIVATE) && (!wasVisible || (!(flags & SWP_NOZORDER) && insertAfter == HWND_TOP))) {
    activateCaptionedChild(window);
  }
  return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(window, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// Turns the command into style bits, a target rectangle and one SetWindowPos call. The answer
// tells whether the window was visible before, not whether the call succeeded.
BOOL ShowWindow(HWND window, int command) {
  bool wasVisible, topLevel, minimized, maximized;
  RECT current, normal, parentArea;
  DWORD style, exStyle;
  {
    std::lock_guard guard(state().lock);
    Window* w = findWindow(window);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    wasVisible = (w->style & WS_VISIBLE) != 0;
    topLevel = !w->parent;
    minimized = (w->style & WS_MINIMIZE) != 0;
    maximized = (w->style & WS_MAXIMIZE) != 0;
    current = w->rect;
    normal = (minimized || maximized) ? w->normalRect : w->rect;
    style = w->style;
    exStyle = w->exStyle;
    if (w->parent) {
      Window& p = requireWindow(w->parent);
      // A child is maximised over its parent's client area, measured from that area's own corner,
      // hence the origin 0,0.
      parentArea = RECT{0, 0, rectWidth(p.client), rectHeight(p.client)};
    }
  }
  if (topLevel) parentArea = workArea();

  auto setState = [&](DWORD add, DWORD remove) {
    std::lock_guard guard(state().lock);
    if (Window* w = findWindow(window)) {
      // Saved only on leaving the normal state. Going from maximised to minimised must not replace
      // the normal rectangle with the maximised one, or a later restore would lose it.
      if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) w->normalRect = w->rect;
      w->style = (w->style & ~remove) | add;
    }
  };
  RECT target = current;
  bool activate = true;
  bool show = true;
  WPARAM sizeKind = SIZE_RESTORED;
  switch (command) {
    case SW_HIDE:
      show = false;
      break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
      // Minimising changes only the style bits; target stays the current rectangle.
      setState(WS_MINIMIZE, WS_MAXIMIZE);
      activate = false;
      sizeKind = SIZE_MINIMIZED;
      break;
    case SW_SHOWMAXIMIZED:
      setState(WS_MAXIMIZE, WS_MINIMIZE);
      target = maximizedRect(parentArea, style, exStyle);
      sizeKind = SIZE_MAXIMIZED;
      break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT:
      if (minimized || maximized) {
        setState(0, WS_MINIMIZE | WS_MAXIMIZE);
        target = normal;
      }
      break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
      activate = false;
      break;
    case SW_SHOW:
    default:
      break;
  }

  if (!show) {
    if (!wasVisible) return FALSE;
    SendMessageA(window, WM_SHOWWINDOW, FALSE, 0);
    SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
  }
  if (!wasVisible) SendMessageA(window, WM_SHOWWINDOW, TRUE, 0);
  UINT flags = SWP_SHOWWINDOW | SWP_FRAMECHANGED;
  // A child also gets SWP_NOACTIVATE, so SetWindowPos does not move the keyboard to it; that is
  // done below, and only if it was hidden before.
  if (!activate || !topLevel) flags |= SWP_NOACTIVATE | SWP_NOZORDER;
  SetWindowPos(window, HWND_TOP, target.left, target.top, rectWidth(target), rectHeight(target), flags);
  if (!topLevel && activate && !wasVisible) activateCaptionedChild(window);
  // SetWindowPos passes activation on only from a window that became hidden, so a minimised one
  // has to do it here.
  if (sizeKind == SIZE_MINIMIZED) {
    SendMessageA(window, WM_SIZE, SIZE_MINIMIZED, 0);
    activateOtherThan(window);
  }
  return wasVisible ? TRUE : FALSE;
}

BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement) {
  if (!placement) return FALSE;
  std::lock_guard guard(state().lock);
  Window* w = findWindow(window);
  if (!w) return FALSE;
  *placement = WINDOWPLACEMENT{};
  bool special = (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) != 0;
  placement->rcNormalPosition = special ? w->normalRect : w->rect;
  placement->showCmd = (w->style & WS_MINIMIZE)   ? SW_SHOWMINIMIZED
                       : (w->style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                                                  : SW_SHOWNORMAL;
  return TRUE;
}

// The normal rectangle is set before ShowWindow runs: a restore reads it, and a normal window that
// is to be maximised has its current rectangle saved as the normal one. While minimised or
// maximised, the window is not moved here.
BOOL SetWindowPlacement(HWND window, const WINDOWPLACEMENT* placement) {
  if (!placement || !IsWindow(window)) return FALSE;
  const RECT& r = placement->rcNormalPosition;
  bool special;
  {
    std::lock_guard guard(state().lock);
    Window& w = requireWindow(window);
    special = (w.style & (WS_MINIMIZE | WS_MAXIMIZE)) != 0;
    w.normalRect = r;
  }
  if (!special) SetWindowPos(window, nullptr, r.left, r.top, rectWidth(r), rectHeight(r), SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(window, static_cast<int>(placement->showCmd));
  return TRUE;
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (!rect) return FALSE;
  // Grows a wanted client area to the window around it: insets of 4 at the sides and bottom and 23
  // on top turn 0,0 to 200,100 into -4,-23 to 204,104.
  RECT in = nonClientInsets(style, exStyle, menu != FALSE);
  rect->left -= in.left;
  rect->top -= in.top;
  rect->right += in.right;
  rect->bottom += in.bottom;
  return TRUE;
}
