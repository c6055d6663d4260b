/*
 * Draws each tile on a black scratch canvas, one band per set bit, then copies the non-black
 * pixels, so thick bands are cut at the box and the background survives.
 */
#include "connection_tile.h"

#include <algorithm>

void thickLine(Canvas& c, int x0, int y0, int x1, int y1, int width, Rgb colour) {
  for (int dy = -width / 2; dy <= width / 2; ++dy)
    for (int dx = -width / 2; dx <= width / 2; ++dx) c.line(x0 + dx, y0 + dy, x1 + dx, y1 + dy, colour);
}

void connectionTile(Canvas& c, int bits, int x, int y, int s, int width, Rgb colour) {
  if (!bits) return;
  Canvas tile(s, s);
  const int cx = s / 2, cy = s / 2;
  for (int d = 0; d < 6; ++d) {
    if (!(bits & (1 << d))) continue;
    // With s = 32, east gives 16 + 16 = 32, clamped to 31, the last column.
    const int ex = std::clamp(cx + kReach[d][0] * s / 32, 0, s - 1), ey = std::clamp(cy + kReach[d][1] * s / 32, 0, s - 1);
    thickLine(tile, cx, cy, ex, ey, width, colour);
  }
  tile.disc(cx, cy, width / 2 + 1, colour);
  // Black is the sheets' transparent key: only the band is copied.
  for (int j = 0; j < s; ++j)
    for (int i = 0; i < s; ++i) {
      const Rgb p = tile.at(i, j);
      if (p.r | p.g | p.b) c.set(x + i, y + j, p);
    }
}
