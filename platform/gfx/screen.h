// The screen: the desktop picture that GetDC(NULL) draws on and that the backend shows.
#pragma once

#include <mutex>

#include "platform/gfx/surface.h"

namespace platform::gfx {

// Default 1024 x 768; never below 800 x 600.
void setScreenSize(int width, int height);
SIZE screenSize();
// The desktop surface. The caller holds screenLock() while it uses the surface across calls.
Surface& screenSurface();
std::mutex& screenLock();

}  // namespace platform::gfx
