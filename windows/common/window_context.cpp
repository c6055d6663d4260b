/*
 * Gives the shared windows one place to reach the data tables, fonts, picture sheets and
 * open-dialog count. A global pointer names the current context, which must be set before a window
 * asks for it. Sheet objects carry a path or a bitmap handle, and drawing through them goes either
 * to the shared sheet store or straight to the bitmap. Saving catches file errors here and turns
 * them into a shown message and a false result.
 */
#include "windows/common/window_context.h"

#include <cassert>

#include "framework/base/error.h"
#include "framework/control/skin/skin_button.h"
#include "platform/core/message_box.h"
#include "windows/common/text_cells.h"
#include "world/data/data_path.h"

namespace {
KRVCWindowContext* g_pContext = nullptr;

std::string skinSheetPath(const char* sheet) { return makeDataPath(sheet, KRVCDataFolderBitmap); }
}  // namespace

KRVCWindowContext& getWindowContext() {
  assert(g_pContext != nullptr);
  return *g_pContext;
}

void setWindowContext(KRVCWindowContext* context) { g_pContext = context; }

// The tables are kept by reference and must outlive the context.
KRVCWindowContext::KRVCWindowContext(KRVCGameTables& tables, std::atomic<std::int32_t>* openDialogs)
    : m_tables(tables), m_pOpenDialogs(openDialogs), m_font12(12, 400), m_font14(14, 400) {
  m_weaponList.build(tables.weapons);
  // The skinned buttons of every window find their sheets in the program's bitmap folder.
  qkCSkinButton::setSheetPath(skinSheetPath);
}

KRVCWindowContext::~KRVCWindowContext() {
  // Only the current context clears the pointer, so destroying another one leaves the current one
  // in place.
  if (g_pContext == this) g_pContext = nullptr;
}

void KRVCWindowContext::addOpenDialog(int delta) {
  // The counter is atomic, so changes from two threads are not lost. Each +1 needs its -1.
  if (m_pOpenDialogs) *m_pOpenDialogs += delta;
}

int KRVCWindowContext::showMessageBox(HWND owner, const char* text, const char* caption, UINT type) {
  // MessageBoxA returns only once the box is answered, so the count stays raised for as long as it
  // is shown.
  addOpenDialog(1);
  int answer = MessageBoxA(owner, text, caption, type);
  addOpenDialog(-1);
  return answer;
}

bool KRVCWindowContext::saveRuleSet(int index) {
  try {
    m_tables.ruleSets.saveRuleSet(m_tables.getFolder(), index);
    return true;
  } catch (qkCError* error) {
    // The error is thrown as a pointer, so the catcher deletes it, after the report has used it.
    error->report(nullptr, nullptr);
    delete error;
    return false;
  }
}

bool KRVCWindowContext::saveUserProductTypes() {
  std::string path;
  makeDataPathIn(path, m_tables.getFolder(), "productutype.dat", KRVCDataFolderProgram);
  try {
    m_tables.products.saveUserProductTypes(path.c_str());
    return true;
  } catch (qkCError* error) {
    error->report(nullptr, nullptr);
    delete error;
    return false;
  }
}

// Filter 3 means type id 2. Apart from 0, the value must be a valid id plus 1, as it is not
// checked here.
const KRVCProductType* KRVCWindowContext::filterType(int filter) const {
  if (filter == 0) return nullptr;
  return &m_tables.products.getProductType(filter - 1);
}

HFONT KRVCWindowContext::font12() { return m_font12; }
HFONT KRVCWindowContext::font14() { return m_font14; }

std::string KRVCWindowContext::bitmapPath(const char* fileName) const {
  std::string path;
  makeDataPathIn(path, m_tables.getFolder(), fileName, KRVCDataFolderBitmap);
  return path;
}

// The path comes from the virtual bitmapPath, so an override also redirects the sheets below.
KRVCWindowSheet KRVCWindowContext::sheet(const char* fileName) { return KRVCWindowSheet(m_sheets, bitmapPath(fileName)); }

KRVCWindowSheet KRVCWindowContext::categorySheet() { return sheet("category.bmp"); }
KRVCWindowSheet KRVCWindowContext::panelSheet() { return sheet("panel_btn.bmp"); }
KRVCWindowSheet KRVCWindowContext::sideMarkSheet() { return sheet("cmark18_14.bmp"); }
KRVCWindowSheet KRVCWindowContext::terrainSheet16(bool buildings) { return sheet(buildings ? "land16_build.bmp" : "land16_base.bmp"); }

void KRVCWindowSheet::copyPiece(HDC dc, int sx, int sy, int w, int h, int x, int y) const { draw(dc, sx, sy, w, h, x, y, false); }

void KRVCWindowSheet::copyPieceTransparent(HDC dc, int sx, int sy, int w, int h, int x, int y) const {
  draw(dc, sx, sy, w, h, x, y, true);
}

// A shared sheet is asked by its path, while an own bitmap counts as readable when its handle is
// not null.
bool KRVCWindowSheet::canRead() const { return m_pShared ? m_pShared->canRead(m_path) : m_own != nullptr; }

// Rectangles exclude their right and bottom edges, hence sx + w and sy + h. The leading :: picks
// the free functions; without it the name would find this class's own members, which take no
// bitmap.
void KRVCWindowSheet::draw(HDC dc, int sx, int sy, int w, int h, int x, int y, bool transparent) const {
  if (m_pShared) {
    m_pShared->drawPiece(dc, x, y, m_path, RECT{sx, sy, sx + w, sy + h}, transparent);
  } else if (transparent) {
    ::copyPieceTransparent(dc, m_own, sx, sy, w, h, x, y);
  } else {
    ::copyPiece(dc, m_own, sx, sy, w, h, x, y);
  }
}
