// The panel's lower half: the status of one troop, of one hex, and the terrain defence line.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "framework/gdi/dc.h"
#include "platform/gfx/gdi.h"
#include "shell/panel/info_panel_window.h"
#include "shell/panel/panel_texts.h"
#include "windows/common/text_cells.h"
#include "windows/common/window_context.h"
#include "world/data/names.h"
#include "world/model/game.h"

namespace {

// Marks the armament rows for which the troop's current pack holds no ammunition.
constexpr COLORREF kPanelGrey = PALETTERGB(128, 128, 128);

// A DC drawing into the back buffer with the 12-pixel font, transparent, white.
class BackBufferPainter {
 public:
  // GDI lets a bitmap be selected into one DC at a time, so while this painter lives no second one
  // can be opened on the same back buffer. That is why drawTroopArea hands its DC, not the bitmap,
  // to drawOrderTarget and drawArmaments.
  explicit BackBufferPainter(HBITMAP back) : m_memory(std::make_unique<qkCMemoryDC>()), m_dc(*m_memory) {
    m_old = SelectObject(m_dc, back);
    m_oldFont = SelectObject(m_dc, getWindowContext().font12());
    SetBkMode(m_dc, TRANSPARENT);
    SetTextColor(m_dc, KRVC_WHITE);
  }
  // Goes on drawing into a DC that another painter has set up.
  explicit BackBufferPainter(HDC dc) : m_borrowed(std::make_unique<qkCDC>(dc)), m_dc(*m_borrowed) {}
  // A painter that made its own DC puts the old bitmap and font back, which frees the back buffer
  // for the next painter. A borrowing one leaves the selections to its lender. This body runs
  // before m_memory is destroyed, so the DC still exists here.
  ~BackBufferPainter() {
    if (!m_memory) return;
    SelectObject(m_dc, m_oldFont);
    SelectObject(m_dc, m_old);
  }
  qkCDC& dc() { return m_dc; }
  // The colour is set on each call, so the colour of one text does not carry over to the next.
  void text(const char* s, int l, int t, int r, int b, COLORREF colour = KRVC_WHITE, UINT align = DT_LEFT) {
    SetTextColor(m_dc, colour);
    drawCellText(m_dc, s, l, t, r, b, align);
  }
  // A missing sheet just leaves its piece out. With transparent set, the black pixels of the sheet
  // are skipped and the background shows through.
  void piece(const std::shared_ptr<const qkCBitmap>& sheet, int sx, int sy, int w, int h, int x, int y, bool transparent) {
    if (!sheet) return;
    if (transparent) m_dc.drawBitmapTransparent(x, y, sheet->getHandle(), RECT{sx, sy, sx + w, sy + h}, RGB(0, 0, 0));
    else m_dc.drawBitmap(x, y, sheet->getHandle(), RECT{sx, sy, sx + w, sy + h});
  }

 private:
  std::unique_ptr<qkCMemoryDC> m_memory;
  std::unique_ptr<qkCDC> m_borrowed;
  // Must stay declared after both pointers: members are initialised in declaration order, and this
  // reference is bound to the object that one of the two has just received.
  qkCDC& m_dc;
  HGDIOBJ m_old = nullptr;
  HGDIOBJ m_oldFont = nullptr;
};

}  // namespace

// Stores the selection, reduces it to no troop (list -1) when it is invalid or hidden from the
// viewer, then redraws. The fields are settled before the bitmaps are checked, so getShownTroop
// has its answer even while there is no back buffer.
void KRVCInfoPanelWindow::showTroop(int list, int troop) {
  m_noCountry = list;
  m_noTroop = troop;
  // A negative list passes this test, as it already stands for no troop. The troop count is asked
  // only for lists 0 to 99.
  if (list >= 100 || (list >= 0 && troop >= m_world.getTroopCount(list)) || (list >= 0 && !KRVCGame::isValidListCode(list))) {
    m_noCountry = -1;
    m_noTroop = 0;
  }
  if (m_noCountry >= 0) {
    const KRVCTroop* t = m_world.findTroop(m_noCountry, m_noTroop);
    // Holds one bit per side. With a mask of 5 (sides 0 and 2) a troop of side 2 is accepted at
    // once; for side 1 the shift gives 2, whose lowest bit is clear, so the troop must pass the
    // tests below.
    const int viewer = m_world.getGameStatus().m_viewerMask;
    const int side = KRVCGame::countryOfList(m_noCountry);
    if (t == nullptr) {
      m_noCountry = -1, m_noTroop = 0;
    } else if ((viewer >> side & 1) == 0) {
      // A troop of another side that is stored or carried is dropped without asking whether it can
      // be seen.
      const bool aboard = t->hasFlag(KRVCTroop::Stored) || t->hasFlag(KRVCTroop::Carried);
      if (aboard || !m_world.isTroopVisibleLocked(viewer, m_noCountry, m_noTroop)) m_noCountry = -1, m_noTroop = 0;
    }
  }
  if (!m_pBack || !m_pTroopBackground) return;
  // Restoring the background first wipes the previous troop's text. With no troop selected
  // drawTroopArea returns at once, and the blank area is the wanted result.
  copyCutOut(m_pTroopBackground.get(), 253);
  drawTroopArea();
  invalidate(0, 253, m_nWidth, 564);
}

void KRVCInfoPanelWindow::drawTroopArea() {
  if (m_noCountry == -1) return;
  const KRVCTroop* found = m_world.findTroop(m_noCountry, m_noTroop);
  const KRVCGameTables* tables = m_world.getGameTables();
  // m_weapon is an index read from the troop, so it is checked before the table is used.
  // drawOrderTarget and drawArmaments don't test the table pointer again; they rely on this line.
  if (found == nullptr || found->m_inUse == 0 || tables == nullptr || found->m_weapon >= tables->weapons.size()) return;
  const KRVCTroop& t = *found;
  const KRVCWeapon& w = tables->weapons[t.m_weapon];
  const int side = KRVCGame::countryOfList(m_noCountry);
  // A pack number above 3 falls back to pack 0 for the values. The tabs compare the raw number
  // instead, so in that case none of them is marked as current.
  const int pack = t.m_pack < 4 ? t.m_pack : 0;
  BackBufferPainter p(m_pBack->getHandle());
  char text[96];
  // Header.
  p.text(t.m_name, 12, 260, 204, 272);
  p.text(w.name, 12, 280, 204, 292);
  // Picture block.
  p.piece(m_pPanelSheet, 500 + 40 * w.domain, 76, 40, 40, 8, 296, false);
  m_world.drawWeaponPicture(p.dc(), 12, 300, side, t.m_weapon, true);
  // The lower 32 bits are the number drawn on the picture. The digit cells start at 1 and are 8
  // pixels wide, so 7 is cut from x 48 and a count of 0 draws nothing.
  const int units = static_cast<int>(t.getUnitsAndRemainder() & 0xFFFFFFFFu);
  if (units >= 1) p.piece(m_pNumbers, 8 * (units - 1), t.hasFlag(KRVCTroop::Carrying) ? 9 : 0, 8, 9, 24, 301, true);
  // Class and rank.
  p.piece(m_pCategory, 16 * w.getIconCode(tables->weapons), 16 * (side + 1), 16, 16, 84, 296, false);
  p.text(getUnitClassName(w.unitClass), 104, 300, 188, 312);
  // The rank cells run from right to left in the sheet: rank 0 is at x 544, rank 3 at x 496.
  p.piece(m_pPanelSheet, 16 * (34 - t.getRank()), 16, 16, 16, 84, 316, false);
  // The bar is 100 pixels wide, one per point. At 30 the first 30 pixels come from the filled
  // strip and the other 70, starting at x 134, from the empty one. The clamp keeps both widths
  // from going negative.
  const int progress = std::clamp(t.getRankProgress(), 0, 100);
  p.piece(m_pPanelSheet, 352, 32, progress, 12, 104, 318, false);
  if (progress < 100) p.piece(m_pPanelSheet, 352, 44, 100 - progress, 12, 104 + progress, 318, false);
  // Numbers.
  const int maxUnits = w.unitsPerTroop;
  const int shownUnits = t.getUnits();
  std::snprintf(text, sizeof text, "%2d", shownUnits);
  p.text(text, 40, 340, 52, 352, statusColour(shownUnits, maxUnits));
  std::snprintf(text, sizeof text, "/%2d", maxUnits);
  p.text(text, 52, 340, 70, 352);
  const int maxFuel = w.packs[pack].fuelCapacity;
  // A ship's fuel has four digits: they grow leftwards from the cell's right edge and the maximum
  // runs on past its cell, where clipped to the cells 2000/2000 read 200/200.
  std::snprintf(text, sizeof text, "%3d", t.m_fuel);
  p.text(text, 108, 340, 126, 352, statusColour(t.m_fuel, maxFuel), DT_RIGHT | DT_NOCLIP);
  std::snprintf(text, sizeof text, "/%3d", maxFuel);
  p.text(text, 126, 340, 150, 352, KRVC_WHITE, DT_LEFT | DT_NOCLIP);
  if (m_world.isRuleOn(KRVCGame::kRuleFatigue)) {
    std::snprintf(text, sizeof text, "%2d", t.m_fatigue);
    p.text(text, 188, 340, 200, 352, t.m_fatigue == 50 ? KRVC_RED : KRVC_WHITE);
  } else {
    p.text("--", 188, 340, 200, 352);
  }
  std::snprintf(text, sizeof text, "%2d", w.packs[pack].movePoints);
  p.text(text, 76, 360, 88, 372);
  std::snprintf(text, sizeof text, "%2d", w.packs[pack].fastMovePoints);
  p.text(text, 176, 360, 188, 372);
  // Indicators.
  p.piece(m_pPanelSheet, t.m_jammedBy != 0 ? 408 : 352, 16, 56, 16, 40, 376, false);
  // A cell of 0, 0 means that there is no action icon to draw.
  int cx = 0, cy = 0;
  t.getActionIconCell(cx, cy);
  if (cx != 0 || cy != 0) p.piece(m_pPanelSheet, cx, cy, 64, 16, 140, 376, false);
  // Order line and target.
  const KRVCTroopOrderLine line = describeTroopOrder(t, w);
  if (line.kind == KRVCTroopOrderLine::Production) p.text(line.text.c_str(), 12, 420, 180, 432);
  if (line.kind == KRVCTroopOrderLine::Order) drawOrderTarget(p.dc(), t, line);
  drawArmaments(p.dc(), t, w);
}

// Writes the target's picture and coordinates, and in the text line either the order's own text
// or, if that is empty, the name of the target. It draws into the caller's DC.
void KRVCInfoPanelWindow::drawOrderTarget(HDC dc, const KRVCTroop& t, const KRVCTroopOrderLine& line) {
  const KRVCGameTables* tables = m_world.getGameTables();
  BackBufferPainter p(dc);
  char text[96];
  if (!line.text.empty()) p.text(line.text.c_str(), 12, 420, 180, 432);
  std::string targetText;
  int targetCol = 0, targetRow = 0;
  int targetList = -1, targetIndex = 0;
  // With a troop as target the position is where that troop stands now, not a position stored in
  // the command.
  if (t.getCommandTargetTroop(targetList, targetIndex) != 0) {
    const KRVCTroop& target = m_world.getTroop(targetList, targetIndex);
    targetText = target.m_name;
    targetCol = target.m_col, targetRow = target.m_row;
    // The remainder folds list codes 100 apart onto the same row of the sheet: 103 and 3 both take
    // row 4, at y 64.
    if (target.m_weapon < tables->weapons.size())
      p.piece(m_pCategory, 16 * tables->weapons[target.m_weapon].getIconCode(tables->weapons), 16 * (targetList % 100 + 1), 16, 16, 68,
              396, false);
  } else {
    // Codes 7 and 8 keep their destination in the two arguments; the other codes use the target
    // fields.
    const int code = t.m_command.code;
    targetCol = code == 7 || code == 8 ? t.m_command.argument1 : t.m_command.targetCol;
    targetRow = code == 7 || code == 8 ? t.m_command.argument2 : t.m_command.targetRow;
    // A position off the map has no land to look up, so name and picture stay empty, but the
    // coordinates are still written below.
    if (m_world.isOnMap(targetCol, targetRow)) {
      const int landIndex = m_world.getCell(targetCol, targetRow).m_land;
      if (landIndex < static_cast<int>(tables->lands.size())) {
        const KRVCLand& land = tables->lands[landIndex];
        // strnlen stops at the end of the array, so a name that fills it completely needs no
        // terminating zero.
        targetText = std::string(land.name, strnlen(land.name, sizeof land.name));
        if (land.category >= KRVCLandStructure) {
          // The building pointer is used only while the lock is held, and just the owner number
          // leaves the lambda. Without a building, row 0 of the sheet is used.
          const int owner = m_world.readLocked([&] {
            const KRVCBuilding* building = m_world.findBuildingAt(targetCol, targetRow);
            return building ? int{building->m_owner} : 0;
          });
          p.piece(m_pLand16Build, 16 * land.image, 16 * owner, 16, 16, 68, 396, true);
        } else {
          p.piece(m_pLand16Base, 16 * land.image, 16, 16, 16, 68, 396, true);
        }
      }
    }
  }
  if (line.text.empty()) p.text(targetText.c_str(), 12, 420, 204, 432);
  std::snprintf(text, sizeof text, "X:%03d, Y:%03d", targetCol, targetRow);
  p.text(text, 88, 400, 160, 412);
}

void KRVCInfoPanelWindow::drawArmaments(HDC dc, const KRVCTroop& t, const KRVCWeapon& w) {
  const KRVCGameTables* tables = m_world.getGameTables();
  BackBufferPainter p(dc);
  const int pack = t.m_pack < 4 ? t.m_pack : 0;
  char text[32];
  for (int i = 0; i < 5; ++i) {
    if (!w.hasArmament(i)) continue;
    // The row depends on the slot number, not on how many slots were drawn, so a missing armament
    // leaves a gap: slot 3 is at y 512 in any case.
    const int y = 464 + 16 * i;
    // This is the amount the pack provides for, the maximum against which the remaining ammunition
    // is coloured below.
    const int count = w.packs[pack].ammunition[i];
    const bool loaded = count != 0;
    const COLORREF plain = loaded ? KRVC_WHITE : kPanelGrey;
    p.text(w.getSlotName(i), 12, y, 108, y + 12, plain);
    const int flags = w.getSlotArmamentFlags(i);
    // The test for both bits has to come first, since a slot with 0x18 would also pass the test
    // for 0x08 alone.
    const char* use = (flags & 0x18) == 0x18 ? "全" : (flags & 0x08) ? "攻" : (flags & 0x10) ? "防" : "";
    p.text(use, 116, y, 128, y + 12, plain);
    if (flags & 0x40) p.text("Ｅ", 128, y, 140, y + 12, plain);
    const int type = w.getSlotArmamentType(i, tables->weapons);
    if (type == 5 || type == 10) std::snprintf(text, sizeof text, "--");
    else std::snprintf(text, sizeof text, "%2d", w.getSlotRange(i));
    p.text(text, 148, y, 160, y + 12, plain);
    const int ammo = t.getAmmo(i);
    // The order matters: a slot the pack does not supply shows dashes, an empty one shows NG
    // whatever its reload counter says, and only then does the counter choose between OK and the
    // remaining count.
    if (!loaded) p.text("--", 163, y, 175, y + 12, plain);
    else if (ammo == 0) p.text("NG", 163, y, 175, y + 12, KRVC_RED);
    else if (t.getReloadCounter(i) == 0) p.text("OK", 163, y, 175, y + 12);
    else {
      std::snprintf(text, sizeof text, "%2d", t.getReloadCounter(i));
      p.text(text, 163, y, 175, y + 12, KRVC_ORANGE);
    }
    std::snprintf(text, sizeof text, "%2d", ammo);
    // Grey is chosen here because statusColour would return red for 0 of 0.
    p.text(text, 188, y, 200, y + 12, loaded ? statusColour(ammo, count) : kPanelGrey);
  }
  // Pack tabs.
  for (int k = 0; k < 4; ++k)
    if (w.isPackUsable(k)) p.piece(m_pPanelSheet, 192 + 40 * k, k == t.m_pack ? 56 : 40, 40, 16, 16 + 48 * k, 544, false);
}

// Remembers the hex for showDefence as well, whose line lies inside this area but is not written
// by drawHexArea.
void KRVCInfoPanelWindow::showHex(int col, int row) {
  m_nShownCol = col;
  m_nShownRow = row;
  if (!m_pBack || !m_pHexBackground || !m_pPanelSheet) return;
  copyCutOut(m_pHexBackground.get(), 565);
  drawHexArea();
  invalidate(0, 565, m_nWidth, 672);
}

void KRVCInfoPanelWindow::drawHexArea() {
  const int col = m_nShownCol, row = m_nShownRow;
  const KRVCGameTables* tables = m_world.getGameTables();
  // Column -1 stands for no hex. The map test must precede getCell, and the land index is checked
  // before it is used on the table.
  if (col == -1 || tables == nullptr || !m_world.isOnMap(col, row)) return;
  const int landIndex = m_world.getCell(col, row).m_land;
  if (landIndex >= static_cast<int>(tables->lands.size())) return;
  const KRVCLand& land = tables->lands[landIndex];
  // The hex's building and pillbox are copied under the world's lock: the lists may grow meanwhile.
  std::optional<KRVCBuilding> building;
  int pillboxDurability = 0;
  m_world.readLocked([&] {
    // The building number counts from 1 and 0 means none, so building 1 is element 0 of the list.
    const int b = m_world.getOccupancy(col, row).m_building;
    const auto& buildings = m_world.getBuildings();
    if (b > 0 && b <= static_cast<int>(buildings.size())) building = buildings[b - 1];
    const int pillbox = m_world.findPillbox(col, row);
    if (pillbox >= 0) pillboxDurability = m_world.getPillboxes()[pillbox].m_durability;
  });
  BackBufferPainter p(m_pBack->getHandle());
  char text[64];
  const std::string name(land.name, strnlen(land.name, sizeof land.name));
  p.text(name.c_str(), 40, 572, 136, 584, KRVC_WHITE, DT_CENTER);
  // The income is a value of the land type, but it is written only where a building really stands
  // on the hex.
  if (building) std::snprintf(text, sizeof text, "%4d", land.income);
  else std::snprintf(text, sizeof text, " --");
  p.text(text, 176, 572, 200, 584);
  if (building) p.piece(m_pLand32Build, 32 * land.image, 32 * building->m_owner, 32, 32, 12, 592, true);
  else p.piece(m_pLand32Base, 32 * land.image, 0, 32, 32, 12, 592, true);
  std::snprintf(text, sizeof text, "X:%03d，Y:%03d", col, row);
  p.text(text, 60, 652, 132, 664);
  if (building) {
    std::snprintf(text, sizeof text, "%d/%d/%d/%d/%d", land.layerReach[0], land.layerReach[1], land.layerReach[2], land.layerReach[3],
                  land.layerReach[4]);
    p.text(text, 104, 592, 176, 604);
    std::snprintf(text, sizeof text, "%3d/%3d", building->m_occupation, land.occupationStrength);
    p.text(text, 84, 632, 126, 644, KRVC_WHITE, DT_CENTER);
    std::snprintf(text, sizeof text, "%3d/%3d", building->m_durability, land.durability);
    p.text(text, 160, 632, 202, 644, KRVC_WHITE, DT_CENTER);
  } else {
    p.text("-/-/-/-/-", 104, 592, 176, 604);
    // A pillbox hex without a building still shows its durability. If no pillbox was found there,
    // the current value stays 0.
    if (land.category == KRVCLandPillbox) {
      std::snprintf(text, sizeof text, "%3d/%3d", pillboxDurability, land.durability);
      p.text(text, 160, 632, 202, 644, KRVC_WHITE, DT_CENTER);
    }
  }
}

// Rewrites just the defence line for the troop and hex shown now. The hex background sits at y
// 565, so its row 47 belongs at 612. The strip is wiped and invalidated even when no text follows,
// which removes a line that no longer applies.
void KRVCInfoPanelWindow::showDefence(bool ownHexOnly) {
  if (!m_pBack || !m_pHexBackground) return;
  m_pBack->copyFrom(104, 612, m_pHexBackground->getHandle(), RECT{104, 47, 200, 59});
  const KRVCGameTables* tables = m_world.getGameTables();
  const KRVCTroop* t = m_noCountry >= 0 ? m_world.findTroop(m_noCountry, m_noTroop) : nullptr;
  // With ownHexOnly set, the line appears only while the shown hex is the one the troop stands on.
  if (tables && t && t->m_inUse && m_nShownCol != -1 && m_world.isOnMap(m_nShownCol, m_nShownRow) &&
      t->m_weapon < tables->weapons.size() && (!ownHexOnly || (t->m_col == m_nShownCol && t->m_row == m_nShownRow))) {
    const int moveType = tables->weapons[t->m_weapon].moveType;
    const int landIndex = m_world.getCell(m_nShownCol, m_nShownRow).m_land;
    // Both numbers index the avoidance value below, so both are bounded first.
    if (landIndex < static_cast<int>(tables->lands.size()) && moveType < KRVC_MOVE_TYPE_COUNT) {
      BackBufferPainter p(m_pBack->getHandle());
      p.text(getMoveTypeName(moveType), 104, 612, 176, 624);
      char text[16];
      std::snprintf(text, sizeof text, "%3d%%", tables->lands[landIndex].avoidance[moveType]);
      p.text(text, 176, 612, 200, 624);
    }
  }
  invalidate(104, 612, 200, 624);
}
