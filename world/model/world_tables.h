// What the records, the occupancy queries and the world ask of the loaded data tables (weapons,
// armaments, terrain, action counts). The world reaches the tables only through this view, so it can
// be built and tested on small tables without the data files.
#pragma once

#include "world/data/land.h"

class KRVCWorldTables {
 public:
  virtual ~KRVCWorldTables() = default;

  // Weapons; w is a 0-based weapon index below getWeaponCount.
  virtual int getWeaponCount() const = 0;
  virtual const char* getWeaponName(int w) const = 0;
  virtual int getUnitsPerTroop(int w) const = 0;
  virtual int getStrengthPerUnit(int w) const = 0;
  virtual int getUnitClass(int w) const = 0;
  virtual int getDomain(int w) const = 0;
  virtual int getMoveType(int w) const = 0;
  // What an attacker must be able to hit to hit this weapon: 0 high air, 1 low air, 2 hard-armoured
  // ground, 3 sea surface, 4 underwater, 5 soft ground, 6 warhead.
  virtual int getTargetKind(int w) const = 0;
  virtual int getServiceGroup(int w) const = 0;
  virtual int getProductionTime(int w) const = 0;  // units per troop x minutes per unit
  virtual int getTransformWeapon(int w) const = 0;  // 0-based index, -1 none
  virtual int getCarryClass(int w) const = 0;       // the single carry-class bit, 0 none
  virtual int getCargoSlotMask(int w, int slot) const = 0;
  virtual int getSuppliableBy(int w) const = 0;
  virtual int getSearchRange(int w, int layer) const = 0;
  virtual int getProductionPrice(int w, int country) const = 0;
  virtual int getPrice(int w) const = 0;  // in tens, as the weapon table holds it
  // Whether a carrier of weapon w may take troops aboard on the hex for the country.
  virtual bool canTransportLoadAt(int w, int col, int row, int country) const = 0;

  // Armament slots 0..4 of a weapon; the slot queries other than hasArmament expect an armament.
  virtual bool hasArmament(int w, int slot) const = 0;
  virtual int getSlotArmamentType(int w, int slot) const = 0;  // falls back to the transform weapon
  virtual int getSlotAttack(int w, int slot, int kind) const = 0;
  virtual int getSlotRange(int w, int slot) const = 0;
  // Damage per hit x the slot's count of the armament.
  virtual int getSlotDamage(int w, int slot) const = 0;
  virtual int getSlotCount(int w, int slot) const { return 1; }
  virtual int getSlotShots(int w, int slot) const { return getSlotDamage(w, slot); }  // damage per hit
  virtual int getSlotShotPrice(int w, int slot) const = 0;
  virtual int getSlotReloadTime(int w, int slot) const = 0;

  // Packs 0..3 of a weapon.
  virtual int getPackAmmo(int w, int pack, int slot) const = 0;
  virtual int getPackMovePoints(int w, int pack) const = 0;
  virtual int getPackFastMovePoints(int w, int pack) const = 0;
  virtual int getPackFuelCapacity(int w, int pack) const = 0;

  // Terrain; t is an index into the terrain table.
  virtual int getLandCount() const = 0;
  virtual int getLandCategory(int t) const = 0;
  virtual int getLandMoveCost(int t, int moveType) const = 0;
  virtual int getLandFlags(int t) const = 0;
  virtual int getLandDurability(int t) const = 0;
  virtual int getLandOccupation(int t) const = 0;
  virtual int getLandCapacity(int t) const = 0;
  // Service masks by service group bit: 0 refuel, 1 rearm, 2 replenish.
  virtual int getLandServiceMask(int t, int kind) const = 0;
  virtual int getLandImage(int t) const = 0;
  virtual int getLandIncome(int t) const = 0;
  // Cached terrain indices (road, large city, pillbox, ...), -1 when the table has none.
  enum SpecialLand { RoadLand = 0, LargeCityLand = 1, PillboxLand = 2, WastelandLand = 3, BridgeLand = 4, MissileBaseLand = 5 };
  virtual int getSpecialLand(int which) const = 0;

  // Action counts, entry k of the 15.
  virtual int getActionCount(int k) const = 0;

  // The columns that the rule queries and combat read. A table that does not model one reads as
  // the neutral value given here (no flag, no range, nothing defended).
  virtual int getWeaponFlags(int w) const { return 0; }
  virtual bool isWeaponIncluded(int w) const { return true; }
  virtual int getDefaultPack(int w) const { return 0; }
  virtual int getMissileWeapon(int w) const { return -1; }  // 0-based index, -1 none
  virtual int getInterceptRange(int w, int layer) const { return 0; }
  virtual int getDefence(int w, int baseKind) const { return 0; }
  // The target kind without the warhead case (0..5): it indexes defence values.
  virtual int getBaseTargetKind(int w) const { return getTargetKind(w) == 6 ? 0 : getTargetKind(w); }
  virtual int getPackEvasion(int w, int pack) const { return 0; }
  // What the pack's armament is mainly for; 5 and above: it can attack nothing.
  virtual int getPackMainTargetKind(int w, int pack) const { return 5; }
  virtual bool hasSeveralPacks(int w) const { return false; }
  virtual int getSlotFlags(int w, int slot) const { return 0; }  // KRVCArmamentFlag
  virtual int getSlotDemolition(int w, int slot) const { return 0; }
  virtual int getLandSightRange(int t, int layer) const { return 0; }
  // Service groups (bit 0 aircraft .. 4 naval) that a building on the terrain may produce.
  virtual int getLandProductionGroups(int t) const { return 0; }
  virtual int getLandAvoidance(int t, int moveType) const { return 0; }
  virtual int getRole(int w) const { return 0; }  // KRVCWeaponRole
  // Cell of the weapon in the 32-pixel unit sheet, and its number in the unit-icon sheets.
  virtual int getUnitPicture(int w) const { return 0; }
  virtual int getUnitIcon(int w) const { return 0; }
};
