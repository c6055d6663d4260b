// The description of one weapon, drawn into a detail window's working picture: the summary block,
// the movement table, a pack's slots and supply, the armament table and the weapon picture. The
// caller has selected the 12-pixel font, a transparent background and white text into the DC.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "platform/gfx/gdi.h"
#include "windows/common/window_context.h"
#include "world/data/land.h"
#include "world/data/weapon.h"

// What a troop holds, for the pack block of a troop.
struct KRVCTroopSupply {
  int ammo[KRVC_SLOT_COUNT] = {};
  int strength = 0;
  int fuel = 0;
};

// The sources the routines read; a sheet may be missing (its pieces are then left out).
struct KRVCWeaponDrawing {
  std::span<const KRVCWeapon> weapons;
  const std::vector<KRVCLand>* lands = nullptr;
  KRVCWindowSheet categorySheet;
  KRVCWindowSheet panelSheet;
  std::string unitFolder;  // where "%03d.bmp" pictures are looked for, ending in a separator

  void drawWeaponSummary(HDC dc, int weapon, int country) const;
  void drawMoveTable(HDC dc, int pack, int weapon, bool highSpeed) const;
  void drawPackSupply(HDC dc, int pack, int weapon, const KRVCTroopSupply* troop) const;
  void drawArmamentTable(HDC dc, int pack, int weapon, const KRVCWindowSheet& strips, int stripX, int stripY, int rowOffset) const;
  void drawWeaponIllustration(HDC dc, int weapon) const;
};

// The drawing sources of the running program.
KRVCWeaponDrawing makeWeaponDrawing();

// The movement table's text for one terrain: " -" when the terrain or the pack gives no movement,
// else the cost over the movement points, at least 1.
std::string formatMoveCell(int cost, int points);
// The colour of a supply value against its capacity: red at a quarter or below, orange at half.
COLORREF supplyColour(int value, int capacity);
// The weapon's flag of a weapon.dat column 12 to 21.
bool hasWeaponColumnFlag(const KRVCWeapon& weapon, int column);
// The badge of the highest set bit of a transport-class byte, i = 0 for bit 7; -1 for none.
int highestClassBit(int classByte);
// The source x of the move-type badge in the panel sheet and its y.
POINT moveTypeBadge(int moveType);
