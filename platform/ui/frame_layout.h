// Where the parts of a window's frame lie: the caption and its boxes, the menu bar. The frame
// painter draws from it and the default hit test answers from it, so the two always agree.
#pragma once

#include "platform/core/win_types.h"

namespace platform::ui {

struct FrameLayout {
  RECT window;       // the window rectangle
  int frame = 0;     // thickness of the border alone
  RECT caption;      // empty when the window has no caption
  RECT sysMenuBox;   // the system menu mark at the left of the caption
  RECT minimizeBox;  // each box is empty when the window has none
  RECT maximizeBox;
  RECT closeBox;
  RECT menuBar;      // empty when the window shows no menu bar
  bool tool = false;
};

// Screen coordinates; false when the handle is not a window.
bool frameLayoutOf(HWND window, FrameLayout& out);

// A minimised top-level window is not shown on the desktop: the backend stands for it (the real
// window is iconified) and brings it back through these.
bool anyTopLevelMinimized();
// Posts SC_RESTORE to every minimised top-level window.
void restoreMinimizedWindows();

}  // namespace platform::ui
