// The program's fonts: Shift-JIS, fixed pitch.
#pragma once

#include "framework/gdi/gdi_handle.h"

class qkCFont {
 public:
  qkCFont() = default;
  // Makes the font at once; a failure leaves the object empty.
  qkCFont(int height, int weight, const char* face = nullptr) { create(height, weight, face); }

  // height: negative for the character height, positive for the cell height. face: at most 31
  // bytes are used; null or empty lets the system choose the fixed-pitch face of the character set.
  void create(int height, int weight, const char* face = nullptr);
  HFONT getHandle() const { return static_cast<HFONT>(m_font.get()); }
  operator HFONT() const { return getHandle(); }

 private:
  qkCGdiHandle m_font;
};
