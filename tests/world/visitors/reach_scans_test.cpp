/*
 * Runs the ring-walking hex scans and compares their hexes, values and order with hand-worked
 * text. The fixture builds a small walled world, runs one path search from the tank and keeps it
 * in `search`; the scans over reachable hexes then read the costs that search stored. The table
 * test rebuilds the fixture before each case, so a case may change the world. Two further tests
 * cover the random pick and the hex marks.
 */
#include <functional>

#include "tests/world/visitors/visitor_fixture.h"
#include "world/search/optimize_proc.h"
#include "world/search/visitors/area_scans.h"
#include "world/search/visitors/reach_scans.h"

namespace {

struct ScanCase {
  const char* name;
  std::function<std::string()> run;
  std::string expected;
};

// A tank at (1, 2) west of a wall down column 2, costs 1 per hex; a building on (0, 2) and a road
// leaving (0, 1). Around (1, 2) ring 1 walks W (0,2), NW (0,1), NE (1,1), E (2,2) wall, SE (1,3),
// SW (0,3).
class ReachScanTest : public VisitorTest {
 protected:
  void SetUp() override {
    VisitorTest::SetUp();
    // The wall covers rows 0 to 9, so from row 2 a search limited to 4 at cost 1 per hex cannot
    // come round its lower end.
    for (int r = 0; r < 10; ++r) wallAt(2, r);
    tank = placeMover(0, 0, 1, 2);
    placeBuilding(0, 0, 2, -1);
    world->getCell(0, 1).m_roads = 1;
    search = std::make_unique<KRVCOptimizeProc>(0, tank);
    // The limit and the terrain have to be in place before searchRange, because the scans read its
    // stored result.
    search->m_nStepLimit = 4;
    search->searchRange();
  }
  int tank = 0;
  std::unique_ptr<KRVCOptimizeProc> search;
};

TEST_F(ReachScanTest, ScansOverTheSearchFindTheExpectedHexesInOrder) {
  const ScanCase cases[] = {
      {"reachable up to ring 1, cheapest first, walk order among equals",
       [&] {
         KRVCReachableHexScan scan(*search, 1);
         scan.run(1, 2, 2);
         return results(scan);
       },
       "1,2:0:0 0,2:1:0 0,1:1:0 1,1:1:0 1,3:1:0 0,3:1:0"},
      {"nearest reachable from beyond the wall is the troop's own hex",
       [&] {
         // The printed cost is the search's, not the distance from (3, 2): the tank's own hex
         // costs 0.
         KRVCNearestReachableHexScan scan(*search);
         scan.run(3, 2, 6);
         return hex(scan.getBestHex()) + ":" + std::to_string(scan.getBestCost());
       },
       "1,2:0"},
      {"nearest free hex skips the taken centre and the taken first neighbour",
       [&] {
         // The troop arrives after the search ran, so (0, 2) keeps its stored cost and must be
         // rejected for being occupied.
         placeTroop(1, 0, 0, 2);
         KRVCNearestFreeHexScan scan(*search, 1);
         scan.run(1, 2, 3);
         return results(scan);
       },
       "0,1:0:0"},
      {"nearest free hex beyond the cost limit finds nothing",
       [&] {
         // With limit 0 only the tank's hex is cheap enough, and the tank stands on it.
         KRVCNearestFreeHexScan scan(*search, 0);
         scan.run(1, 2, 3);
         return results(scan);
       },
       ""},
      {"probe stops at the first reached hex in walking order",
       [&] {
         KRVCReachableHexProbe probe(*search);
         probe.run(2, 2, 2);
         return hex(probe.getFoundHex()) + (probe.isFound() ? " found" : "");
       },
       "1,2 found"},
      {"probe on unreached hexes only finds nothing",
       [&] {
         KRVCReachableHexProbe probe(*search);
         probe.run(5, 5, 1);
         return hex(probe.getFoundHex()) + (probe.isFound() ? " found" : "");
       },
       "-1,-1"},
      {"cheapest open hex from ring 1 passes over the building",
       [&] {
         KRVCCheapestOpenHexScan scan(*search, 1);
         scan.run(1, 2, 1);
         return hex(scan.getBestHex()) + ":" + std::to_string(scan.getBestCost());
       },
       "0,1:1"},
      {"nearby hexes without roads, buildings or closed terrain",
       [&] {
         KRVCNearbyHexScan scan(1, 2, 1, true, true, 2);
         scan.run(1, 2, 2);
         return results(scan);
       },
       "1,2:0:0 1,1:0:0 1,3:0:0 0,3:0:0"},
      {"passable probe around a wall hex",
       [&] {
         KRVCPassableHexProbe probe(2);
         probe.run(2, 2, 0);
         const bool centreOnly = probe.isFound();
         KRVCPassableHexProbe wider(2);
         wider.run(2, 2, 1);
         return std::string(centreOnly ? "centre" : "-") + (wider.isFound() ? " ring1" : " -");
       },
       "- ring1"},
  };
  for (const ScanCase& c : cases) {
    // The lambdas reach `search` through `this`, so they use the search built by this call.
    SetUp();
    EXPECT_EQ(c.run(), c.expected) << c.name;
  }
}

TEST_F(ReachScanTest, RandomReachablePicksTheDrawnEntry) {
  KRVCRandomReachableHexScan scan(*search);
  // The pool cursor is put back after peeking, so the scan makes the same draw; 0 to 5 matches the
  // six reachable hexes listed below.
  const int drawn = peekRandom(0, 5);
  scan.run(1, 2, 1);
  ASSERT_EQ(results(scan), "1,2:0:0 0,2:0:0 0,1:0:0 1,1:0:0 1,3:0:0 0,3:0:0");
  const KRVCHexScanResult& r = scan.getResults()[drawn];
  EXPECT_EQ(scan.getChosenHex(), KRVCPoint(r.col, r.row));

  KRVCRandomReachableHexScan none(*search);
  none.run(5, 5, 1);
  EXPECT_EQ(none.getChosenHex(), KRVCPoint(-1, 0));
}

TEST_F(ReachScanTest, AreaMarkSetsAndClearsMarkEight) {
  // A mark of 1 set beforehand shows that 8 is added as a bit (1 + 8 = 9) and that clearing leaves
  // the 1.
  world->setHexMark(0, 1, 1);
  KRVCAreaMarkScan set(true);
  set.run(1, 2, 1);
  EXPECT_EQ(world->getHexMark(0, 1), 9);
  EXPECT_EQ(world->getHexMark(2, 2), 8);
  EXPECT_EQ(world->getHexMark(1, 4), 0);
  KRVCAreaMarkScan clear(false);
  clear.run(1, 2, 1);
  EXPECT_EQ(world->getHexMark(0, 1), 1);
  EXPECT_EQ(world->getHexMark(2, 2), 0);
}

}  // namespace
