// What the attack forecast and the battle-result windows draw alike: each troop's header (picture,
// names, class, rank, strength), its slot rows, and its units as a row of icons with crosses over
// the units lost. Entry 0 (the attacker) is drawn at x 0, entry 1 (the defender) at x 300. The DC
// has the 12-pixel font, a transparent background and white text selected.
#pragma once

#include "platform/gfx/gdi.h"
#include "world/model/combat_record.h"

class KRVCGame;

constexpr COLORREF KRVC_LIGHT_BLUE = PALETTERGB(150, 200, 255);
constexpr COLORREF KRVC_DARK_BLUE = PALETTERGB(40, 120, 200);

// The texts shown for what the player may not see.
extern const char* const kHiddenName;   // eight full-width question marks
extern const char* const kHiddenClass;  // six
extern const char* const kHiddenStrength;

inline int fightColumn(int side) { return 300 * side; }
inline int slotRowTop(int slot) { return 120 + 22 * slot; }

// Picture, troop and weapon names, class name, rank badge and strength; question marks when hidden.
void drawFightHeader(HDC dc, const KRVCGame& game, const KRVCCombatRecordData& record, int side, bool visible);
// One slot row of an armed slot: in light blue with the highlight strip when highlighted, else dark
// blue; the name, the attack value against the other troop, the shots and the ammunition left.
void drawSlotRow(HDC dc, const KRVCGame& game, const KRVCCombatRecordData& record, int side, int slot, bool highlighted);
// The marker of the slot column at (x0 + 12, row - 4): chosen or not.
void drawSlotMarker(HDC dc, int side, int slot, bool chosen);
// The units as icons from x1 and crosses over the first `lost` of them.
void drawUnitRow(HDC dc, const KRVCGame& game, const KRVCCombatRecordData& record, int side, int units, int lost);
void drawLossCross(HDC dc, int x, int y);
// The weapon record behind an entry, null when the tables have none.
const struct KRVCWeapon* fightWeapon(const KRVCGame& game, int weapon);
