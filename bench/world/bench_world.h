// Small uniform tables and a settings store for benchmark worlds built on tables of their own.
#pragma once

#include "world/model/game.h"

// Uniform tables: one armed tank weapon, plain and rough terrain.
class BenchTables : public KRVCWorldTables {
 public:
  // The getters ignore the weapon index, so a derived class can raise this count, as
  // FullScaleTables does with six, and override just what differs.
  int getWeaponCount() const override { return 1; }
  const char* getWeaponName(int) const override { return "tank"; }
  int getUnitsPerTroop(int) const override { return 5; }
  int getStrengthPerUnit(int) const override { return 10; }
  int getUnitClass(int) const override { return 19; }
  // FullScaleWorld::placeTroops uses the domain as the hex layer a troop stands on, so this value
  // must be a valid layer; 2 is the ground.
  int getDomain(int) const override { return 2; }
  int getMoveType(int) const override { return 2; }
  int getTargetKind(int) const override { return 2; }
  int getServiceGroup(int) const override { return 3; }
  int getProductionTime(int) const override { return 100; }
  // Index 0 is a real weapon here, so "none" has to be -1.
  int getTransformWeapon(int) const override { return -1; }
  int getCarryClass(int) const override { return 0; }
  int getCargoSlotMask(int, int) const override { return 0; }
  int getSuppliableBy(int) const override { return 0; }
  // Shrinks by one per layer and stops at layer 3: layers 0 to 4 give 5, 4, 3, 2, 2.
  int getSearchRange(int, int layer) const override { return 5 - (layer < 3 ? layer : 3); }
  int getProductionPrice(int, int) const override { return 100; }
  int getPrice(int) const override { return 10; }
  bool canTransportLoadAt(int, int, int, int) const override { return true; }
  // Only slot 0 is armed; the slot getters below answer alike for every slot, so this is what
  // tells the slots apart.
  bool hasArmament(int, int slot) const override { return slot == 0; }
  int getSlotArmamentType(int, int) const override { return 0; }
  int getSlotAttack(int, int, int) const override { return 10; }
  int getSlotRange(int, int) const override { return 1; }
  int getSlotDamage(int, int) const override { return 1; }
  int getSlotShotPrice(int, int) const override { return 0; }
  int getSlotReloadTime(int, int) const override { return 0; }
  int getPackAmmo(int, int, int) const override { return 10; }
  int getPackMovePoints(int, int) const override { return 12; }
  int getPackFastMovePoints(int, int) const override { return 20; }
  // placeTroops fills m_fuel with the same 200; change both together.
  int getPackFuelCapacity(int, int) const override { return 200; }
  int getLandCount() const override { return 2; }
  int getLandCategory(int) const override { return 0; }
  // Land 0 costs 2 and land 1 costs 5, whatever the move type.
  int getLandMoveCost(int t, int) const override { return t == 0 ? 2 : 5; }
  int getLandFlags(int) const override { return 0; }
  int getLandDurability(int) const override { return 10; }
  int getLandOccupation(int) const override { return 10; }
  int getLandCapacity(int) const override { return 6; }
  int getLandServiceMask(int, int) const override { return 0; }
  int getLandImage(int) const override { return 0; }
  int getLandIncome(int) const override { return 0; }
  int getSpecialLand(int) const override { return -1; }
  int getActionCount(int) const override { return 10; }
  int getInterceptRange(int, int layer) const override { return layer == 2 ? 3 : 0; }
  // 0x1B sets bits 0, 1, 3 and 4 and leaves bit 2 clear.
  int getSlotFlags(int, int) const override { return 0x1B; }
};

// Satisfies the settings interface with empty bodies, so reading changes nothing and writing
// stores nothing.
class NoSettings : public KRVCSettingsStore {
 public:
  void readSettings() override {}
  void writeSettings() override {}
};
