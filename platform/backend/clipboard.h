// The desktop's clipboard for pictures: one bitmap that any window of the desktop puts there and any
// window takes a copy of (text goes through the host's clipboard, platform/backend/host_clipboard.h).
#pragma once

#include "platform/core/win_types.h"

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_BITMAP = 2;

// Opened by one window at a time; false while another holds it.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
// Only while open: drops what the clipboard held.
BOOL EmptyClipboard();
// CF_BITMAP: whether a picture is held; CF_TEXT: whether the host's clipboard holds text.
BOOL IsClipboardFormatAvailable(UINT format);
// Only while open. The clipboard owns the bitmap from then on; null for another format.
HANDLE SetClipboardData(UINT format, HANDLE data);
// Only while open: the held bitmap, still owned by the clipboard; null when there is none.
HANDLE GetClipboardData(UINT format);
