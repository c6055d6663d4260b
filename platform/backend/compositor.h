// The desktop picture: every visible top-level window's surface at its place, bottom to top, with
// the frames and captions the layer draws for windows that have them.
#pragma once

#include <string>

#include "platform/core/win_types.h"
#include "platform/gfx/surface.h"

namespace platform::backend {

// Composes the whole desktop into out (resized to the desktop).
void composeDesktop(gfx::Surface& out);

// Writes the desktop, or the part covered by one window, as a PNG (host path). False on failure.
bool writeDesktopPng(const std::string& hostPath);
bool writeWindowPng(HWND window, const std::string& hostPath);

}  // namespace platform::backend
