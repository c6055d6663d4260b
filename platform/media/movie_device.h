// The "avivideo" and "mpegvideo" MCI devices: a movie file played into a window, with its sound to
// the mixer, and MM_MCINOTIFY when a notifying play ends. The dispatcher in mci.cpp routes to them.
#pragma once

#include "platform/media/mci_video.h"

namespace platform::movie {

// True for an MCI_OPEN of a movie: the type "avivideo" or "mpegvideo", or no type and an element
// whose name ends in ".avi", ".mpg" or ".mpeg".
bool namesMovieDevice(DWORD_PTR flags, const MCI_OPEN_PARMSA* parameters);
// MCI_OPEN with an MCI_DGV_OPEN_PARMSA (the parent is read only with MCI_DGV_OPEN_PARENT).
MCIERROR openMovieDevice(DWORD_PTR flags, MCI_DGV_OPEN_PARMSA* parameters);
bool isMovieDevice(MCIDEVICEID device);
MCIERROR commandMovieDevice(MCIDEVICEID device, UINT message, DWORD_PTR flags, DWORD_PTR parameters);
void closeAllMovieDevices();
// The movie device opened under that alias; 0 when none.
MCIDEVICEID movieDeviceOfAlias(const char* alias);

}  // namespace platform::movie
