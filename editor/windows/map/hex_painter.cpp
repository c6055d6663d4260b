// How the map window paints one cell (terrain, river, road, markers, troops, marks) and the label
// texts, always onto the display's composition surface.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "editor/windows/map/map_window.h"
#include "platform/core/rect.h"
#include "platform/gfx/gdi.h"
#include "world/data/names.h"
#include "world/model/label_cover.h"
#include "world/model/sheet_tile.h"

namespace {

// Builds the picture of a hex from sheet tiles laid over each other: terrain, river, road, stored
// and label marks, troops and cell marks. Label texts need a device context on the composition
// surface, so they are written between beginOverlay and endOverlay, which may be nested.
// drawLabelOfCell notes each text in m_drawnLabels, and the outermost endOverlay gives the context
// back before it paints troops and marks again over the hexes the texts cover.
RECT tile(int col, int row, int s) { return RECT{col * s, row * s, (col + 1) * s, (row + 1) * s}; }

}  // namespace

// The cell stores the label's slot plus one, so a cell without a label gives -1 here. Victory
// labels and ordinary ones have separate view flags.
bool KRVMECMapWindow::isLabelShown(int col, int row) const {
  const int slot = m_doc.getCellLabel(col, row) - 1;
  if (slot < 0 || slot >= KRVMECDocument::kLabelSlots || !m_doc.isLabelInUse(slot)) return false;
  const bool victory = m_doc.label(slot).m_kind == KRVCMapLabel::VictoryCondition;
  return victory ? m_doc.viewFlags[4] != 0 : m_doc.viewFlags[3] != 0;
}

void KRVMECMapWindow::drawHex(int x, int y, int col, int row) {
  KRVCHexMask* mask = m_doc.getRedrawMask();
  // Only hexes set in the redraw mask are painted; the bit is read here, not cleared.
  if (!m_pDisplay || !mask || !mask->testBit(col, row)) return;
  const int s = hexSize();
  const bool big = s == 32;
  const int markSheet = big ? kSurfMark32 : kSurfMark16;
  if (!m_doc.isOnMap(col, row)) {
    m_pDisplay->drawTile(x, y, markSheet, tile(2, 0, s));
    return;
  }
  const KRVCMapHex& h = m_doc.hex(col, row);
  const int category = m_doc.landCategory(h.land);
  const bool frame = m_doc.viewFlags[1] != 0;
  drawTerrain(x, y, h, category);
  if (h.lines != 0) {
    // The line bits choose the column and the river kind the row, with the framed set four rows
    // further down. At size 32 a framed deep river lies at 32 + 128 + 32 = 192.
    const int shift = category == KRVCLandDeepRiver ? s : category == KRVCLandFrozenRiver ? 2 * s : 0;
    const int top = s + (frame ? 4 * s : 0) + shift;
    m_pDisplay->drawTile(x, y, big ? kSurfRoad32 : kSurfRoad16, RECT{h.lines * s, top, (h.lines + 1) * s, top + s});
  }
  if (h.roads != 0 && category < 10 && category != KRVCLandPillbox) {
    const int top = frame ? 4 * s : 0;
    m_pDisplay->drawTile(x, y, big ? kSurfRoad32 : kSurfRoad16, RECT{h.roads * s, top, (h.roads + 1) * s, top + s});
  }
  const bool troopsShown = m_doc.viewFlags[2] != 0;
  if (big && troopsShown && m_doc.cell(col, row).storedMark == 1)
    m_pDisplay->drawTile(x + 11, y, kSurfStoredMark, RECT{0, 0, 10, 10});
  if (isLabelShown(col, row)) m_pDisplay->drawTile(x, y, markSheet, tile(1, 0, s));
  if (troopsShown) drawTroops(x, y, col, row);
  drawMarks(x, y, m_doc.map().marks[static_cast<std::size_t>(col + row * m_doc.getWidth())]);
}

void KRVMECMapWindow::drawTerrain(int x, int y, const KRVCMapHex& h, int category) {
  const int s = hexSize();
  const bool big = s == 32;
  int index = h.image;
  // Rivers are drawn over the plain land tile by their connection tiles.
  if (category == KRVCLandRiver || category == KRVCLandDeepRiver) index = 1;
  else if (category == KRVCLandFrozenRiver) index = m_doc.land(m_doc.tables().specialLands.snowfield).image;
  const bool building = category >= 10;
  const int sheet = building ? (big ? kSurfBuild32 : kSurfBuild16) : (big ? kSurfLand32 : kSurfLand16);
  // Building sheets have one row per owner, land sheets one row without the frame and one with it.
  const int sheetRow = building ? h.owner : (m_doc.viewFlags[1] ? 1 : 0);
  // A cell read from a file may name a picture or an owner beyond the sheet, which would draw
  // nothing and leave the previous picture there: the terrain's own picture, unowned, stands in.
  int width = 0, height = 0;
  m_pDisplay->getSurfaceSize(sheet, &width, &height);
  const std::optional<KRVCPoint> shown = terrainTile(index, m_doc.land(h.land).image, sheetRow, s, width, height);
  if (!shown) {
    m_pDisplay->drawTile(x, y, big ? kSurfMark32 : kSurfMark16, tile(2, 0, s));
    return;
  }
  m_pDisplay->drawTile(x, y, sheet, tile(shown->x, shown->y, s));
}

void KRVMECMapWindow::drawTroops(int x, int y, int col, int row) {
  const int s = hexSize();
  const bool big = s == 32;
  const bool stacking = m_doc.isStacking();
  bool occupied[kEditorLayers] = {};
  KRVMECTroopRef shown{};
  bool found = false;
  // Without stacking only layer 0 is in use, so the square is taken from the weapon's domain
  // instead. With stacking the lowest occupied layer gives the unit picture and the others show
  // only as squares.
  for (int layer = 0; layer < (stacking ? kEditorLayers : 1); ++layer) {
    KRVMECTroopRef ref;
    if (!m_doc.getCellTroop(col, row, layer, ref)) continue;
    const KRVCWeapon* w = m_doc.weapon(m_doc.troop(ref.side, ref.slot).m_weapon);
    const int square = stacking ? layer : w ? std::min<int>(w->domain, kEditorLayers - 1) : 0;
    occupied[square] = true;
    if (!found) shown = ref, found = true;
  }
  if (!found) return;
  const KRVCTroop& t = m_doc.troop(shown.side, shown.slot);
  const KRVCWeapon* w = m_doc.weapon(t.m_weapon);
  if (!w) return;
  const int icon = big ? w->unitPicture : w->smallUnitPicture;
  // Pictures run down the sheet, 16 to a column, and each side has 4 columns: picture 37 of side 2
  // is in column 2 + 8 = 10, row 5.
  const int iconCol = icon / 16 + 4 * shown.side, iconRow = icon % 16;
  m_pDisplay->drawTile(x, y, big ? kSurfUnit32 : kSurfUnit16, tile(iconCol, iconRow, s));
  if (!big) return;
  // A troop without strength has no digit in the strip: it shows none.
  const int units = std::min(troopUnits(m_doc, t), 10);
  if (units >= 1) {
    const int top = t.hasFlag(KRVCTroop::Carrying) ? 9 : 0;
    m_pDisplay->drawTile(x + 12, y + 1, kSurfDigits, RECT{(units - 1) * 8, top, units * 8, top + 9});
  }
  for (int i = 0; i < kEditorLayers; ++i)
    if (occupied[i]) m_pDisplay->drawTile(x + 25, y + 6 + 4 * i, kSurfLayerSquares, RECT{4 * i, 0, 4 * i + 4, 4});
}

void KRVMECMapWindow::drawMarks(int x, int y, std::uint16_t cellMarks) {
  const int s = hexSize();
  const int sheet = s == 32 ? kSurfMark32 : kSurfMark16;
  if (cellMarks & 0x1) m_pDisplay->drawTile(x, y, sheet, tile(0, 0, s));
  if (cellMarks & 0x2) m_pDisplay->drawTile(x, y, sheet, tile(3, 0, s));
  if (cellMarks & 0x100) m_pDisplay->drawTile(x, y, sheet, tile(3, 0, s));
}

void KRVMECMapWindow::beginOverlay() {
  // The depth counts even if no display or context is available, so every call needs its
  // endOverlay. Only the outermost call fetches the context.
  if (m_nOverlayDepth++ > 0 || !m_pDisplay) return;
  m_hOverlayDC = m_pDisplay->getSurfaceDC(kSurfComposition);
  if (!m_hOverlayDC) return;
  m_hSavedFont = SelectObject(m_hOverlayDC, m_boldFont.getHandle());
  m_nSavedBkMode = SetBkMode(m_hOverlayDC, TRANSPARENT);
}

void KRVMECMapWindow::endOverlay() {
  if (m_nOverlayDepth == 0 || --m_nOverlayDepth > 0) return;
  if (!m_hOverlayDC || !m_pDisplay) return;
  // The old font and background mode go back before the context is released.
  SelectObject(m_hOverlayDC, m_hSavedFont);
  SetBkMode(m_hOverlayDC, m_nSavedBkMode);
  m_pDisplay->releaseSurfaceDC(kSurfComposition, m_hOverlayDC);
  m_hOverlayDC = nullptr;
  // Drawn once the surface's text context is given back: the pictures go through the display.
  drawTroopsOverLabels();
}

void KRVMECMapWindow::drawTroopsOverLabels() {
  std::vector<DrawnLabel> labels;
  // Taken out by a swap before the checks, so the list is empty for the next pass even when troops
  // are hidden.
  labels.swap(m_drawnLabels);
  if (!m_pDisplay || m_doc.viewFlags[2] == 0) return;
  const int s = hexSize();
  const RECT view{0, 0, clientWidth(), clientHeight()};
  for (const DrawnLabel& label : labels)
    for (const KRVCLabelCover& cover : hexesUnderLabel(label.text, label.x, label.y, s)) {
      const int col = label.col + cover.offset;
      RECT area;
      if (!m_doc.isOnMap(col, label.row) || !IntersectRect(&area, &cover.area, &view)) continue;
      const int x = label.x + cover.offset * s;
      // The clip limits the repaint to the part of the hex under the text and inside the window;
      // it is lifted after each hex so that later drawing is not cut.
      m_pDisplay->setClip(&area);
      drawTroops(x, label.y, col, label.row);
      drawMarks(x, label.y, m_doc.map().marks[static_cast<std::size_t>(col + label.row * m_doc.getWidth())]);
      m_pDisplay->setClip(nullptr);
    }
}

void KRVMECMapWindow::drawLabelOfCell(int x, int y, int col, int row) {
  if (!m_hOverlayDC || !m_doc.isOnMap(col, row) || !isLabelShown(col, row)) return;
  const KRVCMapLabel& label = m_doc.label(m_doc.getCellLabel(col, row) - 1);
  const std::string name(label.m_text, strnlen(label.m_text, sizeof label.m_text));
  const bool victory = label.m_kind == KRVCMapLabel::VictoryCondition;
  const std::string main = victory ? "　" + name + "　" : name;
  const std::string stars = "★" + name + "★";
  const int s = hexSize();
  // The width is reckoned as 7 pixels per byte. A 10-byte name is 70 wide, so in a 32-pixel hex at
  // x 100 it starts at 100 + 16 - 35 = 81.
  const int w = static_cast<int>(main.size()) * 7;
  int tx = x + s / 2 - w / 2;
  // The map's left and right borders in window pixels, worked back from this hex's column. A text
  // that would cross one is pushed inside; the left border is tested first.
  const int leftEdge = x - s * col, rightEdge = x + (m_doc.getWidth() - col) * s;
  if (tx < leftEdge) tx = leftEdge;
  else if (tx + w > rightEdge) tx = rightEdge - w;
  const int ty = y + s / 2 - 7;
  HDC dc = m_hOverlayDC;
  HGDIOBJ font = SelectObject(dc, m_regularFont.getHandle());
  auto text = [&](const std::string& t, int dx, int dy, COLORREF colour) {
    SetTextColor(dc, colour);
    RECT r{tx + dx, ty + dy, tx + w + dx, ty + 14 + dy};
    DrawTextA(dc, t.c_str(), static_cast<int>(t.size()), &r, DT_NOPREFIX);
  };
  // Two dark copies, one pixel off either way, outline the white text. For a victory label the
  // stars are drawn in the owner's colour, and the wide blanks around the name in main leave them
  // visible.
  text(main, 1, 1, PALETTERGB(32, 32, 32));
  text(main, -1, -1, PALETTERGB(32, 32, 32));
  if (victory) text(stars, 0, 0, getCountryColor(std::min<int>(m_doc.hex(col, row).owner, 9)).toColorRef());
  text(main, 0, 0, PALETTERGB(255, 255, 255));
  SelectObject(dc, font);
  // The noted area is one pixel larger on each side, to take in the shifted dark copies.
  m_drawnLabels.push_back(DrawnLabel{RECT{tx - 1, ty - 1, tx + w + 1, ty + 15}, x, y, col, row});
  RECT dirty{std::max(tx, 0), std::max(ty, 0), std::min(tx + w, clientWidth()), std::min(ty + 14, clientHeight())};
  if (dirty.right > dirty.left && dirty.bottom > dirty.top) m_pDisplay->addDirtyRect(dirty);
}
