/*
 * Carries one fight from two live troops to the outcome written back to them. Entries are filled
 * first, then weapon slots are chosen, then the forecast turns slots and troop state into attack,
 * defence, damage per hit and volley through the shared combat formulas. The order matters:
 * filling an entry clears its slot, and the forecast reads both slots. The values after the fight
 * start equal to those before it, and applying an entry copies them to its troop. Apart from that,
 * changes stay in the record until it is stored into the world.
 */
#include "engine/combat/combat_record.h"

#include <algorithm>

#include "world/model/game.h"

namespace {
// The guided and use values are bit masks and must agree with those in combat_values.cpp. kWarhead
// is an armament type compared for equality, so its 8 is unrelated to the flag of 8.
constexpr int kGuidedFlag = 0x40;
constexpr int kWarhead = 8;
constexpr int kAttackUseFlag = 8;
constexpr int kReturnFireFlag = 16;

// The list and slot tests come first so that a negative index never reaches the table.
bool isGuided(const KRVCGame& world, const KRVCCombatant& e) {
  return e.list >= 0 && e.slot >= 0 && (world.getTables().getSlotFlags(e.weapon, e.slot) & kGuidedFlag) != 0;
}
// Saturates where a bare cast would wrap: 40000 becomes 32767, not -25536.
std::int16_t toShort(int v) { return static_cast<std::int16_t>(std::clamp(v, -32768, 32767)); }
}  // namespace

// Runs the troop's own unit formula on a copy, so the live troop keeps its strength. The clamp
// guards the one-byte field: 300 becomes 255 instead of wrapping to 44.
int getUnitsAtStrength(const KRVCGame& world, int list, int troop, int strength, bool fine) {
  KRVCTroop copy = world.getTroop(list, troop);
  copy.m_strength = static_cast<std::uint8_t>(std::clamp(strength, 0, 255));
  return fine ? copy.getFineUnits() : copy.getUnits();
}

KRVCCombatRecord KRVCCombatRecord::fromWorld(const KRVCGame& world) {
  KRVCCombatRecord record;
  static_cast<KRVCCombatRecordData&>(record) = world.getCombatRecord();
  return record;
}

void KRVCCombatRecord::storeInto(KRVCGame& world) const { world.getCombatRecord() = *this; }

// Strength and experience after equal those before, so an entry that nothing changes reports no
// losses. The volley starts as the plain unit count and keeps that value if no weapon is chosen.
void KRVCCombatRecord::fillEntry(const KRVCGame& world, int side, int list, int troop) {
  const KRVCTroop& t = world.getTroop(list, troop);
  KRVCCombatant& e = entries[side];
  e.list = static_cast<std::int16_t>(list);
  e.troop = static_cast<std::int16_t>(troop);
  e.country = static_cast<std::int16_t>(KRVCGame::countryOfList(list));
  e.weapon = static_cast<std::int16_t>(t.m_weapon);
  e.slot = -1;
  e.col = t.m_col;
  e.row = t.m_row;
  e.attack = e.defence = e.damagePerHit = 0;
  e.volley = toShort(t.getUnits());
  e.strengthBefore = e.strengthAfter = t.m_strength;
  e.experienceBefore = e.experienceAfter = toShort(t.m_experience);
}

void KRVCCombatRecord::setAttackerAt(const KRVCGame& world, int list, int troop, int col, int row) {
  fillEntry(world, kAttacker, list, troop);
  attacker().col = col;
  attacker().row = row;
}

// Both entries must be filled already. An attacker from the second list takes its first warhead
// slot and returns before the defender chooses, so a freshly filled defender keeps slot -1 and has
// no return fire.
void KRVCCombatRecord::chooseWeapons(const KRVCGame& world, bool checkRange) {
  KRVCCombatant& a = attacker();
  KRVCCombatant& d = defender();
  if (a.list >= KRVCGame::kSecondListBase) {
    for (int s = 0; s < KRVCTroop::kSlotCount; ++s) {
      const auto& tables = world.getTables();
      if (tables.hasArmament(a.weapon, s) && tables.getSlotArmamentType(a.weapon, s) == kWarhead) {
        a.slot = static_cast<std::int16_t>(s);
        break;
      }
    }
    return;
  }
  // Measured between the hexes in the record, so an attacker placed by setAttackerAt is judged
  // from its firing hex.
  const int dist = getHexDistance(KRVCPoint{a.col, a.row}, KRVCPoint{d.col, d.row});
  a.slot = static_cast<std::int16_t>(chooseWeaponByFlags(world, a.list, a.troop, d.list, d.troop, d.col, d.row,
                                                         kAttackUseFlag, 0, dist, false, checkRange));
  // With range checking on, the defender answers only an attacker its country can see; with it
  // off, sight is not tested.
  if (!checkRange || world.isTroopVisibleAt(d.country, a.list, a.troop, a.col, a.row))
    d.slot = static_cast<std::int16_t>(chooseWeaponByFlags(world, d.list, d.troop, a.list, a.troop, a.col, a.row,
                                                           kReturnFireFlag, 0, dist, false, checkRange));
}

// Stricter than the choice in chooseWeapons: a slot that is still reloading or whose estimated
// volley is below 1 is refused as well. An unseen attacker leaves the slot unchanged.
void KRVCCombatRecord::chooseCounterWeapon(const KRVCGame& world) {
  const KRVCCombatant& a = attacker();
  KRVCCombatant& d = defender();
  if (world.isTroopVisibleAt(d.country, a.list, a.troop, a.col, a.row))
    d.slot = static_cast<std::int16_t>(::chooseAttackWeapon(world, d.list, d.troop, a.list, a.troop, true, false, 1, false));
}

// Splits the values into their parts for reading; forecast computes attack and defence separately.
// The opponent's slot must be chosen first, because evasion and ECM cover count only against a
// guided weapon.
void KRVCCombatRecord::fillFactors(const KRVCGame& world, int side) {
  KRVCCombatant& e = entries[side];
  const KRVCCombatant& o = entries[1 - side];
  const auto& tables = world.getTables();
  KRVCCombatFactors& f = e.factors;
  f = KRVCCombatFactors{};
  const bool armed = e.slot >= 0;
  f.attackBase = armed ? tables.getSlotAttack(e.weapon, e.slot, tables.getTargetKind(o.weapon)) : 0;
  f.attackRankBonus = armed ? getRankBonus(world, e.list, e.troop) : 0;
  f.defenceBase = tables.getDefence(e.weapon, tables.getBaseTargetKind(o.weapon));
  f.defenceRankBonus = getRankBonus(world, e.list, e.troop);
  const bool guidedAgainst = isGuided(world, o);
  f.evasion = guidedAgainst ? tables.getPackEvasion(e.weapon, world.getTroop(e.list, e.troop).m_pack) : 0;
  f.terrainBonus = world.isOnMap(e.col, e.row)
                       ? tables.getLandAvoidance(world.getCell(e.col, e.row).m_land, tables.getMoveType(e.weapon))
                       : 0;
  f.ecmCover = guidedAgainst ? getEcmCover(world, e.country, e.col, e.row, tables.getDomain(e.weapon)) : 0;
  // This is the pressure the entry's own neighbours put on the opponent, not the pressure the
  // entry suffers.
  f.encirclement = getEncirclement(world, e.list, e.troop, o.list, o.troop, o.col, o.row);
}

// Needs a chosen slot. A slot count of 2 with 5 units left gives a volley of 10.
int KRVCCombatRecord::volleyAt(const KRVCGame& world, int side, int strength) const {
  const KRVCCombatant& e = entries[side];
  return world.getTables().getSlotCount(e.weapon, e.slot) * getUnitsAtStrength(world, e.list, e.troop, strength, false);
}

void KRVCCombatRecord::forecast(const KRVCGame& world) {
  const auto& tables = world.getTables();
  const bool both = attacker().list >= 0 && defender().list >= 0;
  if (both) {
    fillFactors(world, kAttacker);
    fillFactors(world, kDefender);
  }
  for (int side = 0; side < 2; ++side) {
    KRVCCombatant& e = entries[side];
    const KRVCCombatant& o = entries[1 - side];
    if (e.list < 0) continue;
    if (e.slot >= 0 && o.list >= 0) {
      e.attack = toShort(getAttackValue(world, e.list, e.troop, o.list, o.troop, o.col, o.row, e.slot));
      e.damagePerHit = toShort(tables.getSlotShots(e.weapon, e.slot));
      // Uses the live troop's strength, not strengthBefore, so the forecast belongs before
      // applyEntry.
      e.volley = toShort(volleyAt(world, side, world.getTroop(e.list, e.troop).m_strength));
    } else {
      e.attack = 0;
      e.damagePerHit = 0;
    }
    if (o.list >= 0)
      e.defence = toShort(getDefenceValue(world, e.list, e.troop, e.col, e.row, o.list, o.troop, tables.getBaseTargetKind(o.weapon)));
  }
}

void KRVCCombatRecord::forecastArea(const KRVCGame& world) {
  KRVCCombatant& a = attacker();
  KRVCCombatant& d = defender();
  const auto& tables = world.getTables();
  if (a.slot >= 0) {
    a.attack = toShort(getAttackValue(world, a.list, a.troop, d.list, d.troop, d.col, d.row, a.slot));
    a.volley = toShort(volleyAt(world, kAttacker, world.getTroop(a.list, a.troop).m_strength));
    // Half is rounded up, so 5 becomes 3 and a damage of 1 stays 1.
    a.damagePerHit = toShort((tables.getSlotShots(a.weapon, a.slot) + 1) / 2);
  } else {
    a.attack = a.damagePerHit = 0;
  }
  d.defence = toShort(getDefenceValue(world, d.list, d.troop, d.col, d.row, a.country, a.troop, tables.getBaseTargetKind(a.weapon)));
}

void KRVCCombatRecord::applyEntry(KRVCGame& world, int side) const {
  const KRVCCombatant& e = entries[side];
  const KRVCCombatant& o = entries[1 - side];
  if (e.list < 0 || e.list >= KRVCGame::kSecondListBase) return;
  KRVCTroop& t = world.getTroop(e.list, e.troop);
  // Units are counted before setStrength, because the count copies the live troop.
  const int unitsBefore = getUnitsBefore(world, side);
  const int unitsAfter = getUnitsAfter(world, side);
  t.setStrength(e.list, e.strengthAfter, o.list >= 0 ? o.country : e.country);
  // Clamped before the unsigned cast, which would turn -1 into 65535.
  t.m_experience = static_cast<std::uint16_t>(std::clamp<int>(e.experienceAfter, 0, KRVCTroop::kMaxExperience));
  if (world.isRuleOn(KRVCGame::kRuleFatigue))
    t.m_fatigue = static_cast<std::uint16_t>(std::min(KRVCTroop::kMaxFatigue, t.m_fatigue + unitsBefore - unitsAfter + 6));
  // One use per fight, whatever the size of the volley.
  if (e.slot >= 0 && t.getAmmo(e.slot) > 0) t.useAmmo(e.slot);
  t.m_fatigueRecovery = 0;
}

void KRVCCombatRecord::setVolleyFromStrengthAfter(const KRVCGame& world, int side) {
  KRVCCombatant& e = entries[side];
  // The slot's count stays in the volley: only the units follow the losses.
  e.volley = toShort(e.slot >= 0 ? volleyAt(world, side, e.strengthAfter)
                                 : getUnitsAtStrength(world, e.list, e.troop, e.strengthAfter, false));
}

int KRVCCombatRecord::getUnitsBefore(const KRVCGame& world, int side) const {
  const KRVCCombatant& e = entries[side];
  return getUnitsAtStrength(world, e.list, e.troop, e.strengthBefore, false);
}
int KRVCCombatRecord::getUnitsAfter(const KRVCGame& world, int side) const {
  const KRVCCombatant& e = entries[side];
  return getUnitsAtStrength(world, e.list, e.troop, e.strengthAfter, false);
}
int KRVCCombatRecord::getCompareUnitsBefore(const KRVCGame& world, int side) const {
  const KRVCCombatant& e = entries[side];
  return getUnitsAtStrength(world, e.list, e.troop, e.strengthBefore, true);
}
int KRVCCombatRecord::getCompareUnitsAfter(const KRVCGame& world, int side) const {
  const KRVCCombatant& e = entries[side];
  return getUnitsAtStrength(world, e.list, e.troop, e.strengthAfter, true);
}

// The braces fill by position, so this order must follow the members of KRVCCombatantValues.
KRVCCombatantValues KRVCCombatRecord::valuesOf(int side) const {
  const KRVCCombatant& e = entries[side];
  return KRVCCombatantValues{e.attack, e.damagePerHit, e.volley, e.defence};
}
