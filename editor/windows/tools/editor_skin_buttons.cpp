/*
 * Cuts the pictures of skinned buttons out of sheets by column and row. Both classes describe
 * their cells to the base class through loadCells; the four-state button loads one more picture
 * itself and chooses among the four in drawItem.
 */
#include "editor/windows/tools/editor_skin_buttons.h"

#include <cstring>

#include "framework/gdi/dc.h"
#include "world/data/data_path.h"

namespace {

// cellAt(2, 1, 26, 26) gives (52, 26, 78, 52).
RECT cellAt(int column, int row, int w, int h) { return RECT{column * w, row * h, column * w + w, row * h + h}; }

}  // namespace

qkCSkinFourStateButton::qkCSkinFourStateButton(qkCWindow* parent, const char* sheet, int size, int column, UINT id,
                                               int x, int y)
    : qkCSkinButton(parent, id, x, y, size, size) {
  qkSkinCells cells;
  cells.sheet = sheet;
  cells.width = cells.height = size;
  cells.normal = cellAt(column, 0, size, size);
  cells.pressed = cellAt(column, 1, size, size);
  cells.disabled = cellAt(column, 2, size, size);
  loadCells(cells);
  if (m_pNormal) {
    std::string path = makeDataPath(sheet, KRVCDataFolderBitmap);
    RECT both = cellAt(column, 3, size, size);
    // release() passes ownership to the raw pointer, which the destructor deletes.
    m_pDisabledPressed = loadImage(path.c_str(), &both).release();
  }
}

qkCSkinFourStateButton::~qkCSkinFourStateButton() { delete m_pDisabledPressed; }

void qkCSkinFourStateButton::drawItem(DRAWITEMSTRUCT* item) {
  if (!item || !m_pNormal) return;
  // A latched button looks pressed even while the mouse does not hold it down.
  const bool pressed = (item->itemState & ODS_SELECTED) || m_bLatched;
  qkCBitmap* image;
  if (item->itemState & ODS_DISABLED) image = pressed ? m_pDisabledPressed : m_pDisabled;
  else image = pressed ? m_pPressed : m_pNormal;
  // If the chosen picture is missing, nothing is drawn and m_pCurrent keeps its value.
  if (!image) return;
  qkCDC dc(item->hDC);
  dc.drawBitmap(0, 0, image->getHandle(), m_imageRect);
  m_pCurrent = image;
}

KRVMECHeaderButton::KRVMECHeaderButton(qkCWindow* parent, const char* sheet, int width, int column, UINT id, int x, int y)
    : qkCSkinButton(parent, id, x, y, width, 20) {
  loadCells(cells(sheet, width, column));
}

qkSkinCells KRVMECHeaderButton::cells(const char* sheet, int width, int column) {
  qkSkinCells c;
  c.sheet = sheet;
  c.width = width;
  c.height = 20;
  c.normal = cellAt(column, 0, width, 20);
  c.pressed = cellAt(column, 1, width, 20);
  // The comparison is exact, so the sheet name must be passed in this very spelling to get its
  // disabled row.
  c.disabled = std::strcmp(sheet, "btn55x20.bmp") == 0 ? cellAt(column, 2, width, 20) : c.pressed;
  return c;
}
