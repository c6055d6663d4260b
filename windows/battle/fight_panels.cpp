/*
 * Draws one side of a fight from its entry in the combat record, each function looking the troop
 * and weapon up afresh, so no state is kept between calls. The side gives the column and the slot
 * gives the row, through the header's two helpers. Sheets, the weapon list and the pictures'
 * pieces come from the window context. A missing weapon ends a row early, while the header falls
 * back to question marks.
 */
#include "windows/battle/fight_panels.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "windows/common/text_cells.h"
#include "windows/common/window_context.h"
#include "world/data/names.h"
#include "world/model/game.h"

// The header's extern declarations give these constants external linkage; a namespace-scope const
// would otherwise stay local to this file.
const char* const kHiddenName = "？？？？？？？？";
const char* const kHiddenClass = "？？？？？？";
const char* const kHiddenStrength = "??";

// The result points into the context's own weapon list, so don't free it; a negative or too large
// index gives null.
const KRVCWeapon* fightWeapon(const KRVCGame&, int weapon) {
  const auto& weapons = getWindowContext().weapons();
  if (weapon < 0 || weapon >= static_cast<int>(weapons.size())) return nullptr;
  return &weapons[weapon];
}

void drawFightHeader(HDC dc, const KRVCGame& game, const KRVCCombatRecordData& record, int side, bool visible) {
  const KRVCCombatant& e = record.entries[side];
  const int x0 = fightColumn(side);
  const KRVCTroop* troop = e.list >= 0 ? game.findTroop(e.list, e.troop) : nullptr;
  const KRVCWeapon* weapon = fightWeapon(game, e.weapon);
  // A troop or weapon that can't be found is shown like a hidden one, so the code below may
  // dereference both.
  if (!visible || troop == nullptr || weapon == nullptr) {
    drawCellText(dc, kHiddenName, x0 + 96, 12, x0 + 288, 24);
    drawCellText(dc, kHiddenName, x0 + 96, 30, x0 + 288, 42);
    drawCellText(dc, kHiddenClass, x0 + 64, 52, x0 + 160, 64);
    drawCellText(dc, kHiddenStrength, x0 + 276, 52, x0 + 288, 64);
    return;
  }
  game.drawWeaponPicture(dc, x0 + 12, 12, e.country, e.weapon, true);
  // One byte longer than the field and zeroed, so a name filling the whole field still ends in a
  // null.
  char name[sizeof(KRVCTroop::m_name) + 1] = {};
  std::memcpy(name, troop->m_name, sizeof(KRVCTroop::m_name));
  drawCellText(dc, name, x0 + 96, 12, x0 + 288, 24);
  drawCellText(dc, weapon->name, x0 + 96, 30, x0 + 288, 42);
  drawCellText(dc, getUnitClassName(weapon->unitClass), x0 + 64, 52, x0 + 160, 64);
  // Badges lie in falling rank order on the sheet: rank 4 is copied from x (34 - 4) * 16 = 480.
  getWindowContext().panelSheet().copyPiece(dc, (34 - troop->getRank()) * 16, 16, 16, 16, x0 + 214, 48);
  // Three digits of a strong troop grow leftwards from the cell's right edge instead of losing the last.
  drawCellText(dc, formatNumber("%2d", troop->m_strength).c_str(), x0 + 276, 52, x0 + 288, 64, DT_RIGHT | DT_NOCLIP);
}

void drawSlotRow(HDC dc, const KRVCGame& game, const KRVCCombatRecordData& record, int side, int slot, bool highlighted) {
  const KRVCCombatant& e = record.entries[side];
  const KRVCCombatant& o = record.entries[1 - side];
  const KRVCWeapon* weapon = fightWeapon(game, e.weapon);
  const KRVCTroop* troop = e.list >= 0 ? game.findTroop(e.list, e.troop) : nullptr;
  if (weapon == nullptr || troop == nullptr || !weapon->hasArmament(slot)) return;
  const int x0 = fightColumn(side);
  const int y = slotRowTop(slot);
  // Drawn before the texts, which would otherwise be covered. Slot 1 has y 142 and takes its strip
  // from sheet row 414.
  if (highlighted) getWindowContext().panelSheet().copyPiece(dc, side == 0 ? 284 : 0, y + 272, 284, 22, x0 + 8, y - 5);
  SetTextColor(dc, highlighted ? KRVC_LIGHT_BLUE : KRVC_DARK_BLUE);
  // The attack value depends on the opponent's target kind; an opponent without a valid weapon
  // counts as kind 0.
  const int kind = o.weapon >= 0 && o.weapon < game.getTables().getWeaponCount() ? game.getTables().getTargetKind(o.weapon) : 0;
  drawCellText(dc, weapon->getSlotName(slot), x0 + 36, y, x0 + 228, y + 12);
  drawCellText(dc, formatNumber("%2d", weapon->getSlotAttack(slot, kind)).c_str(), x0 + 236, y, x0 + 248, y + 12);
  drawCellText(dc, formatNumber("%2d", weapon->getSlotShots(slot)).c_str(), x0 + 256, y, x0 + 268, y + 12);
  drawCellText(dc, formatNumber("%2d", troop->getAmmo(slot)).c_str(), x0 + 276, y, x0 + 288, y + 12);
  // Callers expect white text to stay selected.
  SetTextColor(dc, KRVC_WHITE);
}

void drawSlotMarker(HDC dc, int side, int slot, bool chosen) {
  getWindowContext().panelSheet().copyPiece(dc, 480, chosen ? 92 : 72, 20, 20, fightColumn(side) + 12, slotRowTop(slot) - 4);
}

void drawUnitRow(HDC dc, const KRVCGame& game, const KRVCCombatRecordData& record, int side, int units, int lost) {
  const KRVCCombatant& e = record.entries[side];
  const KRVCWeapon* weapon = fightWeapon(game, e.weapon);
  if (weapon == nullptr) return;
  const int icon = weapon->getIconCode(getWindowContext().weapons());
  const int x1 = fightColumn(side) + 12;
  // Fourteen icons at 20 pixels fill the column: the last starts at 12 + 260 = 272 and ends at
  // 288, short of the next side's 300.
  for (int k = 0; k < units && k < 14; ++k) {
    getWindowContext().categorySheet().copyPiece(dc, icon * 16, (e.country + 1) * 16, 16, 16, x1 + 20 * k, 72);
    if (k < lost) drawLossCross(dc, x1 + 20 * k, 72);
  }
}

void drawLossCross(HDC dc, int x, int y) { getWindowContext().panelSheet().copyPieceTransparent(dc, 428, 56, 16, 16, x, y); }
