// The pixel work of the cross-fade: rows of two locked pictures mixed into a third, weighted in
// sixteenths, in the pixel format they share.
#pragma once

#include <cstdint>

#include "platform/gfx/ddraw.h"

// Locked pixels: the first pixel of the rectangle and the distance between rows in bytes.
struct qkFadePlane {
  std::uint8_t* bits;
  long pitch;
};

// Each target pixel becomes (first × (16 − level) + second × level) / 16, per colour mask for 16
// and 32 bits and per byte for 24 bits; other depths are left alone. Row selection: the phase starts
// at level mod 4; a row is mixed without interlace, at level 16, or when the phase is 0.
void crossFadeRows(const DDPIXELFORMAT& format, qkFadePlane target, qkFadePlane first, qkFadePlane second, int width,
                   int height, int level, bool interlace);
