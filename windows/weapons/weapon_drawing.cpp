/*
 * Paints the parts of a weapon's detail page at fixed pixel positions that have to match the
 * background picture beneath. makeWeaponDrawing gathers the tables, sheets and picture folder from
 * the window context, and the draw methods then work from those. Weapon and pack indices are used
 * unchecked, so callers must pass valid ones. Text takes the device context's current colour: the
 * supply and armament tables change it and put white back after each row, while the summary and
 * movement table rely on the colour they find.
 */
#include "windows/weapons/weapon_drawing.h"

#include <cstdio>
#include <string>

#include "framework/base/error.h"
#include "framework/gdi/bitmap.h"
#include "framework/base/file.h"
#include "windows/common/text_cells.h"
#include "windows/common/window_context.h"
#include "world/data/data_path.h"
#include "windows/sort/sort_routines.h"
#include "world/data/names.h"

namespace {

std::string fmt(const char* format, int value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

const char* targetKindText(int kind) {
  switch (kind) {
    case 0: return "航空機";
    case 1: return "ヘリ";
    case 2: return "装甲硬";
    case 3: return "艦船";
    case 4: return "潜水艦";
    default: return "装甲軟";
  }
}

}  // namespace

// Divides cost by points, rounding down but never below 1: cost 30 with 8 points gives 3, cost 5
// with 8 points gives 1. The zero test gives the dash and also keeps the division valid.
std::string formatMoveCell(int cost, int points) {
  if (points == 0 || cost == 0) return " -";
  int value = cost / points;
  return fmt("%2d", value < 1 ? 1 : value);
}

// The thresholds use integer division: with a capacity of 10, values up to 2 are red, 3 to 5
// orange and 6 upwards white. A capacity of 0 with a value of 0 comes out red, so callers must
// treat that case themselves.
COLORREF supplyColour(int value, int capacity) {
  if (value <= capacity / 4) return KRVC_RED;
  if (value <= capacity / 2) return KRVC_ORANGE;
  return KRVC_WHITE;
}

bool hasWeaponColumnFlag(const KRVCWeapon& weapon, int column) {
  // The bits do not simply follow the columns: column 18 is bit 12, while 19 and 20 are bits 10
  // and 11.
  static const int flagBit[10] = {3, 4, 5, 6, 7, 8, 12, 10, 11, 13};  // as the loader stores columns 12..21
  if (column < 12 || column > 21) return false;
  return (weapon.flags & (1u << flagBit[column - 12])) != 0;
}

// Counts from the top bit down: 0x80 gives 0, 0x30 gives 2 and 0x01 gives 7. A zero byte gives -1,
// which callers take as no badge to draw.
int highestClassBit(int classByte) {
  for (int i = 0; i < 8; ++i)
    if (classByte & (0x80 >> i)) return i;
  return -1;
}

// Returns the badge's corner on the panel sheet. From type 8 the second row runs in steps of 56
// pixels: type 8 is at x 272, type 12 at 496. Type 11 would fall at x 440, but that place serves
// types 17 and up, so it has its own spot.
POINT moveTypeBadge(int m) {
  if (m >= 0 && m <= 7) return {272 + 56 * m, 176};
  if (m == 11) return {664, 230};
  if (m == 16) return {664, 212};
  if (m >= 17) return {440, 194};
  return {56 * m - 176, 194};
}

void KRVCWeaponDrawing::drawWeaponSummary(HDC dc, int w, int country) const {
  const KRVCWeapon& weapon = weapons[w];
  int icon = weapon.getIconCode(weapons);
  // The sheet has one column per icon and one row per country, shifted by one, so a country of -1
  // selects the top row.
  categorySheet.copyPiece(dc, icon * 16, (country + 1) * 16, 16, 16, 76, 14);
  drawCellText(dc, weapon.name, 96, 18, 288, 30);
  drawCellText(dc, getUnitClassName(weapon.unitClass), 76, 38, 172, 50);
  drawCellText(dc, targetKindText(weapon.getTargetKind()), 332, 18, 428, 30);
  drawCellText(dc, fmt("%6d", weapon.price * 10).c_str(), 392, 38, 428, 50);
  drawCellText(dc, fmt("%d", weapon.strengthPerUnit * weapon.unitsPerTroop).c_str(), 256, 38, 286, 50);
  drawWeaponIllustration(dc, w);
  drawCellText(dc, fmt("%2d", weapon.unitsPerTroop).c_str(), 80, 212, 92, 224);
  // A weapon with several class bits shows only the highest one; the cargo slots below follow the
  // same rule.
  int own = highestClassBit(weapon.carryClass);
  if (own >= 0) panelSheet.copyPiece(dc, 252 + 48 * own, 244, 48, 18, 208, 206);
  POINT move = moveTypeBadge(weapon.moveType);
  panelSheet.copyPiece(dc, move.x, move.y, 56, 18, 368, 206);
  for (int k = 0; k < KRVC_CARGO_SLOT_COUNT; ++k) {
    int bit = highestClassBit(weapon.cargoSlotMasks[k]);
    if (bit >= 0) panelSheet.copyPiece(dc, 252 + 48 * bit, 244, 48, 18, 96 + 56 * k, 228);
  }
  for (int k = 0; k < 5; ++k) {
    int x = 112 + 64 * k;
    drawCellText(dc, fmt("%2d", weapon.searchRange[k]).c_str(), x, 256, x + 12, 268);
    drawCellText(dc, fmt("%2d", weapon.defence[k]).c_str(), x, 278, x + 12, 290);
    drawCellText(dc, fmt("%2d", weapon.interceptRange[k]).c_str(), x, 300, x + 12, 312);
  }
  bool anyCargo = false;
  for (std::uint8_t mask : weapon.cargoSlotMasks) anyCargo |= mask != 0;
  // Every badge has a fixed place on the page, so one that does not apply leaves a gap and the
  // others do not shift.
  auto badge = [&](bool on, int sx, int sy, int x, int y) {
    if (on) panelSheet.copyPiece(dc, sx, sy, 42, 20, x, y);
  };
  badge(hasWeaponColumnFlag(weapon, 12), 0, 224, 14, 336);
  badge(weapon.hasColumn11Armament() || hasWeaponColumnFlag(weapon, 17) || hasWeaponColumnFlag(weapon, 18), 42, 224, 56, 336);
  badge(weapon.isJammingClass(), 84, 224, 98, 336);
  badge(weapon.hasEcmArmament(), 126, 224, 140, 336);
  badge(weapon.hasColumns27To31(), 168, 224, 182, 336);
  badge(anyCargo, 210, 224, 224, 336);
  badge((weapon.carryClass & 0x80) != 0, 252, 224, 266, 336);
  badge(weapon.unitClass == 4, 294, 224, 308, 336);
  // A ground weapon gets one of two pieces in this place, chosen by column 21; other domains leave
  // it empty.
  if (weapon.getDomain() == KRVCDomainGround) badge(true, hasWeaponColumnFlag(weapon, 21) ? 336 : 378, 224, 350, 336);
  badge(hasWeaponColumnFlag(weapon, 16), 420, 224, 392, 336);
  badge(hasWeaponColumnFlag(weapon, 17) || hasWeaponColumnFlag(weapon, 18), 462, 224, 14, 356);
  badge(weapon.missileWeapon != 0 && weapon.hasBallisticMissile(), 504, 224, 56, 356);
  badge(weapon.transformWeapon != 0, 546, 224, 98, 356);
  badge(weapon.unitClass == 11 || weapon.unitClass == 36 || weapon.unitClass == 53 || weapon.hasSupplyArmament(), 588, 224, 140, 356);
  badge(hasWeaponColumnFlag(weapon, 19), 0, 244, 182, 356);
  // Column 18 lights four badges in all: two above that it shares with column 17, and these two.
  if (hasWeaponColumnFlag(weapon, 18)) {
    badge(true, 42, 244, 224, 356);
    badge(true, 84, 244, 266, 356);
  }
  badge(hasWeaponColumnFlag(weapon, 13), 126, 244, 308, 356);
  badge(weapon.unitClass == 51, 168, 244, 350, 356);
  badge(weapon.getDomain() == KRVCDomainUnderwater, 210, 244, 392, 356);
}

void KRVCWeaponDrawing::drawMoveTable(HDC dc, int pack, int w, bool highSpeed) const {
  if (!lands) return;
  const KRVCWeapon& weapon = weapons[w];
  const KRVCPack& p = weapon.packs[pack];
  int points = highSpeed ? p.fastMovePoints : p.movePoints;
  std::vector<KRVCSortPair> order = orderLandsForDisplay(*lands, 1);
  for (std::size_t k = 0; k < order.size(); ++k) {
    // Twenty-two cells fill a row, and later rows start 10 pixels further right: k = 21 is at x
    // 417, y 430, and k = 22 at x 28, y 464.
    int x = 18 + 19 * static_cast<int>(k % 22) + (k >= 22 ? 10 : 0);
    int y = 430 + 34 * static_cast<int>(k / 22);
    // order holds positions for display, so the cost is looked up through its index. The remainder
    // keeps too high a movement type inside the cost array.
    int cost = (*lands)[order[k].index].moveCost[weapon.moveType % KRVC_MOVE_TYPE_COUNT];
    // A pack without normal movement shows dashes in both modes, even if it has fast movement
    // points.
    std::string text = p.movePoints == 0 ? std::string(" -") : formatMoveCell(cost, points);
    drawCellText(dc, text.c_str(), x, y, x + 12, y + 12);
  }
}

void KRVCWeaponDrawing::drawPackSupply(HDC dc, int pack, int w, const KRVCTroopSupply* troop) const {
  const KRVCWeapon& weapon = weapons[w];
  const KRVCPack& p = weapon.packs[pack];
  for (int i = 0; i < KRVC_SLOT_COUNT; ++i) {
    if (!weapon.hasArmament(i)) continue;
    int y = 314 + 16 * i;
    int c = p.ammunition[i];
    COLORREF row = c == 0 ? KRVC_GREY : KRVC_WHITE;
    SetTextColor(dc, row);
    drawCellText(dc, weapon.getSlotName(i), 456, y, 648, y + 12);
    // With a troop, the current amount and the maximum are separate cells, so that only the
    // current amount takes the warning colour. Without one, the capacity stands alone.
    if (troop) {
      // A slot this pack leaves empty stays grey; supplyColour would turn its 0 of 0 red.
      if (c != 0) SetTextColor(dc, supplyColour(troop->ammo[i], c));
      drawCellText(dc, fmt("%2d", troop->ammo[i]).c_str(), 668, y, 680, y + 12);
      SetTextColor(dc, row);
      drawCellText(dc, fmt("/%2d", c).c_str(), 680, y, 698, y + 12);
    } else {
      drawCellText(dc, fmt("%4d", c).c_str(), 668, y, 698, y + 12);
    }
    SetTextColor(dc, KRVC_WHITE);
  }
  // Full strength covers the whole troop: 10 per unit with 4 units gives 40.
  int s = weapon.strengthPerUnit * weapon.unitsPerTroop;
  int f = p.fuelCapacity;
  if (troop) {
    SetTextColor(dc, supplyColour(troop->strength, s));
    // A strength of 100 or more (a full tank troop) has three digits: they grow leftwards from the
    // cell's right edge and the maximum runs on past its cell, where clipping showed "10/10".
    drawCellText(dc, fmt("%2d", troop->strength).c_str(), 524, 396, 536, 408, DT_RIGHT | DT_NOCLIP);
    SetTextColor(dc, KRVC_WHITE);
    drawCellText(dc, fmt("/%2d", s).c_str(), 536, 396, 554, 408, DT_LEFT | DT_NOCLIP);
    SetTextColor(dc, supplyColour(troop->fuel, f));
    // A ship's fuel has four digits, grown and run on as the strength's are.
    drawCellText(dc, fmt("%3d", troop->fuel).c_str(), 632, 396, 650, 408, DT_RIGHT | DT_NOCLIP);
    SetTextColor(dc, KRVC_WHITE);
    drawCellText(dc, fmt("/%3d", f).c_str(), 650, 396, 674, 408, DT_LEFT | DT_NOCLIP);
  } else {
    drawCellText(dc, fmt("%3d", s).c_str(), 524, 396, 554, 408);
    drawCellText(dc, fmt("%4d", f).c_str(), 632, 396, 674, 408);
  }
  drawCellText(dc, fmt("%2d", p.movePoints).c_str(), 532, 416, 544, 428);
  if (p.fastMovePoints != 0) drawCellText(dc, fmt("%2d", p.fastMovePoints).c_str(), 668, 416, 680, 428);
  if (p.evasion != 0) drawCellText(dc, fmt("%2d", p.evasion).c_str(), 532, 436, 544, 448);
}

void KRVCWeaponDrawing::drawArmamentTable(HDC dc, int pack, int w, const KRVCWindowSheet& strips, int stripX, int stripY, int rowOffset) const {
  const KRVCWeapon& weapon = weapons[w];
  const KRVCPack& p = weapon.packs[pack];
  // Maps display columns to stored attack kinds: the fourth column shows kind 5, and kinds 3 and 4
  // move one place right.
  static const int kindColumn[7] = {0, 1, 2, 5, 3, 4, 6};
  for (int i = 0; i < KRVC_SLOT_COUNT; ++i) {
    if (!weapon.hasArmament(i)) continue;
    // b is the bottom of the row's text. With no offset, slot 1 has its text from y 548 to 560 and
    // its strip from 546.
    int b = 544 + rowOffset + 16 * i;
    int t = b - 12;
    // The strip has to be laid before the text, or it would cover it. Slots with no ammunition in
    // this pack get grey text and no strip.
    if (p.ammunition[i] != 0) strips.copyPiece(dc, stripX, stripY + 16 * i, 704, 16, 8, b - 14);
    else SetTextColor(dc, KRVC_GREY);
    drawCellText(dc, weapon.getSlotName(i), 16, t, 208, b);
    drawCellText(dc, fmt("%2d", weapon.getSlotShots(i)).c_str(), 220, t, 232, b);
    for (int k = 0; k < 7; ++k)
      drawCellText(dc, fmt("%2d", weapon.getSlotAttack(i, kindColumn[k])).c_str(), 248 + 20 * k, t, 260 + 20 * k, b);
    for (int d = 0; d < 5; ++d) {
      // Seven attack kinds share five range columns: kind 6 counts towards column 0 and kind 5
      // towards column 2. A slot that attacks only kind 6 shows its range in the first column and
      // dashes in the rest.
      bool reaches = weapon.getSlotAttack(i, d) > 0 || (d == 0 && weapon.getSlotAttack(i, 6) > 0) ||
                     (d == 2 && weapon.getSlotAttack(i, 5) > 0);
      std::string text = reaches ? fmt("%2d", weapon.getSlotRange(i)) : std::string("--");
      drawCellText(dc, text.c_str(), 396 + 24 * d, t, 408 + 24 * d, b);
    }
    int flags = weapon.getSlotArmamentFlags(i);
    // Both bits together must be tested first, since either single test would also match them.
    const char* use = (flags & 0x18) == 0x18 ? "全" : (flags & 0x08) ? "攻" : (flags & 0x10) ? "防" : "";
    drawCellText(dc, use, 520, t, 532, b);
    if (flags & 0x40) drawCellText(dc, "Ｅ", 532, t, 544, b);
    if (flags & 0x01) drawCellText(dc, "直", 556, t, 568, b);
    if (flags & 0x02) drawCellText(dc, "間", 568, t, 580, b);
    drawCellText(dc, fmt("%2d", weapon.getSlotReloadTime(i)).c_str(), 596, t, 608, b);
    if (flags & 0x04) drawCellText(dc, "○", 624, t, 636, b);
    int demolition = weapon.getSlotArmamentColumn11(i);
    // The side of the slash depends on the armament type: a value of 30 reads "--/30" for a
    // ballistic one and "30/--" for others. Values below 1 give dashes only for the others.
    std::string demo = weapon.getSlotArmamentType(i, weapons) == KRVCArmamentBallistic ? fmt("--/%2d", demolition)
                       : demolition < 1                                                 ? std::string("--/--")
                                                                                        : fmt("%2d/--", demolition);
    drawCellText(dc, demo.c_str(), 646, t, 676, b);
    drawCellText(dc, fmt("%4d", weapon.getSlotArmamentColumn13(i)).c_str(), 684, t, 708, b);
    SetTextColor(dc, KRVC_WHITE);
  }
}

void KRVCWeaponDrawing::drawWeaponIllustration(HDC dc, int w) const {
  // Picture 7 becomes "007.bmp". The folder is joined without a separator, so it must already end
  // in one.
  std::string path = unitFolder + fmt("%03d.bmp", weapons[w].pictureNumber);
  if (!fileExists(path.c_str())) return;
  qkCBitmap picture;
  try {
    picture.loadFile(path.c_str());
  } catch (qkCError* error) {
    delete error;  // an unreadable picture leaves the box as the background shows it
    return;
  }
  SIZE size = picture.getSize();
  // Centres the picture in the 360 by 160 box at (44, 52): one of 320 by 120 lands at (64, 72).
  copyPieceTransparent(dc, picture, 0, 0, size.cx, size.cy, 44 + (360 - size.cx) / 2, 52 + (160 - size.cy) / 2);
}

KRVCWeaponDrawing makeWeaponDrawing() {
  KRVCWindowContext& context = getWindowContext();
  KRVCWeaponDrawing drawing;
  drawing.weapons = context.weapons();
  // The land table is held by pointer, so the drawing must not outlive the context's table.
  drawing.lands = &context.lands();
  drawing.categorySheet = context.categorySheet();
  drawing.panelSheet = context.panelSheet();
  makeDataPathIn(drawing.unitFolder, context.tables().getFolder(), "", KRVCDataFolderUnit);
  return drawing;
}

