// A decision that reads its movement search only near the troop may take a flood under a lower step
// limit: wherever that flood is called exact, its costs must be those of the whole flood. Checked on
// random maps of dear, cheap and closed terrain, for every troop and many limits and rings.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "ai/think/decision_search.h"
#include "ai/think/think_proc.h"
#include "platform/core/crt_random.h"
#include "bench/ai/ai_bench_world.h"
#include "tests/ai/bridge_world.h"
#include "world/model/action_codes.h"
#include "world/model/game.h"
#include "world/search/flood_count.h"
#include "world/search/optimize_proc.h"

// A decision of the think pass, its search asked for as the tries ask it.
struct KRVCThinkProcDecisionProbe {
  static void startDecision(KRVCThinkProc& proc, int troop) {
    proc.m_search.reset();
    proc.m_searchTroop = troop;
    proc.m_searchReadRings = -1;
  }
  static KRVCOptimizeProc* within(KRVCThinkProc& proc, int rings) { return proc.decisionSearchWithin(rings); }
  static void endDecision(KRVCThinkProc& proc) {
    proc.m_search.reset();
    proc.m_searchTroop = -1;
  }
  static KRVCOptimizeProc* at(KRVCThinkProc& proc, const std::vector<KRVCPoint>& hexes) {
    return proc.decisionSearchAt(hexes, kWholeMapRings);
  }
};

namespace {

// Four terrains: costs 2, 5 and 3, and one no troop enters (kRandomMapClosedLand).
class TerrainTables : public AiBenchTables {
 public:
  int getLandCount() const override { return 4; }
  int getLandMoveCost(int t, int) const override {
    constexpr int kCosts[] = {2, 5, 0, 3};
    return kCosts[t];
  }
};

struct RandomTerrainWorld {
  TerrainTables tables;
  NoSettings settings;
  std::unique_ptr<KRVCGame> world;

  RandomTerrainWorld(int size, unsigned seed, int closedPercent) {
    world = std::make_unique<KRVCGame>(tables, settings);
    world->setMapSize(size, size);
    std::mt19937 random(seed);
    for (int r = 0; r < size; ++r) {
      for (int c = 0; c < size; ++c) {
        world->getCell(c, r).m_land = static_cast<std::uint8_t>(randomLand(random, closedPercent));
      }
    }
    KRVCCountry& country = world->getCountry(0);
    country.m_alliance = 1;
    country.m_control = KRVCCountry::Computer;
    country.m_playState = KRVCCountry::InPlay;
    country.m_troopLimit = 200;
    for (int k = 0; k < 40; ++k) {
      const int col = static_cast<int>(random() % static_cast<unsigned>(size));
      const int row = static_cast<int>(random() % static_cast<unsigned>(size));
      if (world->isHexLayerTaken(col, row, 2)) continue;
      placeTroop(*world, 0, AiBenchTables::kTank, col, row, 200);
    }
  }
};

// The first hex within `rings` of the search's start whose cost differs from the whole flood's, as
// "col,row: cost vs whole"; empty when none does.
std::string firstDifference(const KRVCGame& world, const KRVCOptimizeProc& search, const KRVCOptimizeProc& whole, int rings) {
  const KRVCPoint start(search.m_nStartCol, search.m_nStartRow);
  for (int row = 0; row < world.getMapSize().height; ++row) {
    for (int col = 0; col < world.getMapSize().width; ++col) {
      if (getHexDistance(start, KRVCPoint(col, row)) > rings || search.getCost(col, row) == whole.getCost(col, row)) continue;
      return std::to_string(col) + "," + std::to_string(row) + ": " + std::to_string(search.getCost(col, row)) + " vs " +
             std::to_string(whole.getCost(col, row));
    }
  }
  return "";
}

TEST(BoundedSearch, CostsWhereAFloodUnderALowerLimitIsExactAreThoseOfTheWholeFlood) {
  int exactRingsSeen = 0;
  int cutShort = 0;
  for (unsigned seed = 1; seed <= 6; ++seed) {
    RandomTerrainWorld map(40, seed, seed % 3 == 0 ? 25 : 8);
    const KRVCGame& world = *map.world;
    for (int i = 0; i < world.getTroopCount(0); ++i) {
      const std::unique_ptr<KRVCOptimizeProc> whole = runTroopSearch(world, 0, i, false);
      for (int limit : {1, 2, 4, 7, 11, 16, 24}) {
        auto search = std::make_unique<KRVCOptimizeProc>(0, i);
        search->m_nStepLimit = limit;
        search->searchRange();
        // The widest ring called exact, and the next one, which must not be called so when it differs.
        int rings = 0;
        while (rings < 30 && isExactWithin(world, *search, rings + 1)) ++rings;
        exactRingsSeen += rings;
        if (rings < 30) ++cutShort;
        EXPECT_EQ(firstDifference(world, *search, *whole, rings), "") << "seed " << seed << " troop " << i << " limit " << limit;
      }
      // The decision's own run: bounded when that is exact, else the whole flood.
      for (int rings : {0, 2, 5, 9, 14}) {
        const std::unique_ptr<KRVCOptimizeProc> near = runTroopSearchWithin(world, 0, i, rings);
        EXPECT_TRUE(isExactWithin(world, *near, rings));
        EXPECT_EQ(firstDifference(world, *near, *whole, rings), "") << "seed " << seed << " troop " << i << " rings " << rings;
      }
    }
  }
  // Both sides of the line were met: searches exact over many rings, and searches exact over fewer.
  EXPECT_GT(exactRingsSeen, 1000);
  EXPECT_GT(cutShort, 100);
}

// A decision that reads its search only at some hexes (the buildings, the hexes around one) takes a
// flood stopped once their costs are final: there, at every hex called exact and within every ring
// called exact, its costs are the whole flood's.
TEST(BoundedSearch, AFloodStoppedAtItsWantedHexesIsExactWhereItSaysSo) {
  int stopped = 0;
  int exactElsewhere = 0;
  for (unsigned seed = 11; seed <= 16; ++seed) {
    RandomTerrainWorld map(40, seed, seed % 3 == 0 ? 25 : 8);
    const KRVCGame& world = *map.world;
    std::mt19937 random(seed);
    for (int i = 0; i < world.getTroopCount(0); ++i) {
      const std::unique_ptr<KRVCOptimizeProc> whole = runTroopSearch(world, 0, i, false);
      for (int count : {0, 1, 3, 16}) {
        std::vector<KRVCPoint> wanted;
        for (int k = 0; k < count; ++k) wanted.emplace_back(static_cast<int>(random() % 44) - 2, static_cast<int>(random() % 44) - 2);
        const std::unique_ptr<KRVCOptimizeProc> search = runTroopSearchAt(world, 0, i, wanted);
        if (search->getSettledCost() != KRVCOptimizeProc::kAllSettled) ++stopped;
        for (const KRVCPoint& p : wanted) {
          ASSERT_TRUE(isExactAt(world, *search, p.x, p.y)) << "seed " << seed << " troop " << i << " hex " << p.x << "," << p.y;
          EXPECT_EQ(search->getCost(p.x, p.y), whole->getCost(p.x, p.y)) << "seed " << seed << " troop " << i;
        }
        for (int row = 0; row < 40; ++row) {
          for (int col = 0; col < 40; ++col) {
            if (!isExactAt(world, *search, col, row)) continue;
            ++exactElsewhere;
            ASSERT_EQ(search->getCost(col, row), whole->getCost(col, row)) << "seed " << seed << " troop " << i << " hex " << col << "," << row;
          }
        }
        int rings = 0;
        while (rings < 30 && isExactWithin(world, *search, rings + 1)) ++rings;
        EXPECT_EQ(firstDifference(world, *search, *whole, rings), "") << "seed " << seed << " troop " << i;
        EXPECT_FALSE(search->getSettledCost() != KRVCOptimizeProc::kAllSettled && isExactWithin(world, *search, kWholeMapRings));
      }
    }
  }
  EXPECT_GT(stopped, 300);
  EXPECT_GT(exactElsewhere, 10000);
}

// A bridge closed to the searcher is never reached: a flood stopped at it, once it knows it closed,
// is exact there, and is not run again for it.
TEST(BoundedSearch, AFloodStoppedAtAClosedBridgeIsExactThere) {
  int stoppedAtClosed = 0;
  for (unsigned seed = 1; seed <= 4; ++seed) {
    BridgeWorld map(36, seed, 8);
    const KRVCGame& world = *map.world;
    for (int i = 0; i < world.getTroopCount(0); ++i) {
      const std::unique_ptr<KRVCOptimizeProc> whole = runTroopSearch(world, 0, i, false);
      for (const KRVCBuilding& b : world.getBuildings()) {
        const KRVCPoint bridge(b.m_col, b.m_row);
        const std::unique_ptr<KRVCOptimizeProc> search = runTroopSearchAt(world, 0, i, {bridge});
        if (search->getSettledCost() == KRVCOptimizeProc::kAllSettled || whole->getCost(bridge.x, bridge.y) >= 0) continue;
        ++stoppedAtClosed;
        EXPECT_EQ(search->getCost(bridge.x, bridge.y), -1) << "seed " << seed << " troop " << i;
        EXPECT_TRUE(isExactAt(world, *search, bridge.x, bridge.y)) << "seed " << seed << " troop " << i;
      }
    }
  }
  EXPECT_GT(stoppedAtClosed, 50);
}

// A decision's search that is not exact for a later read is run again only as far as the reads need:
// bounded to the farther rings, or stopped at every hex asked so far; never the whole flood when
// that is not needed, and exact at every read.
TEST(BoundedSearch, ADecisionsSearchRunAgainForALaterReadFloodsOnlyAsFarAsItsReadsNeed) {
  RandomTerrainWorld map(48, 31, 4);
  const KRVCGame& world = *map.world;
  KRVCThinkProc proc(0, nullptr);
  int boundedAgain = 0;
  int stoppedAgain = 0;
  for (int i = 0; i < world.getTroopCount(0); ++i) {
    const std::unique_ptr<KRVCOptimizeProc> whole = runTroopSearch(world, 0, i, false);
    const KRVCPoint start(whole->m_nStartCol, whole->m_nStartRow);
    KRVCThinkProcDecisionProbe::startDecision(proc, i);
    KRVCThinkProcDecisionProbe::within(proc, 1);
    const KRVCOptimizeProc* again = KRVCThinkProcDecisionProbe::within(proc, 6);
    EXPECT_EQ(firstDifference(world, *again, *whole, 6), "") << "troop " << i;
    if (again->m_nStepLimit < whole->m_nStepLimit) ++boundedAgain;

    // Two hexes a few rings away, asked one after the other.
    const KRVCPoint first(std::clamp(start.x + 3, 0, 47), start.y);
    const KRVCPoint second(start.x, std::clamp(start.y - 5, 0, 47));
    KRVCThinkProcDecisionProbe::startDecision(proc, i);
    KRVCThinkProcDecisionProbe::at(proc, {first});
    const KRVCOptimizeProc* both = KRVCThinkProcDecisionProbe::at(proc, {second});
    for (const KRVCPoint& p : {first, second}) EXPECT_EQ(both->getCost(p.x, p.y), whole->getCost(p.x, p.y)) << "troop " << i;
    if (both->getSettledCost() != KRVCOptimizeProc::kAllSettled) ++stoppedAgain;
  }
  EXPECT_GT(boundedAgain, 20);
  EXPECT_GT(stoppedAgain, 20);
}

TEST(BoundedSearch, TheWholeFloodIsExactEverywhere) {
  RandomTerrainWorld map(24, 3, 10);
  const KRVCGame& world = *map.world;
  ASSERT_GT(world.getTroopCount(0), 0);
  const std::unique_ptr<KRVCOptimizeProc> whole = runTroopSearch(world, 0, 0, false);
  EXPECT_TRUE(isExactWithin(world, *whole, kWholeMapRings));
  // Asked for more rings than a lower limit is worth, the decision gets the whole flood.
  const std::unique_ptr<KRVCOptimizeProc> far = runTroopSearchWithin(world, 0, 0, 150);
  EXPECT_EQ(far->m_nStepLimit, whole->m_nStepLimit);
  EXPECT_EQ(firstDifference(world, *far, *whole, kWholeMapRings), "");
}

// The escort try reads its candidates from a flood a few rings wide, and the reach around the
// infantry's goal from the kept distances, where those can say: it must choose as one that read the
// whole flood (the same infantry, the same hex, the same draws at random), for tanks short of fuel
// and not, and goals at buildings, at the corner (infantry with no order yet) and anywhere.
struct EscortOutcome {
  bool escorted = false;
  int task = 0;
  int infantry = 0;
  int goal = 0;
  int orderCol = -1;
  int orderRow = -1;
  int randomPosition = 0;
  int randomPermutation = 0;
  bool operator==(const EscortOutcome&) const = default;
};

std::vector<EscortOutcome> escortEveryTank(unsigned seed, bool wholeFloodFirst, std::uint64_t& wholeFloods) {
  RandomTerrainWorld map(40, seed, 12);
  KRVCGame& world = *map.world;
  world.getCountry(1).m_playState = KRVCCountry::InPlay;
  world.setHqPosition(1, KRVCPoint(30, 30));
  world.getCountry(0).targetCountry = 1;
  platform::crtSrand(seed);
  world.getRandomPool().fill();
  // Infantry near the tanks, as troops stand in a crowded game, and some further off; their goals
  // none yet (an infantry without an order aims at the corner) or anywhere. Some tanks are short of
  // fuel.
  std::mt19937 random(seed);
  const int tanks = world.getTroopCount(0);
  for (int i = 0; i < tanks; ++i) {
    if (random() % 4 == 0) world.getTroop(0, i).m_fuel = static_cast<std::uint16_t>(5 + random() % 40);
  }
  for (int k = 0; k < 80; ++k) {
    const KRVCTroop& tank = world.getTroop(0, k % tanks);
    const int spread = k % 4 == 3 ? 12 : 3;
    const int col = tank.m_col + static_cast<int>(random() % (2 * spread + 1)) - spread;
    const int row = tank.m_row + static_cast<int>(random() % (2 * spread + 1)) - spread;
    if (!world.isOnMap(col, row) || world.isHexLayerTaken(col, row, 2) || world.getMoveCost(col, row, 0) <= 0) continue;
    KRVCTroop& t = world.getTroop(0, placeTroop(world, 0, AiBenchTables::kInfantry, col, row, 200));
    const bool ordered = k % 3 != 0;
    t.m_command.code = ordered ? KRVCActionMove : 0;
    t.m_command.targetCol = static_cast<std::uint8_t>(ordered ? random() % 40 : 0);
    t.m_command.targetRow = static_cast<std::uint8_t>(ordered ? random() % 40 : 0);
  }
  auto wholeCount = [] {
    const KRVCFloodTallies tallies = floodTallies();
    return tallies[static_cast<std::size_t>(KRVCFloodSite::DecisionWhole)].floods +
           tallies[static_cast<std::size_t>(KRVCFloodSite::DecisionAgainWithin)].floods;
  };
  const std::uint64_t before = wholeCount();
  KRVCThinkProc proc(0, nullptr);
  KRVCCommandQueue& queue = world.getCommandQueue();
  std::vector<EscortOutcome> outcomes;
  for (int i = 0; i < world.getTroopCount(0); ++i) {
    if (world.getTroop(0, i).m_weapon != AiBenchTables::kTank) continue;
    KRVCThinkProcDecisionProbe::startDecision(proc, i);
    if (wholeFloodFirst) KRVCThinkProcDecisionProbe::within(proc, kWholeMapRings);
    const int queued = queue.getCount(queue.fillingList());
    EscortOutcome outcome;
    outcome.escorted = proc.tryEscortInfantry(i);
    KRVCThinkProcDecisionProbe::endDecision(proc);
    const KRVCTroop& t = world.getTroop(0, i);
    outcome.task = t.aiTask.kind;
    outcome.infantry = t.aiTask.targetA;
    outcome.goal = t.aiTask.targetB;
    if (queue.getCount(queue.fillingList()) > queued) {
      const KRVCQueuedCommand& order = queue.getEntry(queue.fillingList(), queue.getCount(queue.fillingList()) - 1);
      outcome.orderCol = order.order.targetCol;
      outcome.orderRow = order.order.targetRow;
    }
    outcome.randomPosition = world.getRandomPool().getPosition(0);
    outcome.randomPermutation = world.getRandomPool().getPermutation(0);
    outcomes.push_back(outcome);
  }
  wholeFloods = wholeCount() - before;
  return outcomes;
}

TEST(BoundedSearch, TheEscortTryChoosesAsFromTheWholeFlood) {
  int escorted = 0;
  std::uint64_t nearWhole = 0;
  std::uint64_t wholeWhole = 0;
  for (unsigned seed = 1; seed <= 3; ++seed) {
    std::uint64_t floods = 0;
    const std::vector<EscortOutcome> fromWhole = escortEveryTank(seed, true, floods);
    wholeWhole += floods;
    const std::vector<EscortOutcome> fromNear = escortEveryTank(seed, false, floods);
    nearWhole += floods;
    ASSERT_EQ(fromNear.size(), fromWhole.size());
    for (std::size_t k = 0; k < fromNear.size(); ++k) {
      EXPECT_TRUE(fromNear[k] == fromWhole[k]) << "seed " << seed << ", tank " << k << ": escorted " << fromNear[k].escorted
                                               << " vs " << fromWhole[k].escorted << ", hex " << fromNear[k].orderCol << ","
                                               << fromNear[k].orderRow << " vs " << fromWhole[k].orderCol << ","
                                               << fromWhole[k].orderRow << " inf " << fromNear[k].infantry << " vs " << fromWhole[k].infantry << " rnd " << fromNear[k].randomPosition << " vs " << fromWhole[k].randomPosition;
      escorted += fromNear[k].escorted ? 1 : 0;
    }
  }
  EXPECT_GT(escorted, 100) << escorted;
  // A good part of the decisions needed no whole flood (those of tanks short of fuel are whole
  // floods either way).
  EXPECT_LT(4 * nearWhole, 3 * wholeWhole) << nearWhole << " of " << wholeWhole;
}

// The first candidates are read from the narrow flood only up to the cost it is exact to: past it, a
// cheap way with more steps than the narrow flood takes is missed. Here the tank stands amid roads,
// infantry A lies beyond them across dear ground but cheaply by a long road round about, and
// infantry B lies across dear ground too, dearer than A's road and cheaper than the straight way to
// A. The narrow flood orders B first; the whole flood, and the try, take A.
TEST(BoundedSearch, TheEscortTryTakesTheCheapestInfantryWhenOnlyALongWayIsCheap) {
  BridgeTables tables;
  NoSettings settings;
  KRVCGame world(tables, settings);
  world.setMapSize(40, 40);
  for (int r = 0; r < 40; ++r)
    for (int c = 0; c < 40; ++c) world.getCell(c, r).m_land = 1;  // cost 5
  // Road (cost 1) around the tank as far as the narrow flood is sure of, and a road round about.
  for (int r = 0; r < 40; ++r)
    for (int c = 0; c < 40; ++c)
      if (getHexDistance(KRVCPoint(5, 20), KRVCPoint(c, r)) <= 12) world.getCell(c, r).m_roads = 1;
  for (int c = 5; c <= 30; ++c) world.getCell(c, 8).m_roads = 1;
  for (int r = 8; r <= 20; ++r) world.getCell(30, r).m_roads = 1;
  for (int c = 0; c < 2; ++c) {
    KRVCCountry& country = world.getCountry(c);
    country.m_alliance = static_cast<std::uint8_t>(1 << c);
    country.m_control = KRVCCountry::Computer;
    country.m_playState = KRVCCountry::InPlay;
    country.m_troopLimit = 20;
  }
  world.setHqPosition(1, KRVCPoint(35, 35));
  world.getCountry(0).targetCountry = 1;
  platform::crtSrand(3);
  world.getRandomPool().fill();
  auto place = [&](int weapon, int col, int row) {
    const int index = placeTroop(world, 0, weapon, col, row, 200);
    KRVCTroop& t = world.getTroop(0, index);
    t.m_command.code = KRVCActionMove;
    t.m_command.targetCol = 30;
    t.m_command.targetRow = 30;
    return index;
  };
  const int tank = place(AiBenchTables::kTank, 5, 20);
  const int a = place(AiBenchTables::kInfantry, 30, 20);
  place(AiBenchTables::kInfantry, 20, 35);
  const std::unique_ptr<KRVCOptimizeProc> whole = runTroopSearch(world, 0, tank, false);
  ASSERT_LT(whole->getCost(30, 20), whole->getCost(20, 35));
  const std::unique_ptr<KRVCOptimizeProc> narrow = runTroopSearchWithin(world, 0, tank, 12);
  ASSERT_FALSE(isExactWithin(world, *narrow, kWholeMapRings));
  ASSERT_GT(narrow->getCost(30, 20), narrow->getCost(20, 35));
  KRVCThinkProc proc(0, nullptr);
  KRVCThinkProcDecisionProbe::startDecision(proc, tank);
  ASSERT_TRUE(proc.tryEscortInfantry(tank));
  EXPECT_EQ(world.getTroop(0, tank).aiTask.targetA, a);
}

// A meeting search floods afresh: made with the troop's settings and never run as a range flood, it
// meets its partner where one that ran the range flood first does.
TEST(BoundedSearch, AMeetingSearchNeedsNoRangeFloodFirst) {
  RandomTerrainWorld map(40, 21, 12);
  const KRVCGame& world = *map.world;
  int met = 0;
  for (int i = 0; i + 1 < world.getTroopCount(0); i += 2) {
    const std::unique_ptr<KRVCOptimizeProc> partner = runTroopSearch(world, 0, i + 1, false);
    const std::unique_ptr<KRVCOptimizeProc> ran = runTroopSearch(world, 0, i, false);
    const std::unique_ptr<KRVCOptimizeProc> fresh = makeTroopSearch(world, 0, i, false);
    EXPECT_EQ(fresh->m_nStepLimit, ran->m_nStepLimit);
    KRVCPoint ranMeet(-1, -1);
    KRVCPoint freshMeet(-1, -1);
    ran->findCheapestMeetingHex(ranMeet, partner.get(), AiBenchTables::kTank);
    fresh->findCheapestMeetingHex(freshMeet, partner.get(), AiBenchTables::kTank);
    EXPECT_EQ(freshMeet.x, ranMeet.x) << "troop " << i;
    EXPECT_EQ(freshMeet.y, ranMeet.y) << "troop " << i;
    const std::unique_ptr<KRVCOptimizeProc> first = makeTroopSearch(world, 0, i, false);
    const std::unique_ptr<KRVCOptimizeProc> again = runTroopSearch(world, 0, i, false);
    const bool found = again->searchFirstMeetingHex(partner.get(), AiBenchTables::kTank);
    EXPECT_EQ(first->searchFirstMeetingHex(partner.get(), AiBenchTables::kTank), found) << "troop " << i;
    if (found && ranMeet.x >= 0) ++met;
  }
  EXPECT_GT(met, 5);
}

}  // namespace
