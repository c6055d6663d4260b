// The full-size world the world benchmarks share: a 128 x 128 map with 2,000 troops of three sides.
#pragma once

#include <memory>

#include "world/model/game.h"

// Uniform tables: one armed tank weapon, plain and rough terrain.
class BenchTables : public KRVCWorldTables {
 public:
  int getWeaponCount() const override { return 1; }
  const char* getWeaponName(int) const override { return "tank"; }
  int getUnitsPerTroop(int) const override { return 5; }
  int getStrengthPerUnit(int) const override { return 10; }
  int getUnitClass(int) const override { return 19; }
  int getDomain(int) const override { return 2; }
  int getMoveType(int) const override { return 2; }
  int getTargetKind(int) const override { return 2; }
  int getServiceGroup(int) const override { return 3; }
  int getProductionTime(int) const override { return 100; }
  int getTransformWeapon(int) const override { return -1; }
  int getCarryClass(int) const override { return 0; }
  int getCargoSlotMask(int, int) const override { return 0; }
  int getSuppliableBy(int) const override { return 0; }
  int getSearchRange(int, int layer) const override { return 5 - (layer < 3 ? layer : 3); }
  int getProductionPrice(int, int) const override { return 100; }
  int getPrice(int) const override { return 10; }
  bool canTransportLoadAt(int, int, int, int) const override { return true; }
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
  int getPackFuelCapacity(int, int) const override { return 200; }
  int getLandCount() const override { return 2; }
  int getLandCategory(int) const override { return 0; }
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
  int getSlotFlags(int, int) const override { return 0x1B; }
};

class NoSettings : public KRVCSettingsStore {
 public:
  void readSettings() override {}
  void writeSettings() override {}
};

struct BenchWorld {
  BenchTables tables;
  NoSettings settings;
  std::unique_ptr<KRVCGame> world;

  BenchWorld() {
    world = std::make_unique<KRVCGame>(tables, settings);
    world->setMapSize(128, 128);
    world->setRuleValue(KRVCGame::kRuleZoc, 1);
    for (int c = 0; c < 3; ++c) {
      KRVCCountry& country = world->getCountry(c);
      country.m_alliance = static_cast<std::uint8_t>(1 << c);
      country.m_control = KRVCCountry::Computer;
      country.m_playState = KRVCCountry::InPlay;
    }
    // Rough patches, and troops spread evenly without sharing a hex.
    for (int r = 0; r < 128; ++r) {
      for (int c = 0; c < 128; ++c) world->getCell(c, r).m_land = ((c / 7 + r / 5) % 4 == 0) ? 1 : 0;
    }
    for (int i = 0; i < 2000; ++i) {
      const int hex = (i * 8191) % (128 * 128);
      const int col = hex % 128, row = hex / 128;
      if (col == 64 && row == 64) continue;
      const int list = i % 3;
      const int index = world->allocateTroop(list);
      KRVCTroop& t = world->getTroop(list, index);
      t.m_col = static_cast<std::uint8_t>(col);
      t.m_row = static_cast<std::uint8_t>(row);
      t.m_strength = 50;
      t.m_fuel = 200;
      t.m_ammo[0] = 10;
      world->setHexTroop(col, row, 2, list + 1, index);
    }
  }
};

inline BenchWorld& benchWorld() {
  static BenchWorld w;
  return w;
}

