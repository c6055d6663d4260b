#include <optional>
#include <string>

#include "tests/world/search/search_fixture.h"
#include "world/model/troop_positions.h"
#include "world/rules/detection_map.h"
#include "world/rules/side_maps.h"

namespace {

class OptimizeProcTest : public SearchTest {};

// A side's search over roads and hills: the cost of a hex is the cheapest sum of entry costs.
TEST_F(OptimizeProcTest, CostsAndStepsFollowTerrainAndRoads) {
  tables.special[KRVCWorldTables::RoadLand] = Road;
  setMap({"hhhhh", "hhhhh", "hhhhh"});
  for (int c = 0; c < 5; ++c) world->getCell(c, 1).m_roads = 0x09;  // a road along the middle row
  KRVCOptimizeProc search(0, 0, 1, 2, 2);
  search.m_nStepLimit = 100;
  search.searchRange();
  EXPECT_EQ(costs(search), rows({"  3  3  4  5  6", "  0  1  2  3  4", "  3  3  4  5  6"}));
  EXPECT_EQ(steps(search), rows({"  1  1  2  3  4", "  0  1  2  3  4", "  1  1  2  3  4"}));
  // Without a weapon no minutes are counted.
  EXPECT_EQ(minutes(search), rows({"  0  0  0  0  0", "  0  0  0  0  0", "  0  0  0  0  0"}));
}

TEST_F(OptimizeProcTest, MinutesFollowTheMovementPointsAndSaturate) {
  tables.lands[Hill].moveCost = 90;
  setMap({".hhh"});
  const int troop = placeTroop(0, 0, 0, 0);
  struct Case {
    bool highSpeed;
    const char* expected;
  };
  // Normal move: cost / 1 point per step; high-speed: cost / 3 points, at least 1.
  for (const Case& c : {Case{false, "  0 90180200\n"}, Case{true, "  0 30 60 90\n"}}) {
    SCOPED_TRACE(c.highSpeed);
    world->getTroop(0, troop).m_command.flags = c.highSpeed ? KRVCTroopCommand::FastMove : 0;
    world->getTroop(0, troop).m_nextCol = c.highSpeed ? 2 : 0;  // a current order counts while it moves
    KRVCOptimizeProc search(0, troop);
    search.m_nStepLimit = 10;
    search.refreshWeapon();
    search.searchRange();
    EXPECT_EQ(minutes(search), c.expected);
    EXPECT_EQ(search.getCost(3, 0), 270);
  }
}

TEST_F(OptimizeProcTest, StepLimitAndTarget) {
  setMap({"......"});
  struct Case {
    int limit;
    int targetCol;
    const char* expected;
  };
  const Case cases[] = {
      {4, -1, "  0  1  2  3  4  .\n"},  // the hex at the limit is reached but not expanded
      {4, 2, "  0  1  2  .  .  .\n"},   // queuing the target lowers the limit to its steps
      {4, 4, "  0  1  2  3  4  .\n"},   // a target at the limit itself changes nothing
      {0, -1, "  0  .  .  .  .  .\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.targetCol);
    KRVCOptimizeProc search(0, 0, 0, 2, 2);
    search.m_nStepLimit = c.limit;
    search.m_nTargetCol = c.targetCol;
    search.m_nTargetRow = c.targetCol < 0 ? -1 : 0;
    search.searchRange();
    EXPECT_EQ(costs(search), c.expected);
  }
}

// With a target the working limit falls to the target's steps, so a cheaper but longer way is lost.
TEST_F(OptimizeProcTest, TargetCutsLongerCheaperWays) {
  setMap({"h....", ".hhh."});
  KRVCOptimizeProc search(0, 0, 1, 2, 2);
  search.m_nStepLimit = 10;
  search.searchRange();
  EXPECT_EQ(search.getCost(4, 1), 5);  // round the top in five plain steps
  search.m_nTargetCol = 4;
  search.m_nTargetRow = 1;
  search.searchRange();
  EXPECT_EQ(search.getSteps(4, 1), 4);
  EXPECT_EQ(search.getCost(4, 1), 10);  // straight through the hills, the first way that got there
}

// A route-only search whose target is walled off from the start stops once the wall is known,
// instead of flooding the rest of the map; a wall with a gap changes nothing of the route.
TEST_F(OptimizeProcTest, RouteOnlySearchStopsAtAWalledOffTarget) {
  struct Case {
    const char* name;
    int wallCol0, wallRow0, wallCol1, wallRow1;  // a ring of closed hexes
    int gapCol, gapRow;                          // an open hex in the ring, -1 for none
    int targetCol, targetRow;
    bool reached;
    bool cutShort;  // the quick search leaves the far corner unreached, the whole flood does not
  };
  const Case cases[] = {
      {"small pocket inside the first window", 11, 12, 15, 18, -1, -1, 13, 15, false, true},
      {"pocket reaching beyond the first window", 19, 1, 37, 28, -1, -1, 20, 15, false, true},
      {"pocket far off, the first window the whole map", 33, 12, 38, 18, -1, -1, 36, 15, false, true},
      {"pocket with a gap", 11, 12, 15, 18, 15, 16, 13, 15, true, false},
      {"pocket opening beyond the first window", 11, 12, 38, 18, 38, 15, 13, 15, true, false},
      {"pocket opening next to the start", 6, 12, 10, 18, 6, 15, 8, 15, true, false},
      {"start on a closed hex of the pocket's wall", 5, 12, 9, 18, -1, -1, 7, 15, true, false},
      {"target on the start's side of a wall", 11, 0, 11, 29, -1, -1, 9, 3, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> map(30, std::string(40, '.'));
    for (int r = c.wallRow0; r <= c.wallRow1; ++r) {
      for (int col = c.wallCol0; col <= c.wallCol1; ++col) {
        const bool ring = r == c.wallRow0 || r == c.wallRow1 || col == c.wallCol0 || col == c.wallCol1;
        if (ring && !(col == c.gapCol && r == c.gapRow)) map[r][col] = '#';
      }
    }
    setMap(map);
    auto configure = [&](KRVCOptimizeProc& s) {
      s.m_nStepLimit = 200;
      s.m_nTargetCol = c.targetCol;
      s.m_nTargetRow = c.targetRow;
    };
    KRVCOptimizeProc whole(0, 5, 15, 2, 2);
    configure(whole);
    whole.searchRange();
    KRVCOptimizeProc quick(0, 5, 15, 2, 2);
    configure(quick);
    quick.m_bTargetRouteOnly = 1;
    quick.searchRange();
    std::vector<KRVCPoint> wholeRoute;
    std::vector<KRVCPoint> quickRoute;
    ASSERT_EQ(whole.tracePath(c.targetCol, c.targetRow, wholeRoute), c.reached);
    EXPECT_EQ(quick.tracePath(c.targetCol, c.targetRow, quickRoute), c.reached);
    EXPECT_EQ(quickRoute, wholeRoute);
    EXPECT_EQ(quick.getCost(c.targetCol, c.targetRow), whole.getCost(c.targetCol, c.targetRow));
    if (c.cutShort) {
      EXPECT_NE(whole.getCost(39, 29), KRVCOptimizeProc::kUnreachedCost);
      EXPECT_EQ(quick.getCost(39, 29), KRVCOptimizeProc::kUnreachedCost);
    }
  }
}

// A route-only search to a hex that a troop fills ends before any flood, as the whole flood finds
// the target closed; the marks it made there are cleared by the next run like any others.
TEST_F(OptimizeProcTest, RouteOnlySearchToAFilledTargetEndsAtOnce) {
  world->setRuleValue(KRVCGame::kRuleZoc, 1);
  setMap(std::vector<std::string>(8, std::string(12, '.')));
  const int self = placeTroop(0, 0, 1, 3);
  placeTroop(1, 0, 8, 3);  // an enemy, whose zone marks the target's neighbours
  auto aim = [&](KRVCOptimizeProc& s, bool routeOnly) {
    s.m_bMarkAllTroops = 1;
    s.m_bMarkAdjacentTroops = 1;
    s.m_bTargetTroopBlocks = 0;
    s.m_nStepLimit = 50;
    s.m_nTargetCol = 8;
    s.m_nTargetRow = 3;
    s.m_bTargetRouteOnly = routeOnly ? 1 : 0;
    s.searchRange();
  };
  KRVCOptimizeProc whole(0, self);
  aim(whole, false);
  KRVCOptimizeProc quick(0, self);
  aim(quick, true);
  std::vector<KRVCPoint> route;
  EXPECT_FALSE(whole.tracePath(8, 3, route));
  EXPECT_FALSE(quick.tracePath(8, 3, route));
  EXPECT_EQ(whole.getCost(2, 3), 1);
  EXPECT_EQ(quick.getCost(2, 3), KRVCOptimizeProc::kUnreachedCost);

  quick.setTroop(0, self);
  quick.m_nStepLimit = 50;
  quick.searchRange();
  KRVCOptimizeProc fresh(0, self);
  fresh.m_nStepLimit = 50;
  fresh.searchRange();
  auto flags = [](const KRVCOptimizeProc& s) { return [&s](int c, int r) { return static_cast<int>(s.getHexFlags(c, r)); }; };
  EXPECT_EQ(grid(flags(quick), -1), grid(flags(fresh), -1));
  EXPECT_EQ(costs(quick), costs(fresh));
}

TEST_F(OptimizeProcTest, ZoneOfControlDoublesTheStepOut) {
  world->setRuleValue(KRVCGame::kRuleZoc, 1);
  setMap({".....", ".....", "....."});
  const int self = placeTroop(0, 0, 0, 1);
  placeTroop(1, 0, 2, 0);
  KRVCOptimizeProc search(0, self);
  search.m_nStepLimit = 20;
  search.m_bMarkAllTroops = 1;
  search.refreshWeapon();
  search.searchRange();
  EXPECT_EQ(costs(search), rows({"  1  1  .  5  5", "  0  1  3  4  5", "  1  1  2  3  4"}));
  // Minutes are never doubled: (2, 1) costs 3 but takes two one-minute steps.
  EXPECT_EQ(search.getTravelMinutes(2, 1), 2);
  EXPECT_TRUE(search.isNextToEnemy(1, 1));
  EXPECT_FALSE(search.isNextToEnemy(0, 1));
}

TEST_F(OptimizeProcTest, StartInsideAZoneMakesEveryFirstStepDouble) {
  world->setRuleValue(KRVCGame::kRuleZoc, 1);
  setMap({"....."});
  const int self = placeTroop(0, 0, 2, 0);
  placeTroop(1, 0, 3, 0);
  KRVCOptimizeProc search(0, self);
  search.m_nStepLimit = 20;
  search.m_bMarkAllTroops = 1;
  search.searchRange();
  EXPECT_EQ(costs(search), "  3  2  0  .  .\n");
}

class RouteFloodTest : public SearchTest {};

// A route's flood flags the target's neighbours for itself while it runs (they take the step that
// may reach the target): afterwards they read as a whole flood's, with a zone of control among
// them and with the target in a corner, whose neighbours lie partly off the map.
TEST_F(RouteFloodTest, TheTargetsNeighboursReadAsTheWholeFloodsAfterARoute) {
  world->setRuleValue(KRVCGame::kRuleZoc, 1);
  setMap({"............", "............", "............", "............", "............", "...h........"});
  const int self = placeTroop(0, 0, 1, 2);
  placeTroop(1, 0, 9, 2);  // an enemy whose zone covers hexes next to the first target
  const struct {
    int col, row;
  } targets[] = {{8, 3}, {0, 0}, {11, 5}, {1, 2}};
  for (const auto& target : targets) {
    SCOPED_TRACE(testing::Message() << "target " << target.col << "," << target.row);
    auto aim = [&](KRVCOptimizeProc& s, bool routeOnly) {
      s.m_bMarkAllTroops = 1;
      s.m_bTargetTroopBlocks = 0;
      s.m_nStepLimit = 40;
      s.m_nTargetCol = target.col;
      s.m_nTargetRow = target.row;
      s.m_bTargetRouteOnly = routeOnly ? 1 : 0;
      s.searchRange();
    };
    KRVCOptimizeProc whole(0, self);
    aim(whole, false);
    KRVCOptimizeProc route(0, self);
    aim(route, true);
    EXPECT_EQ(route.getCost(target.col, target.row), whole.getCost(target.col, target.row));
    for (int r = target.row - 1; r <= target.row + 1; ++r) {
      for (int c = target.col - 1; c <= target.col + 1; ++c) {
        EXPECT_EQ(route.getHexFlags(c, r), whole.getHexFlags(c, r)) << "hex " << c << "," << r;
      }
    }
  }
}

TEST_F(OptimizeProcTest, HighSpeedIsTheOrderRulesQueryAndSeesAPendingOrder) {
  tables.lands[Hill].moveCost = 90;
  setMap({".hhh"});
  const int troop = placeTroop(0, 0, 0, 0);
  auto minutesOfSearch = [&] {
    KRVCOptimizeProc search(0, troop);
    search.m_nStepLimit = 10;
    search.refreshWeapon();
    search.searchRange();
    return minutes(search);
  };
  // A fast current order whose move has not begun is no high-speed move.
  world->getTroop(0, troop).m_command.flags = KRVCTroopCommand::FastMove;
  EXPECT_EQ(minutesOfSearch(), "  0 90180200\n");
  // A pending high-speed order of the player counts before the current order.
  world->getTroop(0, troop).m_command.flags = 0;
  KRVCTroopCommand pending;
  pending.code = KRVCActionMove;
  pending.flags = KRVCTroopCommand::FastMove | KRVCTroopCommand::Player;
  world->getCommandQueue().appendPlayerOrder(0, troop, pending);
  EXPECT_EQ(minutesOfSearch(), "  0 30 60 90\n");
}

TEST_F(OptimizeProcTest, WithoutTheZoneRuleAnEnemysNeighboursAreStillNextToIt) {
  setMap({"....."});
  const int self = placeTroop(0, 0, 0, 0);
  placeTroop(1, 0, 2, 0);
  KRVCOptimizeProc search(0, self);
  search.m_nStepLimit = 20;
  search.m_bMarkAllTroops = 1;
  search.searchRange();
  for (int col : {1, 3})
    EXPECT_EQ(search.getHexFlags(col, 0) & (KRVCOptimizeProc::EnemyZoc | KRVCOptimizeProc::NextToEnemy),
              KRVCOptimizeProc::NextToEnemy) << col;
}

TEST_F(OptimizeProcTest, ZoneNeedsAWeaponAgainstTheSearcherWhenTheRuleSaysSo) {
  world->setRuleValue(KRVCGame::kRuleZoc, 1);
  world->setRuleValue(KRVCGame::kRuleZocNeedsWeapon, 1);
  setMap({"....."});
  const int self = placeTroop(0, 0, 0, 0);
  placeTroop(1, 0, 2, 0);  // unarmed: its neighbours are only next to an enemy
  KRVCOptimizeProc search(0, self);
  search.m_nStepLimit = 20;
  search.m_bMarkAllTroops = 1;
  search.searchRange();
  EXPECT_EQ(search.getHexFlags(1, 0) & (KRVCOptimizeProc::EnemyZoc | KRVCOptimizeProc::NextToEnemy), KRVCOptimizeProc::NextToEnemy);
  EXPECT_TRUE(search.isNextToEnemy(1, 0));
}

// Which troops a search marks, and whether the hex of one blocks it.
TEST_F(OptimizeProcTest, TroopMarkingAndStacking) {
  FakeWeapon jet = tables.weapons[0];
  jet.domain = 0;
  tables.weapons.push_back(jet);
  struct Case {
    const char* name;
    int blockerList;
    int blockerWeapon;
    bool stacking;
    bool markAll;
    bool friendlyLockedOnly;
    bool lockBlocker;
    bool hideCountry1;
    bool blocked;
  };
  const Case cases[] = {
      {"no marking switch ignores troops", 1, 0, false, false, false, false, false, false},
      {"an enemy closes its hex", 1, 0, false, true, false, false, false, true},
      {"an own troop closes its hex without stacking", 0, 1, false, true, false, false, false, true},
      {"with stacking an aircraft does not block the ground", 0, 1, true, true, false, false, false, false},
      {"with stacking a troop on the same layer blocks", 0, 0, true, true, false, false, false, true},
      {"an enemy the side cannot see does not count", 1, 0, false, true, false, false, true, false},
      {"locked-only skips an unlocked own troop", 0, 0, false, false, true, false, false, false},
      {"locked-only marks a locked own troop", 0, 0, false, false, true, true, false, true},
      {"locked-only skips enemies", 1, 0, false, false, true, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    world->setRuleValue(KRVCGame::kRuleStacking, c.stacking ? 1 : 0);
    setMap({"..."});
    const int self = placeTroop(0, 0, 0, 0);
    const int blocker = placeTroop(c.blockerList, c.blockerWeapon, 1, 0);
    if (c.hideCountry1) {
      // Detection on and nothing detected: only a side's own troops are seen.
      world->setRuleValue(KRVCRuleSearch, 1);
      for (int plane = 0; plane < KRVCDetectionMap::kPlanes; ++plane) world->getDetectionMap().clearPlane(plane);
    }
    if (c.lockBlocker) world->getTroop(c.blockerList, blocker).m_command.code = 10;
    KRVCOptimizeProc search(0, self);
    search.m_nStepLimit = 5;
    search.m_bMarkAllTroops = c.markAll ? 1 : 0;
    search.m_bFriendlyLockedOnly = c.friendlyLockedOnly ? 1 : 0;
    search.searchRange();
    EXPECT_EQ(search.getCost(1, 0) == -1, c.blocked);
  }
}

TEST_F(OptimizeProcTest, OccupantBitsFollowTheLayerWithStacking) {
  FakeWeapon jet = tables.weapons[0];
  jet.domain = 0;
  tables.weapons.push_back(jet);
  world->getCountry(2).m_alliance |= 1;  // country 2 is allied to country 0
  world->setRuleValue(KRVCGame::kRuleStacking, 1);
  setMap({"....."});
  const int self = placeTroop(0, 0, 0, 0);
  placeTroop(0, 1, 1, 0);  // own aircraft, layer 0
  placeTroop(2, 0, 2, 0);  // allied tank, layer 2
  placeTroop(1, 1, 3, 0);  // enemy aircraft, layer 0
  KRVCOptimizeProc search(0, self);
  search.m_nStepLimit = 5;
  search.m_bMarkAllTroops = 1;
  search.searchRange();
  EXPECT_EQ(search.getOccupants(1, 0), 0x20);
  EXPECT_EQ(search.getOccupants(2, 0), 0x400 << 2);
  EXPECT_EQ(search.getOccupants(3, 0), 0x01);
  // Next to the enemy aircraft, whose zone does not count without the zone rule.
  EXPECT_EQ(search.getHexFlags(2, 0), KRVCOptimizeProc::AlliedTroop | KRVCOptimizeProc::NextToEnemy);
  EXPECT_EQ(costs(search), "  0  1  .  .  .\n");  // the allied tank shares the ground layer
}

// A hex is closed where a marked troop fills it, whether the window's terrain is placed sixteen or
// eight hexes at a time (in a troop pass) or hex by hex: troops stand on and beside the edges of
// those blocks, where the last block of a row overlaps the one before, and on the row's last hexes;
// with stacking the aircraft leave the ground open. Rows of 40, 13 and 8 hexes.
TEST_F(OptimizeProcTest, FilledHexesCloseAlongAWideRowInAndOutOfATroopPass) {
  FakeWeapon jet = tables.weapons[0];
  jet.domain = 0;
  tables.weapons.push_back(jet);
  struct Placed {
    int list;
    int weapon;  // 1: an aircraft
    int col;
  };
  struct Row {
    int width;
    std::vector<Placed> placed;
  };
  const Row rows[] = {
      {40, {{0, 0, 2}, {1, 0, 15}, {2, 0, 16}, {0, 1, 17}, {1, 1, 31}, {0, 0, 32}, {2, 1, 38}, {1, 0, 39}}},
      {13, {{1, 0, 1}, {0, 0, 4}, {2, 0, 5}, {1, 1, 6}, {0, 0, 7}, {2, 0, 8}, {1, 0, 12}}},
      {8, {{1, 0, 0}, {0, 1, 3}, {2, 0, 4}, {1, 0, 7}}},
  };
  for (const Row& row : rows) {
    const std::vector<Placed>& placed = row.placed;
    const int width = row.width;
    for (const bool stacking : {false, true}) {
      for (const bool inPass : {false, true}) {
        SCOPED_TRACE(std::to_string(width) + " hexes, " + (stacking ? "stacking" : "no stacking") +
                     (inPass ? ", in a troop pass" : ", outside a pass"));
        SetUp();
        for (int c = 0; c < 3; ++c) world->getCountry(c).m_troopLimit = 50;
        world->getCountry(2).m_alliance |= 1;  // country 2 is allied to country 0
        world->setRuleValue(KRVCGame::kRuleStacking, stacking ? 1 : 0);
        setMap(std::vector<std::string>(3, std::string(static_cast<std::size_t>(width), '.')));
        const int self = placeTroop(0, 0, 0, 0);
        for (const Placed& p : placed) placeTroop(p.list, p.weapon, p.col, 1);
        std::optional<KRVCTroopPositionsKept> pass;
        if (inPass) pass.emplace(*world);
        KRVCOptimizeProc search(0, self);
        search.m_nStepLimit = 100;
        search.m_bMarkAllTroops = 1;
        search.searchRange();
        for (int col = 0; col < width; ++col) {
          bool filled = false;
          for (const Placed& p : placed) filled = filled || (p.col == col && (!stacking || p.weapon == 0));
          EXPECT_EQ(search.getCost(col, 1) == KRVCOptimizeProc::kUnreachedCost, filled) << "column " << col;
          EXPECT_GE(search.getCost(col, 0), 0) << "column " << col;
        }
      }
    }
  }
}

TEST_F(OptimizeProcTest, TargetTroopBlocksUnlessSwitchedOff) {
  setMap({"..."});
  const int self = placeTroop(0, 0, 0, 0);
  placeTroop(1, 0, 2, 0);
  for (int blocks : {1, 0}) {
    KRVCOptimizeProc search(0, self);
    search.m_nStepLimit = 5;
    search.m_bMarkAllTroops = 1;
    search.m_bTargetTroopBlocks = static_cast<std::uint8_t>(blocks);
    search.m_nTargetCol = 2;
    search.m_nTargetRow = 0;
    search.searchRange();
    EXPECT_EQ(search.getCost(2, 0), blocks == 1 ? -1 : 2);
  }
}

TEST_F(OptimizeProcTest, AdjacentMarkingSeesOnlyTheNeighbours) {
  world->setRuleValue(KRVCGame::kRuleZoc, 1);
  setMap({"....."});
  const int self = placeTroop(0, 0, 0, 0);
  placeTroop(1, 0, 1, 0);
  placeTroop(1, 0, 3, 0);
  KRVCOptimizeProc search(0, self);
  search.m_nStepLimit = 5;
  search.m_bMarkAdjacentTroops = 1;
  search.searchRange();
  EXPECT_EQ(search.getHexFlags(1, 0) & KRVCOptimizeProc::EnemyTroop, KRVCOptimizeProc::EnemyTroop);
  EXPECT_EQ(search.getHexFlags(3, 0), 0);
}

TEST_F(OptimizeProcTest, BridgesCloseByStateOwnerAndMoveType) {
  FakeWeapon infantry = tables.weapons[0];
  infantry.moveType = 9;
  FakeWeapon ship = tables.weapons[0];
  ship.domain = 3;
  ship.moveType = 12;
  FakeWeapon jet = tables.weapons[0];
  jet.domain = 0;
  jet.moveType = 0;
  tables.weapons.push_back(infantry);  // 1
  tables.weapons.push_back(ship);      // 2
  tables.weapons.push_back(jet);       // 3
  struct Case {
    const char* name;
    int weapon;
    int owner;
    bool destroyed;
    bool closed;
  };
  const Case cases[] = {
      {"vehicle, own intact", 0, 1, false, false},   {"vehicle, own destroyed", 0, 1, true, true},
      {"vehicle, enemy", 0, 2, false, true},          {"vehicle, unowned destroyed", 0, 0, true, true},
      {"vehicle, allied", 0, 3, false, false},        {"infantry, enemy destroyed", 1, 2, true, false},
      {"ship, own destroyed", 2, 1, true, false},     {"ship, enemy", 2, 2, false, true},
      {"aircraft, enemy destroyed", 3, 2, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    world->getCountry(2).m_alliance |= 1;
    setMap({"..."});
    placeBuilding(Bridge, 1, 0, c.owner).m_destroyed = c.destroyed ? 1 : 0;
    const int self = placeTroop(0, c.weapon, 0, 0);
    KRVCOptimizeProc search(0, self);
    search.m_nStepLimit = 5;
    search.searchRange();
    EXPECT_EQ(search.getCost(1, 0) == -1, c.closed);
  }
}

TEST_F(OptimizeProcTest, AvoidingInterceptionClosesWatchedHexes) {
  setMap({"..."});
  // Country 1 covers (1, 0) on the ground layer, and country 0 sees the interceptor.
  world->getInterceptMap().mark(1, 1, 0, 2, false, 1 << 0, 0, 2);
  const int self = placeTroop(0, 0, 0, 0);
  for (int avoid : {0, 1}) {
    KRVCOptimizeProc search(0, self);
    search.m_nStepLimit = 5;
    search.m_bAvoidInterception = static_cast<std::uint8_t>(avoid);
    search.searchRange();
    EXPECT_EQ(search.getCost(1, 0) == -1, avoid == 1);
  }
}

TEST_F(OptimizeProcTest, RefusedStartsAndEmptyMoveRange) {
  setMap({"..."});
  const int self = placeTroop(0, 0, 0, 0);
  world->getTroop(0, self).m_fuel = 0;
  KRVCOptimizeProc stuck(0, self);
  stuck.m_nStepLimit = 5;
  stuck.searchRange();
  EXPECT_EQ(costs(stuck), "  0  .  .\n");

  KRVCOptimizeProc outside(0, 3, 0, 2, 2);
  outside.m_nStepLimit = 5;
  outside.searchRange();
  EXPECT_EQ(costs(outside), "  .  .  .\n");

  KRVCOptimizeProc neverRun(0, 0, 0, 2, 2);
  EXPECT_EQ(neverRun.getCost(0, 0), -1);
  EXPECT_EQ(neverRun.getTravelMinutes(0, 0), 255);
  EXPECT_EQ(neverRun.getSteps(0, 0), 65535);
}

// The searcher walks towards a carrier whose own search has flooded from the other side.
TEST_F(OptimizeProcTest, MeetingHexes) {
  setMap({"........"});
  KRVCOptimizeProc carrier(0, 7, 0, 2, 2);
  carrier.m_nStepLimit = 3;
  carrier.searchRange();  // reaches columns 4 to 7

  struct Case {
    const char* name;
    std::set<std::pair<int, int>> boarding;
    bool found;
    int lastReached;
  };
  const Case firstCases[] = {
      {"first hex taken from the queue where both meet", {}, true, 4},
      {"boarding only further on", {{6, 0}}, true, 6},
      {"nowhere to board", {{0, 1}}, false, 7},
  };
  for (const Case& c : firstCases) {
    SCOPED_TRACE(c.name);
    tables.boardingHexes = c.boarding;
    KRVCOptimizeProc search(0, 0, 0, 2, 2);
    search.m_nStepLimit = 20;
    EXPECT_EQ(search.searchFirstMeetingHex(&carrier, 0), c.found);
    EXPECT_NE(search.getCost(c.lastReached, 0), -1);
    if (c.lastReached < 7) {
      EXPECT_EQ(search.getCost(c.lastReached + 1, 0), -1);
    }
  }

  tables.boardingHexes = {};
  KRVCOptimizeProc atStart(0, 5, 0, 2, 2);
  atStart.m_nStepLimit = 20;
  EXPECT_TRUE(atStart.searchFirstMeetingHex(&carrier, 0));
  EXPECT_EQ(costs(atStart), "  .  .  .  .  .  0  .  .\n");
}

TEST_F(OptimizeProcTest, CheapestMeetingHex) {
  setMap({"........", "........"});
  KRVCOptimizeProc carrier(0, 3, 0, 2, 2);
  carrier.m_nStepLimit = 0;  // the carrier waits where it is
  carrier.searchRange();
  KRVCOptimizeProc search(0, 0, 0, 2, 2);
  search.m_nStepLimit = 20;
  KRVCPoint meeting;
  search.findCheapestMeetingHex(meeting, &carrier, 0);
  EXPECT_EQ(meeting, KRVCPoint(3, 0));
  // Hexes whose own cost reaches the best meeting sum (3) are not expanded.
  EXPECT_EQ(costs(search), rows({"  0  1  2  3  .  .  .  .", "  1  2  3  .  .  .  .  ."}));

  tables.boardingHexes = {{0, 1}};  // the carrier never reaches it
  KRVCOptimizeProc none(0, 0, 0, 2, 2);
  none.m_nStepLimit = 20;
  none.findCheapestMeetingHex(meeting, &carrier, 0);
  EXPECT_EQ(meeting, KRVCPoint(-1, -1));
}

// Equal costs never replace: the way found first keeps its steps.
TEST_F(OptimizeProcTest, TiesKeepTheWayFoundFirst) {
  setMap({"...", "h..", "..."});
  KRVCOptimizeProc search(0, 0, 0, 2, 2);
  search.m_nStepLimit = 10;
  search.searchRange();
  // (0, 2) costs 4 past the hill in two steps and round it in four: the two-step way came first.
  EXPECT_EQ(costs(search), rows({"  0  1  2", "  3  2  3", "  4  3  3"}));
  EXPECT_EQ(steps(search), rows({"  0  1  2", "  1  2  3", "  2  3  3"}));
}

TEST_F(OptimizeProcTest, RangeMarks) {
  tables.lands[Hill].moveCost = 30;
  setMap({".hhh."});
  const int self = placeTroop(0, 0, 0, 0);
  KRVCOptimizeProc search(0, self);
  search.m_nStepLimit = 3;
  search.refreshWeapon();
  search.searchRange();  // minutes 0, 30, 60, 90, unreached
  world->setHexMark(4, 0, 1);
  search.markStepRange(1, 2, 1);
  search.markRemainingMoves(60);
  // Mark 1 moves from the old hex to steps 1-2; hexes 60 minutes or more away get 0x2000 instead.
  const int expected[] = {0, 1, 0x2000, 0x2000, 0};
  for (int c = 0; c < 5; ++c) EXPECT_EQ(world->getHexMark(c, 0), expected[c]) << c;
}

}  // namespace
