// A small world for the rule queries: three countries in play, combat installed, and helpers that
// place buildings and set the terrain of single hexes.
#pragma once

#include "engine/combat/combat_values.h"
#include "tests/world/model/world_fixture.h"
#include "world/rules/detection_map.h"
#include "world/rules/side_maps.h"

class RulesTest : public WorldTest {
 protected:
  // Also called again by table tests for a fresh world per case.
  void SetUp() override {
    world.reset();
    WorldTest::SetUp();
    installCombatRules(*world);
    for (int c = 0; c < 3; ++c) {
      KRVCCountry& country = world->getCountry(c);
      country.m_control = KRVCCountry::Computer;
      country.m_playState = KRVCCountry::InPlay;
      country.m_troopLimit = 100;
      country.m_money = 100000;
    }
    world->updateViewerMasks();  // no local country: the viewer sees everything
  }

  // A new terrain like plain ground, returned by index.
  int addLand(const FakeLand& land) {
    tables.lands.push_back(land);
    return static_cast<int>(tables.lands.size()) - 1;
  }
  int addWeapon(const FakeWeapon& weapon) {
    tables.weapons.push_back(weapon);
    return static_cast<int>(tables.weapons.size()) - 1;
  }
  // A building of the terrain on (col, row), owned by country (-1 none); returns its number (1-based).
  int placeBuilding(int land, int col, int row, int country) {
    world->getCell(col, row).m_land = static_cast<std::uint8_t>(land);
    KRVCBuilding b;
    b.m_land = static_cast<std::uint8_t>(land);
    b.m_owner = static_cast<std::uint8_t>(country + 1);
    b.m_col = col;
    b.m_row = row;
    b.m_durability = static_cast<std::uint8_t>(tables.lands[land].durability);
    b.m_flags = KRVCBuilding::SupplyLine;
    world->getBuildings().push_back(b);
    const int number = static_cast<int>(world->getBuildings().size());
    world->getOccupancy(col, row).m_building = static_cast<std::uint16_t>(number);
    return number;
  }
  void allyCountries(int a, int b) {
    world->getCountry(a).m_alliance |= static_cast<std::uint8_t>(1 << b);
    world->getCountry(b).m_alliance |= static_cast<std::uint8_t>(1 << a);
  }
  // A slot that fires at every target kind with the given attack value.
  static FakeSlot gun(int attack, int range = 1) {
    FakeSlot slot;
    slot.armed = true;
    slot.attack.fill(attack);
    slot.range = range;
    slot.damage = 2;
    return slot;
  }
  // A troop whose slots are loaded.
  int placeArmed(int list, int weapon, int col, int row, int layer = 2) {
    const int index = placeTroop(list, weapon, col, row, layer);
    for (int s = 0; s < 5; ++s) troop(list, index).m_ammo[s] = tables.weapons[weapon].slots[s].armed ? 5 : 0;
    return index;
  }
};
