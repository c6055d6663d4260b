// The fonts and pictures the editor's tool windows draw with, made once and shared for the run.
// (They stand for the document's own fonts and bitmaps, which every editor window uses alike.)
#pragma once

#include "framework/gdi/bitmap.h"
#include "framework/gdi/font.h"

enum class KRVMECFont { Regular14, Regular12 };

// "ＭＳ ゴシック" at 14 or 12 pixels, weight 400.
HFONT editorFont(KRVMECFont font);

// A sheet of the program's "bmp\" folder, loaded at its first use and kept; null (after dropping
// the error quietly) when it cannot be read, so that a missing picture never stops a window.
qkCBitmap* editorSheet(const char* fileName);

// Copies the cell (column x w, row x h) of a sheet to (x, y) of dc; nothing without the sheet.
void drawSheetCell(HDC dc, int x, int y, const char* sheet, int column, int row, int w, int h);
