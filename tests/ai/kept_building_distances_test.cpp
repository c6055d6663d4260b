// The kept building distances stand in for a troop's whole decision flood at buildings and around
// them: wherever they call a read sure it must be the flood's, on maps with dear, cheap and closed
// terrain, roads, and bridges open, foreign and destroyed, for troops near and far and short of fuel.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "ai/think/decision_search.h"
#include "ai/think/kept_building_distances.h"
#include "bench/ai/ai_bench_world.h"
#include "world/data/land.h"
#include "world/model/game.h"
#include "world/model/hex_geometry.h"
#include "world/search/optimize_proc.h"

namespace {

// Costs 2, 5, closed, 3; a road (1) and a bridge (2).
class BridgeTables : public AiBenchTables {
 public:
  static constexpr int kClosed = 2;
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
        const int roll = static_cast<int>(random() % 100);
        const int open = random() % 4 == 1 ? 1 : static_cast<int>(random() % 2) * 3;
        KRVCMapCell& cell = world->getCell(c, r);
        cell.m_land = static_cast<std::uint8_t>(roll < closedPercent ? BridgeTables::kClosed : open);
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
      const int index = world->allocateTroop(0);
      KRVCTroop& t = world->getTroop(0, index);
      t.m_weapon = AiBenchTables::kTank;
      t.m_col = static_cast<std::uint8_t>(col);
      t.m_row = static_cast<std::uint8_t>(row);
      t.m_strength = static_cast<std::uint8_t>(t.getFullStrength());
      t.m_fuel = static_cast<std::uint16_t>(kFuels[k % 4]);
      world->setHexTroop(col, row, 2, 1, index);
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

struct Tally {
  int sureCosts = 0;
  int sureUnreached = 0;
  int unsure = 0;
  int sureReach = 0;
  int sureMissed = 0;
};

// Every sure read of the kept maps against the troops' whole decision floods.
void expectSureReadsAreTheFloods(const KRVCGame& world, const std::vector<KRVCPoint>& targets, Tally& tally) {
  KRVCKeptBuildingDistances& kept = KRVCKeptBuildingDistances::ofThisThread();
  kept.check(world);
  for (int i = 0; i < world.getTroopCount(0); ++i) {
    const std::unique_ptr<KRVCOptimizeProc> whole = runTroopSearch(world, 0, i, false);
    for (const KRVCPoint& target : targets) {
      const KRVCKeptRead read = kept.costTo(world, 0, i, target);
      if (!read.sure) {
        ++tally.unsure;
        continue;
      }
      ASSERT_EQ(read.cost, whole->getCost(target.x, target.y)) << "troop " << i << " to " << target.x << "," << target.y;
      ++(read.cost >= 0 ? tally.sureCosts : tally.sureUnreached);
      if (read.cost < 0) continue;
      for (int row = target.y - 5; row <= target.y + 5; ++row) {
        for (int col = target.x - 5; col <= target.x + 5; ++col) {
          if (getHexDistance(target, KRVCPoint(col, row)) > 5) continue;
          const KRVCKeptRead reach = kept.reachesNear(world, 0, i, target, read.cost, KRVCPoint(col, row));
          if (!reach.sure) continue;
          ++(reach.cost >= 0 ? tally.sureReach : tally.sureMissed);
          ASSERT_EQ(reach.cost >= 0, whole->getCost(col, row) >= 0)
              << "troop " << i << " near " << target.x << "," << target.y << " at " << col << "," << row;
        }
      }
    }
  }
}

TEST(KeptBuildingDistances, SureReadsAreThoseOfTheWholeDecisionFlood) {
  Tally tally;
  for (unsigned seed = 1; seed <= 6; ++seed) {
    BridgeWorld map(36, seed, seed % 3 == 0 ? 25 : 8);
    expectSureReadsAreTheFloods(*map.world, map.targets(seed), tally);
  }
  // Every kind of read was met: costs, buildings out of reach, reads past the flood's sure bound.
  EXPECT_GT(tally.sureCosts, 1000);
  EXPECT_GT(tally.sureUnreached, 100);
  EXPECT_GT(tally.unsure, 100);
  EXPECT_GT(tally.sureReach, 10000);
  EXPECT_GT(tally.sureMissed, 1000);
}

// The maps follow the world: after a change to the terrain, a road, a bridge or an alliance, the
// sure reads are those of the floods on the changed world.
TEST(KeptBuildingDistances, MapsFollowTheTerrainBridgesAndAlliances) {
  struct Change {
    const char* what;
    void (*apply)(KRVCGame& world);
  };
  const Change changes[] = {
      {"terrain", [](KRVCGame& w) {
         for (int c = 0; c < 36; ++c) w.getCell(c, 18).m_land = BridgeTables::kClosed;
       }},
      {"road", [](KRVCGame& w) {
         for (int r = 0; r < 36; ++r) w.getCell(10, r).m_roads = 1;
       }},
      {"bridge owner", [](KRVCGame& w) {
         for (KRVCBuilding& b : w.getBuildings()) b.m_owner = 2;
       }},
      {"bridge destroyed", [](KRVCGame& w) {
         for (KRVCBuilding& b : w.getBuildings()) b.m_destroyed = 1;
       }},
      {"alliance", [](KRVCGame& w) { w.getCountry(1).m_alliance = 3; }},
  };
  for (const Change& change : changes) {
    BridgeWorld map(36, 5, 8);
    KRVCGame& world = *map.world;
    Tally before;
    expectSureReadsAreTheFloods(world, map.targets(5), before);
    change.apply(world);
    Tally after;
    expectSureReadsAreTheFloods(world, map.targets(5), after);
    EXPECT_GT(after.sureCosts, 100) << change.what;
  }
}

}  // namespace
