// The surfaces windows paint into. Every top-level window owns one surface the size of its window
// rectangle; its children draw into the same surface through DCs whose origin and clip follow the
// window manager's geometry. A layer (a shaped child window, ui::isLayer) owns a surface too, which
// it and its descendants draw into. The compositor only reads these surfaces.
#pragma once

#include <functional>
#include <mutex>

#include "platform/core/win_types.h"
#include "platform/gfx/surface.h"

namespace platform::backend {

// Installs window DCs (GetDC of a window, BeginPaint/EndPaint and the default background fill).
// Called once by anything that shows windows; later calls do nothing.
void installWindowSurfaces();

// Calls f with the surface of the top-level window or layer (sized to its window rectangle) while
// the surfaces are locked; false when the window is gone.
bool withWindowSurface(HWND owner, const std::function<void(gfx::Surface&)>& f);

// A DC for the window: its client area (or the whole window when clientOnly is false), clipped to
// the part that is seen.
HDC createWindowDC(HWND window, bool clientOnly);

}  // namespace platform::backend
