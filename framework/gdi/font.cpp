/*
 * Builds a logical font from height, weight and an optional face name and hands it to the owning
 * holder, which first deletes the font it held.
 */
#include "framework/gdi/font.h"

#include <cstring>

#include "platform/core/cp932.h"

void qkCFont::create(int height, int weight, const char* face) {
  LOGFONTA font;
  font.lfHeight = height;
  font.lfWeight = weight;
  font.lfCharSet = SHIFTJIS_CHARSET;
  font.lfOutPrecision = OUT_TT_PRECIS;
  font.lfPitchAndFamily = FF_MODERN | FIXED_PITCH;
  if (face) {
    std::string cut = cp932::truncate(face, LF_FACESIZE - 1);
    std::memcpy(font.lfFaceName, cut.data(), cut.size());
  }
  m_font.reset(CreateFontIndirectA(&font));
}
