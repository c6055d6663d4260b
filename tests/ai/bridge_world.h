// A random map for the decision searches' tests: dear, cheap and closed terrain, roads, and bridges
// unowned, own, foreign and destroyed, with troops of one side short of fuel and not, some of them
// standing on the bridges.
#pragma once

#include <memory>
#include <random>
#include <vector>

#include "bench/ai/ai_bench_world.h"
#include "tests/engine/executor/executor_test_helpers.h"
#include "world/data/land.h"
#include "world/model/game.h"

// The land of the random maps that no troop enters.
inline constexpr int kRandomMapClosedLand = 2;

// A land of the random maps: closed in closedPercent of the hexes, else land 0, 1 or 3.
inline int randomLand(std::mt19937& random, int closedPercent) {
  const int roll = static_cast<int>(random() % 100);
  const int open = random() % 4 == 1 ? 1 : static_cast<int>(random() % 2) * 3;
  return roll < closedPercent ? kRandomMapClosedLand : open;
}

// A troop of the side with the weapon, at full strength and with the fuel, on the ground layer of
// (col, row); its index.
inline int placeTroop(KRVCGame& world, int side, int weapon, int col, int row, int fuel) {
  const int index = addTestTroop(world, side, weapon, 0, col, row);
  KRVCTroop& t = world.getTroop(side, index);
  t.m_strength = static_cast<std::uint8_t>(t.getFullStrength());
  t.m_fuel = static_cast<std::uint16_t>(fuel);
  world.setHexTroop(col, row, 2, side + 1, index);
  return index;
}

// Costs 2, 5, closed, 3; a road (1) and a bridge (2).
class BridgeTables : public AiBenchTables {
 public:
  static constexpr int kClosed = kRandomMapClosedLand;
  static constexpr int kRoad = 4;
  static constexpr int kBridge = 5;
  int getLandCount() const override { return 6; }
  int getLandMoveCost(int t, int) const override {
    constexpr int kCosts[] = {2, 5, 0, 3, 1, 2};
    return kCosts[t];
  }
  int getLandCategory(int t) const override { return t == kBridge ? KRVCLandBridge : 0; }
  int getSpecialLand(int which) const override { return which == KRVCWorldTables::RoadLand ? kRoad : -1; }
};

struct BridgeWorld {
  BridgeTables tables;
  NoSettings settings;
  std::unique_ptr<KRVCGame> world;

  BridgeWorld(int size, unsigned seed, int closedPercent) {
    world = std::make_unique<KRVCGame>(tables, settings);
    world->setMapSize(size, size);
    std::mt19937 random(seed);
    for (int r = 0; r < size; ++r) {
      for (int c = 0; c < size; ++c) {
        KRVCMapCell& cell = world->getCell(c, r);
        cell.m_land = static_cast<std::uint8_t>(randomLand(random, closedPercent));
        cell.m_roads = random() % 6 == 0 ? 1 : 0;
      }
    }
    for (int c = 0; c < 2; ++c) {
      KRVCCountry& country = world->getCountry(c);
      country.m_alliance = static_cast<std::uint8_t>(1 << c);
      country.m_control = KRVCCountry::Computer;
      country.m_playState = KRVCCountry::InPlay;
      country.m_troopLimit = 200;
    }
    // Bridges: unowned, own, foreign, destroyed.
    for (int k = 0; k < 24; ++k) {
      const int col = static_cast<int>(random() % static_cast<unsigned>(size));
      const int row = static_cast<int>(random() % static_cast<unsigned>(size));
      if (world->getOccupancy(col, row).m_building != 0) continue;
      KRVCBuilding b;
      b.m_col = col;
      b.m_row = row;
      b.m_land = BridgeTables::kBridge;
      b.m_owner = static_cast<std::uint8_t>(k % 3);
      b.m_destroyed = k % 4 == 3 ? 1 : 0;
      b.m_durability = 10;
      world->getCell(col, row).m_land = BridgeTables::kBridge;
      world->getBuildings().push_back(b);
      world->getOccupancy(col, row).m_building = static_cast<std::uint16_t>(world->getBuildings().size());
    }
    constexpr int kFuels[] = {200, 9, 30, 60};
    for (int k = 0; k < 40; ++k) {
      // Some troops stand on the bridges, closed to them or not.
      int col = static_cast<int>(random() % static_cast<unsigned>(size));
      int row = static_cast<int>(random() % static_cast<unsigned>(size));
      if (k % 8 == 0) {
        const KRVCBuilding& b = world->getBuildings()[static_cast<std::size_t>(k / 8) % world->getBuildings().size()];
        col = b.m_col;
        row = b.m_row;
      }
      if (world->isHexLayerTaken(col, row, 2)) continue;
      placeTroop(*world, 0, AiBenchTables::kTank, col, row, kFuels[k % 4]);
    }
  }

  // The buildings' hexes and a few more.
  std::vector<KRVCPoint> targets(unsigned seed) const {
    std::vector<KRVCPoint> hexes;
    for (const KRVCBuilding& b : world->getBuildings()) hexes.emplace_back(b.m_col, b.m_row);
    std::mt19937 random(seed);
    const auto size = static_cast<unsigned>(world->getMapSize().width);
    for (int k = 0; k < 8; ++k) hexes.emplace_back(static_cast<int>(random() % size), static_cast<int>(random() % size));
    return hexes;
  }
};

