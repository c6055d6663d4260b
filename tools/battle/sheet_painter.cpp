/*
 * Paints filled shapes into paired colour and mask arrays, then encodes both as one double-height
 * picture. Every shape goes through plot, which clips and updates both arrays, so shapes may
 * overhang the sheet and later ones overwrite earlier ones.
 */
#include "tools/battle/sheet_painter.h"

#include <algorithm>

#include "battle/skirmex_data.h"

// Drops each channel's low three bits, red highest: (255, 128, 0) gives 31, 16, 0, or 0x7E00.
std::uint16_t to555(Rgb c) { return static_cast<std::uint16_t>((c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3)); }

SheetPainter::SheetPainter(int width, int rows)
    : m_width(width), m_rows(rows), m_colour(std::size_t(width) * rows, 0), m_mask(std::size_t(width) * rows, 0x7FFF) {}

void SheetPainter::plot(int x, int y, Rgb c) {
  if (x < 0 || y < 0 || x >= m_width || y >= m_rows) return;
  std::size_t i = std::size_t(y) * m_width + x;
  // Pure black would read as transparent colour; keep painted pixels at least one step above.
  std::uint16_t v = to555(c);
  // Any colour with all channels below 8 also packs to 0; 0x0421 is one step in each channel.
  m_colour[i] = v ? v : 0x0421;
  m_mask[i] = 0;
}

void SheetPainter::rect(int x, int y, int w, int h, Rgb c) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) plot(i, j, c);
}

void SheetPainter::ellipse(int cx, int cy, int rx, int ry, Rgb c) {
  if (rx <= 0 || ry <= 0) return;
  // Both ends count, so rx = 2 spans five pixels.
  for (int j = -ry; j <= ry; ++j)
    for (int i = -rx; i <= rx; ++i)
      if (double(i) * i / (double(rx) * rx) + double(j) * j / (double(ry) * ry) <= 1.0) plot(cx + i, cy + j, c);
}

void SheetPainter::triangle(int x0, int y0, int x1, int y1, int x2, int y2, Rgb c) {
  int minX = std::min({x0, x1, x2}), maxX = std::max({x0, x1, x2});
  int minY = std::min({y0, y1, y2}), maxY = std::max({y0, y1, y2});
  auto edge = [](int ax, int ay, int bx, int by, int px, int py) {
    return (long long)(bx - ax) * (py - ay) - (long long)(by - ay) * (px - ax);
  };
  for (int y = minY; y <= maxY; ++y)
    for (int x = minX; x <= maxX; ++x) {
      long long a = edge(x0, y0, x1, y1, x, y), b = edge(x1, y1, x2, y2, x, y), d = edge(x2, y2, x0, y0, x, y);
      // Accepting either sign allows both winding orders; zero keeps edge pixels, so collinear
      // corners still paint a line.
      if ((a >= 0 && b >= 0 && d >= 0) || (a <= 0 && b <= 0 && d <= 0)) plot(x, y, c);
    }
}

std::string SheetPainter::encode() const {
  std::vector<std::uint16_t> data(m_colour);
  data.insert(data.end(), m_mask.begin(), m_mask.end());
  return encodeSkirmexSprite(m_width, m_rows * 2, data);
}
