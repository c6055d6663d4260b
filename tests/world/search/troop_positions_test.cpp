// The compact copy of the troops' hexes that the movement searches read during a troop pass: kept
// exact through the game's own ways of placing troops, and giving the same marks as the walk over
// every record that the searches make outside a pass.
#include <cstdint>
#include <string>

#include "tests/world/search/search_fixture.h"
#include "world/data/rule_set.h"
#include "world/model/troop_positions.h"

namespace {

class TroopPositionsTest : public SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    setMap(std::vector<std::string>(12, std::string(16, '.')));
    world->setRuleValue(KRVCRuleZoc, 1);
    for (int c = 0; c < 3; ++c) {
      world->getCountry(c).m_troopLimit = 50;
      world->getCountry(c).m_money = 100000;
    }
    mover = placeTroop(0, 0, 2, 2);
    placeTroop(0, 0, 5, 5);
    placeTroop(1, 0, 9, 6);
    placeTroop(2, 0, 12, 3);
  }

  // Every hex's marks of a whole-map search by the mover, as one text.
  std::string marks() {
    KRVCOptimizeProc search(0, mover);
    search.m_nStepLimit = 100;
    search.m_bMarkAllTroops = 1;
    search.searchRange();
    return grid([&](int c, int r) { return search.getHexFlags(c, r) | search.getOccupants(c, r) << 8; }, -1) + costs(search);
  }

  bool copyMatches() {
    int list = -1;
    int index = -1;
    return world->getTroopPositions().matchesRecords(*world, list, index);
  }

  int mover = 0;
};

TEST_F(TroopPositionsTest, PlacementsThroughTheGameKeepTheCopyAndTheMarksOfTheWalk) {
  std::string kept;
  {
    const KRVCTroopPositionsKept positionsKept(*world);
    ASSERT_TRUE(copyMatches());
    // A split, a troop placed by the developer's tools, one stationed in a building and one
    // produced, each where the copy did not know a troop before.
    ASSERT_GE(world->splitTroop(0, 1, 6, 5, 10), 0);
    ASSERT_TRUE(world->deployTroop(8, 8, 1, 0));
    KRVCBuilding& depot = placeBuilding(Depot, 11, 9, 3);
    ASSERT_GE(world->allocateStoredTroop(2, depot), 0);
    ASSERT_GE(world->produceTroop(3, 9, 0, 0, false, -1), 0);
    EXPECT_TRUE(copyMatches());
    kept = marks();
  }
  EXPECT_EQ(kept, marks());
}

TEST_F(TroopPositionsTest, AWriteThatSkipsTheNoteIsSeenAsAStaleCopy) {
  const KRVCTroopPositionsKept positionsKept(*world);
  KRVCTroop& t = world->getTroop(1, 0);
  t.m_col = 10;
  EXPECT_FALSE(copyMatches());
  world->noteTroopPlaced(t);
  EXPECT_TRUE(copyMatches());
  // A troop the searches never mark (carried here) may stand anywhere in the copy.
  t.m_flags |= KRVCTroop::Carried;
  t.m_col = 14;
  EXPECT_TRUE(copyMatches());
}

// The tiles that the searches read the copy through follow a troop across a tile's edge and keep
// their entries in list order, with each troop's kept facts beside it.
TEST_F(TroopPositionsTest, TheTilesHoldEveryTroopWhereTheCopySays) {
  const KRVCTroopPositionsKept positionsKept(*world);
  const KRVCTroopPositions& positions = world->getTroopPositions();
  auto holds = [&](int col, int row, int list, int index) {
    for (const std::uint64_t entry : positions.tile(col >> KRVCTroopPositions::kTileShift, row >> KRVCTroopPositions::kTileShift)) {
      if (KRVCTroopPositions::slotOfEntry(entry) == KRVCTroopPositions::slotOf(list) &&
          KRVCTroopPositions::indexOfEntry(entry) == index)
        return KRVCTroopPositions::hexOfEntry(entry) == KRVCTroopPositions::pack(col, row);
    }
    return false;
  };
  ASSERT_TRUE(positions.tilesMatchCopy());
  EXPECT_TRUE(holds(2, 2, 0, mover));
  EXPECT_TRUE(holds(5, 5, 0, 1));
  EXPECT_TRUE(holds(12, 3, 2, 0));
  // Into the next tile, past a troop of a later list already there, and back within it.
  KRVCTroop& t = world->getTroop(0, mover);
  t.m_col = 11;
  t.m_row = 4;
  world->noteTroopPlaced(t);
  EXPECT_TRUE(positions.tilesMatchCopy());
  EXPECT_FALSE(holds(2, 2, 0, mover));
  EXPECT_TRUE(holds(11, 4, 0, mover));
  t.m_col = 9;
  world->noteTroopPlaced(t);
  EXPECT_TRUE(positions.tilesMatchCopy());
  EXPECT_TRUE(holds(9, 4, 0, mover));
  // A search keeps the facts it works out in the tiles' entries too.
  marks();
  EXPECT_TRUE(positions.tilesMatchCopy());
}

}  // namespace
