// Palettes and device capabilities. The screen has 32 bits per pixel, so palettes never change a
// colour; they are kept so that programs that build and select them run unchanged.
#include <algorithm>

#include "platform/gfx/objects.h"
#include "platform/gfx/screen.h"

using namespace platform::gfx;

namespace {
// The 20 static colours a palette device reserves: 10 at the start and 10 at the end.
constexpr PALETTEENTRY kStaticColours[20] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},   {0, 0, 128, 0},
    {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0}, {192, 220, 192, 0}, {166, 202, 240, 0},
    {255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},
    {255, 255, 0, 0},   {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0}};

// Indices 0-9 and 246-255 map to the 20 static colours: 246 reads entry 10 and 255 reads entry 19.
// The 236 between them come back as zeros.
PALETTEENTRY systemEntry(UINT index) {
  if (index < 10) return kStaticColours[index];
  if (index >= 246 && index < 256) return kStaticColours[index - 236];
  return PALETTEENTRY{};
}
}  // namespace

namespace platform::gfx {
PaletteObject* stockPalette() {
  static PaletteObject* palette = [] {
    auto* p = new PaletteObject();
    p->entries.assign(std::begin(kStaticColours), std::end(kStaticColours));
    // Marked as stock before it is registered, so destroyObject refuses it from the start.
    p->stock = true;
    registerObject(p);
    return p;
  }();
  return palette;
}
}  // namespace platform::gfx

// The caller's array must really hold palNumEntries entries, since that many are copied. The new
// palette has no selections and can be destroyed until a DC selects it.
HPALETTE CreatePalette(const LOGPALETTE* palette) {
  if (!palette || palette->palVersion != 0x300 || palette->palNumEntries == 0) return nullptr;
  auto* p = new PaletteObject();
  p->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
  registerObject(p);
  return handleOf<HPALETTE>(p);
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL) {
  DcObject* d = dcOf(dc);
  PaletteObject* p = paletteOf(palette);
  if (!d || !p) return nullptr;
  PaletteObject* previous = d->state.palette;
  // Counting the new palette before releasing the old one means that selecting the same palette
  // again never lets its count touch zero.
  p->selections++;
  d->state.palette = p;
  if (previous) previous->selections--;
  return handleOf<HPALETTE>(previous);
}

// Realizing maps no entries, so a valid DC reports 0 changed; an unknown one gets the error value.
UINT RealizePalette(HDC dc) { return dcOf(dc) ? 0 : UINT(-1); }

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
  PaletteObject* p = paletteOf(palette);
  if (!p) return 0;
  // Without a buffer the answer is the palette's full size, whatever start and count say.
  if (!entries) return UINT(p->entries.size());
  UINT n = 0;
  for (UINT i = start; i < p->entries.size() && n < count; ++i) entries[n++] = p->entries[i];
  return n;
}

UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, PALETTEENTRY* entries) {
  if (!dcOf(dc)) return 0;
  if (!entries) return 256;
  UINT n = 0;
  // Stops at the end of the table or when count is reached: start 250 with count 10 copies 6
  // entries and returns 6.
  for (UINT i = start; i < 256 && n < count; ++i) entries[n++] = systemEntry(i);
  return n;
}

// The answers describe a true-colour screen: no RC_PALETTE bit, a palette size of 0, and -1
// colours, meaning more than can be counted. An unknown index gives 0, the same as an unknown DC.
int GetDeviceCaps(HDC dc, int index) {
  if (!dcOf(dc)) return 0;
  switch (index) {
    case HORZRES: return screenSize().cx;
    case VERTRES: return screenSize().cy;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case RASTERCAPS: return RC_BITBLT | RC_STRETCHBLT;
    case SIZEPALETTE: return 0;
    case NUMRESERVED: return 20;
    default: return 0;
  }
}
