// A rectangle of pixels in one of the layer's formats. Device bitmaps and the desktop are 32-bit
// XRGB; masks are 1 bit per pixel; DIB sections keep the exact row layout of their DIB so that the
// program can write pixels through the pointer it was given.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "platform/gfx/gdi.h"

namespace platform::gfx {

enum class PixelFormat { Mono1, Index4, Index8, Rgb555, Rgb565, Rgb24, Xrgb32 };

int bitsPerPixel(PixelFormat format);
// Bytes of one row padded to a multiple of 4, as in a DIB; 0 for impossible sizes.
std::size_t dibRowBytes(int width, int bitCount);

// 0x00RRGGBB, the layer's colour value; COLORREF is 0x00BBGGRR with flags in the top byte.
inline std::uint32_t rgbOf(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
inline COLORREF colorrefOf(std::uint32_t rgb) { return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF); }

// Zeroed pixel memory from calloc: a large block comes straight from the system as zero pages,
// so the parts of a surface that are never drawn on take no memory.
class PixelBuffer {
 public:
  explicit PixelBuffer(std::size_t size = 0)
      : m_data(size ? static_cast<std::uint8_t*>(std::calloc(size, 1)) : nullptr), m_size(m_data ? size : 0) {
    if (size && !m_data) throw std::bad_alloc();
  }
  PixelBuffer(const PixelBuffer& other) : PixelBuffer() {
    if (!other.m_size) return;
    m_data = static_cast<std::uint8_t*>(std::malloc(other.m_size));
    if (!m_data) throw std::bad_alloc();
    m_size = other.m_size;
    std::memcpy(m_data, other.m_data, m_size);
  }
  PixelBuffer(PixelBuffer&& other) noexcept
      : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)) {}
  PixelBuffer& operator=(PixelBuffer other) noexcept {
    std::swap(m_data, other.m_data);
    std::swap(m_size, other.m_size);
    return *this;
  }
  ~PixelBuffer() { std::free(m_data); }
  std::uint8_t* data() { return m_data; }
  const std::uint8_t* data() const { return m_data; }
  std::size_t size() const { return m_size; }

 private:
  std::uint8_t* m_data;
  std::size_t m_size;
};

class Surface {
 public:
  // A zeroed surface stored top-down. Mono surfaces get the black and white colour table.
  Surface(int width, int height, PixelFormat format);
  // A DIB-shaped surface: rows padded to 4 bytes, bottom-up unless topDown.
  Surface(int width, int height, PixelFormat format, bool topDown, std::vector<RGBQUAD> colors);

  int width() const { return m_width; }
  int height() const { return m_height; }
  PixelFormat format() const { return m_format; }
  std::size_t pitch() const { return m_pitch; }
  bool bottomUp() const { return m_bottomUp; }
  std::uint8_t* bits() { return m_pixels.data(); }
  const std::uint8_t* bits() const { return m_pixels.data(); }
  std::size_t byteSize() const { return m_pixels.size(); }

  // Row y counted from the top, whatever the storage order.
  std::uint8_t* row(int y) { return m_pixels.data() + rowOffset(y); }
  const std::uint8_t* row(int y) const { return m_pixels.data() + rowOffset(y); }
  std::uint32_t* row32(int y) { return reinterpret_cast<std::uint32_t*>(row(y)); }
  const std::uint32_t* row32(int y) const { return reinterpret_cast<const std::uint32_t*>(row(y)); }

  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }
  // Pixel as 0x00RRGGBB; the caller keeps (x, y) inside.
  std::uint32_t getRgb(int x, int y) const;
  // Stores the nearest pixel value the format has for rgb.
  void setRgb(int x, int y, std::uint32_t rgb);
  // Mono and palette formats: the raw index (0 or 1 for mono).
  unsigned getIndex(int x, int y) const;
  void setIndex(int x, int y, unsigned index);
  void fillRgb(const RECT& r, std::uint32_t rgb);

  const std::vector<RGBQUAD>& colors() const { return m_colors; }
  void setColors(std::vector<RGBQUAD> colors) { m_colors = std::move(colors); }
  // Nearest colour table entry to rgb.
  unsigned nearestIndex(std::uint32_t rgb) const;

 private:
  std::size_t rowOffset(int y) const { return (m_bottomUp ? std::size_t(m_height - 1 - y) : std::size_t(y)) * m_pitch; }

  int m_width;
  int m_height;
  PixelFormat m_format;
  std::size_t m_pitch;
  bool m_bottomUp;
  PixelBuffer m_pixels;
  std::vector<RGBQUAD> m_colors;
};

}  // namespace platform::gfx
