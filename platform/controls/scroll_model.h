// One scroll bar: its range, page and position, its layout in a rectangle, its drawing and the
// pointer tracking that turns presses into WM_HSCROLL / WM_VSCROLL codes. Scroll-bar controls and
// the scroll bars of windows both use it.
#pragma once

#include "platform/controls/controls.h"

namespace platform::controls::detail {

struct ScrollModel {
  int min = 0;
  int max = 100;
  UINT page = 0;
  int pos = 0;
  int trackPos = 0;
  bool shown = true;
  bool disableNoScroll = false;

  int maxPos() const;
  // Applies the masked fields and clamps the position; returns the new position.
  int set(const SCROLLINFO& info);
  void get(SCROLLINFO& info) const;
  bool scrollable() const { return maxPos() > min; }
};

struct ScrollLayout {
  bool vertical = true;
  RECT bar{};
  RECT lineUp{};
  RECT lineDown{};
  RECT thumb{};  // empty when the bar cannot scroll
  int trackStart = 0;
  int trackLength = 0;
  int thumbLength = 0;
};

ScrollLayout layoutScrollBar(const RECT& bar, bool vertical, const ScrollModel& model);
void paintScrollBar(HDC dc, const ScrollLayout& layout, const ScrollModel& model, bool enabled, int pressedPart);

// Tracks a press at start (screen coordinates) on a bar until the button is released, sending the
// scroll message (code in the low word, thumb position in the high word, control in lParam) to
// target. barRect gives the bar's current rectangle in screen coordinates.
void trackScrollBar(HWND target, UINT scrollMessage, HWND control, ScrollModel& model, bool vertical,
                    RECT (*barRect)(HWND owner, bool vertical), HWND owner, POINT start);

// The scroll bars of a window (SB_HORZ and SB_VERT): where they are and what they hold.
ScrollModel* windowScrollModel(HWND window, int bar, bool create);
// The rectangle of a window's scroll bar in screen coordinates (empty when it has none).
RECT windowScrollBarRect(HWND window, bool vertical);

}  // namespace platform::controls::detail
