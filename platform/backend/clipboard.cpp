#include "platform/backend/clipboard.h"

#include <mutex>

#include "platform/backend/host_clipboard.h"
#include "platform/gfx/gdi.h"

namespace {

struct ClipboardState {
  std::mutex lock;
  bool open = false;
  HWND owner = nullptr;
  HBITMAP bitmap = nullptr;
};

ClipboardState& state() {
  static ClipboardState s;
  return s;
}

}  // namespace

BOOL OpenClipboard(HWND owner) {
  ClipboardState& s = state();
  std::lock_guard guard(s.lock);
  if (s.open) return FALSE;
  s.open = true;
  s.owner = owner;
  return TRUE;
}

BOOL CloseClipboard() {
  ClipboardState& s = state();
  std::lock_guard guard(s.lock);
  if (!s.open) return FALSE;
  s.open = false;
  s.owner = nullptr;
  return TRUE;
}

BOOL EmptyClipboard() {
  ClipboardState& s = state();
  std::lock_guard guard(s.lock);
  if (!s.open) return FALSE;
  if (s.bitmap) DeleteObject(s.bitmap);
  s.bitmap = nullptr;
  return TRUE;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  if (format == CF_TEXT) return platform::backend::hostClipboardText().has_value() ? TRUE : FALSE;
  if (format != CF_BITMAP) return FALSE;
  ClipboardState& s = state();
  std::lock_guard guard(s.lock);
  return s.bitmap ? TRUE : FALSE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
  if (format != CF_BITMAP || !data) return nullptr;
  ClipboardState& s = state();
  std::lock_guard guard(s.lock);
  if (!s.open) return nullptr;
  if (s.bitmap && s.bitmap != data) DeleteObject(s.bitmap);
  s.bitmap = static_cast<HBITMAP>(data);
  return data;
}

HANDLE GetClipboardData(UINT format) {
  if (format != CF_BITMAP) return nullptr;
  ClipboardState& s = state();
  std::lock_guard guard(s.lock);
  return s.open ? s.bitmap : nullptr;
}
