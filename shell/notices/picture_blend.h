// Mixing two pictures of the same size into a third, per colour channel, in sixteenths:
// target = first × (16 − level) / 16 + second × level / 16.
#pragma once

#include "platform/core/win_types.h"

// Level 0 gives the first picture, 16 the second. The rectangle is clipped to all three pictures.
void blendPictures(HBITMAP target, HBITMAP first, HBITMAP second, int level, const RECT& rect);
// One channel value of the mix.
int blendChannel(int first, int second, int level);
