#include <cstdio>
#include <string>

#include "framework/gdi/bitmap.h"
#include "framework/gdi/dc.h"
#include "world/data/data_path.h"
#include "world/model/game.h"

namespace {

constexpr int kCell = 32;
constexpr int kUnit32Picture = 9;  // unit32.bmp in the loader's order
constexpr COLORREF kKeyColour = 0x02000000;  // palette black: the key of every transparent picture

void drawCell(HDC target, int x, int y, HBITMAP sheet, const RECT& cell, bool transparent) {
  qkCDC dc(target);
  if (transparent) {
    dc.drawBitmapTransparent(x, y, sheet, cell, kKeyColour);
  } else {
    dc.drawBitmap(x, y, sheet, cell);
  }
}

}  // namespace

void KRVCGame::drawWeaponPicture(HDC target, int x, int y, int country, int weapon, bool transparent) const {
  if (weapon < 0 || weapon >= m_tables.getWeaponCount() || country < 0 || country >= kCountries) return;
  const int p = m_tables.getUnitIcon(weapon);
  // Cells count from 1, so a number ending in 00 names no cell: the small picture stands in, as on
  // the map.
  if (environment().ShowUnitIcon != 0 && p > 0 && p % 100 != 0) {
    int sheetNumber = p / 100;
    if (sheetNumber > 55) sheetNumber = 64;
    char name[32];
    std::snprintf(name, sizeof name, "unit%02d_%d.bmp", sheetNumber, country + 1);
    qkCBitmap sheet;
    sheet.loadFile(makeDataPath(name, KRVCDataFolderMunit).c_str());
    // Cells count from 1: picture n is the cell whose right edge is at n x 32.
    const int right = (p % 100) * kCell;
    drawCell(target, x, y, sheet, RECT{right - kCell, 0, right, kCell}, transparent);
    return;
  }
  HBITMAP unit32 = m_pPictures != nullptr ? m_pPictures->getBitmap(kUnit32Picture) : nullptr;
  if (unit32 == nullptr) return;
  const int i = m_tables.getUnitPicture(weapon);
  const int col = i / 16 + country * 4;
  const int row = i % 16;
  drawCell(target, x, y, unit32, RECT{col * kCell, row * kCell, (col + 1) * kCell, (row + 1) * kCell}, transparent);
}
