/*
 * Implements the clipboard calls over one process-wide state guarded by a mutex. A caller opens
 * the clipboard, empties, sets or gets, and closes it; setting, getting and emptying do nothing
 * useful while it is closed. A bitmap set by the program takes precedence over the picture on the
 * host's clipboard, which is fetched on demand, converted to a bitmap once per opening and freed
 * on closing or emptying.
 */
#include "platform/backend/clipboard.h"

#include <cstring>
#include <mutex>

#include "platform/backend/host_clipboard.h"
#include "platform/gfx/gdi.h"

namespace {

// Both bitmaps are owned here, but bitmap lives on after closing while hostBitmap does not.
// refusal holds the reason from the latest attempt to get a picture.
struct ClipboardState {
  std::mutex lock;
  bool open = false;
  HWND owner = nullptr;
  HBITMAP bitmap = nullptr;      // put there by a window of this desktop
  HBITMAP hostBitmap = nullptr;  // made from the host's picture while the clipboard is open
  std::string refusal;
};

ClipboardState& state() {
  static ClipboardState s;
  return s;
}

// The caller must hold the lock. Clearing the handle makes a second call harmless.
void dropHostBitmap(ClipboardState& s) {
  if (s.hostBitmap) DeleteObject(s.hostBitmap);
  s.hostBitmap = nullptr;
}

// A bitmap of the packed DIB the host handed over (its own conversion: checked all the same).
HBITMAP bitmapOfPackedDib(const std::vector<std::uint8_t>& dib) {
  BITMAPINFO info{};
  if (dib.size() < sizeof info.bmiHeader) return nullptr;
  std::memcpy(&info.bmiHeader, dib.data(), sizeof info.bmiHeader);
  const BITMAPINFOHEADER& h = info.bmiHeader;
  // Only the plain 40-byte header with 32-bit uncompressed pixels is accepted. The height may be
  // negative, which means that the top row comes first.
  if (h.biSize != sizeof h || h.biBitCount != 32 || h.biCompression != BI_RGB || h.biWidth <= 0 || h.biHeight == 0)
    return nullptr;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap) return nullptr;
  // Rows of 32-bit pixels need no padding: a width of 10 and a height of -5 give 10 * 4 * 5 = 200
  // bytes, so the whole DIB must be exactly 240 bytes long.
  const std::size_t imageBytes = std::size_t(h.biWidth) * 4 * std::size_t(h.biHeight < 0 ? -h.biHeight : h.biHeight);
  if (!bits || dib.size() - sizeof h != imageBytes) {
    DeleteObject(bitmap);
    return nullptr;
  }
  std::memcpy(bits, dib.data() + sizeof h, imageBytes);
  return bitmap;
}

}  // namespace

BOOL OpenClipboard(HWND owner) {
  ClipboardState& s = state();
  std::lock_guard guard(s.lock);
  // A second opening fails even for the same owner; openings do not nest.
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
  dropHostBitmap(s);
  return TRUE;
}

BOOL EmptyClipboard() {
  ClipboardState& s = state();
  std::lock_guard guard(s.lock);
  if (!s.open) return FALSE;
  // Only this desktop's bitmaps go. The host's clipboard is left alone, so its picture can still
  // be found afterwards.
  if (s.bitmap) DeleteObject(s.bitmap);
  s.bitmap = nullptr;
  dropHostBitmap(s);
  return TRUE;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  if (format == CF_TEXT) return platform::backend::hostClipboardText().has_value() ? TRUE : FALSE;
  if (format != CF_BITMAP) return FALSE;
  ClipboardState& s = state();
  {
    // The lock is released before the host is asked, since that may wait for another program.
    std::lock_guard guard(s.lock);
    if (s.bitmap) return TRUE;
  }
  return platform::backend::hostClipboardHasPicture() ? TRUE : FALSE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
  if (format != CF_BITMAP || !data) return nullptr;
  ClipboardState& s = state();
  std::lock_guard guard(s.lock);
  if (!s.open) return nullptr;
  // Setting the handle that is already held must not delete it.
  if (s.bitmap && s.bitmap != data) DeleteObject(s.bitmap);
  s.bitmap = static_cast<HBITMAP>(data);
  return data;
}

HANDLE GetClipboardData(UINT format) {
  if (format != CF_BITMAP) return nullptr;
  ClipboardState& s = state();
  {
    std::lock_guard guard(s.lock);
    // Cleared before any early return, so an old reason is not reported for this call.
    s.refusal.clear();
    if (!s.open) return nullptr;
    if (s.bitmap) return s.bitmap;
    if (s.hostBitmap) return s.hostBitmap;
  }
  // The host's picture is fetched outside the lock: its owner may take up to the time limit.
  platform::backend::HostPicture picture = platform::backend::hostClipboardPicture();
  HBITMAP made = picture.dib.empty() ? nullptr : bitmapOfPackedDib(picture.dib);
  std::lock_guard guard(s.lock);
  if (!made) {
    // An empty DIB comes with the host's own reason, which is empty when there was simply no
    // picture.
    s.refusal = picture.dib.empty() ? picture.refusal : "クリップボードの画像を受け取れませんでした。";
    return nullptr;
  }
  if (!s.open || s.hostBitmap) {
    // Closed meanwhile, or another caller came first: that one's bitmap stays the answer.
    DeleteObject(made);
    return s.open ? s.hostBitmap : nullptr;
  }
  // Kept so that further calls during this opening return the same handle without asking the host
  // again.
  s.hostBitmap = made;
  return made;
}

namespace platform::backend {

std::string clipboardPictureRefusal() {
  ClipboardState& s = state();
  std::lock_guard guard(s.lock);
  return s.refusal;
}

}  // namespace platform::backend
