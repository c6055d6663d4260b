#include "world/model/hex_geometry.h"

#include <cstdlib>

void getNeighbourHex(KRVCPoint& out, int col, int row, int direction, const KRVCMapSize& size) {
  const int shift = row & 1;  // odd rows lie half a hex to the right
  int c = col;
  int r = row;
  switch (direction) {
    case DirLeft: c = col - 1; break;
    case DirLowerLeft: c = col - 1 + shift; r = row + 1; break;
    case DirLowerRight: c = col + shift; r = row + 1; break;
    case DirRight: c = col + 1; break;
    case DirUpperRight: c = col + shift; r = row - 1; break;
    case DirUpperLeft: c = col - 1 + shift; r = row - 1; break;
    default: break;
  }
  out = isOnMap(c, r, size) ? KRVCPoint(c, r) : KRVCPoint(-1, -1);
}

int getHexDistance(const KRVCPoint& a, const KRVCPoint& b) {
  const int dx = std::abs(a.x - b.x);
  const int dy = std::abs(a.y - b.y);
  const bool oddRow = (a.y & 1) != 0;
  // Moving diagonally towards the side the row is shifted to gains half a column per row.
  const bool towardsShift = (oddRow && a.x < b.x) || (!oddRow && a.x > b.x);
  const int free = towardsShift ? (dy + 1) / 2 : dy / 2;
  const int rest = towardsShift ? dy / 2 : (dy + 1) / 2;
  return dx < free ? dy : dx + rest;
}
