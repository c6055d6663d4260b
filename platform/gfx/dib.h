// Device-independent bitmaps: checking a header against what the layer can read, and moving rows
// between DIB memory and surfaces.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gfx/surface.h"

namespace platform::gfx {

// Largest width or height accepted from a DIB header.
constexpr int kMaxDibDimension = 16384;

struct DibLayout {
  int width = 0;
  int height = 0;  // always positive
  bool topDown = false;
  int bitCount = 0;
  DWORD compression = BI_RGB;
  int colorCount = 0;  // entries of the colour table the pixels index
  std::size_t rowBytes = 0;
  std::size_t imageBytes = 0;
  std::uint32_t masks[3] = {};  // red, green, blue for 16 and 32 bits
};

// Fills layout from a 40-byte header; false for sizes, depths or compressions the layer refuses.
// masks points at the three colour masks of a BI_BITFIELDS header (they follow the header).
bool describeDib(const BITMAPINFOHEADER& header, const std::uint32_t* masks, DibLayout& layout);

// Converts one stored DIB row into row y (from the top) of target. colors: the DIB's colour table.
void decodeDibRow(const DibLayout& layout, const RGBQUAD* colors, const std::uint8_t* row, int y, Surface& target);

// Converts stored rows: row i of bits goes to target row (top-down DIB) first + i or (bottom-up)
// height - 1 - (first + i), where first counts rows from the DIB's own first stored row.
void decodeDibRows(const DibLayout& layout, const RGBQUAD* colors, const std::uint8_t* bits, int first, int count,
                   Surface& target);

}  // namespace platform::gfx
