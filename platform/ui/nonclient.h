// Parts of the non-client area that a library above the window manager draws and tracks (the
// scroll bars of windows). Unset, the frame is drawn without them.
#pragma once

#include "platform/core/win_types.h"

namespace platform::ui {

struct NonClientExtras {
  // Draws over the frame through a DC in screen coordinates.
  void (*paint)(HWND window, HDC screenDC) = nullptr;
  // A left press on HTHSCROLL or HTVSCROLL; returns true when it handled it.
  bool (*scrollBarPress)(HWND window, bool vertical, POINT screenPoint) = nullptr;
};

void setNonClientExtras(const NonClientExtras& extras);
NonClientExtras nonClientExtras();

}  // namespace platform::ui
