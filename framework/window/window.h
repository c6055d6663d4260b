// Base of every window object of the framework. This holds what the rest of the framework needs of a
// window before the window classes themselves exist: its handle.
#pragma once

#include "platform/core/win_types.h"

class qkCWindow {
 public:
  virtual ~qkCWindow() = default;
  HWND getHandle() const { return m_hWnd; }

 protected:
  HWND m_hWnd = nullptr;
};
