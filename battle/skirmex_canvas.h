// The pixel operations of the scene on 16-bit (5-5-5) canvases. Sprite positions are measured from
// the window edge that faces the other side; on the attacker's side (side 0) every sprite operation
// is mirrored, so both windows' figures face each other across the gap.
#pragma once

#include <cstddef>
#include <cstdint>

#include "battle/skirmex_data.h"
#include "platform/core/win_types.h"

struct KRVCSkirmexCanvas {
  std::uint16_t* top = nullptr;  // row 0
  std::ptrdiff_t rowStep = 0;    // pixels from one row to the next (negative for a bottom-up DIB)
  int width = 0;
  int height = 0;
  HDC dc = nullptr;  // for text; none on a bare memory canvas

  std::uint16_t* row(int y) const { return top + y * rowStep; }
  bool valid() const { return top != nullptr; }
};

// (canvas AND mask) + colour for each pixel of the cell; noFlip false reads the cell right to left.
void blitSprite(const KRVCSkirmexCanvas& canvas, const KRVCSkirmexSprite* sheet, int x, int y, int width, int height,
                int cellX, int cellY, int side, bool noFlip);
// The cell mixed into the canvas at level/16 (1..16; 16 = plain masked copy, 0 = nothing).
void blendSprite(const KRVCSkirmexCanvas& canvas, const KRVCSkirmexSprite* sheet, int x, int y, int width, int height,
                 int cellX, int cellY, int level, int side);
// x1 <= x < x2, y1 <= y < y2, clipped and mirrored like the sprites.
void fillCanvas(const KRVCSkirmexCanvas& canvas, int x1, int y1, int x2, int y2, std::uint16_t colour, int side);
// Adds grey (r = g = b = level) to every pixel, each channel saturating at 31.
void brightenCanvas(const KRVCSkirmexCanvas& canvas, int level);
// Mix of two 5-5-5 pixels: level/16 of a, the rest of b, by truncating shifts per channel.
std::uint16_t blendPixel555(std::uint16_t a, std::uint16_t b, int level);
