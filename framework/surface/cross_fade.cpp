/*
 * Mixes two pictures row by row into a third with weights that add up to 16. crossFadeRows checks
 * the depth, picks the rows and sends each to the masked mixer for 16 and 32 bits or the byte
 * mixer for 24.
 */
#include "framework/surface/cross_fade.h"

#include <cstring>

namespace {

template <typename Pixel>
void mixMaskedRow(Pixel* out, const Pixel* a, const Pixel* b, int width, const std::uint32_t masks[3], unsigned wa,
                  unsigned wb) {
  for (int x = 0; x < width; ++x) {
    std::uint64_t pa = a[x], pb = b[x], mixed = 0;
    // With red mask 0xF800, red full in a and zero in b, and weights 12 and 4, the sum shifted is
    // 0xBA00, masked to 0xB800. The 64-bit values keep a mask in the top byte from overflowing.
    for (int m = 0; m < 3; ++m) mixed |= (((pa & masks[m]) * wa + (pb & masks[m]) * wb) >> 4) & masks[m];
    out[x] = Pixel(mixed);
  }
}

void mixByteRow(std::uint8_t* out, const std::uint8_t* a, const std::uint8_t* b, int bytes, unsigned wa, unsigned wb) {
  for (int i = 0; i < bytes; ++i) out[i] = std::uint8_t((a[i] * wa + b[i] * wb) >> 4);
}

}  // namespace

void crossFadeRows(const DDPIXELFORMAT& format, qkFadePlane target, qkFadePlane first, qkFadePlane second, int width,
                   int height, int level, bool interlace) {
  int bits = int(format.dwRGBBitCount);
  if (width <= 0 || height <= 0 || (bits != 16 && bits != 24 && bits != 32)) return;
  unsigned wa = unsigned(16 - level), wb = unsigned(level);
  const std::uint32_t masks[3] = {format.dwRBitMask, format.dwGBitMask, format.dwBBitMask};
  int phase = level % 4;
  for (int y = 0; y < height; ++y, phase = (phase + 1) % 4) {
    // Interlaced at level 5 the phase starts at 1, so rows 3, 7, 11 and so on are mixed.
    if (interlace && level != 16 && phase != 0) continue;
    std::uint8_t* out = target.bits + y * target.pitch;
    const std::uint8_t* a = first.bits + y * first.pitch;
    const std::uint8_t* b = second.bits + y * second.pitch;
    switch (bits) {
      case 16:
        mixMaskedRow(reinterpret_cast<std::uint16_t*>(out), reinterpret_cast<const std::uint16_t*>(a),
                     reinterpret_cast<const std::uint16_t*>(b), width, masks, wa, wb);
        break;
      case 32:
        mixMaskedRow(reinterpret_cast<std::uint32_t*>(out), reinterpret_cast<const std::uint32_t*>(a),
                     reinterpret_cast<const std::uint32_t*>(b), width, masks, wa, wb);
        break;
      default: mixByteRow(out, a, b, width * 3, wa, wb); break;
    }
  }
}
