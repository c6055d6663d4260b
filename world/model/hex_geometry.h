// All hex arithmetic: hexes are addressed by column and row on an offset grid whose odd rows are
// shifted right by half a hex, and stored at index column + row x width.
#pragma once

#include "world/model/point.h"

struct KRVCMapSize {
  int width = 0;
  int height = 0;
};

enum KRVCDirection { DirLeft = 0, DirLowerLeft, DirLowerRight, DirRight, DirUpperRight, DirUpperLeft };
constexpr int kHexDirections = 6;

constexpr bool isOnMap(int col, int row, const KRVCMapSize& size) {
  return col >= 0 && row >= 0 && col < size.width && row < size.height;
}
constexpr int hexIndex(int col, int row, const KRVCMapSize& size) { return col + row * size.width; }
constexpr int oppositeDirection(int direction) { return (direction + 3) % kHexDirections; }

// The hex one step from (col, row) in direction 0..5, on the map or not; a direction outside 0..5
// gives the hex itself. Walks that pass beyond the map edge (the ring scan) rely on the row parity
// being 0 or 1 for negative rows too, which row & 1 gives and row % 2 would not.
constexpr KRVCPoint stepHex(int col, int row, int direction) {
  const int shift = row & 1;  // odd rows lie half a hex to the right
  switch (direction) {
    case DirLeft: return {col - 1, row};
    case DirLowerLeft: return {col - 1 + shift, row + 1};
    case DirLowerRight: return {col + shift, row + 1};
    case DirRight: return {col + 1, row};
    case DirUpperRight: return {col + shift, row - 1};
    case DirUpperLeft: return {col - 1 + shift, row - 1};
    default: return {col, row};
  }
}

// The neighbour of (col, row) in direction 0..5, or (-1, -1) when it lies off the map. A direction
// outside 0..5 gives the hex itself (when it is on the map).
inline void getNeighbourHex(KRVCPoint& out, int col, int row, int direction, const KRVCMapSize& size) {
  const KRVCPoint p = stepHex(col, row, direction);
  out = isOnMap(p.x, p.y, size) ? p : KRVCPoint(-1, -1);
}

// The number of steps between two hexes.
int getHexDistance(const KRVCPoint& a, const KRVCPoint& b);
