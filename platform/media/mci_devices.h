// What the MCI command dispatcher and its device kinds share: device ids from one counter, and
// the notification path to windows.
#pragma once

#include "platform/media/mci.h"

namespace platform::mci {

// A device id no open device of any kind holds.
MCIDEVICEID newDeviceId();
// Posts MM_MCINOTIFY (code, device) to the window through the installed poster; null does nothing.
void postNotify(HWND window, WPARAM code, MCIDEVICEID device);

}  // namespace platform::mci
