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

void snapSizingToRows(RECT& dragged, WPARAM edge, int fixedHeight, int rowHeight) {
  const int rows = rowHeight > 0 ? std::max(0, static_cast<int>(dragged.bottom - dragged.top) - fixedHeight) / rowHeight : 0;
  const int height = fixedHeight + rows * rowHeight;
  if (edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT) dragged.top = dragged.bottom - height;
  else dragged.bottom = dragged.top + height;
}
