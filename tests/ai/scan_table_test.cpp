// Table tests of the map scans the computer players rely on.
#include "tests/ai/ai_fixture.h"
#include "world/search/visitors/scout_scans.h"
#include "world/search/visitors/troop_finder_scans.h"

namespace {

class ScanTableTest : public AiTest {};

TEST_F(ScanTableTest, UnitClassTroopScanListsOwnTroopsOfTheClassCheapestFirst) {
  const int infantry = addInfantry();
  const int me = placeMover(0, 0, 2, 2);
  placeMover(0, infantry, 6, 2);
  placeMover(0, infantry, 3, 2);
  placeMover(1, infantry, 2, 3);  // another side's
  placeMover(0, 0, 2, 4);         // another class
  KRVCUnitClassTroopScan scan(0, me, 10, nullptr, 37);
  scan.runAroundTroop();
  EXPECT_EQ(results(scan), "3,2:1:2 6,2:4:1");
}

TEST_F(ScanTableTest, HeadquartersScansPickTheHexesNearestTheHeadquarters) {
  const int me = placeMover(0, 0, 2, 2);
  KRVCOptimizeProc search(0, me);
  search.m_nStepLimit = 100;
  search.searchRange();
  // Any move type (-1) or the tank's; the jitter of 0..10 may move the choice, never past the ring.
  struct Case {
    int moveType;
    int minimumRing;
  } cases[] = {{-1, 0}, {-1, 2}, {2, 0}, {2, 2}};
  for (const Case& c : cases) {
    KRVCHqApproachHexScan scan(1, c.moveType, c.minimumRing, search);
    scan.run(2, 2, 2);
    const KRVCPoint best = scan.getBestHex();
    ASSERT_GE(best.x, 0) << c.moveType << " " << c.minimumRing;
    EXPECT_GE(getHexDistance(best, {2, 2}), c.minimumRing);
    EXPECT_LE(getHexDistance(best, {2, 2}), 2);
  }
  // A building's hex is never an approach hex, and nothing is found around a side without an HQ.
  KRVCHqApproachHexScan none(3, -1, 0, search);
  none.run(2, 2, 2);
  EXPECT_LT(none.getBestHex().x, 0);
  KRVCHqNearestHexScan nearest(1, 2, search);
  nearest.run(2, 2, 2);
  const KRVCPoint chosen = nearest.getChosenHex();
  ASSERT_GE(chosen.x, 0);
  EXPECT_EQ(getHexDistance(chosen, {2, 2}), 2);
  EXPECT_LT(getHexDistance(chosen, {9, 9}), getHexDistance({2, 2}, {9, 9}));
}

}  // namespace
