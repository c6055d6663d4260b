// The software rasteriser's shared steps: raster operations, clipped fills and plots, and the one
// copying loop that BitBlt, StretchBlt and PatBlt use.
#pragma once

#include <cstdint>

#include "platform/gfx/objects.h"

namespace platform::gfx {

// Result of the ternary raster operation whose truth table is code (bits 16-23 of a ROP) on the
// pattern, source and destination values, bit by bit.
std::uint32_t applyRop(unsigned code, std::uint32_t p, std::uint32_t s, std::uint32_t d);
inline bool ropUsesSource(DWORD rop) { return (((rop >> 2) ^ rop) & 0x330000) != 0; }
inline bool ropUsesPattern(DWORD rop) { return (((rop >> 4) ^ rop) & 0x0F0000) != 0; }

// The value a colour has once stored in the surface's format (mono: black or white).
std::uint32_t storedRgb(const Surface& s, COLORREF colour);

// Fills a device rectangle inside the DC's drawable area.
void fillDeviceRect(DcObject* dc, const RECT& device, std::uint32_t rgb);
// Applies a raster operation with a solid pattern to a device rectangle.
void ropDeviceRect(DcObject* dc, const RECT& device, DWORD rop, std::uint32_t pattern);

// Copies src (device rectangle, negative sizes mirror) to dest (device rectangle) through rop,
// sampling the nearest source pixel when the sizes differ.
void stretchCore(DcObject* dest, RECT destRect, DcObject* src, RECT srcRect, DWORD rop);

inline POINT toDevice(const DcObject* dc, int x, int y) { return POINT{x + dc->origin.x, y + dc->origin.y}; }
inline RECT toDevice(const DcObject* dc, const RECT& r) {
  return RECT{r.left + dc->origin.x, r.top + dc->origin.y, r.right + dc->origin.x, r.bottom + dc->origin.y};
}

}  // namespace platform::gfx
