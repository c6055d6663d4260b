// A new game leaves nothing on the map of a side that does not take part; a resumed game keeps
// its records as they were saved.
#include <gtest/gtest.h>

#include <vector>

#include "tests/world/files/map_world_fixture.h"

namespace {

class AbsentSideStartTest : public MapWorldTest {
 protected:
  int troopsAt(int col, int row) const {
    std::vector<KRVCTroopRef> troops;
    return world->listHexTroops(col, row, troops);
  }
  int troopsInUse(int list) const {
    int n = 0;
    for (int i = 0; i < world->getTroopCount(list); ++i) n += world->getTroop(list, i).m_inUse != 0;
    return n;
  }
  // RED's tank and ship on the map, a missile of its second list and a troop it is producing;
  // YELLOW, absent in the map itself, has a tank too; BLUE keeps one.
  void placeTroops(KRVCMapBuilder& map) {
    map.troop(0, Tank, 3, 1);
    map.troop(1, Tank, 3, 3);
    map.troop(1, Ship, 7, 5);
    map.troop(3, Tank, 4, 3);
    ASSERT_TRUE(load(map)) << world->getLastFileError();
    const int missile = world->allocateTroop(KRVCGame::kSecondListBase + 1);
    KRVCTroop& m = world->getTroop(KRVCGame::kSecondListBase + 1, missile);
    m.m_col = 5, m.m_row = 3;
    world->setHexTroop(5, 3, 0, KRVCGame::kSecondListBase + 1, missile);
    const int produced = world->allocateTroop(1);
    world->setHexProducingTroop(6, 3, 0, 1 + 1, produced);
    world->getCountry(1).m_control = KRVCCountry::NotTakingPart;  // the condition settings drop RED
  }
};

TEST_F(AbsentSideStartTest, ANewGameTakesEveryTroopOfAnAbsentSideOffTheMap) {
  KRVCMapBuilder map = threeSides();
  placeTroops(map);
  ASSERT_EQ(troopsAt(3, 3) + troopsAt(7, 5) + troopsAt(5, 3) + troopsAt(4, 3), 4);
  world->startGame(false);

  for (int list : {1, KRVCGame::kSecondListBase + 1, 3}) EXPECT_EQ(troopsInUse(list), 0) << list;
  EXPECT_EQ(world->getTroopCount(1), 0);
  for (auto [col, row] : {std::pair{3, 3}, {7, 5}, {5, 3}, {4, 3}}) EXPECT_EQ(troopsAt(col, row), 0) << col << "," << row;
  KRVCTroopRef producing;
  EXPECT_FALSE(world->getHexProducingTroop(6, 3, 0, producing));
  // The sides that play keep theirs.
  EXPECT_EQ(troopsInUse(0), 1);
  EXPECT_EQ(troopsAt(3, 1), 1);
}

TEST_F(AbsentSideStartTest, AResumedGameKeepsTheRecordsOfASideLeftOut) {
  KRVCMapBuilder map = threeSides();
  placeTroops(map);
  world->startGame(true);
  EXPECT_EQ(troopsInUse(1), 3);
  EXPECT_EQ(troopsAt(3, 3), 1);
}

}  // namespace
