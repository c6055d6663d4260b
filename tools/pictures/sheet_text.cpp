/*
 * Renders one line of text with GDI into an off-screen bitmap, then mixes the colour into the
 * canvas pixel by pixel, each by its coverage.
 */
#include "sheet_text.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx/gdi.h"

void drawSheetLabel(Canvas& c, int x, int y, int w, int h, const char* text, Rgb colour, int fontHeight) {
  if (w <= 0 || h <= 0 || !text || !*text) return;
  // White text on black: each pixel's brightness is the text's coverage there.
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateBitmap(w, h, 1, 32, nullptr);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  RECT all{0, 0, w, h};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  HFONT font = CreateFontA(fontHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, FIXED_PITCH, "ＭＳ ゴシック");
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  DrawTextA(dc, text, static_cast<int>(std::strlen(text)), &all, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  for (int py = 0; py < h; ++py)
    for (int px = 0; px < w; ++px) {
      // The rectangle may hang over the canvas edge; what falls outside is dropped.
      if (x + px < 0 || y + py < 0 || x + px >= c.width() || y + py >= c.height()) continue;
      const COLORREF p = GetPixel(dc, px, py);
      const int cover = std::max({GetRValue(p), GetGValue(p), GetBValue(p)});
      if (cover == 0) continue;
      const Rgb under = c.at(x + px, y + py);
      // Full cover 255 gives the colour itself; cover 128 with colour 255 over 0 gives 255 * 128 /
      // 255 = 128.
      auto blend = [cover](int a, int b) { return static_cast<std::uint8_t>((a * (255 - cover) + b * cover) / 255); };
      c.set(x + px, y + py, Rgb{blend(under.r, colour.r), blend(under.g, colour.g), blend(under.b, colour.b)});
    }
  // The bitmap and font have to leave the device context first, since GDI objects must not be
  // deleted while selected.
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBitmap);
  DeleteObject(font);
  DeleteObject(bitmap);
  DeleteDC(dc);
}
