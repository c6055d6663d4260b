// The editor's own cell walks: the lines that the line tool draws and the rows of a pasted block.
// Pixel placement is world/model/view_geometry.h's, neighbours and distances hex_geometry.h's.
#pragma once

#include <vector>

#include "world/model/hex_geometry.h"
#include "world/model/view_geometry.h"
#include "world/model/point.h"

// The cells of the line tool from start to end, every two consecutive cells neighbours on the
// staggered grid, starting at start and ending at end.
std::vector<KRVCPoint> hexLine(KRVCPoint start, KRVCPoint end);

// The direction (0 west .. 5 north-west) in which the previous cell p lies seen from the current
// cell c of a road or river line.
int lineDirection(KRVCPoint c, KRVCPoint p);

// The first column of row k of a pasted block: a block keeps its hex shape when the parity of its
// first row differs from the parity of the anchor row.
int pasteRowStart(int anchorCol, int anchorRow, int sourceFirstRow, int k);
