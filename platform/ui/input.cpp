// Input routing: injected mouse and keyboard input, hit testing, the cursor and the key state.
#include "platform/ui/input.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <vector>

#include "platform/core/cp932.h"
#include "platform/core/kernel.h"
#include "platform/core/rect.h"
#include "platform/ui/desktop.h"
#include "platform/ui/window_manager.h"
#include "platform/ui/window_manager_internal.h"

using namespace platform::detail;
using namespace platform::ui::detail;

namespace {

std::atomic<DWORD (*)()> g_inputClock{nullptr};

DWORD inputTime() {
  if (auto clock = g_inputClock.load()) return clock();
  return GetTickCount();
}

WPARAM mouseKeyFlagsLocked() {
  const BYTE* keys = state().keyState;
  WPARAM flags = 0;
  if (keys[VK_LBUTTON] & 0x80) flags |= MK_LBUTTON;
  if (keys[VK_RBUTTON] & 0x80) flags |= MK_RBUTTON;
  if (keys[VK_MBUTTON] & 0x80) flags |= MK_MBUTTON;
  if (keys[VK_SHIFT] & 0x80) flags |= MK_SHIFT;
  if (keys[VK_CONTROL] & 0x80) flags |= MK_CONTROL;
  return flags;
}

void setKeyLocked(int vk, bool down) {
  BYTE& key = state().keyState[vk & 0xFF];
  if (down && !(key & 0x80)) key ^= 0x01;  // toggle state, as Caps Lock keeps it
  key = static_cast<BYTE>(down ? (key | 0x80) : (key & ~0x80));
}

bool isSkipped(const std::vector<HWND>& skipped, HWND window) {
  return std::find(skipped.begin(), skipped.end(), window) != skipped.end();
}

// The deepest enabled, visible child of a window that holds the point (lock held). A disabled
// child is passed over, so the point falls to the sibling beneath it or to the parent.
HWND descendLocked(HWND handle, POINT point, const std::vector<HWND>& skipped) {
  Window& w = requireWindow(handle);
  if (w.style & WS_DISABLED) return handle;
  RECT client = screenClientLocked(w);
  if (!PtInRect(&client, point)) return handle;
  for (HWND child : w.children) {
    Window& c = requireWindow(child);
    if (isSkipped(skipped, child) || !isVisibleLocked(c) || (c.style & WS_DISABLED)) continue;
    RECT r = screenRectLocked(c);
    if (PtInRect(&r, point) && insideShapeLocked(c, point)) return descendLocked(child, point, skipped);
  }
  return handle;
}

// Whether the window and every window it lies in are enabled.
bool takesInputLocked(HWND window) {
  for (HWND h = window; h;) {
    const Window* w = findWindow(h);
    if (!w || (w->style & WS_DISABLED)) return false;
    h = w->parent;
  }
  return true;
}

bool isButtonDown(UINT message) {
  return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
}

// A press on a child window is told to its parent, and on up the chain of child windows, before the
// child gets it; a window with WS_EX_NOPARENTNOTIFY stops the chain. The point is in the client
// coordinates of the window told.
void notifyParentsOfPress(HWND target, UINT message, POINT screen) {
  HWND child = target;
  while (IsWindow(child) && (GetWindowLongPtrA(child, GWL_STYLE) & WS_CHILD) &&
         !(GetWindowLongPtrA(child, GWL_EXSTYLE) & WS_EX_NOPARENTNOTIFY)) {
    HWND parent = GetParent(child);
    if (!parent) break;
    POINT local = screen;
    ScreenToClient(parent, &local);
    SendMessageA(parent, WM_PARENTNOTIFY, MAKEWPARAM(message, 0), MAKELPARAM(local.x, local.y));
    child = parent;
  }
}

// Turns a second press of the same button on the same window, soon and near, into a double click.
UINT doubleClickOf(HWND target, UINT message, const MSG& msg, bool client) {
  bool classWants = !client || (GetClassLongPtrA(target, GCL_STYLE) & CS_DBLCLKS);
  std::lock_guard guard(state().lock);
  DoubleClickState& last = state().lastClick;
  int range = 2;  // half of SM_CXDOUBLECLK on each side
  bool isDouble = classWants && last.window == target && last.button == message &&
                  msg.time - last.time <= GetDoubleClickTime() && std::abs(msg.pt.x - last.point.x) <= range &&
                  std::abs(msg.pt.y - last.point.y) <= range;
  if (isDouble) {
    last = DoubleClickState{};
    return message + 2;
  }
  last = DoubleClickState{target, message, msg.time, msg.pt};
  return message;
}

CookResult cookMouse(InputEvent& event) {
  POINT pt = event.msg.pt;
  UINT message = event.msg.message;
  if (message == WM_MOUSEWHEEL) {
    event.msg.lParam = MAKELPARAM(pt.x, pt.y);
    return CookResult::Ready;
  }
  HWND target = event.msg.hwnd;
  LRESULT hit = HTCLIENT;
  HWND capture;
  {
    std::lock_guard guard(state().lock);
    capture = state().capture;
    if (capture) {
      Window* c = findWindow(capture);
      if (c && c->threadId != GetCurrentThreadId()) {
        event.msg.hwnd = capture;
        queueInputLocked(event);
        return CookResult::Moved;
      }
      if (c) target = capture;
    }
  }
  if (!capture && event.toCapture) {
    // The window that held the mouse when this was queued has let it go since: the program took
    // the input late, and it goes where the pointer was, as it would have without the capture.
    std::lock_guard guard(state().lock);
    event.toCapture = false;
    HWND under = windowAtLocked(pt, {});
    if (!under) return CookResult::Eaten;
    event.msg.hwnd = under;
    if (requireWindow(under).threadId != GetCurrentThreadId()) {
      queueInputLocked(event);
      return CookResult::Moved;
    }
    target = under;
  }
  if (!capture) {
    // Windows that let the mouse through are passed over, each once, down to one that takes it.
    std::vector<HWND> passed;
    for (;;) {
      if (!IsWindow(target)) return CookResult::Eaten;
      hit = SendMessageA(target, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
      if (hit != HTTRANSPARENT) break;
      std::lock_guard guard(state().lock);
      passed.push_back(target);
      HWND beneath = windowAtLocked(pt, passed);
      if (!beneath || isSkipped(passed, beneath)) return CookResult::Eaten;
      Window& b = requireWindow(beneath);
      event.msg.hwnd = beneath;
      if (b.threadId != GetCurrentThreadId()) {
        queueInputLocked(event);
        return CookResult::Moved;
      }
      target = beneath;
    }
    // A disabled window refuses the mouse; a click on it tells it so through the cursor, and brings
    // forward the modal box that holds it, if one does.
    if (!IsWindowEnabled(target)) {
      if (isButtonDown(message)) {
        SendMessageA(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(HTERROR, message));
        activateModalBoxHolding(target);
      }
      return CookResult::Eaten;
    }
  }
  if (isButtonDown(message)) message = doubleClickOf(target, message, event.msg, hit == HTCLIENT);
  if (!capture) {
    SendMessageA(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(hit, message));
    if (isButtonDown(event.msg.message)) {
      HWND top = GetAncestor(target, GA_ROOT);
      if (top && top != GetActiveWindow()) {
        LRESULT answer = SendMessageA(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top), MAKELPARAM(hit, message));
        if (answer == MA_ACTIVATE || answer == MA_ACTIVATEANDEAT) activate(top, WA_CLICKACTIVE);
        if (answer == MA_ACTIVATEANDEAT || answer == MA_NOACTIVATEANDEAT) return CookResult::Eaten;
      }
    }
  }
  if (isButtonDown(event.msg.message) && hit == HTCLIENT) {
    notifyParentsOfPress(target, event.msg.message, pt);
    if (!IsWindow(target)) return CookResult::Eaten;
  }
  if (!IsWindow(target)) return CookResult::Eaten;
  event.msg.hwnd = target;
  event.hitTest = hit;
  if (hit == HTCLIENT) {
    POINT local = pt;
    ScreenToClient(target, &local);
    event.msg.message = message;
    event.msg.lParam = MAKELPARAM(local.x, local.y);
  } else {
    event.msg.message = message - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
    event.msg.wParam = static_cast<WPARAM>(hit);
    event.msg.lParam = MAKELPARAM(pt.x, pt.y);
  }
  return CookResult::Ready;
}

void queueMouse(UINT message, WPARAM extra, int x, int y) {
  installInputCooker();
  std::lock_guard guard(state().lock);
  DesktopState& s = state();
  POINT pt{x, y};
  s.cursorPos = pt;
  switch (message) {
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: setKeyLocked(VK_LBUTTON, message == WM_LBUTTONDOWN); break;
    case WM_RBUTTONDOWN: case WM_RBUTTONUP: setKeyLocked(VK_RBUTTON, message == WM_RBUTTONDOWN); break;
    case WM_MBUTTONDOWN: case WM_MBUTTONUP: setKeyLocked(VK_MBUTTON, message == WM_MBUTTONDOWN); break;
    default: break;
  }
  HWND target;
  if (message == WM_MOUSEWHEEL) {
    // The wheel turns what is under the pointer, as players expect of list boxes in palettes that
    // keep the focus elsewhere; over nothing, or a window that takes no input, the focus has it.
    target = windowAtLocked(pt, {});
    if (!target || !takesInputLocked(target)) target = s.focus ? s.focus : s.active;
  } else {
    target = s.capture ? s.capture : windowAtLocked(pt, {});
  }
  if (!target) return;
  InputEvent event;
  event.mouse = true;
  event.toCapture = message != WM_MOUSEWHEEL && s.capture;
  event.msg = MSG{target, message, mouseKeyFlagsLocked() | extra, 0, inputTime(), pt};
  queueInputLocked(event);
}

void queueKey(UINT message, WPARAM vk, LPARAM lParam) {
  DesktopState& s = state();
  HWND target = s.focus ? s.focus : s.active;
  if (!target) return;
  // Without a focus window the active window gets the keys as system keys.
  if (!s.focus) message = (message == WM_KEYDOWN) ? WM_SYSKEYDOWN : (message == WM_KEYUP ? WM_SYSKEYUP : message);
  InputEvent event;
  event.cooked = true;
  event.msg = MSG{target, message, vk, lParam, inputTime(), s.cursorPos};
  queueInputLocked(event);
}

}  // namespace

namespace platform::ui::detail {

HWND windowAtLocked(POINT point, const std::vector<HWND>& skipped) {
  for (HWND top : state().topLevels) {
    Window& w = requireWindow(top);
    if (isSkipped(skipped, top) || !isVisibleLocked(w)) continue;
    RECT r = screenRectLocked(w);
    if (PtInRect(&r, point) && insideShapeLocked(w, point)) return descendLocked(top, point, skipped);
  }
  return nullptr;
}

void installInputCooker() { setInputCooker(&cookMouse); }

}  // namespace platform::ui::detail

namespace platform::ui {

void injectMouseMove(int x, int y) { queueMouse(WM_MOUSEMOVE, 0, x, y); }

void injectMouseButton(MouseButton button, bool down, int x, int y) {
  UINT base = button == MouseButton::Left ? WM_LBUTTONDOWN : button == MouseButton::Right ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
  queueMouse(down ? base : base + 1, 0, x, y);
}

void injectClick(MouseButton button, int x, int y) {
  injectMouseButton(button, true, x, y);
  injectMouseButton(button, false, x, y);
}

void injectMouseWheel(int delta, int x, int y) {
  queueMouse(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<WORD>(static_cast<SHORT>(delta))) << 16, x, y);
}

void injectKey(int virtualKey, bool down) {
  std::lock_guard guard(state().lock);
  bool wasDown = (state().keyState[virtualKey & 0xFF] & 0x80) != 0;
  setKeyLocked(virtualKey, down);
  bool alt = (state().keyState[VK_MENU] & 0x80) != 0;
  UINT message = down ? ((alt || virtualKey == VK_F10) ? WM_SYSKEYDOWN : WM_KEYDOWN)
                      : ((alt || virtualKey == VK_MENU || virtualKey == VK_F10) ? WM_SYSKEYUP : WM_KEYUP);
  // Repeat count 1; bit 30 the previous state; bit 31 set on release.
  LPARAM lParam = 1 | (wasDown ? (1L << 30) : 0) | (down ? 0 : (1L << 31));
  queueKey(message, static_cast<WPARAM>(virtualKey), lParam);
}

void injectText(std::string_view text) {
  std::lock_guard guard(state().lock);
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = cp932::charLength(text, i);
    unsigned code = static_cast<unsigned char>(text[i]);
    if (length == 2) code = (code << 8) | static_cast<unsigned char>(text[i + 1]);
    queueKey(WM_KEYDOWN, VK_PACKET, MAKELPARAM(1, code));
    queueKey(WM_KEYUP, VK_PACKET, MAKELPARAM(1, code) | (1L << 30) | (1L << 31));
    i += length ? length : 1;
  }
}

void setInputTimeForTesting(DWORD (*clock)()) { g_inputClock.store(clock); }

}  // namespace platform::ui

HWND WindowFromPoint(POINT point) {
  std::lock_guard guard(state().lock);
  return windowAtLocked(point, {});
}

HWND ChildWindowFromPointEx(HWND parent, POINT point, UINT flags) {
  std::lock_guard guard(state().lock);
  Window* p = findWindow(parent);
  if (!p) return nullptr;
  RECT area{0, 0, rectWidth(p->client), rectHeight(p->client)};
  if (!PtInRect(&area, point)) return nullptr;
  POINT origin = clientOriginLocked(*p);
  POINT screen{point.x + origin.x, point.y + origin.y};
  for (HWND child : p->children) {
    Window& c = requireWindow(child);
    if ((flags & CWP_SKIPINVISIBLE) && !(c.style & WS_VISIBLE)) continue;
    if ((flags & CWP_SKIPDISABLED) && (c.style & WS_DISABLED)) continue;
    if ((flags & CWP_SKIPTRANSPARENT) && (c.exStyle & WS_EX_TRANSPARENT)) continue;
    RECT r = screenRectLocked(c);
    if (PtInRect(&r, screen)) return child;
  }
  return parent;
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
  if (instance || !IS_INTRESOURCE(name)) {
    SetLastError(1814);  // the program's own cursors are resources it registers itself
    return nullptr;
  }
  auto id = reinterpret_cast<std::uintptr_t>(name);
  if (id < 32512 || id > 32651) return nullptr;
  return reinterpret_cast<HCURSOR>(id);
}

HCURSOR SetCursor(HCURSOR cursor) {
  std::lock_guard guard(state().lock);
  HCURSOR old = state().cursor;
  state().cursor = cursor;
  return old;
}

HCURSOR GetCursor() {
  std::lock_guard guard(state().lock);
  return state().cursor;
}

int ShowCursor(BOOL show) {
  std::lock_guard guard(state().lock);
  return show ? ++state().cursorShowCount : --state().cursorShowCount;
}

BOOL GetCursorPos(POINT* point) {
  if (!point) return FALSE;
  std::lock_guard guard(state().lock);
  *point = state().cursorPos;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  {
    std::lock_guard guard(state().lock);
    x = std::clamp(x, 0, state().width - 1);
    y = std::clamp(y, 0, state().height - 1);
  }
  platform::ui::injectMouseMove(x, y);
  return TRUE;
}

SHORT GetKeyState(int virtualKey) {
  std::lock_guard guard(state().lock);
  BYTE key = currentQueueLocked()->keyState[virtualKey & 0xFF];
  return static_cast<SHORT>(((key & 0x80) ? 0x8000 : 0) | (key & 0x01));
}

SHORT GetAsyncKeyState(int virtualKey) {
  std::lock_guard guard(state().lock);
  return static_cast<SHORT>((state().keyState[virtualKey & 0xFF] & 0x80) ? 0x8000 : 0);
}
