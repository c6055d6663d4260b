// The MCI window class "MCIWndClass": a window that opens a movie in itself, sizes itself to it and
// plays it, answering the MCIWNDM_ requests and the plain MCI_PLAY, MCI_STOP and MCI_CLOSE messages.
// Its MCIWNDF_ styles are the low word of the window style, changed later by MCIWNDM_CHANGESTYLES.
// It draws no play bar and no menu.
#pragma once

#include "platform/core/message_queue.h"
#include "platform/core/messages.h"
#include "platform/media/mci_video.h"

constexpr const char* MCIWND_WINDOW_CLASS = "MCIWndClass";

constexpr DWORD MCIWNDF_NOAUTOSIZEWINDOW = 0x0001;
constexpr DWORD MCIWNDF_NOPLAYBAR = 0x0002;
constexpr DWORD MCIWNDF_NOMENU = 0x0008;
constexpr DWORD MCIWNDF_NOTIFYMODE = 0x0100;
constexpr DWORD MCIWNDF_NOTIFYERROR = 0x1000;

constexpr UINT MCIWNDM_GETDEVICEID = WM_USER + 100;
constexpr UINT MCIWNDM_GETMODEA = WM_USER + 106;
constexpr UINT MCIWNDM_CHANGESTYLES = WM_USER + 135;
constexpr UINT MCIWNDM_GETSTYLES = WM_USER + 136;
constexpr UINT MCIWNDM_OPENA = WM_USER + 153;
// Sent to the parent: wParam the MCI window, lParam the new mode (MCIWNDF_NOTIFYMODE).
constexpr UINT MCIWNDM_NOTIFYMODE = WM_USER + 200;
// Sent to the parent: wParam the MCI window, lParam the MCI error (MCIWNDF_NOTIFYERROR).
constexpr UINT MCIWNDM_NOTIFYERROR = WM_USER + 205;

// Registers the class (once in the process); TRUE when it is registered.
BOOL MCIWndRegisterClass();

// The requests as the callers write them.
inline LONG MCIWndOpen(HWND window, LPCSTR file, UINT flags) {
  return static_cast<LONG>(SendMessageA(window, MCIWNDM_OPENA, flags, reinterpret_cast<LPARAM>(file)));
}
inline LONG MCIWndPlay(HWND window) { return static_cast<LONG>(SendMessageA(window, MCI_PLAY, 0, 0)); }
inline LONG MCIWndStop(HWND window) { return static_cast<LONG>(SendMessageA(window, MCI_STOP, 0, 0)); }
inline LONG MCIWndClose(HWND window) { return static_cast<LONG>(SendMessageA(window, MCI_CLOSE, 0, 0)); }
inline LONG MCIWndGetMode(HWND window, LPSTR text, UINT length) {
  return static_cast<LONG>(SendMessageA(window, MCIWNDM_GETMODEA, length, reinterpret_cast<LPARAM>(text)));
}
inline LONG MCIWndChangeStyles(HWND window, UINT mask, LONG value) {
  return static_cast<LONG>(SendMessageA(window, MCIWNDM_CHANGESTYLES, mask, value));
}
inline MCIDEVICEID MCIWndGetDeviceID(HWND window) {
  return static_cast<MCIDEVICEID>(SendMessageA(window, MCIWNDM_GETDEVICEID, 0, 0));
}
