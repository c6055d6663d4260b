// The desktop's clipboard for pictures: one bitmap that any window of the desktop puts there and any
// window takes a copy of, or else the picture another program put on the host's clipboard (text
// goes through the host's clipboard, platform/backend/host_clipboard.h).
#pragma once

#include <string>

#include "platform/core/win_types.h"

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_BITMAP = 2;

// Opened by one window at a time; false while another holds it.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
// Only while open: drops what the clipboard held.
BOOL EmptyClipboard();
// CF_BITMAP: whether a picture is held, by this desktop or by the host's clipboard (which asks the
// program holding it, within a time limit); CF_TEXT: whether the host's clipboard holds text.
BOOL IsClipboardFormatAvailable(UINT format);
// Only while open. The clipboard owns the bitmap from then on; null for another format.
HANDLE SetClipboardData(UINT format, HANDLE data);
// Only while open: the held bitmap, still owned by the clipboard, which frees a bitmap made from
// the host's picture when it is closed or emptied; null when there is none or the host's picture
// cannot be taken (clipboardPictureRefusal then says why).
HANDLE GetClipboardData(UINT format);

namespace platform::backend {

// CP932: why the last GetClipboardData(CF_BITMAP) found a picture on the host's clipboard that it
// could not take; empty after one that gave a bitmap or found no picture.
std::string clipboardPictureRefusal();

}  // namespace platform::backend
