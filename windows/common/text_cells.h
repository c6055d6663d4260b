// Small text helpers of the windows: one-line text in a cell and the trimmed names of the forms.
#pragma once

#include <string>

#include "platform/gfx/gdi.h"

constexpr COLORREF KRVC_WHITE = PALETTERGB(255, 255, 255);
constexpr COLORREF KRVC_GREY = PALETTERGB(160, 160, 160);
constexpr COLORREF KRVC_ORANGE = PALETTERGB(255, 160, 64);
constexpr COLORREF KRVC_RED = PALETTERGB(255, 0, 0);
constexpr COLORREF KRVC_KEY_BLACK = RGB(0, 0, 0);

// One line without prefix processing in (left, top)-(right, bottom).
void drawCellText(HDC dc, const char* text, int left, int top, int right, int bottom, UINT align = DT_LEFT);
void drawCellCentred(HDC dc, const char* text, int left, int top, int right, int bottom);

// The text without its trailing half-width and full-width (CP932 0x81 0x40) spaces.
void trimTrailingSpaces(const std::string& text, std::string& out);

// One number as the windows show it: an snprintf pattern with one int conversion ("%3d", "%d%%").
std::string formatNumber(const char* pattern, int value);

// Copies a whole picture to (0, 0) of a memory bitmap; a null source does nothing.
void copyWhole(HDC dc, HBITMAP picture);
// Copies the piece (sx, sy, w, h) of a picture to (x, y); a null source does nothing.
void copyPiece(HDC dc, HBITMAP picture, int sx, int sy, int w, int h, int x, int y);
void copyPieceTransparent(HDC dc, HBITMAP picture, int sx, int sy, int w, int h, int x, int y);
