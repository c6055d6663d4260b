// A sprite sheet being painted: a colour half in 5-5-5 and its mask (0 where painted, all bits set
// where transparent), with a few filled shapes. Coordinates are pixels of the colour half.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/pictures/canvas.h"

class SheetPainter {
 public:
  SheetPainter(int width, int rows);
  int width() const { return m_width; }
  int rows() const { return m_rows; }

  void rect(int x, int y, int w, int h, Rgb c);
  void ellipse(int cx, int cy, int rx, int ry, Rgb c);
  void triangle(int x0, int y0, int x1, int y1, int x2, int y2, Rgb c);
  // Both halves, as a KRSX file's picture data.
  std::string encode() const;

 private:
  void plot(int x, int y, Rgb c);
  int m_width, m_rows;
  std::vector<std::uint16_t> m_colour, m_mask;
};

std::uint16_t to555(Rgb c);
