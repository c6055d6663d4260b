#include "tests/world/search/search_fixture.h"

namespace {

class HqDistanceTest : public SearchTest {};

TEST_F(HqDistanceTest, DistancesFromTheCapitalAreBuiltOnceAndKept) {
  setMap({"....", "..#.", "...."});
  placeBuilding(Capital, 0, 0, 1);
  placeBuilding(Capital, 3, 2, 2);  // another country's capital
  world->rebuildHqCache();
  EXPECT_EQ(world->getHqPosition(0), KRVCPoint(0, 0));
  EXPECT_EQ(world->getHqPosition(1), KRVCPoint(3, 2));
  EXPECT_EQ(world->getHqPosition(2), KRVCPoint(-1, -1));

  EXPECT_EQ(grid([&](int c, int r) { return world->getHqDistance(0, 2, c, r); }, -1),
            rows({"  0  1  2  3", "  1  2  .  4", "  2  2  3  4"}));
  // The map is kept until the cache is rebuilt, whatever changes on the map meanwhile.
  world->getCell(1, 0).m_land = Wall;
  EXPECT_EQ(world->getHqDistance(0, 2, 3, 0), 3);
  world->rebuildHqCache();
  EXPECT_EQ(world->getHqDistance(0, 2, 3, 0), 4);  // round the wall below
}

TEST_F(HqDistanceTest, NoHeadquartersOrBadArgumentsGiveMinusOne) {
  setMap({"...."});
  placeBuilding(Capital, 1, 0, 1);
  world->rebuildHqCache();
  const struct {
    int country, moveType, col, row;
  } cases[] = {{2, 2, 0, 0}, {8, 2, 0, 0}, {-1, 2, 0, 0}, {0, 18, 0, 0}, {0, -1, 0, 0}, {0, 2, 4, 0}, {0, 2, 0, -1}};
  for (const auto& c : cases) EXPECT_EQ(world->getHqDistance(c.country, c.moveType, c.col, c.row), -1);
  EXPECT_EQ(world->getHqDistance(0, 2, 3, 0), 2);
}

}  // namespace
