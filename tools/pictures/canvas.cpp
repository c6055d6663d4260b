/*
 * Rasterises simple shapes into a row-major pixel array and serialises pictures as uncompressed
 * BMP files. The shape methods here all reach the pixels through set, which clips, so a shape may
 * hang over any edge. Both writers build the whole file in memory, headers first and then padded
 * rows from the bottom up, and hand it to one function that reports success or failure.
 */
#include "canvas.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

void put16(std::vector<std::uint8_t>& out, unsigned v) {
  out.push_back(v & 0xFF);
  out.push_back((v >> 8) & 0xFF);
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back((v >> (8 * i)) & 0xFF);
}

// File header (14 bytes) and information header (40 bytes), bottom-up rows.
std::vector<std::uint8_t> bmpHeaders(int width, int height, int bits, int paletteEntries, std::uint32_t imageSize) {
  std::vector<std::uint8_t> out;
  // Pixel data starts after both headers and the palette at four bytes an entry: 54 without a
  // palette, 14 + 40 + 1024 = 1078 with 256 entries.
  std::uint32_t offset = 14 + 40 + 4 * paletteEntries;
  out.push_back('B');
  out.push_back('M');
  put32(out, offset + imageSize);
  put32(out, 0);
  put32(out, offset);
  put32(out, 40);
  put32(out, static_cast<std::uint32_t>(width));
  // A positive height tells readers that the bottom row comes first, so both writers must loop y
  // downwards.
  put32(out, static_cast<std::uint32_t>(height));
  put16(out, 1);
  put16(out, bits);
  put32(out, 0);  // no compression
  put32(out, imageSize);
  put32(out, 2835);
  put32(out, 2835);
  put32(out, paletteEntries);
  put32(out, 0);
  return out;
}

bool writeAll(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose stands first so that the file is closed even after a short write; its result counts
  // because buffered bytes may fail only at that point.
  return std::fclose(file) == 0 && ok;
}

}  // namespace

Rgb mix(Rgb a, Rgb b, int p) {
  // Integer division truncates: 200 mixed with 0 at p = 35 gives 200 * 65 / 100 = 130. Keep p
  // within 0 to 100, or the result can leave the byte range and wrap.
  auto m = [p](int x, int y) { return static_cast<std::uint8_t>((x * (100 - p) + y * p) / 100); };
  return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

Canvas::Canvas(int width, int height, Rgb fill)
    : m_width(width), m_height(height), m_pixels(static_cast<std::size_t>(width) * height, fill) {}

void Canvas::set(int x, int y, Rgb c) {
  // Points outside are dropped silently; at has no such check, so its callers must stay in range.
  if (x >= 0 && y >= 0 && x < m_width && y < m_height) m_pixels[static_cast<std::size_t>(y) * m_width + x] = c;
}

void Canvas::fill(int x, int y, int w, int h, Rgb c) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) set(i, j, c);
}

void Canvas::frame(int x, int y, int w, int h, Rgb c) {
  fill(x, y, w, 1, c);
  fill(x, y + h - 1, w, 1, c);
  fill(x, y, 1, h, c);
  fill(x + w - 1, y, 1, h, c);
}

// Bresenham's algorithm for all directions, both end points included. From (0,0) to (3,1) it sets
// (0,0), (1,0), (2,1) and (3,1).
void Canvas::line(int x0, int y0, int x1, int y1, Rgb c) {
  int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1, err = dx + dy;
  for (;;) {
    set(x0, y0, c);
    if (x0 == x1 && y0 == y1) break;
    // Both tests use this one value, taken before err changes, so a single pass can step in x and
    // y together for a diagonal move.
    int e2 = 2 * err;
    if (e2 >= dy) err += dy, x0 += sx;
    if (e2 <= dx) err += dx, y0 += sy;
  }
}

void Canvas::disc(int cx, int cy, int r, Rgb c) {
  for (int j = -r; j <= r; ++j)
    for (int i = -r; i <= r; ++i)
      if (i * i + j * j <= r * r) set(cx + i, cy + j, c);
}

void Canvas::triangle(int x0, int y0, int x1, int y1, int x2, int y2, Rgb c) {
  int minX = std::min({x0, x1, x2}), maxX = std::max({x0, x1, x2});
  int minY = std::min({y0, y1, y2}), maxY = std::max({y0, y1, y2});
  auto edge = [](int ax, int ay, int bx, int by, int px, int py) { return (bx - ax) * (py - ay) - (by - ay) * (px - ax); };
  for (int y = minY; y <= maxY; ++y)
    for (int x = minX; x <= maxX; ++x) {
      int a = edge(x0, y0, x1, y1, x, y), b = edge(x1, y1, x2, y2, x, y), d = edge(x2, y2, x0, y0, x, y);
      // The three edge values share a sign inside the triangle, and which sign depends on the
      // corner order; accepting both lets callers list corners either way round. Zero counts as
      // inside, so the border is drawn.
      if ((a >= 0 && b >= 0 && d >= 0) || (a <= 0 && b <= 0 && d <= 0)) set(x, y, c);
    }
}

void Canvas::bevel(int x, int y, int w, int h, bool sunken, Rgb face) {
  Rgb light = mix(face, {255, 255, 255}, 60), dark = mix(face, {0, 0, 0}, 50);
  fill(x, y, w, h, sunken ? mix(face, {0, 0, 0}, 15) : face);
  Rgb topLeft = sunken ? dark : light, bottomRight = sunken ? light : dark;
  fill(x, y, w, 1, topLeft);
  fill(x, y, 1, h, topLeft);
  // Drawn after the top and left edges, so the shared top-right and bottom-left corners take the
  // bottom-right colour.
  fill(x, y + h - 1, w, 1, bottomRight);
  fill(x + w - 1, y, 1, h, bottomRight);
}

void Canvas::blit(const Canvas& src, int x, int y) {
  for (int j = 0; j < src.height(); ++j)
    for (int i = 0; i < src.width(); ++i) set(x + i, y + j, src.at(i, j));
}

bool Canvas::writeBmp24(const std::string& path) const {
  // BMP rows are padded to a multiple of four bytes: width 5 needs 15 bytes and gets a stride of
  // 16.
  int stride = (m_width * 3 + 3) & ~3;
  std::vector<std::uint8_t> out = bmpHeaders(m_width, m_height, 24, 0, static_cast<std::uint32_t>(stride) * m_height);
  for (int y = m_height - 1; y >= 0; --y) {
    for (int x = 0; x < m_width; ++x) {
      Rgb p = at(x, y);
      out.push_back(p.b);
      out.push_back(p.g);
      out.push_back(p.r);
    }
    for (int pad = m_width * 3; pad < stride; ++pad) out.push_back(0);
  }
  return writeAll(path, out);
}

bool writeBmp8(const std::string& path, int width, int height, const std::vector<Rgb>& palette,
               const std::vector<std::uint8_t>& indices) {
  int stride = (width + 3) & ~3;
  std::vector<std::uint8_t> out = bmpHeaders(width, height, 8, 256, static_cast<std::uint32_t>(stride) * height);
  for (int i = 0; i < 256; ++i) {
    // The header promises 256 entries, so a shorter palette is filled up with black and a longer
    // one is cut off.
    Rgb c = i < static_cast<int>(palette.size()) ? palette[i] : Rgb{0, 0, 0};
    out.push_back(c.b);
    out.push_back(c.g);
    out.push_back(c.r);
    out.push_back(0);
  }
  for (int y = height - 1; y >= 0; --y) {
    // The index is unchecked: indices must hold at least width * height entries, top row first.
    for (int x = 0; x < width; ++x) out.push_back(indices[static_cast<std::size_t>(y) * width + x]);
    for (int pad = width; pad < stride; ++pad) out.push_back(0);
  }
  return writeAll(path, out);
}
