/*
 * Stores a picture's pixels as direct colours or as indices into a colour table, in rows padded to
 * four bytes, and converts to and from 0x00RRGGBB. In indexed formats, setRgb goes through
 * nearestIndex and setIndex, while getRgb goes through getIndex and the table. The single-pixel
 * methods do not check x against the width, so callers keep it in range; fillRgb clips its
 * rectangle first. Formats with fewer bits or colours round, so a value read may differ from the
 * one written.
 */
#include "platform/gfx/surface.h"

#include <algorithm>

namespace platform::gfx {

int bitsPerPixel(PixelFormat format) {
  switch (format) {
    case PixelFormat::Mono1: return 1;
    case PixelFormat::Index4: return 4;
    case PixelFormat::Index8: return 8;
    case PixelFormat::Rgb555:
    case PixelFormat::Rgb565: return 16;
    case PixelFormat::Rgb24: return 24;
    case PixelFormat::Xrgb32: return 32;
  }
  return 32;
}

std::size_t dibRowBytes(int width, int bitCount) {
  if (width < 0 || bitCount <= 0) return 0;
  // Rounds the bits up to whole 32-bit units: 3 pixels of 24 bits are 72 bits, which take 3 units
  // or 12 bytes. The 64-bit product keeps a large width from overflowing int.
  return ((std::uint64_t(bitCount) * std::uint64_t(width) + 31) / 32) * 4;
}

// Mono gets a two-entry table, 0 black and 1 white. Other indexed formats start here with an empty
// table, through which every index reads as black.
Surface::Surface(int width, int height, PixelFormat format)
    : Surface(width, height, format, true,
              format == PixelFormat::Mono1 ? std::vector<RGBQUAD>{{0, 0, 0, 0}, {255, 255, 255, 0}}
                                           : std::vector<RGBQUAD>{}) {}

// Negative sizes become 0. The pitch is computed from m_width, and the pixel storage from m_pitch
// and m_height, so the class has to declare them in that order.
Surface::Surface(int width, int height, PixelFormat format, bool topDown, std::vector<RGBQUAD> colors)
    : m_width(std::max(width, 0)),
      m_height(std::max(height, 0)),
      m_format(format),
      m_pitch(dibRowBytes(m_width, bitsPerPixel(format))),
      m_bottomUp(!topDown),
      m_pixels(m_pitch * std::size_t(m_height)),
      m_colors(std::move(colors)) {}

namespace {
// Repeating the top bits at the bottom makes the range reach both ends: 31 becomes 248 | 7 = 255,
// where a plain shift would stop at 248.
std::uint32_t expand5(unsigned v) { return (v << 3) | (v >> 2); }
std::uint32_t expand6(unsigned v) { return (v << 2) | (v >> 4); }
std::uint32_t rgbOfQuad(const RGBQUAD& q) { return (std::uint32_t(q.rgbRed) << 16) | (q.rgbGreen << 8) | q.rgbBlue; }
}  // namespace

unsigned Surface::getIndex(int x, int y) const {
  const std::uint8_t* p = row(y);
  switch (m_format) {
    // The leftmost pixel is the highest bit: x = 10 is in byte 1, shifted down by 5.
    case PixelFormat::Mono1: return (p[x >> 3] >> (7 - (x & 7))) & 1;
    // An even x takes the high half of the byte, an odd x the low half.
    case PixelFormat::Index4: return (x & 1) ? (p[x >> 1] & 0x0F) : (p[x >> 1] >> 4);
    case PixelFormat::Index8: return p[x];
    default: return 0;
  }
}

void Surface::setIndex(int x, int y, unsigned index) {
  std::uint8_t* p = row(y);
  switch (m_format) {
    case PixelFormat::Mono1: {
      std::uint8_t bit = std::uint8_t(0x80 >> (x & 7));
      p[x >> 3] = index & 1 ? (p[x >> 3] | bit) : (p[x >> 3] & ~bit);
      break;
    }
    case PixelFormat::Index4: {
      std::uint8_t& b = p[x >> 1];
      // Two pixels share the byte, so the neighbour's half is kept, and the index is masked to
      // keep it out of that half.
      b = (x & 1) ? std::uint8_t((b & 0xF0) | (index & 0x0F)) : std::uint8_t((b & 0x0F) | ((index & 0x0F) << 4));
      break;
    }
    case PixelFormat::Index8: p[x] = std::uint8_t(index); break;
    default: break;
  }
}

std::uint32_t Surface::getRgb(int x, int y) const {
  const std::uint8_t* p = row(y);
  switch (m_format) {
    // The unused top byte may hold anything, so it is masked off.
    case PixelFormat::Xrgb32: return reinterpret_cast<const std::uint32_t*>(p)[x] & 0xFFFFFF;
    // The bytes lie in the order blue, green, red.
    case PixelFormat::Rgb24: return (std::uint32_t(p[x * 3 + 2]) << 16) | (p[x * 3 + 1] << 8) | p[x * 3];
    case PixelFormat::Rgb555: {
      unsigned v = p[x * 2] | (p[x * 2 + 1] << 8);
      return (expand5((v >> 10) & 31) << 16) | (expand5((v >> 5) & 31) << 8) | expand5(v & 31);
    }
    case PixelFormat::Rgb565: {
      unsigned v = p[x * 2] | (p[x * 2 + 1] << 8);
      return (expand5((v >> 11) & 31) << 16) | (expand6((v >> 5) & 63) << 8) | expand5(v & 31);
    }
    default: {
      unsigned index = getIndex(x, y);
      // An index beyond the table reads as black instead of reading past its end.
      return index < m_colors.size() ? rgbOfQuad(m_colors[index]) : 0;
    }
  }
}

void Surface::setRgb(int x, int y, std::uint32_t rgb) {
  std::uint8_t* p = row(y);
  unsigned r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  switch (m_format) {
    case PixelFormat::Xrgb32: reinterpret_cast<std::uint32_t*>(p)[x] = rgb & 0xFFFFFF; break;
    case PixelFormat::Rgb24:
      p[x * 3] = std::uint8_t(b);
      p[x * 3 + 1] = std::uint8_t(g);
      p[x * 3 + 2] = std::uint8_t(r);
      break;
    case PixelFormat::Rgb555: {
      // The low bits of each channel are dropped, not rounded: 100 >> 3 is 12, which getRgb
      // expands to 99.
      unsigned v = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
      p[x * 2] = std::uint8_t(v);
      p[x * 2 + 1] = std::uint8_t(v >> 8);
      break;
    }
    case PixelFormat::Rgb565: {
      unsigned v = ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
      p[x * 2] = std::uint8_t(v);
      p[x * 2 + 1] = std::uint8_t(v >> 8);
      break;
    }
    default: setIndex(x, y, nearestIndex(rgb)); break;
  }
}

unsigned Surface::nearestIndex(std::uint32_t rgb) const {
  unsigned best = 0;
  // Minus one marks that nothing has been compared yet. On a tie the lower index wins, and an
  // empty table gives 0.
  long bestDistance = -1;
  for (unsigned i = 0; i < m_colors.size(); ++i) {
    long dr = long((rgb >> 16) & 0xFF) - m_colors[i].rgbRed;
    long dg = long((rgb >> 8) & 0xFF) - m_colors[i].rgbGreen;
    long db = long(rgb & 0xFF) - m_colors[i].rgbBlue;
    long d = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = i;
      if (d == 0) break;
    }
  }
  return best;
}

void Surface::fillRgb(const RECT& r, std::uint32_t rgb) {
  int left = std::max<int>(r.left, 0), right = std::min<int>(r.right, m_width);
  int top = std::max<int>(r.top, 0), bottom = std::min<int>(r.bottom, m_height);
  if (left >= right || top >= bottom) return;
  for (int y = top; y < bottom; ++y) {
    if (m_format == PixelFormat::Xrgb32) {
      // Only 32-bit rows can be filled as whole words; other formats go pixel by pixel, and the
      // indexed ones repeat the table search each time.
      std::fill(row32(y) + left, row32(y) + right, rgb & 0xFFFFFF);
    } else {
      for (int x = left; x < right; ++x) setRgb(x, y, rgb);
    }
  }
}

}  // namespace platform::gfx
