// The program-wide palette state: whether the screen runs in palette mode, the application palette
// and the colours it was built from. loadPalette (qkCApplication) fills it; the device-context
// classes, windows and displays read it.
#pragma once

#include "platform/gfx/gdi.h"

class qkCAppPalette {
 public:
  // 1 when the screen has 8 bits per pixel or fewer.
  static int isPaletteMode();
  // Set once it is known; never cleared.
  static void setPaletteMode();
  // Null until built.
  static HPALETTE getPalette();
  // The 256 entries the palette was made from.
  static const PALETTEENTRY* getEntries();
  // The 256 colours read from the palette picture.
  static RGBQUAD* getColorTable();

  // Replaces the palette (the previous one is deleted) by one made from 256 entries.
  static void build(const PALETTEENTRY* entries);
  static void release();
};
