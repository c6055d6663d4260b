#include "world/model/weapon_picture.h"

#include <cstdio>
#include <string>

#include "framework/base/error.h"
#include "framework/gdi/bitmap.h"
#include "framework/gdi/dc.h"
#include "platform/core/paths.h"
#include "platform/gfx/gdi.h"
#include "world/data/data_path.h"
#include "world/model/game.h"

namespace {

constexpr int kCell = 32;
constexpr int kUnit32Picture = 9;  // unit32.bmp in the loader's order
constexpr COLORREF kKeyColour = 0x02000000;  // palette black: the key of every transparent picture

void blitCell(HDC target, int x, int y, HBITMAP sheet, const RECT& cell, bool transparent) {
  qkCDC dc(target);
  if (transparent) {
    dc.drawBitmapTransparent(x, y, sheet, cell, kKeyColour);
  } else {
    dc.drawBitmap(x, y, sheet, cell);
  }
}

// An empty cell of a sheet is all key colour: nothing shows of it when drawn transparent.
void drawEmptyCell(HDC target, int x, int y, bool transparent) {
  if (transparent) return;
  RECT r{x, y, x + kCell, y + kCell};
  FillRect(target, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

}  // namespace

KRVCUnitSheets::KRVCUnitSheets() = default;
KRVCUnitSheets::~KRVCUnitSheets() = default;

const qkCBitmap* KRVCUnitSheets::sheetOf(const std::string& path) {
  auto known = m_sheets.find(path);
  if (known != m_sheets.end()) return known->second.get();
  auto sheet = std::make_unique<qkCBitmap>();
  m_loads.fetch_add(1);
  try {
    sheet->loadFile(path.c_str());
  } catch (qkCError* error) {
    // A weapon table may name a sheet the folder lacks: its pictures stay empty, and the file is
    // named once rather than at every drawing.
    std::fprintf(stderr, "picture sheet %s cannot be read; its pictures are left empty\n",
                 platform::hostPath(path).c_str());
    delete error;
    sheet.reset();
  }
  if (sheet && sheet->getHandle() == nullptr) sheet.reset();
  return m_sheets.emplace(path, std::move(sheet)).first->second.get();
}

void KRVCUnitSheets::drawCell(HDC target, int x, int y, const std::string& sheetPath, const RECT& cell, bool transparent) {
  std::lock_guard<std::mutex> guard(m_lock);
  const qkCBitmap* sheet = sheetOf(sheetPath);
  const SIZE size = sheet ? sheet->getSize() : SIZE{};
  if (!sheet || cell.left < 0 || cell.top < 0 || cell.right > size.cx || cell.bottom > size.cy) {
    drawEmptyCell(target, x, y, transparent);
    return;
  }
  blitCell(target, x, y, sheet->getHandle(), cell, transparent);
}

void KRVCUnitSheets::drawCell(HDC target, int x, int y, HBITMAP sheet, const RECT& cell, bool transparent) {
  std::lock_guard<std::mutex> guard(m_lock);
  blitCell(target, x, y, sheet, cell, transparent);
}

void KRVCUnitSheets::drawPiece(HDC target, int x, int y, const std::string& sheetPath, const RECT& piece, bool transparent) {
  if (piece.right <= piece.left || piece.bottom <= piece.top) return;
  std::lock_guard<std::mutex> guard(m_lock);
  const qkCBitmap* sheet = sheetOf(sheetPath);
  if (sheet) blitCell(target, x, y, sheet->getHandle(), piece, transparent);
}

bool KRVCUnitSheets::canRead(const std::string& sheetPath) {
  std::lock_guard<std::mutex> guard(m_lock);
  return sheetOf(sheetPath) != nullptr;
}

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
    // Cells count from 1: picture n is the cell whose right edge is at n x 32.
    const int right = (p % 100) * kCell;
    m_unitSheets.drawCell(target, x, y, makeDataPath(name, KRVCDataFolderMunit), RECT{right - kCell, 0, right, kCell}, transparent);
    return;
  }
  HBITMAP unit32 = m_pPictures != nullptr ? m_pPictures->getBitmap(kUnit32Picture) : nullptr;
  if (unit32 == nullptr) return;
  const int i = m_tables.getUnitPicture(weapon);
  const int col = i / 16 + country * 4;
  const int row = i % 16;
  m_unitSheets.drawCell(target, x, y, unit32, RECT{col * kCell, row * kCell, (col + 1) * kCell, (row + 1) * kCell}, transparent);
}
