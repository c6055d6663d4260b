/*
 * Draws single lines of text and pieces of pictures into a device context, and formats the numbers
 * shown there. Both picture copies skip a null picture or an empty size, so callers can pass
 * either without a test.
 */
#include "windows/common/text_cells.h"

#include <cstdio>

#include "framework/gdi/dc.h"
#include "platform/core/cp932.h"

// DT_NOPREFIX shows an ampersand as it is instead of underlining the next letter.
void drawCellText(HDC dc, const char* text, int left, int top, int right, int bottom, UINT align) {
  RECT r{left, top, right, bottom};
  DrawTextA(dc, text, -1, &r, align | DT_SINGLELINE | DT_NOPREFIX);
}

void drawCellCentred(HDC dc, const char* text, int left, int top, int right, int bottom) {
  drawCellText(dc, text, left, top, right, bottom, DT_CENTER);
}

// The buffer holds 31 characters and the terminator; longer output is cut. The pattern must take
// exactly one int.
std::string formatNumber(const char* pattern, int value) {
  char text[32];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

void trimTrailingSpaces(const std::string& text, std::string& out) { out = cp932::trimTrailingSpaces(text); }

void copyWhole(HDC dc, HBITMAP picture) {
  if (!picture) return;
  // The size comes from the bitmap itself; should the query fail, the zeroed fields make copyPiece
  // do nothing.
  BITMAP info{};
  GetObjectA(picture, sizeof info, &info);
  copyPiece(dc, picture, 0, 0, info.bmWidth, info.bmHeight, 0, 0);
}

void copyPiece(HDC dc, HBITMAP picture, int sx, int sy, int w, int h, int x, int y) {
  if (!picture || w <= 0 || h <= 0) return;
  qkCDC target(dc);
  target.drawBitmap(x, y, picture, RECT{sx, sy, sx + w, sy + h});
}

void copyPieceTransparent(HDC dc, HBITMAP picture, int sx, int sy, int w, int h, int x, int y) {
  if (!picture || w <= 0 || h <= 0) return;
  qkCDC target(dc);
  target.drawBitmapTransparent(x, y, picture, RECT{sx, sy, sx + w, sy + h}, KRVC_KEY_BLACK);
}
