// The kept building distances stand in for a troop's whole decision flood at buildings and around
// them: wherever they call a read sure it must be the flood's, on maps with dear, cheap and closed
// terrain, roads, and bridges open, foreign and destroyed, for troops near and far and short of fuel.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "ai/think/decision_search.h"
#include "ai/think/kept_building_distances.h"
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
