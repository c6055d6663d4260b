// Block transfers: BitBlt, StretchBlt and PatBlt, with the colour-to-mono and mono-to-colour rules.
#include <algorithm>
#include <cstring>

#include "platform/gfx/raster.h"

namespace platform::gfx {

// Works on whole 24-bit colours, bit by bit. The mask on inverted results clears the top byte,
// which ~ would otherwise set. The listed codes are shortcuts for what the truth-table loop below
// would compute.
std::uint32_t applyRop(unsigned code, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
  switch (code) {
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFF;
    case 0xCC: return s;
    case 0xEE: return s | d;
    case 0x88: return s & d;
    case 0x66: return s ^ d;
    case 0x44: return s & ~d & 0xFFFFFF;
    case 0x33: return ~s & 0xFFFFFF;
    case 0x11: return ~(s | d) & 0xFFFFFF;
    case 0xC0: return p & s;
    case 0xBB: return (~s | d) & 0xFFFFFF;
    case 0xF0: return p;
    case 0x5A: return p ^ d;
    case 0x55: return ~d & 0xFFFFFF;
    default: break;
  }
  // Any other operation from its truth table: bit (P<<2 | S<<1 | D) of the code gives the result.
  std::uint32_t result = 0;
  // Code 0xB8 has bits 3, 4, 5 and 7 set. Terms 3 and 7 together give s & d, terms 4 and 5 give p
  // & ~s, so the pattern shows where the source is 0 and the destination stays where it is 1.
  for (unsigned term = 0; term < 8; ++term) {
    if (!((code >> term) & 1)) continue;
    std::uint32_t m = (term & 4 ? p : ~p) & (term & 2 ? s : ~s) & (term & 1 ? d : ~d);
    result |= m;
  }
  return result & 0xFFFFFF;
}

// Gives the colour as it would read back from this surface, so that it can be compared with or
// combined with pixels read from it.
std::uint32_t storedRgb(const Surface& s, COLORREF colour) {
  std::uint32_t rgb = rgbOf(colour);
  if (s.format() == PixelFormat::Xrgb32 || s.format() == PixelFormat::Rgb24) return rgb;
  if (s.format() == PixelFormat::Mono1) {
    // The threshold is on the sum of the three channels: grey 128 sums to 384 and turns white,
    // grey 127 sums to 381 and turns black.
    unsigned sum = ((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF);
    return sum > 382 ? 0xFFFFFF : 0;
  }
  // Other formats go through a one-pixel surface with the same format and colours, which leaves
  // the real surface untouched.
  Surface probe(1, 1, s.format(), true, s.colors());
  probe.setRgb(0, 0, rgb);
  return probe.getRgb(0, 0);
}

namespace {

// Shrinks r in place. On false, r may be inverted and must not be used, which is why callers start
// from a new copy for each clip rectangle.
bool clipTo(RECT& r, const RECT& c) {
  r.left = std::max(r.left, c.left);
  r.top = std::max(r.top, c.top);
  r.right = std::min(r.right, c.right);
  r.bottom = std::min(r.bottom, c.bottom);
  return r.left < r.right && r.top < r.bottom;
}

// With left 10 and right 7 the result is 8 to 11, covering pixels 8, 9 and 10. The flag is
// toggled, not set, so a negative extent on both source and destination cancels out.
void normalise(RECT& r, bool& mirrored, bool horizontal) {
  LONG& a = horizontal ? r.left : r.top;
  LONG& b = horizontal ? r.right : r.bottom;
  // A negative extent runs from the start pixel backwards and includes it.
  if (b < a) {
    LONG start = a;
    a = b + 1;
    b = start + 1;
    mirrored = !mirrored;
  }
}

}  // namespace

void fillDeviceRect(DcObject* dc, const RECT& device, std::uint32_t rgb) {
  Surface* s = dc->surface();
  if (!s) return;
  const Region area = dc->drawableArea();
  for (const RECT& c : area.rects()) {
    RECT r = device;
    if (clipTo(r, c)) s->fillRgb(r, rgb);
  }
}

// The operation code sits in bits 16 to 23 of rop. The source operand is passed as 0, so this
// suits operations that combine only pattern and destination.
void ropDeviceRect(DcObject* dc, const RECT& device, DWORD rop, std::uint32_t pattern) {
  Surface* s = dc->surface();
  if (!s) return;
  unsigned code = (rop >> 16) & 0xFF;
  const Region area = dc->drawableArea();
  for (const RECT& c : area.rects()) {
    RECT r = device;
    if (!clipTo(r, c)) continue;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) s->setRgb(x, y, applyRop(code, pattern, 0, s->getRgb(x, y)));
  }
}

// Walks the destination pixels inside each clip rectangle and picks one source pixel for each,
// without blending. Destination pixels whose source position falls outside the source surface keep
// their value.
void stretchCore(DcObject* dest, RECT destRect, DcObject* src, RECT srcRect, DWORD rop) {
  Surface* d = dest->surface();
  Surface* s = src ? src->surface() : nullptr;
  bool needSource = ropUsesSource(rop);
  if (!d || (needSource && !s)) return;
  bool mirrorX = false, mirrorY = false;
  normalise(destRect, mirrorX, true);
  normalise(destRect, mirrorY, false);
  int dw = destRect.right - destRect.left, dh = destRect.bottom - destRect.top;
  if (dw == 0 || dh == 0) return;
  int sw = dw, sh = dh;
  if (needSource) {
    normalise(srcRect, mirrorX, true);
    normalise(srcRect, mirrorY, false);
    sw = srcRect.right - srcRect.left;
    sh = srcRect.bottom - srcRect.top;
    if (sw == 0 || sh == 0) return;
  }
  unsigned code = (rop >> 16) & 0xFF;
  std::uint32_t pattern = 0;
  if (ropUsesPattern(rop)) {
    BrushObject* brush = dest->state.brush;
    // A null brush abandons the whole transfer, even when the operation also uses a source.
    if (!brush || brush->style == BS_NULL) return;
    pattern = storedRgb(*d, brush->color);
  }

  bool destMono = d->format() == PixelFormat::Mono1;
  bool srcMono = s && s->format() == PixelFormat::Mono1;
  // Colour to mono: the source DC's background colour becomes white, everything else black.
  std::uint32_t sourceKey = s && destMono && !srcMono ? storedRgb(*s, src->state.bkColor) : 0;
  // Mono to colour: white becomes the destination's background colour, black its text colour.
  std::uint32_t monoOne = storedRgb(*d, dest->state.bkColor), monoZero = storedRgb(*d, dest->state.textColor);
  // Only when both surfaces are Xrgb32 may rows be accessed directly as 32-bit words.
  bool direct32 = s && d->format() == PixelFormat::Xrgb32 && s->format() == PixelFormat::Xrgb32;
  bool sameSize = sw == dw && sh == dh;

  auto sourceValue = [&](int sx, int sy) -> std::uint32_t {
    if (srcMono) {
      // A mono source is read by index, so its bits pick between the destination DC's two colours,
      // or pass straight through to a mono destination.
      unsigned bit = s->getIndex(sx, sy);
      return destMono ? (bit ? 0xFFFFFF : 0) : (bit ? monoOne : monoZero);
    }
    std::uint32_t v = s->getRgb(sx, sy);
    if (destMono) return v == sourceKey ? 0xFFFFFF : 0;
    return v;
  };

  const Region area = dest->drawableArea();
  for (const RECT& c : area.rects()) {
    RECT r = destRect;
    if (!clipTo(r, c)) continue;
    for (int y = r.top; y < r.bottom; ++y) {
      int sy = 0;
      if (needSource) {
        // Offsets count from the unclipped rectangle, so clipping does not shift the image. Two
        // source rows over four destination rows give 0, 0, 1, 1, or 1, 1, 0, 0 when mirrored. The
        // 64-bit product keeps large sizes from overflowing.
        int offset = int((std::int64_t(y - destRect.top) * sh) / dh);
        sy = srcRect.top + (mirrorY ? sh - 1 - offset : offset);
        if (sy < 0 || sy >= s->height()) continue;
      }
      if (needSource && direct32 && sameSize && !mirrorX) {
        // The common case: a plain 32-bit copy or combination of one row.
        int sx0 = srcRect.left + (r.left - destRect.left);
        int x0 = r.left, x1 = r.right;
        // Trims the part left of the source: sx0 = -3 with x0 = 10 becomes sx0 = 0 and x0 = 13.
        // The next line trims the right end the same way.
        if (sx0 < 0) { x0 -= sx0; sx0 = 0; }
        if (sx0 + (x1 - x0) > s->width()) x1 = x0 + (s->width() - sx0);
        if (x0 >= x1) continue;
        std::uint32_t* out = d->row32(y) + x0;
        const std::uint32_t* in = s->row32(sy) + sx0;
        int n = x1 - x0;
        switch (code) {
          case 0xCC: std::memmove(out, in, std::size_t(n) * 4); break;
          case 0x88: for (int i = 0; i < n; ++i) out[i] &= in[i]; break;
          case 0xEE: for (int i = 0; i < n; ++i) out[i] |= in[i]; break;
          case 0x66: for (int i = 0; i < n; ++i) out[i] = (out[i] ^ in[i]) & 0xFFFFFF; break;
          default: for (int i = 0; i < n; ++i) out[i] = applyRop(code, pattern, in[i] & 0xFFFFFF, out[i] & 0xFFFFFF);
        }
        continue;
      }
      for (int x = r.left; x < r.right; ++x) {
        std::uint32_t sv = 0;
        if (needSource) {
          int offset = int((std::int64_t(x - destRect.left) * sw) / dw);
          int sx = srcRect.left + (mirrorX ? sw - 1 - offset : offset);
          if (sx < 0 || sx >= s->width()) continue;
          sv = sourceValue(sx, sy);
        }
        // Plain source and pattern copies ignore the destination, so the read is skipped.
        std::uint32_t dv = code == 0xCC || code == 0xF0 ? 0 : d->getRgb(x, y);
        std::uint32_t result = applyRop(code, pattern, sv, dv);
        if (destMono) d->setIndex(x, y, result ? 1 : 0);
        else d->setRgb(x, y, result);
      }
    }
  }
}

}  // namespace platform::gfx

using namespace platform::gfx;

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop) {
  return StretchBlt(dest, x, y, width, height, source, sx, sy, width, height, rop);
}

// Only the corner points go through toDevice; widths and heights count as device pixels and may be
// negative, which stretchCore turns into mirroring. TRUE means the needed DCs were found, not that
// pixels changed.
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int swidth, int sheight,
                DWORD rop) {
  DcObject* d = dcOf(dest);
  if (!d) return FALSE;
  DcObject* s = nullptr;
  if (ropUsesSource(rop)) {
    s = dcOf(source);
    if (!s) return FALSE;
  }
  POINT dp = toDevice(d, x, y);
  RECT destRect{dp.x, dp.y, dp.x + width, dp.y + height};
  RECT srcRect{};
  if (s) {
    POINT sp = toDevice(s, sx, sy);
    srcRect = RECT{sp.x, sp.y, sp.x + swidth, sp.y + sheight};
  }
  stretchCore(d, destRect, s, srcRect, rop);
  return TRUE;
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
  // There is no source DC to read here, so operations that need one are refused; the zero source
  // rectangle passed on is then never looked at.
  if (ropUsesSource(rop)) return FALSE;
  return StretchBlt(dc, x, y, width, height, nullptr, 0, 0, 0, 0, rop);
}
