// The map window's pixel geometry: staggered hex boxes of s pixels (32, or 16 in the wide view) at
// a row pitch of 3s/4, odd map rows shifted right by s/2. Neighbours and distances come from
// world/model/hex_geometry.h; this file only maps between cells and the window's pixels and walks
// the lines that the line tool draws.
#pragma once

#include <vector>

#include "world/model/hex_geometry.h"
#include "world/model/point.h"

struct KRVMECViewGeometry {
  int hexSize = 32;        // s
  KRVCPoint origin{0, 0};  // the cell whose box starts at the client area's top-left corner

  int rowPitch() const { return hexSize * 3 / 4; }
  // Top-left of the cell's hex box in client pixels. The parity is the map row's, so scrolling by
  // any number of rows is a pure translation.
  KRVCPoint hexToPixel(int col, int row) const;
  // The cell under a client pixel; may lie off the map.
  KRVCPoint pixelToHex(int x, int y) const;
  // Whole hexes that fit into a client area.
  KRVCPoint visibleSize(int clientWidth, int clientHeight) const;
};

// The pixel size of a whole map of w x h cells at hex size s.
KRVCPoint mapPixelSize(int width, int height, int hexSize);

// The cells of the line tool from start to end, every two consecutive cells neighbours on the
// staggered grid, starting at start and ending at end.
std::vector<KRVCPoint> hexLine(KRVCPoint start, KRVCPoint end);

// The direction (0 west .. 5 north-west) in which the previous cell p lies seen from the current
// cell c of a road or river line.
int lineDirection(KRVCPoint c, KRVCPoint p);

// The first column of row k of a pasted block: a block keeps its hex shape when the parity of its
// first row differs from the parity of the anchor row.
int pasteRowStart(int anchorCol, int anchorRow, int sourceFirstRow, int k);
