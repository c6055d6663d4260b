// Activation, focus, capture and enabling: one of each for the whole desktop.
#include <algorithm>

#include "platform/core/kernel.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menu_internal.h"
#include "platform/ui/modal_loop.h"
#include "platform/ui/window_manager.h"
#include "platform/ui/window_manager_internal.h"

using namespace platform::detail;

namespace {

// Raises a top-level window within its band, its owned windows with it (lock held).
void raiseLocked(HWND window) { platform::ui::detail::reorderLocked(requireWindow(window), HWND_TOP); }

// Requires the lock. Children are ruled out by their parent, since only top-level windows become
// active.
bool canBeActiveLocked(const Window& w) {
  return !w.parent && isVisibleLocked(w) && isEnabledLocked(w) && !(w.exStyle & WS_EX_NOACTIVATE);
}

// Whether a top-level window is owned by another, directly or through its owners (lock held).
bool isOwnedByLocked(const Window& w, HWND owner) {
  // The walk starts at the owner, so a window does not count as owned by itself; an owner that no
  // longer exists ends it.
  for (const Window* o = w.owner ? findWindow(w.owner) : nullptr; o; o = o->owner ? findWindow(o->owner) : nullptr)
    if (o->handle == owner) return true;
  return false;
}

}  // namespace

namespace platform::ui::detail {

// The new state is recorded under the lock and the messages go out after it is released, because
// the window procedures may call back into these functions. They may also destroy windows or
// activate another one, so the state is checked again before each later stage.
void activate(HWND window, WORD how) {
  HWND old;
  bool appBecameActive = false;
  std::vector<HWND> topLevels;
  {
    std::lock_guard guard(state().lock);
    DesktopState& s = state();
    if (window && !findWindow(window)) return;
    // Raised before the comparison with the active window, so activating the window that is
    // already active still brings it to the front.
    if (window) raiseLocked(window);
    old = s.active;
    if (old == window) return;
    s.active = window;
    if (window && !s.applicationActive) {
      s.applicationActive = true;
      appBecameActive = true;
      // A copy, because handlers of the messages below may create or destroy top-level windows
      // while the loop runs.
      topLevels = s.topLevels;
    }
  }
  platform::ui::menu_detail::cancelMenusOnActivation(window);
  if (old && IsWindow(old)) {
    SendMessageA(old, WM_NCACTIVATE, FALSE, 0);
    SendMessageA(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old) ? 1 : 0), reinterpret_cast<LPARAM>(window));
    HWND focus = GetFocus();
    // The focus is dropped only if it is still inside the old window and this activation still
    // stands; a handler may have moved either.
    if (focus && (focus == old || IsChild(old, focus)) && GetActiveWindow() == window) SetFocus(nullptr);
  }
  if (appBecameActive) {
    for (HWND w : topLevels)
      SendMessageA(w, WM_ACTIVATEAPP, TRUE, static_cast<LPARAM>(GetCurrentThreadId()));
  }
  // If a handler activated something else meanwhile, that call has sent its own messages and this
  // one must not announce a stale window.
  if (window && IsWindow(window) && GetActiveWindow() == window) {
    SendMessageA(window, WM_NCACTIVATE, TRUE, 0);
    SendMessageA(window, WM_ACTIVATE, MAKEWPARAM(how, IsIconic(window) ? 1 : 0), reinterpret_cast<LPARAM>(old));
  }
}

// A press on a window held by a modal loop goes to the box instead: the first top-level window of
// the loop's thread that can be active and has the pressed root among its owners. Without such a
// loop or box nothing changes.
void activateModalBoxHolding(HWND pressed) {
  const HWND root = GetAncestor(pressed, GA_ROOT);
  const DWORD thread = root ? threadOfModalLoopHolding(root) : 0;
  if (thread == 0) return;
  HWND box = nullptr;
  {
    std::lock_guard guard(state().lock);
    for (HWND top : state().topLevels) {
      const Window& w = requireWindow(top);
      if (w.threadId == thread && canBeActiveLocked(w) && isOwnedByLocked(w, root)) {
        box = top;
        break;
      }
    }
  }
  if (box) activate(box, WA_ACTIVE);
}

void activateCaptionedChild(HWND window) {
  {
    std::lock_guard guard(state().lock);
    Window* w = findWindow(window);
    // Only the window's own thread moves its focus; another thread's call leaves it.
    if (!w || !w->parent || (w->style & WS_CAPTION) != WS_CAPTION || w->threadId != GetCurrentThreadId()) return;
    if (!isVisibleLocked(*w) || !isEnabledLocked(*w)) return;
  }
  HWND focus = GetFocus();
  // A control inside that already has the focus keeps it, rather than losing it to the first tab
  // stop.
  if (focus && (focus == window || IsChild(window, focus))) return;
  HWND first = GetNextDlgTabItem(window, nullptr, FALSE);
  SetFocus(first ? first : window);
}

// Passes activation on from a window, and does nothing if that window is not the active one. The
// owner comes first, so a dialog hands back to the window it belongs to; otherwise the first other
// top-level window that qualifies is taken.
void activateOtherThan(HWND window) {
  HWND next = nullptr;
  {
    std::lock_guard guard(state().lock);
    if (state().active != window) return;
    Window* w = findWindow(window);
    Window* owner = w && w->owner ? findWindow(w->owner) : nullptr;
    if (owner && canBeActiveLocked(*owner)) {
      next = owner->handle;
    } else {
      for (HWND top : state().topLevels) {
        if (top != window && canBeActiveLocked(requireWindow(top))) {
          next = top;
          break;
        }
      }
    }
  }
  // With no candidate, next is null: the old window is still told it is inactive, and no window is
  // active afterwards.
  activate(next, WA_ACTIVE);
}

}  // namespace platform::ui::detail

HWND SetActiveWindow(HWND window) {
  HWND old = GetActiveWindow();
  {
    std::lock_guard guard(state().lock);
    Window* w = findWindow(window);
    // Null is accepted and leaves nothing active; a child window is refused.
    if (window && (!w || w->parent)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
  }
  platform::ui::detail::activate(window, WA_ACTIVE);
  return old;
}

HWND GetActiveWindow() {
  std::lock_guard guard(state().lock);
  return state().active;
}

BOOL SetForegroundWindow(HWND window) {
  HWND top;
  {
    std::lock_guard guard(state().lock);
    // A child stands for its top-level window here; that one is activated, then a captioned child
    // receives the focus.
    top = topLevelOfLocked(window);
  }
  if (!top) return FALSE;
  platform::ui::detail::activate(top, WA_ACTIVE);
  if (top != window) platform::ui::detail::activateCaptionedChild(window);
  return TRUE;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }

HWND SetFocus(HWND window) {
  HWND old;
  if (window) {
    HWND top;
    {
      std::lock_guard guard(state().lock);
      Window* w = findWindow(window);
      if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
      }
      // A window inside a disabled or minimized ancestor cannot take the keyboard.
      for (Window* a = w; a; a = a->parent ? findWindow(a->parent) : nullptr)
        if (!isEnabledLocked(*a) || (a->style & WS_MINIMIZE)) return nullptr;
      top = topLevelOfLocked(window);
    }
    // Activation comes before the focus. The default WM_ACTIVATE handler calls SetFocus on the
    // top-level window; activate has recorded it as active by then, so that nested call does not
    // activate again, and the focus moves on to the requested window below.
    if (GetActiveWindow() != top) platform::ui::detail::activate(top, WA_ACTIVE);
    if (!IsWindow(window)) return nullptr;
  }
  {
    std::lock_guard guard(state().lock);
    old = state().focus;
    if (old == window) return old;
    // Stored before the messages, so GetFocus already gives the new window inside WM_KILLFOCUS.
    state().focus = window;
  }
  if (old && IsWindow(old)) SendMessageA(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
  // Skipped when the WM_KILLFOCUS handler has moved the focus elsewhere.
  if (window && GetFocus() == window) SendMessageA(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

HWND GetFocus() {
  std::lock_guard guard(state().lock);
  return state().focus;
}

HWND SetCapture(HWND window) {
  HWND old;
  {
    std::lock_guard guard(state().lock);
    if (!findWindow(window)) return nullptr;
    old = state().capture;
    state().capture = window;
  }
  if (old && old != window) SendMessageA(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
  return old;
}

BOOL ReleaseCapture() {
  HWND old;
  {
    std::lock_guard guard(state().lock);
    old = state().capture;
    // Cleared before the message, so a handler that calls ReleaseCapture again finds no capture
    // and sends nothing more.
    state().capture = nullptr;
  }
  if (old) SendMessageA(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() {
  std::lock_guard guard(state().lock);
  return state().capture;
}

// Returns whether the window was disabled before the call, and sends messages only on a real
// change. Disabling sends WM_CANCELMODE while the window still counts as enabled, and sets the
// style afterwards.
BOOL EnableWindow(HWND window, BOOL enable) {
  bool wasDisabled;
  {
    std::lock_guard guard(state().lock);
    Window* w = findWindow(window);
    if (!w) return FALSE;
    wasDisabled = (w->style & WS_DISABLED) != 0;
    if (enable && wasDisabled) w->style &= ~WS_DISABLED;
  }
  if (enable && wasDisabled) {
    SendMessageA(window, WM_ENABLE, TRUE, 0);
  } else if (!enable && !wasDisabled) {
    SendMessageA(window, WM_CANCELMODE, 0, 0);
    HWND focus;
    {
      std::lock_guard guard(state().lock);
      // Looked up again, because the WM_CANCELMODE handler may have destroyed the window.
      Window* w = findWindow(window);
      if (!w) return FALSE;
      w->style |= WS_DISABLED;
      focus = state().focus;
    }
    // A disabled window cannot keep the keyboard, nor can its children; the focus is cleared, not
    // passed to another window.
    if (focus && (focus == window || IsChild(window, focus))) SetFocus(nullptr);
    SendMessageA(window, WM_ENABLE, FALSE, 0);
  }
  return wasDisabled ? TRUE : FALSE;
}

BOOL BringWindowToTop(HWND window) {
  return SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL AttachThreadInput(DWORD attachThread, DWORD toThread, BOOL attach) {
  // Nothing has to be joined: the active window, focus and capture are already shared by all
  // threads, so only the two thread ids are checked.
  return attachThread != 0 && toThread != 0 ? TRUE : FALSE;
}
