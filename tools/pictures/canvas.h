// A 24-bit picture in memory with the few drawing operations the sample pictures need, and its
// writers (BMP with a 40-byte header, 24-bit or 8-bit).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
  std::uint8_t r, g, b;
};

Rgb mix(Rgb a, Rgb b, int percentOfB);

class Canvas {
 public:
  Canvas(int width, int height, Rgb fill = {0, 0, 0});
  int width() const { return m_width; }
  int height() const { return m_height; }
  Rgb at(int x, int y) const { return m_pixels[static_cast<std::size_t>(y) * m_width + x]; }
  void set(int x, int y, Rgb c);
  void fill(int x, int y, int w, int h, Rgb c);
  void frame(int x, int y, int w, int h, Rgb c);
  void line(int x0, int y0, int x1, int y1, Rgb c);
  void disc(int cx, int cy, int r, Rgb c);
  void triangle(int x0, int y0, int x1, int y1, int x2, int y2, Rgb c);
  // A raised (or sunken) button face.
  void bevel(int x, int y, int w, int h, bool sunken, Rgb face);
  // Copies src into this canvas at (x, y).
  void blit(const Canvas& src, int x, int y);
  // Applies f to every pixel.
  template <typename F>
  void transform(F f) {
    for (Rgb& p : m_pixels) p = f(p);
  }
  // Writes a 24-bit BMP; false on a write error.
  bool writeBmp24(const std::string& path) const;

 private:
  int m_width, m_height;
  std::vector<Rgb> m_pixels;
};

// An 8-bit BMP holding the given 256-colour palette and index pixels.
bool writeBmp8(const std::string& path, int width, int height, const std::vector<Rgb>& palette,
               const std::vector<std::uint8_t>& indices);
