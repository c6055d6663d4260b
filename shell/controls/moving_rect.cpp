/*
 * Shifts the rectangle as a whole, keeping its size: with area.right at 1024, a left of 1010 gives
 * dx = -16 and moves to 994.
 */
#include "shell/controls/moving_rect.h"

#include "platform/ui/desktop.h"

void clampMovingRect(RECT& r) {
  RECT area{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  int dx = 0, dy = 0;
  if (r.right < area.left + 20) dx = area.left + 20 - r.right;
  else if (r.left > area.right - 30) dx = area.right - 30 - r.left;
  if (r.bottom < area.top + 20) dy = area.top + 20 - r.bottom;
  else if (r.top > area.bottom - 20) dy = area.bottom - 20 - r.top;
  r.left += dx;
  r.right += dx;
  r.top += dy;
  r.bottom += dy;
}
