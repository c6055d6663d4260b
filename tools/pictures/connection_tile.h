// The hex connection tiles both programs' map sheets share: roads, rivers and supply lines drawn as
// bands from a hex's middle towards the neighbours it links to.
#pragma once

#include "canvas.h"

// Where the neighbour in direction d (0 west, 1 south-west, 2 south-east, 3 east, 4 north-east,
// 5 north-west) lies, in sixteenths of a hex from the box's centre.
inline constexpr int kReach[6][2] = {{-16, 0}, {-8, 12}, {8, 12}, {16, 0}, {8, -12}, {-8, -12}};

// A line `width` pixels thick.
void thickLine(Canvas& c, int x0, int y0, int x1, int y1, int width, Rgb colour);

// The tile of connection bits `bits` in the s x s box at (x, y), kept inside the box: the sheets lay
// the tiles side by side, and a band running over the edge would show on the next tile.
void connectionTile(Canvas& c, int bits, int x, int y, int s, int width, Rgb colour);
