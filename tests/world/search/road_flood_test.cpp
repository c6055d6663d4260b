#include "tests/world/search/search_fixture.h"
#include "world/search/road_flood.h"

namespace {

class RoadFloodTest : public SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    setMap({".......", ".......", "......."});
  }
  // A two-way road link from the hex in the direction.
  void link(int col, int row, int direction) {
    const KRVCPoint n = stepHex(col, row, direction);
    world->getCell(col, row).m_roads |= static_cast<std::uint8_t>(1 << direction);
    world->getCell(n.x, n.y).m_roads |= static_cast<std::uint8_t>(1 << oppositeDirection(direction));
  }
  void roadEast(int fromCol, int toCol, int row) {
    for (int c = fromCol; c < toCol; ++c) link(c, row, DirRight);
  }
  // One line per row: the distance of reached hexes, '.' elsewhere.
  std::string reached(const KRVCRoadFlood& flood) const {
    return grid([&](int c, int r) { return flood.getDistance(c, r); }, -1);
  }
};

TEST_F(RoadFloodTest, RoadsBetweenBuildingsDependOnTheFarBuilding) {
  struct Case {
    const char* name;
    int owner;  // country + 1
    bool destroyed;
    bool kept;
  };
  const Case cases[] = {
      {"own intact building", 1, false, true},  {"allied building", 3, false, true},
      {"own damaged building", 1, true, false}, {"hostile building", 2, false, false},
      {"unowned building", 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    world->getCountry(0).m_alliance |= 1 << 2;
    placeBuilding(Capital, 0, 1, 1);
    placeBuilding(Depot, 4, 1, c.owner).m_destroyed = c.destroyed ? 1 : 0;
    roadEast(0, 4, 1);
    KRVCRoadFlood flood(0);
    flood.floodFrom(0, 1);
    if (c.kept) {
      EXPECT_EQ(reached(flood), rows({"  .  .  .  .  .  .  .", "  0  1  2  3  4  .  .", "  .  .  .  .  .  .  ."}));
      EXPECT_EQ(flood.getRoadBits(0, 1), 0x08);
    } else {
      // The link into the far building is cut and the road pruned back to the start building.
      EXPECT_EQ(reached(flood), rows({"  .  .  .  .  .  .  .", "  0  .  .  .  .  .  .", "  .  .  .  .  .  .  ."}));
      EXPECT_EQ(flood.getRoadBits(0, 1), 0);
      EXPECT_EQ(flood.getRoadBits(3, 1), 0x01);
    }
  }
}

TEST_F(RoadFloodTest, BlindBranchesArePrunedBackToTheJunction) {
  placeBuilding(Capital, 0, 1, 1);
  placeBuilding(Depot, 5, 1, 1);
  roadEast(0, 5, 1);
  link(2, 1, DirUpperRight);  // a spur from (2, 1) to (3, 0), on to (4, 0), ending there
  link(3, 0, DirRight);
  link(3, 2, DirRight);       // a road nowhere near the network
  KRVCRoadFlood flood(0);
  flood.floodFrom(0, 1);
  EXPECT_EQ(reached(flood), rows({"  .  .  .  .  .  .  .", "  0  1  2  3  4  5  .", "  .  .  .  .  .  .  ."}));
  EXPECT_EQ(flood.getRoadBits(2, 1), 0x09);  // the junction keeps its road along the row only
}

TEST_F(RoadFloodTest, BuildingsAreLeftEveryWayButNeedTheRoadBack) {
  placeBuilding(Capital, 3, 1, 1);
  placeBuilding(Depot, 5, 1, 1);
  world->getCell(4, 1).m_roads = 0x08;  // one-way: points on to the depot but not back
  link(3, 1, DirLowerLeft);  // down to (3, 2), then west to the depot on (1, 2)
  link(3, 2, DirLeft);
  link(2, 2, DirLeft);
  placeBuilding(Depot, 1, 2, 1);
  KRVCRoadFlood flood(0);
  flood.floodFrom(3, 1);
  EXPECT_EQ(reached(flood), rows({"  .  .  .  .  .  .  .", "  .  .  .  0  .  .  .", "  .  3  2  1  .  .  ."}));
  EXPECT_FALSE(flood.isReached(4, 1));
}

TEST_F(RoadFloodTest, LoneStartAndFurtherFloods) {
  KRVCRoadFlood lone(0);
  lone.floodFrom(2, 2);
  EXPECT_EQ(reached(lone), rows({"  .  .  .  .  .  .  .", "  .  .  .  .  .  .  .", "  .  .  0  .  .  .  ."}));
  lone.floodFrom(7, 0);  // off the map: refused
  lone.floodFrom(-1, 1);
  EXPECT_EQ(lone.getDistance(2, 2), 0);

  placeBuilding(Capital, 0, 1, 1);
  placeBuilding(Depot, 6, 1, 1);
  roadEast(0, 6, 1);
  KRVCRoadFlood flood(0);
  flood.floodFrom(0, 1);
  flood.floodFrom(6, 1);  // only hexes whose distance it lowers are entered again
  EXPECT_EQ(reached(flood), rows({"  .  .  .  .  .  .  .", "  0  1  2  3  2  1  0", "  .  .  .  .  .  .  ."}));

  // A hex pruned once is reached again by a later flood that finds a way on.
  KRVCRoadFlood again(0);
  again.setDistance(3, 1, -1);
  world->getBuildings()[1].m_destroyed = 1;
  again.floodFrom(0, 1);
  EXPECT_FALSE(again.isReached(3, 1));
  world->getBuildings()[1].m_destroyed = 0;
  again.floodFrom(0, 1);
  EXPECT_EQ(again.getDistance(3, 1), 3);
}

// A road round a triangle whose last link points only one way: pruning the blind end at (1, 1) walks
// on round the triangle, finding one road left on every hex, and would go round it forever.
TEST_F(RoadFloodTest, OneWayRoadsInACycleDoNotHangThePruning) {
  world->getCell(1, 1).m_roads = 0x08;         // east to (2, 1)
  world->getCell(2, 1).m_roads = 0x01 | 0x08;  // west, east to (3, 1); none back from (3, 2)
  world->getCell(3, 1).m_roads = 0x01 | 0x02;  // west, south-west to (3, 2)
  world->getCell(3, 2).m_roads = 0x10 | 0x20;  // north-east, north-west to (2, 1)
  KRVCRoadFlood flood(0);
  flood.floodFrom(1, 1);
  EXPECT_EQ(reached(flood), rows({"  .  .  .  .  .  .  .", "  .  .  .  .  .  .  .", "  .  .  .  .  .  .  ."}));
}

}  // namespace
