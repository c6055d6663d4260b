#include "windows/common/tool_frame.h"

#include "framework/window/window.h"

bool createToolFrame(qkCWindow& window, const char* title, DWORD style, HBRUSH background) {
  window.m_pszWindowName = title;
  window.m_dwStyle = style;
  window.m_dwExStyle = WS_EX_TOOLWINDOW;
  window.windowClass().hbrBackground = background;
  window.m_x = window.m_y = 0;
  window.m_nWidth = window.m_nHeight = 40;
  return window.create();
}
