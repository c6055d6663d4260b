// The world's view of the loaded data tables: the one adapter from the tables as the data files
// give them to what the records and rules of the world ask. It copies nothing; the tables stay the
// one place that holds each value.
#pragma once

#include "world/data/game_tables.h"
#include "world/model/world_tables.h"

class KRVCGame;

// Answers are worked out at the time of the call, so a change in the tables or the game shows in
// the next one. Weapons and lands are numbered from 0 by their position in the table vectors. The
// getters defined outside the class hold a choice or a calculation, while the inline ones pass on
// what the record gives.
class KRVCGameTablesView : public KRVCWorldTables {
 public:
  // Only a reference is kept, so the tables must outlive the view.
  explicit KRVCGameTablesView(const KRVCGameTables& tables) : m_tables(tables) {}
  // The world whose countries and map the price and loading rules read; null before it exists.
  void setGame(const KRVCGame* game) { m_pGame = game; }

  // The cast to int matters for comparisons with weapon numbers: against an unsigned size, the -1
  // that stands for no weapon would turn into a huge number.
  int getWeaponCount() const override { return static_cast<int>(m_tables.weapons.size()); }
  const char* getWeaponName(int w) const override { return weapon(w).name; }
  int getUnitsPerTroop(int w) const override { return weapon(w).unitsPerTroop; }
  int getStrengthPerUnit(int w) const override { return weapon(w).strengthPerUnit; }
  int getUnitClass(int w) const override { return weapon(w).unitClass; }
  int getRole(int w) const override { return weapon(w).role; }
  int getUnitPicture(int w) const override { return weapon(w).unitPicture; }
  int getUnitIcon(int w) const override { return weapon(w).unitIcon; }
  int getDomain(int w) const override { return weapon(w).domain; }
  int getMoveType(int w) const override { return weapon(w).moveType; }
  int getTargetKind(int w) const override { return weapon(w).getTargetKind(); }
  int getServiceGroup(int w) const override { return weapon(w).getServiceGroup(); }
  int getProductionTime(int w) const override { return weapon(w).getProductionTime(); }
  int getTransformWeapon(int w) const override {
    // Stored one higher than the weapon number, with 0 for none: a stored 5 names weapon 4, a
    // stored 0 comes out as -1, and a number past the end of the table gives -1 too.
    const int other = weapon(w).transformWeapon - 1;
    return other < getWeaponCount() ? other : -1;
  }
  int getCarryClass(int w) const override { return weapon(w).carryClass; }
  // The slot goes straight into the record's array with no range check, so the caller must keep it
  // within the array. The same goes for the layer, pack, kind and move type numbers that other
  // getters here use as indices.
  int getCargoSlotMask(int w, int slot) const override { return weapon(w).cargoSlotMasks[slot]; }
  int getSuppliableBy(int w) const override { return weapon(w).suppliableBy; }
  int getSearchRange(int w, int layer) const override { return weapon(w).searchRange[layer]; }
  int getProductionPrice(int w, int country) const override;
  int getPrice(int w) const override { return weapon(w).price; }
  bool canTransportLoadAt(int w, int col, int row, int country) const override;

  bool hasArmament(int w, int slot) const override { return weapon(w).hasArmament(slot); }
  int getSlotArmamentType(int w, int slot) const override {
    // The record cannot settle the armament type from the slot number alone, so the whole weapon
    // table is passed along.
    return weapon(w).getSlotArmamentType(slot, m_tables.weapons);
  }
  int getSlotAttack(int w, int slot, int kind) const override { return weapon(w).getSlotAttack(slot, kind); }
  int getSlotRange(int w, int slot) const override { return weapon(w).getSlotRange(slot); }
  int getSlotDamage(int w, int slot) const override { return weapon(w).getSlotDamage(slot); }
  int getSlotCount(int w, int slot) const override { return weapon(w).getSlotCount(slot); }
  int getSlotShots(int w, int slot) const override { return weapon(w).getSlotShots(slot); }
  // Read directly from the slot's armament, unlike the attack, range and damage above, which go
  // through methods of the weapon. The slot must therefore exist in the record.
  int getSlotShotPrice(int w, int slot) const override { return weapon(w).slots[slot].armament.shotPrice; }
  int getSlotReloadTime(int w, int slot) const override { return weapon(w).getSlotReloadTime(slot); }

  // Two indices are at work: pack picks the entry in the weapon's packs, and slot picks the
  // ammunition entry inside that pack.
  int getPackAmmo(int w, int pack, int slot) const override { return weapon(w).packs[pack].ammunition[slot]; }
  int getPackMovePoints(int w, int pack) const override { return weapon(w).packs[pack].movePoints; }
  int getPackFastMovePoints(int w, int pack) const override { return weapon(w).packs[pack].fastMovePoints; }
  int getPackFuelCapacity(int w, int pack) const override { return weapon(w).packs[pack].fuelCapacity; }

  int getLandCount() const override { return static_cast<int>(m_tables.lands.size()); }
  int getLandCategory(int t) const override { return land(t).category; }
  int getLandMoveCost(int t, int moveType) const override { return land(t).moveCost[moveType]; }
  int getLandFlags(int t) const override { return land(t).flags; }
  int getLandDurability(int t) const override { return land(t).durability; }
  int getLandOccupation(int t) const override { return land(t).occupationStrength; }
  int getLandCapacity(int t) const override { return land(t).capacity; }
  int getLandServiceMask(int t, int kind) const override;
  int getLandImage(int t) const override { return land(t).image; }
  int getLandIncome(int t) const override { return land(t).income; }
  int getSpecialLand(int which) const override;

  int getActionCount(int k) const override;

  int getWeaponFlags(int w) const override { return weapon(w).flags; }
  bool isWeaponIncluded(int w) const override { return weapon(w).isIncluded(); }
  int getDefaultPack(int w) const override { return weapon(w).defaultPack; }
  int getMissileWeapon(int w) const override;
  int getInterceptRange(int w, int layer) const override { return weapon(w).interceptRange[layer]; }
  int getDefence(int w, int baseKind) const override { return weapon(w).defence[baseKind]; }
  int getBaseTargetKind(int w) const override { return weapon(w).getBaseTargetKind(); }
  int getPackEvasion(int w, int pack) const override { return weapon(w).packs[pack].evasion; }
  int getPackMainTargetKind(int w, int pack) const override {
    // Needs the weapon table for the same reason as getSlotArmamentType: the record alone is not
    // enough.
    return weapon(w).getPackMainTargetKind(pack, m_tables.weapons);
  }
  bool hasSeveralPacks(int w) const override { return weapon(w).hasSeveralPacks(); }
  int getSlotFlags(int w, int slot) const override { return weapon(w).getSlotArmamentFlags(slot); }
  int getSlotDemolition(int w, int slot) const override { return weapon(w).slots[slot].armament.demolitionPower; }
  // The land record keeps this under the name layerReach, with one entry per layer; the value is
  // passed on unchanged.
  int getLandSightRange(int t, int layer) const override { return land(t).layerReach[layer]; }
  // This mask is separate from the three that getLandServiceMask hands out, none of whose kinds
  // leads to it.
  int getLandProductionGroups(int t) const override { return land(t).fourthServiceMask; }
  int getLandAvoidance(int t, int moveType) const override { return land(t).avoidance[moveType]; }

 private:
  // Not range-checked: w must lie in 0..getWeaponCount() - 1. The -1 that getTransformWeapon and
  // getMissileWeapon return for no weapon has to be tested before the number is used in another
  // call.
  const KRVCWeapon& weapon(int w) const { return m_tables.weapons[w]; }
  // Here too t must lie in 0..getLandCount() - 1, and the -1 that getSpecialLand gives for an
  // unknown kind is not a usable land number.
  const KRVCLand& land(int t) const { return m_tables.lands[t]; }

  // A reference cannot be pointed elsewhere later, so a view stays with the tables it was built on
  // and cannot be assigned to.
  const KRVCGameTables& m_tables;
  // Not owned. Whoever sets it must reset or replace it before that game is destroyed, because the
  // methods that use it test only for null.
  const KRVCGame* m_pGame = nullptr;
};
