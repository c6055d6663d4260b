/*
 * Implements the picture buttons of the tool window: each setter turns document data into a sheet
 * cell and puts that cell into the button's normal picture. The 32-pixel previews load a fresh
 * picture through showFramedCell(), while the 16-pixel layer marker keeps one bitmap and draws
 * over it. No setter repaints, so the caller must invalidate the button afterwards.
 */
#include "editor/windows/tools/picture_buttons.h"

#include "editor/document/document.h"
#include "editor/windows/tools/editor_pictures.h"
#include "framework/gdi/dc.h"
#include "platform/win32.h"
#include "world/data/data_path.h"

KRVMECPictureButton::KRVMECPictureButton(qkCWindow* parent, UINT id, int x, int y, int width, int height)
    : qkCBitmapButton(parent, id, WS_TABSTOP | BS_OWNERDRAW) {
  createInRect(x, y, width, height);
  EnableWindow(m_hWnd, FALSE);
}

int KRVMECPictureButton::onMessage(qkCMessage& msg) {
  if (msg.message == WM_SHOWWINDOW && msg.wParam == 1) {
    // A click made before the picture appeared must not reach what lies under it afterwards.
    MSG pending;
    // The null window handle makes this discard the queued mouse messages of all windows of the
    // thread, not just the button's.
    while (PeekMessageA(&pending, nullptr, WM_MOUSEFIRST, 0x209, PM_REMOVE)) {
    }
  }
  return qkCControl::onMessage(msg);
}

void KRVMECPictureButton::showFramedCell(const char* sheet, int left, int top) {
  std::string path = makeDataPath(sheet, KRVCDataFolderBitmap);
  RECT rect{left, top, left + 32, top + 32};
  std::unique_ptr<qkCBitmap> image = loadImage(path.c_str(), &rect);
  // When the image cannot be loaded, the previous picture stays.
  if (!image) return;
  replace(m_pNormal, std::move(image));
  m_imageRect = RECT{0, 0, 32, 32};
  qkCMemoryDC dc;
  HGDIOBJ previous = SelectObject(dc, m_pNormal->getHandle());
  dc.frameRect(1, 1, 30, 30, PALETTERGB(255, 255, 255));
  SelectObject(dc, previous);
}

KRVMECTerrainPreview::KRVMECTerrainPreview(qkCWindow* parent, const KRVMECDocument& document, UINT id, int x, int y)
    : KRVMECPictureButton(parent, id, x, y, 32, 32), m_document(document) {}

// For a building, image 2 of owner 3 is the cell at left 64, top 96.
void KRVMECTerrainPreview::setTerrain(int owner, int land, int image) {
  // Everything below the buildings, the structure category included, has one picture for all owners.
  if (m_document.landCategory(land) < KRVCLandCapital) showFramedCell("land32_base.bmp", image * 32, 0);
  else showFramedCell("land32_build.bmp", image * 32, owner * 32);
}

// In the first sheet a side takes four columns of 16 icons: icon 37 of side 2 gives left (2 + 8) *
// 32 = 320 and top 5 * 32 = 160. Icons from 100 on lie in one row and ignore the side: 103 gives
// left 96.
KRVMECUnitCell unitCell32(int mapIcon, int side) {
  if (mapIcon < 100) return {"unit32.bmp", (mapIcon / 16 + 4 * side) * 32, (mapIcon % 16) * 32};
  return {"minkan32.bmp", (mapIcon - 100) * 32, 0};
}

KRVMECTroopPreview::KRVMECTroopPreview(qkCWindow* parent, const KRVMECDocument& document, UINT id, int x, int y)
    : KRVMECPictureButton(parent, id, x, y, 32, 32), m_document(document) {}

void KRVMECTroopPreview::setTroop(int side, int weaponIndex) {
  const KRVCWeapon* weapon = m_document.weapon(weaponIndex);
  if (!weapon) return;
  KRVMECUnitCell cell = unitCell32(weapon->unitPicture, side);
  showFramedCell(cell.sheet, cell.left, cell.top);
}

// The bitmap is created without a defined content, so clear() or setTroop() must run before the
// first paint.
KRVMECLayerMarker::KRVMECLayerMarker(qkCWindow* parent, const KRVMECDocument& document, UINT id, int x, int y)
    : KRVMECPictureButton(parent, id, x, y, 16, 16), m_document(document) {
  qkCWindowDC windowDc(m_hWnd);
  auto image = std::make_unique<qkCBitmap>();
  image->createCompatible(windowDc, 16, 16);
  replace(m_pNormal, std::move(image));
  m_imageRect = RECT{0, 0, 16, 16};
}

void KRVMECLayerMarker::setTroop(int side, int weaponIndex) {
  const KRVCWeapon* weapon = m_document.weapon(weaponIndex);
  if (!weapon || !m_pNormal) return;
  qkCMemoryDC dc;
  HGDIOBJ previous = SelectObject(dc, m_pNormal->getHandle());
  // The sheet index is side + 1, so side 0 uses index 1.
  drawSheetCell(dc, 0, 0, "category.bmp", weapon->getIconCode(m_document.tables().weapons), side + 1, 16, 16);
  SelectObject(dc, previous);
}

// Gives an empty layer its look: a white square with a dark frame, covering the icon drawn before.
void KRVMECLayerMarker::clear() {
  if (!m_pNormal) return;
  qkCMemoryDC dc;
  HGDIOBJ previous = SelectObject(dc, m_pNormal->getHandle());
  dc.fillRect(0, 0, 15, 15, PALETTERGB(255, 255, 255));
  dc.frameRect(0, 0, 15, 15, PALETTERGB(32, 32, 32));
  SelectObject(dc, previous);
}
