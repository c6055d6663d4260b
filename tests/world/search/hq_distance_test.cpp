#include <latch>
#include <thread>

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

// The cache hands back exactly the costs of a fresh search from the capital, whether it packs them
// in 16 bits or not: the highest terrain cost over a whole 128 x 128 map fits, a long winding way
// over that terrain does not.
TEST_F(HqDistanceTest, KeptDistancesMatchAFreshSearchAtTheHighestTerrainCost) {
  tables.lands[Hill].moveCost = 255;
  const struct {
    const char* name;
    int width, height;
    bool winding;
    bool narrow;
  } cases[] = {{"open map", 128, 128, false, true}, {"winding way", 128, 8, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    std::vector<std::string> rowsOfMap;
    for (int r = 0; r < c.height; ++r) {
      std::string line(static_cast<std::size_t>(c.width), 'h');
      // Every odd row is a wall with one gap, at alternate ends. On the open map one walled hex in
      // the top right corner is left unreached.
      if (c.winding && r % 2 == 1) line = r % 4 == 1 ? std::string(c.width - 1, '#') + "h" : "h" + std::string(c.width - 1, '#');
      rowsOfMap.push_back(line);
    }
    if (!c.winding) rowsOfMap[0][127] = '#';
    setMap(rowsOfMap);
    placeBuilding(Capital, 0, 0, 1);
    world->rebuildHqCache();
    KRVCOptimizeProc search(0, 0, 0, 2, 0);
    search.m_nStepLimit = 10000;
    search.searchRange();
    int highest = -1;
    int mismatches = 0;
    for (int r = 0; r < c.height; ++r) {
      for (int col = 0; col < c.width; ++col) {
        const int expected = search.getCost(col, r);
        highest = std::max(highest, expected);
        if (world->getHqDistance(0, 2, col, r) != expected) ++mismatches;
      }
    }
    EXPECT_EQ(mismatches, 0);
    if (!c.winding) {
      EXPECT_EQ(world->getHqDistance(0, 2, 127, 0), -1);
    }
    EXPECT_EQ(highest > 65534, !c.narrow) << highest;
    EXPECT_EQ(world->getHqCache(0).m_distances[2].isNarrow(), c.narrow);
  }
}

// The computer players' passes, their workers and the game thread ask at once: each map is built
// by one of them, and every asker reads it whole.
TEST_F(HqDistanceTest, ThreadsAskingAtOnceBuildEachMapOnceAndReadTheSame) {
  std::vector<std::string> rowsOfMap(96, std::string(96, '.'));
  for (int r = 10; r < 90; ++r) rowsOfMap[static_cast<std::size_t>(r)][48] = r % 7 == 0 ? 'h' : '#';
  setMap(rowsOfMap);
  placeBuilding(Capital, 3, 3, 1);
  world->rebuildHqCache();
  KRVCOptimizeProc search(0, 3, 3, 2, 0);
  search.m_nStepLimit = 10000;
  search.searchRange();

  constexpr int kThreads = 8;
  constexpr int kRounds = 5;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    world->rebuildHqCache();
    const int before = world->getHqCache(0).m_builds.load();
    std::latch start(kThreads);
    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int k = 0; k < kThreads; ++k) {
      threads.emplace_back([&, k] {
        start.arrive_and_wait();
        // Half the threads start at the far corner, half at the near one.
        for (int n = 0; n < 96 * 96; ++n) {
          const int hex = k % 2 == 0 ? n : 96 * 96 - 1 - n;
          if (world->getHqDistance(0, 2, hex % 96, hex / 96) != search.getCost(hex % 96, hex / 96)) ++mismatches[k];
        }
      });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(world->getHqCache(0).m_builds.load() - before, 1);
    for (int k = 0; k < kThreads; ++k) EXPECT_EQ(mismatches[k], 0) << k;
  }
}

TEST(HqDistanceMapTest, KeepsEveryCostAndUnreachedMarkAsGiven) {
  const struct {
    std::vector<std::int32_t> costs;
    bool narrow;
  } cases[] = {{{-1, 0, 1, 65534}, true}, {{0, 65535, -1}, false}, {{-1, 2000000}, false}, {{}, false}};
  for (const auto& c : cases) {
    KRVCHqDistanceMap map;
    map.assign({7, 7, 7, 7, 7});  // a map held before is replaced
    map.assign(c.costs);
    ASSERT_EQ(map.size(), c.costs.size());
    EXPECT_EQ(map.empty(), c.costs.empty());
    EXPECT_EQ(map.isNarrow(), c.narrow);
    for (std::size_t i = 0; i < c.costs.size(); ++i) EXPECT_EQ(map[i], c.costs[i]) << i;
    map.clear();
    EXPECT_TRUE(map.empty());
  }
}

}  // namespace
