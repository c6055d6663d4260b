/*
 * Walks cells on a staggered grid whose odd rows sit half a cell to the right. hexLine builds a
 * list of touching cells, lineDirection tells where the previous cell of such a line lies, and
 * pasteRowStart shifts the rows of a block. The three keep no state and share only the row parity
 * rule.
 */
#include "editor/windows/map/map_geometry.h"

#include <cstdlib>

std::vector<KRVCPoint> hexLine(KRVCPoint start, KRVCPoint end) {
  std::vector<KRVCPoint> out;
  const int x0 = start.x, y0 = start.y;
  const int dx = end.x - x0, dy = end.y - y0;
  const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  const int ax = std::abs(dx), ay = std::abs(dy);
  if (dx == 0 && dy == 0) {
    out.push_back(start);
  } else if (dy == 0) {
    for (int i = 0; i <= ax; ++i) out.emplace_back(x0 + i * sx, y0);
  } else if (dx == 0) {
    for (int i = 0; i <= ay; ++i) out.emplace_back(x0, y0 + i * sy);
  } else if (ax >= ay) {
    // Columns lead here. A row change that would jump past a neighbour gets one extra cell: (0,0)
    // to (2,1) gives (0,0), (1,0), (1,1), (2,1).
    int x = x0, y = y0, e = 0;
    for (int i = 0; i <= ax; ++i) {
      if (e >= ax) {
        e -= ax;
        if ((y & 1) && sx < 0) out.emplace_back(x, y);
        y += sy;
        if ((y & 1) && sx > 0) out.emplace_back(x - 1, y);
      }
      out.emplace_back(x, y);
      x += sx;
      e += ay;
    }
  } else {
    // Rows lead here. e2 stays e1 + 2 * ax, the error of the next row: when that is below ay, the
    // cell is pulled back one column instead of doubled, so (0,0) to (1,2) gives (0,0), (0,1),
    // (1,2).
    int x = x0, y = y0, e1 = 0, e2 = 2 * ax;
    for (int i = 0; i <= ay; ++i) {
      int k = 0;
      if (e1 >= ay) {
        e1 -= 2 * ay;
        e2 -= 2 * ay;
        if ((y & 1) && sx > 0) {
          if (e2 < ay) k = -1;
          else out.emplace_back(x, y);
        }
        if (!(y & 1) && sx < 0) {
          if (e2 < ay) k = 1;
          else out.emplace_back(x, y);
        }
        x += sx;
      }
      out.emplace_back(x + k, y);
      y += sy;
      e1 += 2 * ax;
      e2 += 2 * ax;
    }
  }
  return out;
}

int lineDirection(KRVCPoint c, KRVCPoint p) {
  if (c.y == p.y) return c.x > p.x ? DirLeft : DirRight;
  const bool pOdd = (p.y & 1) != 0;
  if (c.y > p.y) {  // c lies below p
    if (c.x > p.x) return DirUpperLeft;
    if (c.x < p.x) return DirUpperRight;
    return pOdd ? DirUpperRight : DirUpperLeft;
  }
  if (c.x > p.x) return DirLowerLeft;
  if (c.x < p.x) return DirLowerRight;
  return pOdd ? DirLowerRight : DirLowerLeft;
}

int pasteRowStart(int anchorCol, int anchorRow, int sourceFirstRow, int k) {
  // Rows an even distance apart share their parity and need no shift. With anchor column 10 in row
  // 4 and source row 3, row k = 1 starts at column 9.
  if (!(k & 1)) return anchorCol;
  const bool sourceOdd = (sourceFirstRow & 1) != 0, anchorOdd = (anchorRow & 1) != 0;
  if (sourceOdd && !anchorOdd) return anchorCol - 1;
  if (!sourceOdd && anchorOdd) return anchorCol + 1;
  return anchorCol;
}
