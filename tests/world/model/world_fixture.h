// A world on small hand-made tables, for tests that need troops, terrain and rules.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "world/model/game.h"

// One weapon slot. It starts unarmed, so a test has to set armed as well as the attack values
// before hasArmament reports a weapon in it.
struct FakeSlot {
  bool armed = false;
  int type = 0;
  // Indexed by the kind of target. The default of 0 for each kind means that a test names just the
  // kinds the slot should have a value for.
  std::array<int, 7> attack{};
  int range = 1;
  int damage = 1;  // damage per hit
  int count = 1;
  int shotPrice = 0;
  int reload = 0;
  int flags = 0x1B;  // near, far, attack, return fire
  int demolition = 0;
};

// One loadout of a weapon. ammo has an entry for each of the five slots of FakeWeapon and is
// indexed by the same slot number.
struct FakePack {
  std::array<int, 5> ammo{};
  int movePoints = 0;
  int fastMovePoints = 0;
  int fuel = 0;
  int evasion = 0;
  int mainTargetKind = 5;
};

// One row of the weapon table. The defaults describe a plain unit without armament or cargo room,
// so a test sets just the fields its rule depends on. Changing a default changes the world of the
// tests that rely on it.
struct FakeWeapon {
  std::string name = "w";
  int unitsPerTroop = 5;
  int strengthPerUnit = 10;
  int unitClass = 19;
  int domain = 2;
  int moveType = 2;
  int targetKind = 2;
  int serviceGroup = 3;
  int productionTime = 100;
  // Another row of the weapon table, or -1 for none. 0 cannot stand for none, because it is a
  // valid row; missile follows the same rule.
  int transform = -1;
  int carryClass = 0;
  std::array<int, 6> cargoMasks{};
  int suppliableBy = 0;
  int searchRange = 2;
  int price = 10;
  int productionPrice = 100;
  bool loadsAnywhere = true;
  std::array<FakeSlot, 5> slots{};
  std::array<FakePack, 4> packs{};
  std::array<int, 5> layerSearch{-1, -1, -1, -1, -1};  // -1: searchRange
  int flags = 0;
  bool included = true;
  int defaultPack = 0;
  int missile = -1;
  std::array<int, 5> interceptRange{};
  std::array<int, 6> defence{};
  int baseTargetKind = 2;
  bool severalPacks = false;
  int role = 0;
  int unitPicture = 0;
  int unitIcon = 0;
};

// One terrain type. Cells name it by its position in FakeTables::lands.
struct FakeLand {
  int category = 0;
  int moveCost = 3;
  // A cost for single move types (-1: moveCost), for ground that ships and vehicles see apart.
  std::array<int, 18> costByMoveType = [] {
    // The braces alone would leave 0 in each entry, and getLandMoveCost takes 0 as a real cost.
    // Filling with -1 lets moveCost apply until a test sets an entry.
    std::array<int, 18> costs{};
    costs.fill(-1);
    return costs;
  }();
  int flags = 0;
  int durability = 10;
  int occupation = 10;
  int capacity = 6;
  std::array<int, 3> serviceMasks{};
  int image = 0;
  int income = 0;
  std::array<int, 5> sight{};
  int productionGroups = 0;
  int avoidance = 0;
};

// Answers the world's table questions straight from public vectors. Nothing is copied or cached
// here, so a test may still change a row after the world is built, and the next query sees it.
// Row, slot, pack and layer numbers are not range checked, so callers must pass valid ones.
class FakeTables : public KRVCWorldTables {
 public:
  std::vector<FakeWeapon> weapons;
  // Land type 0 exists from the start, so cells that name type 0 have a row to read. A test that
  // assigns the whole vector has to supply a type 0 of its own.
  std::vector<FakeLand> lands{FakeLand{}};
  // Land type numbers by special role, for example the road at RoadLand. -1 leaves a role without
  // a terrain type.
  std::array<int, 6> special{-1, -1, -1, -1, -1, -1};
  std::array<int, 15> counts{};

  int getWeaponCount() const override { return static_cast<int>(weapons.size()); }
  // The pointer leads into the row's own string, so it stops being valid when the name changes or
  // the vector moves its rows as it grows.
  const char* getWeaponName(int w) const override { return weapons[w].name.c_str(); }
  int getUnitsPerTroop(int w) const override { return weapons[w].unitsPerTroop; }
  int getStrengthPerUnit(int w) const override { return weapons[w].strengthPerUnit; }
  int getUnitClass(int w) const override { return weapons[w].unitClass; }
  int getDomain(int w) const override { return weapons[w].domain; }
  int getMoveType(int w) const override { return weapons[w].moveType; }
  int getTargetKind(int w) const override { return weapons[w].targetKind; }
  int getServiceGroup(int w) const override { return weapons[w].serviceGroup; }
  int getProductionTime(int w) const override { return weapons[w].productionTime; }
  int getTransformWeapon(int w) const override { return weapons[w].transform; }
  int getCarryClass(int w) const override { return weapons[w].carryClass; }
  int getCargoSlotMask(int w, int slot) const override { return weapons[w].cargoMasks[slot]; }
  int getSuppliableBy(int w) const override { return weapons[w].suppliableBy; }
  // A layer entry of 0 or more wins over the common range, so 0 really means no range on that
  // layer. With searchRange 2, an entry of -1 gives 2 and an entry of 0 gives 0.
  int getSearchRange(int w, int layer) const override {
    return weapons[w].layerSearch[layer] >= 0 ? weapons[w].layerSearch[layer] : weapons[w].searchRange;
  }
  int getProductionPrice(int w, int) const override { return weapons[w].productionPrice; }
  int getPrice(int w) const override { return weapons[w].price; }
  // The place is ignored: a weapon can load either everywhere or nowhere.
  bool canTransportLoadAt(int w, int, int, int) const override { return weapons[w].loadsAnywhere; }
  bool hasArmament(int w, int slot) const override { return weapons[w].slots[slot].armed; }
  int getSlotArmamentType(int w, int slot) const override { return weapons[w].slots[slot].type; }
  int getSlotAttack(int w, int slot, int kind) const override { return weapons[w].slots[slot].attack[kind]; }
  int getSlotRange(int w, int slot) const override { return weapons[w].slots[slot].range; }
  // The damage of the whole slot: damage 2 with count 3 gives 6. getSlotShots reads the same
  // damage field without the count, so setting damage changes both answers.
  int getSlotDamage(int w, int slot) const override { return weapons[w].slots[slot].damage * weapons[w].slots[slot].count; }
  int getSlotCount(int w, int slot) const override { return weapons[w].slots[slot].count; }
  int getSlotShots(int w, int slot) const override { return weapons[w].slots[slot].damage; }
  int getSlotShotPrice(int w, int slot) const override { return weapons[w].slots[slot].shotPrice; }
  int getSlotReloadTime(int w, int slot) const override { return weapons[w].slots[slot].reload; }
  int getPackAmmo(int w, int pack, int slot) const override { return weapons[w].packs[pack].ammo[slot]; }
  int getPackMovePoints(int w, int pack) const override { return weapons[w].packs[pack].movePoints; }
  int getPackFastMovePoints(int w, int pack) const override { return weapons[w].packs[pack].fastMovePoints; }
  int getPackFuelCapacity(int w, int pack) const override { return weapons[w].packs[pack].fuel; }
  int getLandCount() const override { return static_cast<int>(lands.size()); }
  int getLandCategory(int t) const override { return lands[t].category; }
  // Move types outside 0 to 17 fall back to the common cost instead of reading past the array. An
  // entry of 0 counts as set and is returned as 0.
  int getLandMoveCost(int t, int moveType) const override {
    const int own = moveType >= 0 && moveType < 18 ? lands[t].costByMoveType[moveType] : -1;
    return own >= 0 ? own : lands[t].moveCost;
  }
  int getLandFlags(int t) const override { return lands[t].flags; }
  int getLandDurability(int t) const override { return lands[t].durability; }
  int getLandOccupation(int t) const override { return lands[t].occupation; }
  int getLandCapacity(int t) const override { return lands[t].capacity; }
  int getLandServiceMask(int t, int kind) const override { return lands[t].serviceMasks[kind]; }
  int getLandImage(int t) const override { return lands[t].image; }
  int getLandIncome(int t) const override { return lands[t].income; }
  int getSpecialLand(int which) const override { return special[which]; }
  int getActionCount(int k) const override { return counts[k]; }
  int getWeaponFlags(int w) const override { return weapons[w].flags; }
  bool isWeaponIncluded(int w) const override { return weapons[w].included; }
  int getDefaultPack(int w) const override { return weapons[w].defaultPack; }
  int getMissileWeapon(int w) const override { return weapons[w].missile; }
  int getInterceptRange(int w, int layer) const override { return weapons[w].interceptRange[layer]; }
  int getDefence(int w, int kind) const override { return weapons[w].defence[kind]; }
  int getBaseTargetKind(int w) const override { return weapons[w].baseTargetKind; }
  int getPackEvasion(int w, int pack) const override { return weapons[w].packs[pack].evasion; }
  int getPackMainTargetKind(int w, int pack) const override { return weapons[w].packs[pack].mainTargetKind; }
  bool hasSeveralPacks(int w) const override { return weapons[w].severalPacks; }
  int getSlotFlags(int w, int slot) const override { return weapons[w].slots[slot].flags; }
  int getSlotDemolition(int w, int slot) const override { return weapons[w].slots[slot].demolition; }
  int getLandSightRange(int t, int layer) const override { return lands[t].sight[layer]; }
  int getLandProductionGroups(int t) const override { return lands[t].productionGroups; }
  int getLandAvoidance(int t, int) const override { return lands[t].avoidance; }
  int getRole(int w) const override { return weapons[w].role; }
  int getUnitPicture(int w) const override { return weapons[w].unitPicture; }
  int getUnitIcon(int w) const override { return weapons[w].unitIcon; }
};

// Counts the calls and stores no values, so a test can tell when the world reads its settings and
// when it writes them back.
class CountingSettings : public KRVCSettingsStore {
 public:
  int reads = 0;
  int writes = 0;
  void readSettings() override { ++reads; }
  void writeSettings() override { ++writes; }
};

// A 10 x 10 map of plain terrain with weapon 0 a plain tank; tests add what they need.
class WorldTest : public ::testing::Test {
 protected:
  // Done in the constructor rather than in SetUp, so weapon 0 is there before the world is built
  // and running SetUp again does not add another row.
  WorldTest() { tables.weapons.push_back(FakeWeapon{}); }
  void SetUp() override {
    // A second KRVCGame throws while one is alive, so the world of an earlier test must be gone by
    // now.
    world = std::make_unique<KRVCGame>(tables, settings);
    // A failed assertion in SetUp keeps the test body from running on a world without a map.
    ASSERT_TRUE(world->setMapSize(10, 10));
    // Each country starts allied with itself alone: country 0 has mask 0x01 and country 7 has
    // 0x80.
    for (int c = 0; c < KRVCGame::kCountries; ++c) world->getCountry(c).m_alliance = static_cast<std::uint8_t>(1 << c);
  }

  // A troop of the weapon at full strength on (col, row), entered on its layer.
  int placeTroop(int list, int weapon, int col, int row, int layer = 2) {
    // The list must have room, because a full list gives -1 and the index is used unchecked below.
    const int index = world->allocateTroop(list);
    KRVCTroop& t = world->getTroop(list, index);
    t.m_weapon = static_cast<std::uint16_t>(weapon);
    t.m_col = static_cast<std::uint8_t>(col);
    t.m_row = static_cast<std::uint8_t>(row);
    // The field is one byte, so a table row must not give a full strength above 255, or the value
    // wraps.
    t.m_strength = static_cast<std::uint8_t>(t.getFullStrength());
    // The hex stores an owner code, not the list number: list 0 is entered as 1 and list 7 as 8,
    // while list 102 stays 102. Code that enters a troop by hand has to use the same numbers.
    world->setHexTroop(col, row, layer, list >= 100 ? list : list + 1, index);
    return index;
  }
  KRVCTroop& troop(int list, int index) { return world->getTroop(list, index); }

  // The order of these members matters. They are destroyed from the last to the first, so the
  // world goes while the settings it writes to and the tables it reads still exist.
  FakeTables tables;
  CountingSettings settings;
  std::unique_ptr<KRVCGame> world;
};
