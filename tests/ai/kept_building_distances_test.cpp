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
#include "tests/ai/bridge_world.h"
#include "world/model/game.h"
#include "world/model/hex_geometry.h"
#include "world/search/optimize_proc.h"

namespace {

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

// Where no bridge stands, every side's searchers of a kind flood alike: the second side reads the
// maps the first one flooded, and its sure reads are its own whole floods'. Where bridges stand,
// whose bridges are foreign differs by side, and each side floods its own.
TEST(KeptBuildingDistances, SidesShareTheirMapsWhereNoBridgeStands) {
  auto readEveryTroop = [](const KRVCGame& world, int side, const std::vector<KRVCPoint>& targets) {
    KRVCKeptBuildingDistances& kept = KRVCKeptBuildingDistances::ofThisThread();
    int sure = 0;
    for (int i = 0; i < world.getTroopCount(side); ++i) {
      const std::unique_ptr<KRVCOptimizeProc> whole = runTroopSearch(world, side, i, false);
      for (const KRVCPoint& target : targets) {
        const KRVCKeptRead read = kept.costTo(world, side, i, target);
        if (!read.sure) continue;
        ++sure;
        EXPECT_EQ(read.cost, whole->getCost(target.x, target.y)) << "side " << side << " troop " << i;
      }
    }
    return sure;
  };
  KRVCKeptBuildingDistances& kept = KRVCKeptBuildingDistances::ofThisThread();
  {
    AiBenchWorld bench(40, 2, 60);
    const KRVCGame& world = *bench.world;
    std::vector<KRVCPoint> targets;
    for (const KRVCBuilding& b : world.getBuildings()) targets.emplace_back(b.m_col, b.m_row);
    kept.check(world);
    kept.forget();
    EXPECT_GT(readEveryTroop(world, 0, targets), 100);
    const std::uint64_t flooded = kept.floodedMaps();
    EXPECT_GT(readEveryTroop(world, 1, targets), 100);
    EXPECT_EQ(kept.floodedMaps(), flooded);
  }
  {
    BridgeWorld map(36, 5, 8);
    KRVCGame& world = *map.world;
    const KRVCTroop& first = world.getTroop(0, 0);
    // A tank of a second side beside the first side's first one.
    for (int d = 0; d < 6; ++d) {
      KRVCPoint n;
      world.getNeighbourHex(n, first.m_col, first.m_row, d);
      if (n.x < 0 || world.isHexLayerTaken(n.x, n.y, 2) || world.getMoveCost(n.x, n.y, 0) <= 0) continue;
      placeTroop(world, 1, AiBenchTables::kTank, n.x, n.y, 200);
      break;
    }
    ASSERT_EQ(world.getTroopCount(1), 1);
    kept.check(world);
    kept.forget();
    readEveryTroop(world, 0, map.targets(5));
    const std::uint64_t flooded = kept.floodedMaps();
    EXPECT_GT(readEveryTroop(world, 1, map.targets(5)), 5);
    EXPECT_GT(kept.floodedMaps(), flooded);
  }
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
