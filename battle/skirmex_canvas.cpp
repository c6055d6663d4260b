/*
 * Writes masked, blended and plain pixels straight into 16-bit canvases. Both sprite operations
 * share one loop, which cuts the cell to the sheet and the canvas once, walks what is left and
 * hands each destination, colour and mask pixel to the operation's own rule. Mirroring happens
 * only when the destination column is picked, so clipping works on unmirrored positions.
 */
#include "battle/skirmex_canvas.h"

#include <algorithm>

namespace {

// The part of a 5-bit channel that a level in sixteenths keeps: halves, quarters, eighths and
// sixteenths, each shift truncating.
unsigned channelPart(unsigned c, int level) {
  unsigned sum = 0;
  if (level & 8) sum += c >> 1;
  if (level & 4) sum += c >> 2;
  if (level & 2) sum += c >> 3;
  if (level & 1) sum += c >> 4;
  return sum;
}

struct ClippedCell {
  int dx0, dx1, dy0, dy1;  // cell columns and rows that land on the canvas
  int width;
};

// Cuts width and height to the sheet first, in the caller's variables, then finds the part that
// lands on the canvas. At x = -10 a 160 wide cell on a 500 wide canvas keeps columns 10 to 159.
// False means there is nothing to draw.
bool clipCell(const KRVCSkirmexCanvas& canvas, const KRVCSkirmexSprite* sheet, int x, int y, int& width, int& height,
              int cellX, int cellY, ClippedCell& out) {
  if (!canvas.valid() || !sheet || sheet->data.empty() || cellX < 0 || cellY < 0) return false;
  width = std::min(width, sheet->width - cellX);
  height = std::min(height, sheet->cellRows() - cellY);
  if (width <= 0 || height <= 0) return false;
  out.dx0 = std::max(0, -x);
  out.dy0 = std::max(0, -y);
  out.dx1 = std::min(width, canvas.width - x);
  out.dy1 = std::min(height, canvas.height - y);
  out.width = width;
  return out.dx0 < out.dx1 && out.dy0 < out.dy1;
}

template <typename PixelOp>
void forEachCellPixel(const KRVCSkirmexCanvas& canvas, const KRVCSkirmexSprite* sheet, int x, int y, int width,
                      int height, int cellX, int cellY, int side, bool noFlip, PixelOp op) {
  ClippedCell c;
  if (!clipCell(canvas, sheet, x, y, width, height, cellX, cellY, c)) return;
  const bool mirrored = side == 0;
  for (int dy = c.dy0; dy < c.dy1; ++dy) {
    const std::size_t sourceRow = static_cast<std::size_t>(cellY + dy) * sheet->width;
    const std::uint16_t* colour = sheet->colour() + sourceRow;
    const std::uint16_t* mask = sheet->mask() + sourceRow;
    std::uint16_t* dest = canvas.row(y + dy);
    for (int dx = c.dx0; dx < c.dx1; ++dx) {
      // The flip counts from the cell's cut width, not from the clipped columns, so a cell partly
      // off the canvas still shows the right part.
      const int sx = cellX + (noFlip ? dx : c.width - 1 - dx);
      const int cx = x + dx;
      op(dest[mirrored ? canvas.width - 1 - cx : cx], colour[sx], mask[sx]);
    }
  }
}

}  // namespace

std::uint16_t blendPixel555(std::uint16_t a, std::uint16_t b, int level) {
  // Level 16 has none of the four bits channelPart tests and would mix to black, so it must leave
  // here.
  if (level >= 16) return a;
  if (level <= 0) return b;
  std::uint16_t out = 0;
  for (int shift : {0, 5, 10}) {
    unsigned ca = (a >> shift) & 31, cb = (b >> shift) & 31;
    // At level 5 a channel of 31 gives 7 + 1, and the other pixel's 31 at level 11 gives 15 + 3 +
    // 1, so two full channels mix to 27.
    unsigned v = std::min(31u, channelPart(ca, level) + channelPart(cb, 16 - level));
    out |= static_cast<std::uint16_t>(v << shift);
  }
  return out;
}

void blitSprite(const KRVCSkirmexCanvas& canvas, const KRVCSkirmexSprite* sheet, int x, int y, int width, int height,
                int cellX, int cellY, int side, bool noFlip) {
  forEachCellPixel(canvas, sheet, x, y, width, height, cellX, cellY, side, noFlip,
                   [](std::uint16_t& d, std::uint16_t colour, std::uint16_t mask) {
                     // A mask of 0xFFFF with colour 0 keeps the canvas pixel, and a mask of 0
                     // replaces it. Where mask bits are set the colour bits must be clear, or the
                     // sum can carry into the next channel.
                     d = static_cast<std::uint16_t>((d & mask) + colour);
                   });
}

void blendSprite(const KRVCSkirmexCanvas& canvas, const KRVCSkirmexSprite* sheet, int x, int y, int width, int height,
                 int cellX, int cellY, int level, int side) {
  // The fade in drawFigures passes 16 - age, which runs below zero.
  if (level <= 0) return;
  if (level >= 16) {
    blitSprite(canvas, sheet, x, y, width, height, cellX, cellY, side, true);
    return;
  }
  forEachCellPixel(canvas, sheet, x, y, width, height, cellX, cellY, side, true,
                   [level](std::uint16_t& d, std::uint16_t colour, std::uint16_t mask) {
                     if (mask == 0) d = blendPixel555(colour, d, level);
                   });
}

void fillCanvas(const KRVCSkirmexCanvas& canvas, int x1, int y1, int x2, int y2, std::uint16_t colour, int side) {
  if (!canvas.valid()) return;
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, canvas.width);
  y2 = std::min(y2, canvas.height);
  for (int y = y1; y < y2; ++y) {
    std::uint16_t* dest = canvas.row(y);
    for (int x = x1; x < x2; ++x) dest[side == 0 ? canvas.width - 1 - x : x] = colour;
  }
}

void brightenCanvas(const KRVCSkirmexCanvas& canvas, int level) {
  if (!canvas.valid() || level <= 0) return;
  const unsigned add = static_cast<unsigned>(std::min(level, 31));
  for (int y = 0; y < canvas.height; ++y) {
    std::uint16_t* p = canvas.row(y);
    for (int x = 0; x < canvas.width; ++x) {
      unsigned v = p[x], out = 0;
      for (int shift : {0, 5, 10}) out |= std::min(31u, ((v >> shift) & 31) + add) << shift;
      p[x] = static_cast<std::uint16_t>(out);
    }
  }
}
