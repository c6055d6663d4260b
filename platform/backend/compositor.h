// The desktop picture: every visible top-level window's surface at its place, bottom to top, with
// the frames and captions the layer draws for windows that have them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/win_types.h"
#include "platform/gfx/surface.h"

namespace platform::backend {

// Composes the whole desktop into out (resized to the desktop).
void composeDesktop(gfx::Surface& out);

// A value that changes whenever the composed desktop may look different: windows drew, or a window's
// place, order, visibility, state, title, menu bar or the cursor changed. While a window DC is live
// the picture may change at any moment, so the value is then new on every call.
std::uint64_t desktopFingerprint();

// Writes the desktop, or the part covered by one window, as a PNG (host path). False on failure.
bool writeDesktopPng(const std::string& hostPath);
bool writeWindowPng(HWND window, const std::string& hostPath);

}  // namespace platform::backend
