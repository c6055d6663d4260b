/*
 * Converts between map hexes and client pixels; pixelToHex first picks a staggered box by map-row
 * parity, then corrects for the slanted upper edges.
 */
#include "world/model/view_geometry.h"

KRVCPoint KRVCViewGeometry::hexToPixel(int col, int row) const {
  const int s = hexSize;
  return {(col - origin.x) * s + (s / 2) * (row & 1), (row - origin.y) * rowPitch()};
}

KRVCPoint KRVCViewGeometry::pixelToHex(int x, int y) const {
  const int s = hexSize, q = s / 4;
  int r = y / (s - q);
  const int ry = y % (s - q);
  const bool odd = ((r + origin.y) & 1) != 0;
  int c, rx;
  if (odd) {
    const int xx = x - s / 2;
    if (xx < 0) {
      // Division truncates towards zero, so pixels left of a shifted row's first box need column
      // -1 set explicitly.
      c = -1;
      rx = xx % s + s;
    } else {
      c = xx / s;
      rx = xx % s;
    }
  } else {
    c = x / s;
    rx = x % s;
  }
  // In the band where two rows interlock the point may belong to an upper neighbour.
  if (ry < q) {
    // With s 32 and origin 0, pixel (20, 48) starts in row 2 with rx 20 and ry 0; 4 > 0 moves it
    // to hex (0, 1).
    if (rx >= s / 2) {
      if (rx == s - 1 || rx - s / 2 > 2 * ry) {
        if (odd) c += 1;
        r -= 1;
      }
    } else if (rx == 0 || rx < 2 * (q - ry) - 2) {
      r -= 1;
      if (((origin.y + r) & 1) != 0) c -= 1;
    }
  }
  return {origin.x + c, origin.y + r};
}

KRVCPoint KRVCViewGeometry::visibleSize(int clientWidth, int clientHeight) const {
  const int s = hexSize;
  // The odd-row shift and the last row's overhang come off first.
  return {(clientWidth - s / 2) / s, (clientHeight - s / 4) / rowPitch()};
}

KRVCPoint mapPixelSize(int width, int height, int hexSize) {
  return {width * hexSize + hexSize / 2, height * 3 * hexSize / 4 + hexSize / 4};
}
