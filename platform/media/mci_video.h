// The digital-video side of the multimedia control interface: the "avivideo" and "mpegvideo"
// devices that play movies into a window, device aliases and error texts.
#pragma once

#include "platform/media/mci.h"

constexpr UINT MCI_SEEK = 0x0807;
constexpr UINT MCI_PAUSE = 0x0809;
constexpr UINT MCI_RESUME = 0x0855;
constexpr UINT MCI_WINDOW = 0x0841;
constexpr UINT MCI_PUT = 0x0842;
constexpr UINT MCI_WHERE = 0x0843;

// Every open device, for MCI_CLOSE.
constexpr MCIDEVICEID MCI_ALL_DEVICE_ID = 0xFFFFFFFFu;

constexpr DWORD MCI_SEEK_TO_START = 0x100;
constexpr DWORD MCI_DGV_OPEN_WS = 0x10000;
constexpr DWORD MCI_DGV_OPEN_PARENT = 0x20000;
constexpr DWORD MCI_DGV_RECT = 0x10000;
constexpr DWORD MCI_DGV_WHERE_SOURCE = 0x20000;
constexpr DWORD MCI_DGV_WHERE_DESTINATION = 0x40000;
constexpr DWORD MCI_DGV_PUT_SOURCE = 0x20000;
constexpr DWORD MCI_DGV_PUT_DESTINATION = 0x40000;
constexpr DWORD MCI_DGV_WINDOW_HWND = 0x10000;
constexpr DWORD MCI_DGV_WINDOW_DEFAULT = 0;

constexpr DWORD MCI_STATUS_READY = 7;
constexpr DWORD MCI_MODE_PAUSE = 529;

constexpr MCIERROR MCIERR_DEVICE_NOT_READY = 276;
constexpr MCIERROR MCIERR_OUTOFRANGE = 282;
constexpr MCIERROR MCIERR_DUPLICATE_ALIAS = 289;
constexpr MCIERROR MCIERR_NO_WINDOW = 346;

struct MCI_DGV_OPEN_PARMSA {
  DWORD_PTR dwCallback = 0;
  MCIDEVICEID wDeviceID = 0;
  LPCSTR lpstrDeviceType = nullptr;
  LPCSTR lpstrElementName = nullptr;
  LPCSTR lpstrAlias = nullptr;
  DWORD dwStyle = 0;
  HWND hWndParent = nullptr;
};
// MCI_WHERE and MCI_PUT: rc holds left, top, width and height (not right and bottom).
struct MCI_DGV_RECT_PARMS {
  DWORD_PTR dwCallback = 0;
  RECT rc;
};
struct MCI_DGV_WINDOW_PARMSA {
  DWORD_PTR dwCallback = 0;
  HWND hWnd = nullptr;
  UINT nCmdShow = 0;
  LPSTR lpstrText = nullptr;
};

// The device opened under that alias (or, for a device without one, that element name); 0 when none.
MCIDEVICEID mciGetDeviceIDA(LPCSTR name);
// The text of an MCI error code; FALSE (with a general text) for a code that is not one.
BOOL mciGetErrorStringA(MCIERROR error, LPSTR buffer, UINT length);
