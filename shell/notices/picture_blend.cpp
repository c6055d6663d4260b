/*
 * Mixes two bitmaps pixel by pixel by working directly on their surfaces. If any of the three
 * handles has no surface, the target is left untouched.
 */
#include "shell/notices/picture_blend.h"

#include <algorithm>

#include "platform/gfx/objects.h"

// Integer division rounds down: 200 and 40 at level 4 give (2400 + 160) / 16 = 160.
int blendChannel(int first, int second, int level) { return (first * (16 - level) + second * level) / 16; }

void blendPictures(HBITMAP target, HBITMAP first, HBITMAP second, int level, const RECT& rect) {
  platform::gfx::Surface* t = platform::gfx::surfaceOfBitmap(target);
  platform::gfx::Surface* a = platform::gfx::surfaceOfBitmap(first);
  platform::gfx::Surface* b = platform::gfx::surfaceOfBitmap(second);
  if (!t || !a || !b) return;
  level = std::clamp(level, 0, 16);
  const int right = std::min({static_cast<int>(rect.right), t->width(), a->width(), b->width()});
  const int bottom = std::min({static_cast<int>(rect.bottom), t->height(), a->height(), b->height()});
  for (int y = std::max(0, static_cast<int>(rect.top)); y < bottom; ++y)
    for (int x = std::max(0, static_cast<int>(rect.left)); x < right; ++x) {
      const std::uint32_t p = a->getRgb(x, y), q = b->getRgb(x, y);
      std::uint32_t mixed = 0;
      // The three colour bytes are mixed separately so no carry crosses between them; the top byte
      // stays zero.
      for (int shift : {0, 8, 16}) {
        const int c = blendChannel(static_cast<int>(p >> shift & 0xFF), static_cast<int>(q >> shift & 0xFF), level);
        mixed |= static_cast<std::uint32_t>(c) << shift;
      }
      t->setRgb(x, y, mixed);
    }
}
