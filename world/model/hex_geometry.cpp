#include "world/model/hex_geometry.h"

#include <cstdlib>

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
