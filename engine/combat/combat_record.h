// The operations on the record of one fight: filling its two entries from the troops, choosing the
// weapons, the forecast of attack, defence, damage per hit and volley, and writing an entry's
// outcome back to its troop. The world holds the data (KRVCCombatRecordData); this type adds no
// data, so a record is copied into and out of the world as it stands.
#pragma once

#include "engine/combat/combat_values.h"
#include "world/model/combat_record.h"

class KRVCGame;

struct KRVCCombatRecord : KRVCCombatRecordData {
  static KRVCCombatRecord fromWorld(const KRVCGame& world);
  void storeInto(KRVCGame& world) const;

  KRVCCombatant& attacker() { return entries[kAttacker]; }
  KRVCCombatant& defender() { return entries[kDefender]; }
  const KRVCCombatant& attacker() const { return entries[kAttacker]; }
  const KRVCCombatant& defender() const { return entries[kDefender]; }

  void fillEntry(const KRVCGame& world, int side, int list, int troop);
  void setAttacker(const KRVCGame& world, int list, int troop) { fillEntry(world, kAttacker, list, troop); }
  // The attacker fires from a hex other than the one it stands on.
  void setAttackerAt(const KRVCGame& world, int list, int troop, int col, int row);
  void setDefender(const KRVCGame& world, int list, int troop) { fillEntry(world, kDefender, list, troop); }
  void chooseWeapons(const KRVCGame& world, bool checkRange);
  void chooseCounterWeapon(const KRVCGame& world);
  void forecast(const KRVCGame& world);
  // One troop hit by an area effect: the attacker's values with half its damage per hit, and the
  // defender's defence.
  void forecastArea(const KRVCGame& world);
  void applyEntry(KRVCGame& world, int side) const;
  // Losses weaken return fire from a distance: the volley follows the strength after.
  void setVolleyFromStrengthAfter(const KRVCGame& world, int side);

  // Units at the entry's strength before / after; the compare forms count tenths for one-unit weapons.
  int getUnitsBefore(const KRVCGame& world, int side) const;
  int getUnitsAfter(const KRVCGame& world, int side) const;
  int getCompareUnitsBefore(const KRVCGame& world, int side) const;
  int getCompareUnitsAfter(const KRVCGame& world, int side) const;

  // The entry's values as the per-fight formulas read them (the defence is the other entry's).
  KRVCCombatantValues valuesOf(int side) const;

 private:
  int volleyAt(const KRVCGame& world, int side, int strength) const;
  void fillFactors(const KRVCGame& world, int side);
};

// Units of the troop if its strength were the given one: plain, or in tenths for a one-unit weapon.
int getUnitsAtStrength(const KRVCGame& world, int list, int troop, int strength, bool fine);
