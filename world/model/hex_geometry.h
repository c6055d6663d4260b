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

// The neighbour of (col, row) in direction 0..5, or (-1, -1) when it lies off the map. A direction
// outside 0..5 gives the hex itself (when it is on the map).
void getNeighbourHex(KRVCPoint& out, int col, int row, int direction, const KRVCMapSize& size);

// The number of steps between two hexes.
int getHexDistance(const KRVCPoint& a, const KRVCPoint& b);
