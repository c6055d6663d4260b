// A generated world for the computer players: a square map of plain and rough patches, computer
// sides with a headquarters each along the edges, neutral towns on a grid and the sides' troops
// spread over the map, three tanks to one infantry. The benchmarks and the AI's pinning test share it.
#pragma once

#include <memory>

#include "ai/think/think_proc.h"
#include "bench/world/bench_world.h"
#include "engine/combat/combat_values.h"
#include "platform/core/crt_random.h"
#include "world/data/weapon.h"
#include "world/model/game.h"

// The shared bench tables with a second weapon: infantry that may occupy buildings.
class AiBenchTables : public BenchTables {
 public:
  static constexpr int kTank = 0;
  static constexpr int kInfantry = 1;
  int getWeaponCount() const override { return 2; }
  const char* getWeaponName(int w) const override { return w == kInfantry ? "infantry" : "tank"; }
  int getUnitClass(int w) const override { return w == kInfantry ? 37 : 19; }
  int getTargetKind(int w) const override { return w == kInfantry ? 5 : 2; }
  int getWeaponFlags(int w) const override { return w == kInfantry ? KRVCWeaponMayOccupy : 0; }
};

struct AiBenchWorld {
  AiBenchTables tables;
  NoSettings settings;
  std::unique_ptr<KRVCGame> world;

  // `sides` computer sides of troopsPerSide troops each on a size x size map.
  AiBenchWorld(int size, int sides, int troopsPerSide) {
    world = std::make_unique<KRVCGame>(tables, settings);
    world->setMapSize(size, size);
    world->setRuleValue(KRVCGame::kRuleZoc, 1);
    installCombatRules(*world);
    for (int r = 0; r < size; ++r)
      for (int c = 0; c < size; ++c) world->getCell(c, r).m_land = ((c / 7 + r / 5) % 4 == 0) ? 1 : 0;
    for (int s = 0; s < sides; ++s) {
      KRVCCountry& country = world->getCountry(s);
      country.m_alliance = static_cast<std::uint8_t>(1 << s);
      country.m_control = KRVCCountry::Computer;
      country.m_playState = KRVCCountry::InPlay;
      country.m_troopLimit = static_cast<std::uint16_t>(troopsPerSide);
      country.targetCountry = KRVCThinkProc::kNoTarget;
    }
    for (int r = 8; r < size; r += 16) {
      for (int c = 8; c < size; c += 16) {
        KRVCBuilding b;
        b.m_col = c;
        b.m_row = r;
        b.m_durability = 10;
        world->getBuildings().push_back(b);
        world->getOccupancy(c, r).m_building = static_cast<std::uint16_t>(world->getBuildings().size());
      }
    }
    // A stride coprime with the hex count puts every troop on a hex of its own.
    const int hexes = size * size;
    int placed = 0;
    for (int s = 0; s < sides; ++s) {
      for (int k = 0; k < troopsPerSide; ++k, ++placed) {
        const int hex = placed * 7 % hexes;
        const int col = hex % size;
        const int row = hex / size;
        if (world->isHexLayerTaken(col, row, 2)) continue;
        const int index = world->allocateTroop(s);
        KRVCTroop& t = world->getTroop(s, index);
        t.m_weapon = static_cast<std::uint16_t>(k % 4 == 3 ? AiBenchTables::kInfantry : AiBenchTables::kTank);
        t.m_col = static_cast<std::uint8_t>(col);
        t.m_row = static_cast<std::uint8_t>(row);
        t.m_strength = static_cast<std::uint8_t>(t.getFullStrength());
        t.m_fuel = 200;
        for (int slot = 0; slot < KRVCTroop::kSlotCount; ++slot) t.m_ammo[slot] = 10;
        world->setHexTroop(col, row, 2, s + 1, index);
      }
      const int along = (s / 2) * (size / 4) + size / 8;
      world->setHqPosition(s, {along, s % 2 == 0 ? 2 : size - 3});
    }
    platform::crtSrand(1);
    world->getRandomPool().fill();
    world->updateViewerMasks();
    world->updateVisibility();
  }
};
