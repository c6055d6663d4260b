// A Win32 rectangle with the framework's two shifts.
#pragma once

#include "platform/core/win_types.h"

// Adds shifts and size readings to the Win32 rectangle; a shift moves both opposite edges by the
// same amount, so the size stays the same.
class qkCRect : public RECT {
 public:
  qkCRect() = default;
  qkCRect(LONG l, LONG t, LONG r, LONG b) : RECT{l, t, r, b} {}
  qkCRect(const RECT& r) : RECT(r) {}

  void offsetX(LONG dx) {
    left += dx;
    right += dx;
  }
  void offsetY(LONG dy) {
    top += dy;
    bottom += dy;
  }
  LONG width() const { return right - left; }
  LONG height() const { return bottom - top; }
};
