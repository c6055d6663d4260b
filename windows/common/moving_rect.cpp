#include "windows/common/moving_rect.h"

#include "platform/ui/desktop.h"

namespace {

void moveBy(RECT& r, int dx, int dy) {
  r.left += dx;
  r.right += dx;
  r.top += dy;
  r.bottom += dy;
}

}  // namespace

void clampMovingRect(RECT& r) {
  RECT area{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  // The four corrections run in this order; a later one wins where two disagree.
  if (r.top > area.bottom - 20) moveBy(r, 0, area.bottom - 20 - r.top);
  if (r.bottom < area.top + 20) moveBy(r, 0, area.top + 20 - r.bottom);
  if (r.left > area.right - 20) moveBy(r, area.right - 20 - r.left, 0);
  if (r.right < area.left + 30) moveBy(r, area.left + 30 - r.right, 0);
}
