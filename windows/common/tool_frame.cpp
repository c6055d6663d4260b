/*
 * Creates tool windows and makes a dragged window edge jump in whole rows or columns. Both
 * snapping functions share one calculation and change the rectangle in place, so the sizing
 * handler must pass the system's own rectangle.
 */
#include "windows/common/tool_frame.h"

#include <algorithm>

#include "framework/window/window.h"
#include "platform/core/messages.h"

bool createToolFrame(qkCWindow& window, const char* title, DWORD style, HBRUSH background) {
  window.m_pszWindowName = title;
  window.m_dwStyle = style;
  window.m_dwExStyle = WS_EX_TOOLWINDOW;
  window.windowClass().hbrBackground = background;
  window.m_x = window.m_y = 0;
  window.m_nWidth = window.m_nHeight = 40;
  return window.create();
}

namespace {

// The dragged side moves to fixed plus whole steps from the other side, which stays.
void snapSpan(LONG& low, LONG& high, bool lowDragged, int fixed, int step) {
  // With fixed 40, step 16 and a span of 100, (100 - 40) / 16 gives 3 steps and a span of 88. A
  // step of 0 or less leaves just the fixed part, which also avoids dividing by zero.
  const int steps = step > 0 ? std::max(0, static_cast<int>(high - low) - fixed) / step : 0;
  const int span = fixed + steps * step;
  if (lowDragged) low = high - span;
  else high = low + span;
}

}  // namespace

void snapSizingToRows(RECT& dragged, WPARAM edge, int fixedHeight, int rowHeight) {
  snapSpan(dragged.top, dragged.bottom, edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT, fixedHeight, rowHeight);
}

void snapSizingToColumns(RECT& dragged, WPARAM edge, int fixedWidth, int columnWidth) {
  snapSpan(dragged.left, dragged.right, edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT, fixedWidth,
           columnWidth);
}
