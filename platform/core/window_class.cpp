/*
 * Registers window classes in the shared desktop state, looks them up and removes them, and reads
 * or changes the values of a window's class. The public functions hold state().lock while they
 * touch this data. Registration copies the caller's structure and its strings into a shared
 * WindowClass; a query hands the structure back with its pointers aimed at those copies. Class
 * values are reached through a window but belong to the class, so a change shows through every
 * window that shares it.
 */
#include <strings.h>

#include <cstring>

#include "platform/core/kernel.h"
#include "platform/core/window_state.h"

using namespace platform::detail;

namespace {

// The caller holds state().lock. Integer names and a null procedure are refused, and 0 is returned
// with the last error set.
ATOM registerLocked(const WNDCLASSA& wndClass, bool system) {
  DesktopState& s = state();
  if (!wndClass.lpszClassName || IS_INTRESOURCE(wndClass.lpszClassName) || !wndClass.lpfnWndProc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The lookup takes no instance, so application and system classes share one set of names.
  if (findClass(wndClass.lpszClassName)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto c = std::make_shared<WindowClass>();
  c->name = wndClass.lpszClassName;
  c->atom = s.nextAtom++;
  c->info = wndClass;
  c->system = system;
  if (system) c->info.hInstance = nullptr;
  // Text is copied so that the caller's buffer need not outlive the call; an integer resource name
  // stays in info as it is.
  if (wndClass.lpszMenuName && !IS_INTRESOURCE(wndClass.lpszMenuName)) c->menuName = wndClass.lpszMenuName;
  c->info.cbWndExtra = std::max(0, wndClass.cbWndExtra);
  s.classes.push_back(c);
  return c->atom;
}

// info still carries the pointers given at registration, so both names are replaced by the class's
// own strings. The old menu pointer is only tested for being an integer, never read through.
void fixPointers(WindowClass& c, WNDCLASSA& out) {
  out = c.info;
  out.lpszClassName = c.name.c_str();
  if (c.info.lpszMenuName && !IS_INTRESOURCE(c.info.lpszMenuName)) out.lpszMenuName = c.menuName.c_str();
}

}  // namespace

ATOM RegisterClassA(const WNDCLASSA* wndClass) {
  if (!wndClass) return 0;
  std::lock_guard guard(state().lock);
  return registerLocked(*wndClass, false);
}

ATOM platform::registerSystemClass(const WNDCLASSA& wndClass) {
  std::lock_guard guard(state().lock);
  return registerLocked(wndClass, true);
}

// A null instance matches any application class; a system class is reported as not existing.
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance) {
  std::lock_guard guard(state().lock);
  auto c = findClass(className);
  if (!c || c->system || (instance && c->info.hInstance != instance)) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  // Windows still refer to the class, so it stays registered until their count is back to zero.
  if (c->windowCount > 0) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  std::erase(state().classes, c);
  return TRUE;
}

BOOL GetClassInfoA(HINSTANCE instance, LPCSTR className, WNDCLASSA* out) {
  std::lock_guard guard(state().lock);
  auto c = findClass(className);
  if (!c || !out || (!c->system && instance && c->info.hInstance != instance)) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  fixPointers(*c, *out);
  // The class keeps its own copy of the name; the menu name pointer stays valid while registered.
  return TRUE;
}

int GetClassNameA(HWND window, LPSTR buffer, int bufferSize) {
  std::lock_guard guard(state().lock);
  Window* w = findWindow(window);
  if (!w || !buffer || bufferSize <= 0) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // Leaves one byte for the terminator: a 10-byte name in a buffer of 8 is cut to 7 bytes, and 7
  // is returned.
  std::size_t n = std::min<std::size_t>(w->windowClass->name.size(), static_cast<std::size_t>(bufferSize - 1));
  std::memcpy(buffer, w->windowClass->name.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

namespace {

// Points into the class itself, so the caller must hold the lock for as long as it uses the
// result. The style is narrower than LONG_PTR and is handled by the callers.
LONG_PTR* classField(WindowClass& c, int index) {
  switch (index) {
    case GCLP_HBRBACKGROUND: return reinterpret_cast<LONG_PTR*>(&c.info.hbrBackground);
    case GCLP_HCURSOR: return reinterpret_cast<LONG_PTR*>(&c.info.hCursor);
    case GCLP_HICON: return reinterpret_cast<LONG_PTR*>(&c.info.hIcon);
    case GCLP_WNDPROC: return reinterpret_cast<LONG_PTR*>(&c.info.lpfnWndProc);
    default: return nullptr;
  }
}

}  // namespace

LONG_PTR GetClassLongPtrA(HWND window, int index) {
  std::lock_guard guard(state().lock);
  Window* w = findWindow(window);
  if (!w) return 0;
  if (index == GCL_STYLE) return w->windowClass->info.style;
  LONG_PTR* field = classField(*w->windowClass, index);
  return field ? *field : 0;
}

LONG_PTR SetClassLongPtrA(HWND window, int index, LONG_PTR value) {
  std::lock_guard guard(state().lock);
  Window* w = findWindow(window);
  if (!w) return 0;
  if (index == GCL_STYLE) {
    LONG_PTR old = w->windowClass->info.style;
    w->windowClass->info.style = static_cast<UINT>(value);
    return old;
  }
  LONG_PTR* field = classField(*w->windowClass, index);
  // A class without a procedure is refused here as it is at registration.
  if (!field || (index == GCLP_WNDPROC && value == 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  LONG_PTR old = *field;
  *field = value;
  return old;
}
