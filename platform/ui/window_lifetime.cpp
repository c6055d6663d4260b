// Creating and destroying windows.
#include <algorithm>

#include "platform/core/kernel.h"
#include "platform/core/rect.h"
#include "platform/ui/desktop.h"
#include "platform/ui/window_manager.h"
#include "platform/ui/window_manager_internal.h"

using namespace platform::detail;
using namespace platform::ui::detail;

namespace {

constexpr DWORD ERROR_TLW_WITH_WSCHILD = 1406;
constexpr DWORD ERROR_ACCESS_DENIED_WINDOW = 5;

// Counts default-placed top-level windows; changed only under the desktop lock.
int g_cascade = 0;

// Unlinks a window from its parent or the top-level list and frees its handle (lock held).
void removeLocked(HWND handle) {
  DesktopState& s = state();
  Window* w = findWindow(handle);
  // The handle may be gone already, as when a handler destroyed the window during a failed
  // creation.
  if (!w) return;
  if (w->parent) {
    if (Window* p = findWindow(w->parent)) std::erase(p->children, handle);
  } else {
    std::erase(s.topLevels, handle);
  }
  std::erase_if(w->queue->timers, [&](const WindowTimer& t) { return t.window == handle; });
  // A send still waiting for the window is answered 0 now, as its thread would answer it: that
  // thread may never take messages again, and the sender would wait for ever.
  std::erase_if(w->queue->sent, [&](const std::shared_ptr<SentMessage>& sent) {
    if (sent->window != handle) return false;
    sent->answer(0);
    return true;
  });
  // The desktop's shared references are cleared so that none of them names a freed handle.
  if (s.focus == handle) s.focus = nullptr;
  if (s.capture == handle) s.capture = nullptr;
  if (s.active == handle) s.active = nullptr;
  if (s.lastClick.window == handle) s.lastClick = DoubleClickState{};
  w->windowClass->windowCount--;
  // Comes last, because the handle table owns the Window that w points to.
  releaseHandle(handle);
}

}  // namespace

// Builds and links the window under the desktop lock, then releases the lock before sending
// anything, since procedures call back into functions that take it. Any of those messages may
// destroy the window, so its existence is checked again before the handle is returned.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  // The desktop counts as no parent, so a WS_CHILD window given it fails below with
  // ERROR_TLW_WITH_WSCHILD.
  if (parent == GetDesktopWindow()) parent = nullptr;
  HWND handle;
  bool visible = (style & WS_VISIBLE) != 0;
  bool topLevel = !(style & WS_CHILD);
  {
    std::lock_guard guard(state().lock);
    DesktopState& s = state();
    auto windowClass = findClass(className);
    if (!windowClass) {
      SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
      return nullptr;
    }
    Window* p = parent ? findWindow(parent) : nullptr;
    if (parent && !p) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    if (!topLevel && !p) {
      SetLastError(ERROR_TLW_WITH_WSCHILD);
      return nullptr;
    }
    auto w = std::make_unique<Window>();
    w->windowClass = windowClass;
    w->procedure = windowClass->info.lpfnWndProc;
    w->exStyle = exStyle;
    w->instance = instance;
    w->extra.assign(static_cast<std::size_t>(windowClass->info.cbWndExtra), 0);
    w->threadId = GetCurrentThreadId();
    w->queue = currentQueueLocked();
    if (topLevel) {
      // Overlapped windows always have a caption, and top-level windows never draw over each other.
      if (!(style & WS_POPUP)) style |= WS_CAPTION;
      style |= WS_CLIPSIBLINGS;
      // An owner is always a top-level window: when a child is passed as parent, the window
      // containing it becomes the owner.
      w->owner = p ? topLevelOfLocked(parent) : nullptr;
      w->menu = menu;
      if (x == CW_USEDEFAULT) {
        // Steps through 0, 24, 48 up to 168 and starts over at the ninth window; a default x
        // replaces the given y too.
        x = y = 24 * (g_cascade++ % 8);
      }
      if (width == CW_USEDEFAULT) {
        // A default width replaces the height as well: a 640x480 desktop gives 480x360.
        width = s.width * 3 / 4;
        height = s.height * 3 / 4;
      }
    } else {
      w->parent = parent;
      // For a child, the menu argument carries the control id.
      w->id = reinterpret_cast<LONG_PTR>(menu);
      if (x == CW_USEDEFAULT) x = y = 0;
      if (width == CW_USEDEFAULT) width = height = 0;
    }
    // The show-state bits are left out of the stored style so that ShowWindow at the end makes the
    // change itself; the local style keeps them for CREATESTRUCTA and for choosing the command.
    w->style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
    // A negative size becomes empty: x 10 with width -5 gives left and right both 10.
    w->rect = RECT{x, y, x + std::max(0, width), y + std::max(0, height)};
    // Only a starting value; recalculateClient sets the real client area after WM_NCCREATE.
    w->client = w->rect;
    w->normalRect = w->rect;
    handle = allocateHandle(std::move(w));
    // Nothing is counted or linked yet, so this failure has nothing to undo.
    if (!handle) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    windowClass->windowCount++;
    Window& created = requireWindow(handle);
    if (topLevel) {
      // New top-level windows go on top of their band; children go below their siblings, so that
      // the first child created is the first in z-order (and in tab order).
      auto position = s.topLevels.begin();
      // With topmost T1 and T2 above a normal window A, a new normal window lands between T2 and
      // A, and a new topmost one above T1.
      if (!(exStyle & WS_EX_TOPMOST))
        while (position != s.topLevels.end() && (requireWindow(*position).exStyle & WS_EX_TOPMOST)) ++position;
      s.topLevels.insert(position, handle);
    } else {
      p = findWindow(parent);
      p->children.push_back(handle);
    }
    (void)created;
  }

  // Carries the resolved position, size and style, so the procedure does not see CW_USEDEFAULT in
  // x or width.
  CREATESTRUCTA create{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style), windowName, className, exStyle};
  if (topLevel) {
    MINMAXINFO info{};
    info.ptMaxSize = POINT{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    info.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMIN), GetSystemMetrics(SM_CYMIN)};
    info.ptMaxTrackSize = info.ptMaxSize;
    SendMessageA(handle, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  }
  // A refusal here comes before WM_CREATE, so the window gets WM_NCDESTROY without WM_DESTROY and
  // is unlinked directly.
  if (!SendMessageA(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create))) {
    if (IsWindow(handle)) SendMessageA(handle, WM_NCDESTROY, 0, 0);
    std::lock_guard guard(state().lock);
    removeLocked(handle);
    return nullptr;
  }
  recalculateClient(handle);
  // From WM_CREATE on, a failure takes the full DestroyWindow path, including WM_DESTROY.
  if (SendMessageA(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    DestroyWindow(handle);
    return nullptr;
  }
  // A WM_CREATE handler can destroy its own window and still return 0.
  if (!IsWindow(handle)) return nullptr;
  RECT client;
  POINT origin{0, 0};
  GetClientRect(handle, &client);
  ClientToScreen(handle, &origin);
  // WM_MOVE reports the client origin, in the parent's client coordinates for a child and in
  // screen coordinates otherwise.
  if (!topLevel) ScreenToClient(parent, &origin);
  SendMessageA(handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
  SendMessageA(handle, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
  // Minimized wins when both bits are set.
  if (style & WS_MINIMIZE) {
    ShowWindow(handle, visible ? SW_SHOWMINIMIZED : SW_MINIMIZE);
  } else if (style & WS_MAXIMIZE) {
    ShowWindow(handle, SW_SHOWMAXIMIZED);
  } else if (visible) {
    ShowWindow(handle, SW_SHOW);
  }
  return IsWindow(handle) ? handle : nullptr;
}

// Works in stages, holding the lock only to read or change state and releasing it for every
// message. Owned windows go first, then focus and capture leave the tree, and only then do the
// destruction messages start.
BOOL DestroyWindow(HWND window) {
  bool visible, topLevel;
  std::vector<HWND> owned;
  {
    std::lock_guard guard(state().lock);
    Window* w = findWindow(window);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    if (w->threadId != GetCurrentThreadId()) {
      SetLastError(ERROR_ACCESS_DENIED_WINDOW);
      return FALSE;
    }
    // Stops re-entry: a handler that destroys the same window again during these messages gets
    // FALSE.
    if (w->destroying) return FALSE;
    w->destroying = true;
    visible = (w->style & WS_VISIBLE) != 0;
    topLevel = !w->parent;
    for (HWND top : state().topLevels) {
      Window& t = requireWindow(top);
      if (t.owner == window) {
        if (t.threadId == GetCurrentThreadId()) {
          // Collected first and destroyed later, because destroying a window changes topLevels and
          // needs the lock.
          owned.push_back(top);
        } else {
          t.owner = nullptr;  // another thread's window outlives its owner, as it cannot be destroyed from here
        }
      }
    }
  }
  if (visible) {
    SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  for (HWND o : owned) DestroyWindow(o);
  // Runs after the owned windows are destroyed, so activation cannot pass to one of them.
  if (topLevel) activateOtherThan(window);

  std::vector<HWND> tree{window};
  HWND focus, capture;
  {
    std::lock_guard guard(state().lock);
    // Gathered only now, since the handlers run above may have added or removed children.
    collectDescendantsLocked(window, tree);
    // Marks descendants too, so a WM_DESTROY handler that calls DestroyWindow on a child has no
    // effect and this loop stays in charge.
    for (HWND h : tree) requireWindow(h).destroying = true;
    focus = state().focus;
    capture = state().capture;
  }
  // Capture and focus are given up while the windows still exist, so their procedures can handle
  // the loss normally.
  if (capture && std::find(tree.begin(), tree.end(), capture) != tree.end()) ReleaseCapture();
  if (focus && std::find(tree.begin(), tree.end(), focus) != tree.end()) SetFocus(nullptr);

  for (HWND h : tree)
    if (IsWindow(h)) SendMessageA(h, WM_DESTROY, 0, 0);
  // Reverse order takes children before parents: window, A, A's child is removed as A's child, A,
  // window, and each child still finds its parent to unlink from.
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
    if (!IsWindow(*it)) continue;
    SendMessageA(*it, WM_NCDESTROY, 0, 0);
    // Taken after the send and released on each pass, so the next WM_NCDESTROY handler runs
    // unlocked.
    std::lock_guard guard(state().lock);
    removeLocked(*it);
  }
  return TRUE;
}
