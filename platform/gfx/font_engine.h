// Glyphs for the layer's fonts. Every face maps to the one installed Japanese Gothic; its cells are
// fixed: a single-byte character is half the height wide and a double-byte one the full height, as
// layouts that count bytes expect. Glyphs render monochrome with hinting, one fixed setting, and are
// cached for the life of the process.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/gdi.h"

namespace platform::gfx {

struct FontMetrics {
  int height = 0;  // cell height = character height
  int ascent = 0;
  int halfWidth = 0;
  int fullWidth = 0;
  bool bold = false;
  bool underline = false;
};

struct Glyph {
  int left = 0;  // from the cell's left edge
  int top = 0;   // from the cell's top edge
  int width = 0;
  int rows = 0;
  std::vector<std::uint8_t> ink;  // width * rows, 1 where the glyph has ink
};

FontMetrics metricsOf(const LOGFONTA& font);
// The glyph of a CP932 character (one byte, or lead byte << 8 | trail byte); null when no font
// file is installed or the character has no picture. The pointer stays valid.
const Glyph* glyphOf(const FontMetrics& metrics, unsigned code);
// Host path of the font file in use; empty when none was found.
std::string fontFilePath();

}  // namespace platform::gfx
