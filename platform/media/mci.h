// The multimedia control interface: devices opened by type and file, played with a completion
// notification to a window or waited for. The "sequencer" device plays MIDI files.
#pragma once

#include <functional>

#include "platform/core/win_types.h"

using MCIDEVICEID = UINT;
using MCIERROR = DWORD;

constexpr UINT MCI_OPEN = 0x0803;
constexpr UINT MCI_CLOSE = 0x0804;
constexpr UINT MCI_PLAY = 0x0806;
constexpr UINT MCI_STOP = 0x0808;
constexpr UINT MCI_SET = 0x080D;
constexpr UINT MCI_STATUS = 0x0814;

constexpr DWORD MCI_NOTIFY = 0x1;
constexpr DWORD MCI_WAIT = 0x2;
constexpr DWORD MCI_FROM = 0x4;
constexpr DWORD MCI_TO = 0x8;
constexpr DWORD MCI_OPEN_ELEMENT = 0x200;
constexpr DWORD MCI_OPEN_ALIAS = 0x400;
constexpr DWORD MCI_OPEN_TYPE = 0x2000;
constexpr DWORD MCI_STATUS_ITEM = 0x100;
constexpr DWORD MCI_SET_TIME_FORMAT = 0x400;

constexpr DWORD MCI_STATUS_LENGTH = 1;
constexpr DWORD MCI_STATUS_POSITION = 2;
constexpr DWORD MCI_STATUS_MODE = 4;
constexpr DWORD MCI_FORMAT_MILLISECONDS = 0;
constexpr DWORD MCI_MODE_NOT_READY = 524;
constexpr DWORD MCI_MODE_STOP = 525;
constexpr DWORD MCI_MODE_PLAY = 526;

constexpr UINT MM_MCINOTIFY = 0x3B9;
constexpr WPARAM MCI_NOTIFY_SUCCESSFUL = 1;
constexpr WPARAM MCI_NOTIFY_SUPERSEDED = 2;
constexpr WPARAM MCI_NOTIFY_ABORTED = 4;
constexpr WPARAM MCI_NOTIFY_FAILURE = 8;

constexpr MCIERROR MCIERR_INVALID_DEVICE_ID = 257;
constexpr MCIERROR MCIERR_UNRECOGNIZED_COMMAND = 261;
constexpr MCIERROR MCIERR_HARDWARE = 262;
constexpr MCIERROR MCIERR_INVALID_DEVICE_NAME = 263;
constexpr MCIERROR MCIERR_CANNOT_LOAD_DRIVER = 266;
constexpr MCIERROR MCIERR_MISSING_PARAMETER = 273;
constexpr MCIERROR MCIERR_UNSUPPORTED_FUNCTION = 274;
constexpr MCIERROR MCIERR_FILE_NOT_FOUND = 275;
constexpr MCIERROR MCIERR_BAD_TIME_FORMAT = 293;
constexpr MCIERROR MCIERR_INVALID_FILE = 296;

struct MCI_GENERIC_PARMS {
  DWORD_PTR dwCallback = 0;
};
struct MCI_OPEN_PARMSA {
  DWORD_PTR dwCallback = 0;
  MCIDEVICEID wDeviceID = 0;
  LPCSTR lpstrDeviceType = nullptr;
  LPCSTR lpstrElementName = nullptr;
  LPCSTR lpstrAlias = nullptr;
};
struct MCI_PLAY_PARMS {
  DWORD_PTR dwCallback = 0;
  DWORD dwFrom = 0;
  DWORD dwTo = 0;
};
struct MCI_STATUS_PARMS {
  DWORD_PTR dwCallback = 0;
  DWORD_PTR dwReturn = 0;
  DWORD dwItem = 0;
  DWORD dwTrack = 0;
};
struct MCI_SET_PARMS {
  DWORD_PTR dwCallback = 0;
  DWORD dwTimeFormat = 0;
  DWORD dwAudio = 0;
};

// Sends a command to a device (MCI_OPEN: to no device yet) and returns 0 or an MCIERR_ code.
// With MCI_NOTIFY the window in the parameter block's dwCallback gets MM_MCINOTIFY (wParam the
// outcome, lParam the device) when the command completes; MCI_PLAY with MCI_WAIT returns only
// when playing has ended.
MCIERROR mciSendCommandA(MCIDEVICEID device, UINT message, DWORD_PTR flags, DWORD_PTR parameters);

namespace platform {
// How MM_MCINOTIFY reaches a window: the window layer installs its PostMessageA here; tests install
// a recorder. Without a poster notifications are dropped. Called outside every audio lock.
using MciNotifyPoster = std::function<void(HWND window, UINT message, WPARAM wParam, LPARAM lParam)>;
MciNotifyPoster setMciNotifyPoster(MciNotifyPoster poster);
}  // namespace platform
