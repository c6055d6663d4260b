// Where hexes lie on a map view's pixels, shared by the game's and the editor's map windows:
// staggered hex boxes of s pixels (32, or 16 in the wide view) at a row pitch of 3s/4, odd map rows
// shifted right by s/2. Neighbours and distances are hex_geometry.h's.
#pragma once

#include "world/model/point.h"

struct KRVCViewGeometry {
  int hexSize = 32;        // s
  KRVCPoint origin{0, 0};  // the hex whose box starts at the client area's top-left corner

  int rowPitch() const { return hexSize * 3 / 4; }
  // Top-left of the hex's box in client pixels. The parity is the map row's, so scrolling by any
  // number of rows is a pure translation.
  KRVCPoint hexToPixel(int col, int row) const;
  // The hex under a client pixel (x, y >= 0); may lie off the map.
  KRVCPoint pixelToHex(int x, int y) const;
  // Whole hexes that fit into a client area.
  KRVCPoint visibleSize(int clientWidth, int clientHeight) const;
};

// The pixel size of a whole map of w x h hexes at hex size s.
KRVCPoint mapPixelSize(int width, int height, int hexSize);
