/*
 * Hands out fonts and sheet bitmaps held in function-local statics, so callers only borrow them
 * and must not delete them.
 */
#include "editor/windows/tools/editor_pictures.h"

#include <map>
#include <memory>
#include <string>

#include "framework/base/error.h"
#include "framework/gdi/dc.h"
#include "world/data/data_path.h"

HFONT editorFont(KRVMECFont font) {
  static qkCFont regular14(14, 400, "ＭＳ ゴシック");
  static qkCFont regular12(12, 400, "ＭＳ ゴシック");
  return font == KRVMECFont::Regular14 ? regular14.getHandle() : regular12.getHandle();
}

qkCBitmap* editorSheet(const char* fileName) {
  static std::map<std::string, std::unique_ptr<qkCBitmap>> sheets;
  auto found = sheets.find(fileName);
  // A failed load is stored as a null entry, so it is found here and the file is not tried again.
  if (found != sheets.end()) return found->second.get();
  auto sheet = std::make_unique<qkCBitmap>();
  try {
    sheet->loadFile(makeDataPath(fileName, KRVCDataFolderBitmap).c_str());
  } catch (qkCError* error) {
    delete error;
  }
  if (!sheet->getHandle()) sheet.reset();
  return (sheets[fileName] = std::move(sheet)).get();
}

void drawSheetCell(HDC dc, int x, int y, const char* sheet, int column, int row, int w, int h) {
  qkCBitmap* bitmap = editorSheet(sheet);
  if (!bitmap) return;
  qkCDC target(dc);
  // Column 2, row 1 of a sheet of 16 x 16 cells is the rectangle (32, 16, 48, 32).
  target.drawBitmap(x, y, bitmap->getHandle(), RECT{column * w, row * h, column * w + w, row * h + h});
}
