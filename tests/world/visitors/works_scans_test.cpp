#include "tests/world/visitors/visitor_fixture.h"
#include "world/search/visitors/works_scans.h"

namespace {

// Country 0's tank at (4, 4), radius 2, costs 1 per hex.
class WorksScanTest : public VisitorTest {
 protected:
  void SetUp() override {
    VisitorTest::SetUp();
    tank = placeMover(0, 0, 4, 4);
    FakeLand capital;
    capital.moveCost = 1;
    capital.category = KRVCLandCapital;
    capitalLand = addLand(capital);
  }
  std::string demolish(std::uint16_t mask, int threshold) {
    KRVCDemolitionTargetScan scan(0, tank, 2, nullptr, mask, threshold);
    scan.runAroundTroop();
    return results(scan);
  }
  int tank = 0;
  int capitalLand = 0;
};

TEST_F(WorksScanTest, DemolitionTakesMaskedOwnersAndCapitalsOnlyWhenAllowed) {
  placeBuilding(0, 3, 4, 1);             // country 1's depot, ring 1
  placeBuilding(capitalLand, 5, 4, 1);   // country 1's capital, ring 1
  placeBuilding(0, 4, 2, 2);             // country 2's depot, ring 2
  const std::int32_t depot = (4 << 16) + 3;
  const std::int32_t capital = (4 << 16) + 5;
  EXPECT_EQ(demolish(1 << 2, 0), "3,4:1:" + std::to_string(depot));
  world->setRuleValue(KRVCRuleCapitalDestruction, 1);
  EXPECT_EQ(demolish(1 << 2, 0), "3,4:1:" + std::to_string(depot) + " 5,4:1:" + std::to_string(capital));
  // Beyond the threshold rings a hex pays ten times the threshold.
  EXPECT_EQ(demolish(1 << 3, 1), "4,2:12:" + std::to_string((2 << 16) + 4));
  // Within them a random share of the threshold is added.
  const int share = peekRandom(1, 9) * 3 / 10;
  EXPECT_EQ(demolish(1 << 3, 3), "4,2:" + std::to_string(2 + share) + ":" + std::to_string((2 << 16) + 4));
}

TEST_F(WorksScanTest, DemolitionSparesHexesHeldByAllies) {
  placeBuilding(0, 3, 4, 1);
  allyCountries(0, 2);
  placeTroop(2, 0, 3, 4);
  EXPECT_EQ(demolish(1 << 2, 0), "");
}

TEST_F(WorksScanTest, RepairRanksOwnThenAlliedThenUnownedDamagedBuildings) {
  allyCountries(0, 2);
  const int own = placeBuilding(0, 3, 4, 0);
  const int unowned = placeBuilding(0, 5, 4, -1);
  const int allied = placeBuilding(0, 4, 2, 2);
  const int enemy = placeBuilding(0, 4, 3, 1);
  placeBuilding(0, 3, 3, 0);
  for (int n : {own, unowned, allied, enemy}) world->getBuildings()[n - 1].m_durability = 5;
  KRVCRepairTargetScan scan(0, tank, 2, nullptr);
  scan.runAroundTroop();
  EXPECT_EQ(results(scan), "3,4:1:0 4,2:62:0 5,4:121:0");
}

}  // namespace
