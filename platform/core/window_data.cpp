/*
 * Answers questions about single windows and stores their values, properties, text and shape. Most
 * functions take state().lock, turn the handle into a Window with findWindow and fail when there
 * is none; helpers ending in Locked expect the lock to be held already. Code that runs callbacks
 * or sends messages does so without holding the lock, because the code it reaches may call back
 * into these functions. Coordinate functions go through the client origin of each window, with the
 * desktop standing for the screen itself.
 */
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/core/cp932.h"
#include "platform/core/kernel.h"
#include "platform/core/rect.h"
#include "platform/core/window_state.h"

using namespace platform::detail;

namespace {

// The shared failure exit. Its FALSE also serves as the 0 of functions that return a value, where
// the last error tells a failure from a stored 0.
BOOL invalidHandle() {
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return FALSE;
}

// Integer atoms cannot collide with string names: a string name never holds a NUL.
std::string propertyKey(LPCSTR name) {
  // MAKEINTATOM(5) becomes a NUL followed by "5", which differs from the string name "5".
  if (IS_INTRESOURCE(name)) return std::string(1, '\0') + std::to_string(reinterpret_cast<std::uintptr_t>(name));
  return name;
}

// Integer keys are compared whole: strcasecmp stops at their leading NUL and would find them all
// equal.
bool sameKey(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty() || a[0] == '\0' || b[0] == '\0') return a == b;
  return strcasecmp(a.c_str(), b.c_str()) == 0;
}

// The z-order list that holds the window, or null when its parent is gone. The pointer is good
// only while the lock is held, since the list can change afterwards.
const std::vector<HWND>* siblingListLocked(const Window& w) {
  if (!w.parent) return &state().topLevels;
  Window* p = findWindow(w.parent);
  return p ? &p->children : nullptr;
}

}  // namespace

namespace platform::detail {

// A fixed value for the desktop. GetWindowRect, GetClientRect and originOf compare against it
// before they look a handle up.
HWND desktopHandle() { return reinterpret_cast<HWND>(std::uintptr_t{1} << 40); }

LRESULT defaultSetText(HWND window, LPCSTR text) {
  std::lock_guard guard(state().lock);
  Window* w = findWindow(window);
  if (!w) return FALSE;
  w->text = text ? text : "";
  return TRUE;
}

// One byte is kept for the terminator, so a buffer of 1 receives an empty string and the result is
// 0. The result never counts the terminator.
LRESULT defaultGetText(HWND window, WPARAM bufferSize, LPSTR buffer) {
  std::lock_guard guard(state().lock);
  Window* w = findWindow(window);
  if (!w || !buffer || bufferSize == 0) return 0;
  std::size_t n = cp932::safeCutLength(w->text, static_cast<std::size_t>(bufferSize - 1));
  std::memcpy(buffer, w->text.data(), n);
  buffer[n] = '\0';
  return static_cast<LRESULT>(n);
}

// Counts bytes, not characters, and leaves out the terminator; a buffer for the whole text needs
// one more.
LRESULT defaultGetTextLength(HWND window) {
  std::lock_guard guard(state().lock);
  Window* w = findWindow(window);
  return w ? static_cast<LRESULT>(w->text.size()) : 0;
}

// The shape is kept relative to the window's corner, so it moves with the window: for a window at
// (100, 50), the screen point (110, 60) is tested as (10, 10). A shaped window with an empty list
// contains no point.
bool insideShapeLocked(const Window& w, POINT screenPoint) {
  if (!w.shaped) return true;
  RECT outer = screenRectLocked(w);
  POINT local{screenPoint.x - outer.left, screenPoint.y - outer.top};
  for (const RECT& r : w.shape)
    if (PtInRect(&r, local)) return true;
  return false;
}

}  // namespace platform::detail

// The answer holds for the moment of the call; another thread may destroy the window once the lock
// is released.
BOOL IsWindow(HWND window) {
  std::lock_guard guard(state().lock);
  return findWindow(window) ? TRUE : FALSE;
}

LONG_PTR GetWindowLongPtrA(HWND window, int index) {
  std::lock_guard guard(state().lock);
  Window* w = findWindow(window);
  if (!w) return invalidHandle();
  switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->procedure);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(w->parent ? w->parent : w->owner);
    case GWL_STYLE: return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->exStyle);
    case GWLP_USERDATA: return w->userData;
    case GWLP_ID: return w->id;
  }
  // The whole value must fit in the extra bytes: with 16 bytes and an 8-byte LONG_PTR, index 8 is
  // the last accepted. Testing for a negative index first keeps the cast from turning it into a
  // huge offset.
  if (index < 0 || static_cast<std::size_t>(index) + sizeof(LONG_PTR) > w->extra.size()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  LONG_PTR value;
  // Copied bytewise because the index need not be aligned for a LONG_PTR.
  std::memcpy(&value, w->extra.data() + index, sizeof value);
  return value;
}

// The old value is read and the new one stored under one lock, so no other thread's change can
// slip in between.
LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value) {
  std::lock_guard guard(state().lock);
  Window* w = findWindow(window);
  if (!w) return invalidHandle();
  LONG_PTR old = 0;
  switch (index) {
    case GWLP_WNDPROC:
      // A null procedure is refused, which leaves the window with the one it has.
      if (!value) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
      }
      old = reinterpret_cast<LONG_PTR>(w->procedure);
      w->procedure = reinterpret_cast<WNDPROC>(value);
      return old;
    case GWLP_HINSTANCE:
      old = reinterpret_cast<LONG_PTR>(w->instance);
      w->instance = reinterpret_cast<HINSTANCE>(value);
      return old;
    case GWLP_HWNDPARENT:
      if (w->parent) return 0;  // a child's parent changes with SetParent only
      old = reinterpret_cast<LONG_PTR>(w->owner);
      w->owner = reinterpret_cast<HWND>(value);
      return old;
    case GWL_STYLE:
      old = static_cast<LONG_PTR>(w->style);
      w->style = static_cast<DWORD>(value);
      return old;
    case GWL_EXSTYLE:
      old = static_cast<LONG_PTR>(w->exStyle);
      w->exStyle = static_cast<DWORD>(value);
      return old;
    case GWLP_USERDATA:
      old = w->userData;
      w->userData = value;
      return old;
    case GWLP_ID:
      old = w->id;
      w->id = value;
      return old;
  }
  if (index < 0 || static_cast<std::size_t>(index) + sizeof(LONG_PTR) > w->extra.size()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::memcpy(&old, w->extra.data() + index, sizeof old);
  std::memcpy(w->extra.data() + index, &value, sizeof value);
  return old;
}

// Runs the procedure directly on the calling thread and without the lock, so it may use any window
// function.
LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return procedure ? procedure(window, message, wParam, lParam) : 0;
}

BOOL SetPropA(HWND window, LPCSTR name, HANDLE data) {
  if (!name) return FALSE;
  std::lock_guard guard(state().lock);
  Window* w = findWindow(window);
  if (!w) return invalidHandle();
  std::string key = propertyKey(name);
  // Replacing an equal name keeps at most one entry per name, which lets GetPropA and RemovePropA
  // stop at the first match.
  for (auto& [k, v] : w->properties) {
    if (sameKey(k, key)) {
      v = data;
      return TRUE;
    }
  }
  w->properties.emplace_back(std::move(key), data);
  return TRUE;
}

// Null means a missing window, a missing property or a property stored as null.
HANDLE GetPropA(HWND window, LPCSTR name) {
  if (!name) return nullptr;
  std::lock_guard guard(state().lock);
  Window* w = findWindow(window);
  if (!w) return nullptr;
  std::string key = propertyKey(name);
  for (auto& [k, v] : w->properties)
    if (sameKey(k, key)) return v;
  return nullptr;
}

// Hands the stored handle back without closing or freeing what it refers to; that stays with the
// caller.
HANDLE RemovePropA(HWND window, LPCSTR name) {
  if (!name) return nullptr;
  std::lock_guard guard(state().lock);
  Window* w = findWindow(window);
  if (!w) return nullptr;
  std::string key = propertyKey(name);
  for (auto it = w->properties.begin(); it != w->properties.end(); ++it) {
    if (sameKey(it->first, key)) {
      HANDLE data = it->second;
      w->properties.erase(it);
      return data;
    }
  }
  return nullptr;
}

BOOL SetWindowTextA(HWND window, LPCSTR text) {
  // IsWindow releases the lock before the message is sent, so the receiver can take it, as
  // defaultSetText does.
  if (!IsWindow(window)) return invalidHandle();
  return SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int GetWindowTextA(HWND window, LPSTR buffer, int bufferSize) {
  if (!buffer || bufferSize <= 0) return 0;
  // Leaves a valid empty string if nobody answers the message.
  buffer[0] = '\0';
  return static_cast<int>(SendMessageA(window, WM_GETTEXT, static_cast<WPARAM>(bufferSize), reinterpret_cast<LPARAM>(buffer)));
}

std::string platform::storedWindowText(HWND window) {
  std::lock_guard guard(state().lock);
  Window* w = findWindow(window);
  return w ? w->text : std::string();
}

int GetWindowTextLengthA(HWND window) { return static_cast<int>(SendMessageA(window, WM_GETTEXTLENGTH, 0, 0)); }

// A window with both a parent and an owner reports the parent.
HWND GetParent(HWND window) {
  std::lock_guard guard(state().lock);
  Window* w = findWindow(window);
  if (!w) return nullptr;
  return w->parent ? w->parent : w->owner;
}

HWND GetWindow(HWND window, UINT relation) {
  std::lock_guard guard(state().lock);
  Window* w = findWindow(window);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (relation == GW_OWNER) return w->owner;
  if (relation == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  const std::vector<HWND>* siblings = siblingListLocked(*w);
  if (!siblings || siblings->empty()) return nullptr;
  // The front of the list is the topmost window, so "next" goes down the z-order: in A, B, C, the
  // next of B is C, the previous is A, and the next of C is null.
  auto it = std::find(siblings->begin(), siblings->end(), window);
  switch (relation) {
    case GW_HWNDFIRST: return siblings->front();
    case GW_HWNDLAST: return siblings->back();
    case GW_HWNDNEXT: return (it == siblings->end() || it + 1 == siblings->end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV: return (it == siblings->end() || it == siblings->begin()) ? nullptr : *(it - 1);
    default: return nullptr;
  }
}

HWND GetAncestor(HWND window, UINT flags) {
  std::lock_guard guard(state().lock);
  Window* w = findWindow(window);
  if (!w) return nullptr;
  switch (flags) {
    // Unlike GetParent, this ignores the owner: a window without a parent answers with the
    // desktop.
    case GA_PARENT: return w->parent ? w->parent : desktopHandle();
    case GA_ROOT: return topLevelOfLocked(window);
    case GA_ROOTOWNER: {
      // Climbs from owner to owner and stops at the last window whose owner is null or no longer
      // exists. A dialog owned by a popup that the main window owns thus leads to the main window.
      Window* root = findWindow(topLevelOfLocked(window));
      while (root && root->owner && findWindow(root->owner)) root = findWindow(root->owner);
      return root ? root->handle : nullptr;
    }
    default: return nullptr;
  }
}

BOOL IsChild(HWND parent, HWND window) {
  std::lock_guard guard(state().lock);
  return isDescendantLocked(parent, window) ? TRUE : FALSE;
}

HWND GetDlgItem(HWND dialog, int id) {
  std::lock_guard guard(state().lock);
  Window* w = findWindow(dialog);
  if (!w) return nullptr;
  // Looks at direct children only, and among equal ids the topmost wins.
  for (HWND child : w->children)
    if (requireWindow(child).id == id) return child;
  return nullptr;
}

int GetDlgCtrlID(HWND window) {
  std::lock_guard guard(state().lock);
  Window* w = findWindow(window);
  return w ? static_cast<int>(w->id) : 0;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM lParam) {
  // The handles are collected under the lock and the callbacks run without it. A window destroyed
  // by an earlier callback is skipped, and one created meanwhile is not visited. The result is
  // TRUE even when a callback ends the walk.
  std::vector<HWND> all;
  {
    std::lock_guard guard(state().lock);
    collectDescendantsLocked(parent, all);
  }
  for (HWND child : all)
    if (IsWindow(child) && !callback(child, lParam)) break;
  return TRUE;
}

BOOL EnumWindows(WNDENUMPROC callback, LPARAM lParam) {
  std::vector<HWND> all;
  {
    std::lock_guard guard(state().lock);
    // A copy of the list, so callbacks may create, destroy or reorder windows without disturbing
    // the loop.
    all = state().topLevels;
  }
  for (HWND window : all)
    if (IsWindow(window) && !callback(window, lParam)) break;
  return TRUE;
}

DWORD GetWindowThreadProcessId(HWND window, DWORD* processId) {
  std::lock_guard guard(state().lock);
  Window* w = findWindow(window);
  // Every living window reports process id 1; an unknown handle gives 0 for both process and
  // thread.
  if (processId) *processId = w ? 1 : 0;
  return w ? w->threadId : 0;
}

HMENU GetMenu(HWND window) {
  std::lock_guard guard(state().lock);
  Window* w = findWindow(window);
  // A window with WS_CHILD reports no menu, whatever its menu field holds.
  return w && !(w->style & WS_CHILD) ? w->menu : nullptr;
}

BOOL IsWindowVisible(HWND window) {
  std::lock_guard guard(state().lock);
  Window* w = findWindow(window);
  return w && isVisibleLocked(*w) ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND window) {
  std::lock_guard guard(state().lock);
  Window* w = findWindow(window);
  return w && isEnabledLocked(*w) ? TRUE : FALSE;
}

BOOL IsIconic(HWND window) {
  std::lock_guard guard(state().lock);
  Window* w = findWindow(window);
  // Reads only the style bit, so a change of GWL_STYLE through SetWindowLongPtrA changes the
  // answer too.
  return w && (w->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND window) {
  std::lock_guard guard(state().lock);
  Window* w = findWindow(window);
  return w && (w->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
  if (!rect) return FALSE;
  std::lock_guard guard(state().lock);
  // The desktop's rectangle comes from the screen size in the shared state, not from a Window.
  if (window == desktopHandle()) return SetRect(rect, 0, 0, state().width, state().height);
  Window* w = findWindow(window);
  if (!w) return invalidHandle();
  *rect = screenRectLocked(*w);
  return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect) {
  if (!rect) return FALSE;
  std::lock_guard guard(state().lock);
  if (window == desktopHandle()) return SetRect(rect, 0, 0, state().width, state().height);
  Window* w = findWindow(window);
  if (!w) return invalidHandle();
  // Only the size is kept: a client area from x 108 to 408 is reported as 0 to 300.
  return SetRect(rect, 0, 0, rectWidth(w->client), rectHeight(w->client));
}

namespace {

// The screen position of a window's client origin; the desktop and null are the screen itself.
bool originOf(HWND window, POINT& origin) {
  // Set first, so the origin is defined even when the handle turns out to be unknown.
  origin = POINT{0, 0};
  if (!window || window == desktopHandle()) return true;
  Window* w = findWindow(window);
  if (!w) return false;
  origin = clientOriginLocked(*w);
  return true;
}

}  // namespace

BOOL ClientToScreen(HWND window, POINT* point) {
  std::lock_guard guard(state().lock);
  POINT origin;
  // A null window is refused here, although originOf would take it for the screen; MapWindowPoints
  // accepts it.
  if (!point || !window || !originOf(window, origin)) return invalidHandle();
  point->x += origin.x;
  point->y += origin.y;
  return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point) {
  std::lock_guard guard(state().lock);
  POINT origin;
  if (!point || !window || !originOf(window, origin)) return invalidHandle();
  point->x -= origin.x;
  point->y -= origin.y;
  return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
  std::lock_guard guard(state().lock);
  POINT a, b;
  if (!originOf(from, a) || !originOf(to, b)) return invalidHandle();
  // One offset serves all points: from origin (100, 50) to origin (30, 20) it is (70, 30), so (5,
  // 5) becomes (75, 35).
  int dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  // Packs the offset with dx in the low word and dy in the high word. Equal origins give 0, the
  // same as a failure, but only a failure sets the last error.
  return MAKELONG(dx, dy);
}

HWND GetDesktopWindow() { return desktopHandle(); }

namespace platform {

bool setWindowShape(HWND window, const std::vector<RECT>* rects) {
  std::lock_guard guard(detail::state().lock);
  detail::Window* w = detail::findWindow(window);
  if (!w) return false;
  // Null and an empty list differ: null makes the window unshaped, an empty list leaves it shaped
  // with no point inside.
  w->shaped = rects != nullptr;
  w->shape = rects ? *rects : std::vector<RECT>{};
  return true;
}

bool getWindowShape(HWND window, std::vector<RECT>& rects) {
  std::lock_guard guard(detail::state().lock);
  detail::Window* w = detail::findWindow(window);
  // The caller's list is left untouched when false is returned.
  if (!w || !w->shaped) return false;
  rects = w->shape;
  return true;
}

bool isInsideWindowShape(HWND window, POINT screenPoint) {
  std::lock_guard guard(detail::state().lock);
  detail::Window* w = detail::findWindow(window);
  // An unknown window counts as containing the point, like an unshaped one.
  return !w || detail::insideShapeLocked(*w, screenPoint);
}

HWND findTopLevelWindow(const std::function<bool(HWND)>& accepts) {
  // EnumWindows takes a plain function pointer, so the lambda cannot capture and the search
  // travels through LPARAM. It may live on the stack because the enumeration ends before this
  // function returns.
  struct Search {
    const std::function<bool(HWND)>& accepts;
    HWND found;
  } search{accepts, nullptr};
  EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        if (!s->accepts(window)) return TRUE;
        s->found = window;
        // Stops the walk, so the topmost accepted window is the result.
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace platform
