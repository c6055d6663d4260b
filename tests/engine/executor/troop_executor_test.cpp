#include <gtest/gtest.h>

#include <vector>

#include "engine/executor/troop_executor.h"
#include "world/model/action_codes.h"
#include "world/model/hex_geometry.h"
#include "tests/world/files/map_world_fixture.h"
#include "tests/engine/executor/executor_test_helpers.h"

namespace {

class TroopExecutorTest : public MapWorldTest {
 protected:
  TroopExecutorTest() {
    tables.weapons[Tank].packs[0] = FakePack{.movePoints = 3, .fuel = 20};
    tables.weapons[Tank].productionTime = 3;
    KRVCMapBuilder map = threeSides();
    tank = map.troop(0, Tank, 3, 3);
    EXPECT_TRUE(load(map));
    world->getGameStatus().m_clock = 5;
    executor.bind(*world);
  }

  KRVCTroop& troop(int index = 0) { return world->getTroop(0, index); }
  void minute() {
    executor.runMinute(*world);
    ++world->getGameStatus().m_clock;
  }
  void order(int code, int col, int row) { troop(tank).m_command = withRouteEnd(orderTo(code, col, row)); }
  int countHistory(int kind) const { return countHistoryOf(*world, kind); }
  // The tank, low on fuel and at 30 of 50 strength, is ordered into the own city that serves it all.
  void orderWornTankIntoTheCity() {
    tables.lands[City].serviceMasks = {0xFFFF, 0xFFFF, 0xFFFF};
    tables.counts[8] = 100;  // supply: 100 x production time 3 / 100 = 3 minutes
    tables.weapons[Tank].productionTime = 30;
    world->setRuleValue(6, 1);
    world->findBuildingAt(2, 1)->m_flags |= KRVCBuilding::SupplyLine;
    world->setHexTroop(3, 3, 2, 0, 0);
    troop(tank).m_col = 2;
    troop(tank).m_row = 1;
    troop(tank).m_fuel = 5;
    troop(tank).m_strength = 30;
    world->setHexTroop(2, 1, 2, 1, tank);
    order(17, 2, 1);
  }
  // A minute at a time until the tank's order has ended, at most an hour.
  void runUntilIdle() {
    for (int i = 0; i < 60 && troop(tank).m_command.code != 0; ++i) minute();
  }

  KRVCWorldTroopExecutor executor;
  int tank = 0;
};

TEST_F(TroopExecutorTest, FatigueRecoversTenEverySixtyOneMinutesNeverBelowZero) {
  troop(tank).m_fatigue = 5;
  troop(tank).m_fatigueRecovery = 59;
  minute();
  EXPECT_EQ(troop(tank).m_fatigue, 5);
  EXPECT_EQ(troop(tank).m_fatigueRecovery, 60);
  minute();
  EXPECT_EQ(troop(tank).m_fatigue, 0);
  EXPECT_EQ(troop(tank).m_fatigueRecovery, 0);
}

TEST_F(TroopExecutorTest, ProductionPlacesAfterItsTimeAndWaitsForAFreeHex) {
  // The tank stands on this hex: the placement must wait.
  const int made = addTestTroop(*world, 0, Tank, 50, 3, 3);
  KRVCTroop& t = world->getTroop(0, made);
  t.m_actionState = 24;
  for (int i = 0; i < 3; ++i) minute();
  EXPECT_EQ(t.m_actionState, 25);
  EXPECT_EQ(t.m_countdown, 1);
  EXPECT_EQ(countHistory(KRVCHistoryProductionDone), 0);
  // The hex is freed: the next minute places it.
  world->setHexTroop(3, 3, 2, 0, 0);
  troop(tank).m_col = 4;
  world->setHexTroop(4, 3, 2, 1, tank);
  minute();
  EXPECT_EQ(t.m_actionState, 0);
  KRVCTroopRef ref;
  ASSERT_TRUE(world->getHexTroop(3, 3, 2, ref));
  EXPECT_EQ(ref.index, made);
  EXPECT_EQ(countHistory(KRVCHistoryProductionDone), 1);
}

TEST_F(TroopExecutorTest, InitialProductionOnMinuteOnePlacesInTheSamePass) {
  world->setRuleValue(37, 1);
  world->getGameStatus().m_clock = 1;
  const int made = addTestTroop(*world, 0, Tank, 50, 5, 3);
  KRVCTroop& t = world->getTroop(0, made);
  t.m_actionState = 24;
  minute();
  EXPECT_EQ(t.m_actionState, 0);
  EXPECT_TRUE(world->isHexLayerTaken(5, 3, 2));
}

TEST_F(TroopExecutorTest, MoveOrderWalksHexByHexPaysFuelAndEndsWithArrival) {
  troop(tank).m_fuel = 20;
  order(2, 3, 0);
  for (int i = 0; i < 40 && troop(tank).m_command.code != 0; ++i) minute();
  EXPECT_EQ(troop(tank).m_command.code, 0);
  EXPECT_EQ(troop(tank).m_col, 3);
  EXPECT_EQ(troop(tank).m_row, 0);
  EXPECT_EQ(troop(tank).m_fuel, 17);
  EXPECT_FALSE(world->isHexLayerTaken(3, 3, 2));
  KRVCTroopRef ref;
  ASSERT_TRUE(world->getHexTroop(3, 0, 2, ref));
  EXPECT_EQ(ref.index, tank);
  EXPECT_EQ(countHistory(KRVCHistoryArrival), 1);
}

TEST_F(TroopExecutorTest, GroundTroopSpendingItsLastFuelStillEntersTheHex) {
  troop(tank).m_fuel = 1;
  order(2, 3, 2);
  for (int i = 0; i < 40 && troop(tank).m_command.code != 0; ++i) minute();
  EXPECT_EQ(troop(tank).m_row, 2);
  EXPECT_EQ(troop(tank).m_fuel, 0);
  EXPECT_EQ(countHistory(KRVCHistoryOutOfFuel), 1);
}

// An aircraft pays 1 fuel a hex, 2 at high speed, and must keep some: one that cannot crashes
// before it enters the hex, and the troop it carries is lost with it.
TEST_F(TroopExecutorTest, AnAircraftThatCannotPayItsStepCrashesWithItsCargo) {
  tables.weapons[Tank].carryClass = 0x02;
  tables.weapons.push_back(FakeWeapon{.name = "transport", .domain = 1, .moveType = 1, .cargoMasks = {0x02, 0, 0, 0, 0, 0}});
  tables.weapons.back().packs[0] = FakePack{.movePoints = 3, .fastMovePoints = 3, .fuel = 20};
  const int transportWeapon = static_cast<int>(tables.weapons.size()) - 1;
  struct Case {
    int fuel;
    bool fast;
    bool crashes;
  } const cases[] = {{2, false, false}, {2, true, true}, {1, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "fuel " << c.fuel << (c.fast ? " at high speed" : ""));
    KRVCMapBuilder map = threeSides();
    tank = map.troop(0, Tank, 3, 3);
    ASSERT_TRUE(load(map));
    executor.bind(*world);
    const int plane = addTestTroop(*world, 0, transportWeapon, 50, 3, 2);
    world->setHexTroop(3, 2, 1, 1, plane);
    world->boardCarrier(0, tank, plane);
    ASSERT_TRUE(troop(tank).hasFlag(KRVCTroop::Carried));
    KRVCTroop& p = troop(plane);
    p.m_fuel = static_cast<std::uint16_t>(c.fuel);
    p.m_fuelCountdown = 200;  // no hover fuel is due in the minute it waits to move
    p.m_command = withRouteEnd(orderTo(2, 4, 2));
    if (c.fast) p.m_command.flags |= KRVCTroopCommand::FastMove;
    const int lostBefore = world->getCountry(0).m_unitsLost;
    for (int i = 0; i < 10 && p.m_inUse != 0 && p.m_col == 3; ++i) minute();
    EXPECT_EQ(countHistory(KRVCHistoryCrash), c.crashes ? 1 : 0);
    EXPECT_EQ(p.m_inUse, c.crashes ? 0 : 1);
    EXPECT_EQ(troop(tank).m_inUse, c.crashes ? 0 : 1);
    EXPECT_EQ(world->getCountry(0).m_unitsLost - lostBefore, c.crashes ? 5 + 5 : 0);
    EXPECT_FALSE(world->isHexLayerTaken(3, 2, 1));
    EXPECT_EQ(world->isHexLayerTaken(4, 2, 1), !c.crashes);
    if (!c.crashes) {
      EXPECT_EQ(p.m_fuel, 1);
      EXPECT_EQ(troop(tank).m_col, 4);  // the cargo moved with it
    }
  }
}

// How each order starts from an idle troop that has reached its destination.
TEST_F(TroopExecutorTest, ActionStartTable) {
  struct Case {
    int code;
    int stateBefore;
    int stateAfter;
    int orderAfter;
    int arrivals;
  };
  const Case cases[] = {
      {1, 0, 3, 1, 1},   // wait: kept, arrival once
      {1, 3, 3, 1, 0},   // already waiting: no second arrival
      {2, 0, 0, 0, 0},   // move that never moved: no arrival
      {2, 1, 0, 0, 1},   // move that moved: arrival, order cleared
      {4, 0, 2, 4, 1},   // intercept standby
      {18, 0, 33, 18, 0},  // disband starts its countdown
      {3, 0, 0, 3, 0},   // orders without an action keep the troop idle
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code * 100 + c.stateBefore);
    world->clearHistory();
    order(c.code, 3, 3);
    troop(tank).m_actionState = static_cast<std::uint8_t>(c.stateBefore);
    troop(tank).m_countdown = 0;
    executor.stepTroop(0, tank);
    EXPECT_EQ(troop(tank).m_actionState, c.stateAfter);
    EXPECT_EQ(troop(tank).m_command.code, c.orderAfter);
    EXPECT_EQ(countHistory(KRVCHistoryArrival), c.arrivals);
  }
}

TEST_F(TroopExecutorTest, DisbandRemovesTheTroopAndFreesItsHex) {
  order(18, 3, 3);
  for (int i = 0; i < 20 && troop(tank).m_inUse != 0; ++i) minute();
  EXPECT_EQ(troop(tank).m_inUse, 0);
  EXPECT_FALSE(world->isHexLayerTaken(3, 3, 2));
  EXPECT_EQ(countHistory(KRVCHistoryDisband), 1);
}

// A troop split off during a pass waits for the next pass, whichever free record it takes: a
// hovering aircraft's new half burns no fuel time in the minute it is made.
TEST_F(TroopExecutorTest, ATroopSplitOffIsNotSteppedInThePassThatMadeIt) {
  tables.weapons.push_back(FakeWeapon{.name = "aircraft", .domain = 1, .moveType = 1});
  tables.weapons.back().packs[0] = FakePack{.movePoints = 3, .fuel = 20};
  const int aircraftWeapon = static_cast<int>(tables.weapons.size()) - 1;
  for (const bool freedAfter : {false, true}) {
    SCOPED_TRACE(freedAfter ? "free record after the aircraft" : "free record before it");
    KRVCMapBuilder map = threeSides();
    tank = map.troop(0, Tank, 3, 3);
    ASSERT_TRUE(load(map));
    world->getGameStatus().m_clock = 5;
    executor.bind(*world);
    const int before = addTestTroop(*world, 0, Tank, 50, 5, 3);
    const int aircraft = addTestTroop(*world, 0, aircraftWeapon, 50, 3, 2);
    const int after = addTestTroop(*world, 0, Tank, 50, 5, 2);
    world->setHexTroop(3, 2, 1, 1, aircraft);
    world->destroyTroop(0, freedAfter ? after : before);
    KRVCPoint beside;
    world->getNeighbourHex(beside, 3, 2, 0);
    ASSERT_TRUE(world->isOnMap(beside.x, beside.y));
    KRVCTroop& a = troop(aircraft);
    a.m_fuel = 10;
    a.m_fuelCountdown = 7;
    a.m_command = orderTo(KRVCActionSplit, 3, 2, beside.x | (beside.y << 16), 20);
    a.m_actionState = KRVCStateSplitting;
    a.m_countdown = 1;
    minute();
    const int made = freedAfter ? after : before;
    ASSERT_EQ(countHistory(KRVCHistorySplit), 1);
    ASSERT_EQ(troop(made).m_inUse, 1);
    ASSERT_EQ(troop(made).m_col, beside.x);
    EXPECT_EQ(troop(aircraft).m_fuelCountdown, 6);
    EXPECT_EQ(troop(made).m_fuelCountdown, 7);
    EXPECT_EQ(troop(made).m_fuel, 9);
  }
}

TEST_F(TroopExecutorTest, SplitOntoATakenHexFailsAndIsRecorded) {
  troop(tank).m_fuel = 10;
  const KRVCMapSize size = world->getMapSize();
  (void)size;
  order(15, 3, 3);
  troop(tank).m_command.argument1 = 3 | (3 << 16);  // its own, taken hex
  troop(tank).m_command.argument2 = 10;
  for (int i = 0; i < 40 && troop(tank).m_command.code != 0; ++i) minute();
  EXPECT_EQ(countHistory(KRVCHistorySplit), 1);
  EXPECT_EQ(world->getHistoryEntry(world->getHistoryCount() - 1).valueA, 0xFFFFFFFFu);
}

TEST_F(TroopExecutorTest, JammingMarksEnemiesEachMinuteAndEndsOnceWhenStored) {
  tables.weapons[Tank].slots[0] = FakeSlot{.armed = true, .type = 9, .range = 2};
  tables.weapons[Tank].packs[0].ammo[0] = 3;
  tables.counts[7] = 5;
  const int enemy = addTestTroop(*world, 2, Tank, 50, 5, 3);
  world->setHexTroop(5, 3, 2, 3, enemy);
  KRVCTroop& e = world->getTroop(2, enemy);
  troop(tank).m_ammo[0] = 3;
  order(21, 3, 3);
  minute();  // the order starts jamming and marks this minute
  EXPECT_EQ(troop(tank).m_jammingCountdown, 5);
  EXPECT_EQ(troop(tank).m_ammo[0], 2);
  EXPECT_EQ(troop(tank).m_command.code, 0);
  EXPECT_EQ(e.m_jammedBy, 1);
  minute();
  EXPECT_EQ(troop(tank).m_jammingCountdown, 4);
  EXPECT_EQ(e.m_jammedBy, 1);
  troop(tank).m_flags |= KRVCTroop::Stored;
  minute();
  minute();
  EXPECT_EQ(troop(tank).m_jammingCountdown, 0);
  EXPECT_EQ(countHistory(KRVCHistoryJammingEnd), 1);
}

// Jamming reaches the troops standing on the map around the jammer. Enemies in its range that are
// stored in a building, carried or still being produced hold no hex: they are not jammed and keep
// their search range.
TEST_F(TroopExecutorTest, JammingMarksOnlyTheEnemiesStandingOnTheMap) {
  tables.weapons[Tank].slots[0] = FakeSlot{.armed = true, .type = 9, .range = 3};
  tables.weapons[Tank].packs[0].ammo[0] = 3;
  tables.weapons[Tank].carryClass = 0x02;
  tables.weapons[Tank].searchRange = 3;
  tables.weapons.push_back(FakeWeapon{.name = "lorry", .cargoMasks = {0x02, 0, 0, 0, 0, 0}});
  const int lorryWeapon = static_cast<int>(tables.weapons.size()) - 1;
  tables.counts[7] = 5;
  // GREEN's city at (2, 4) and the hexes around it are all within the jammer's range.
  ASSERT_LE(getHexDistance(KRVCPoint{3, 3}, KRVCPoint{2, 4}), 2);
  const int onMap = addTestTroop(*world, 2, Tank, 50, 3, 4);
  world->setHexTroop(3, 4, 2, 3, onMap);
  const int stored = addTestTroop(*world, 2, Tank, 50, 2, 4);
  ASSERT_TRUE(world->stationTroop(2, stored));
  const int lorry = addTestTroop(*world, 2, lorryWeapon, 50, 2, 3);
  world->setHexTroop(2, 3, 2, 3, lorry);
  const int carried = addTestTroop(*world, 2, Tank, 50, 2, 3);
  world->boardCarrier(2, carried, lorry);
  ASSERT_TRUE(world->getTroop(2, carried).hasFlag(KRVCTroop::Carried));
  const int producing = addTestTroop(*world, 2, Tank, 50, 2, 4);
  world->getTroop(2, producing).m_actionState = KRVCStateProducing;
  world->getTroop(2, producing).m_countdown = 100;
  world->setHexProducingTroop(2, 4, 2, 3, producing);
  troop(tank).m_ammo[0] = 3;
  order(KRVCActionJam, 3, 3);
  for (int m = 0; m < 2; ++m) {  // the minute the jamming starts, and the next
    SCOPED_TRACE(m);
    minute();
    EXPECT_EQ(world->getTroop(2, onMap).m_jammedBy, 1);
    EXPECT_EQ(world->getTroop(2, lorry).m_jammedBy, 1);
    EXPECT_EQ(world->getTroop(2, stored).m_jammedBy, 0);
    EXPECT_EQ(world->getTroop(2, carried).m_jammedBy, 0);
    EXPECT_EQ(world->getTroop(2, producing).m_jammedBy, 0);
    EXPECT_EQ(world->getTroop(2, onMap).getSearchRange(2), 1);
    EXPECT_EQ(world->getTroop(2, stored).getSearchRange(2), 3);
  }
}

TEST_F(TroopExecutorTest, OccupationWearsTheBuildingDownStepByStepAndCaptures) {
  tables.weapons[Tank].flags = 0x0080;
  tables.counts[0] = 2;
  world->setRuleValue(5, 1);
  KRVCBuilding* city = world->findBuildingAt(2, 4);
  ASSERT_NE(city, nullptr);
  city->m_occupation = 12;  // five units a step: 12 -> 7 -> 2 -> taken
  world->setHexTroop(3, 3, 2, 0, 0);
  troop(tank).m_col = 2;
  troop(tank).m_row = 4;
  world->setHexTroop(2, 4, 2, 1, tank);
  order(10, 2, 4);
  for (int i = 0; i < 20 && troop(tank).m_command.code != 0; ++i) minute();
  EXPECT_EQ(troop(tank).m_command.code, 0);
  EXPECT_EQ(city->m_owner, 1);
  EXPECT_EQ(city->m_occupation, 20);
  EXPECT_EQ(countHistory(KRVCHistoryOccupy), 3);
  EXPECT_EQ(world->getCountry(2).m_buildingsLost, 1);
  EXPECT_EQ(world->getCountry(0).m_buildingsFromEnemies, 1);
}

// A captured building's production goes on for its captor and the captor's allies; only troops
// of sides unfriendly to the captor die there.
TEST_F(TroopExecutorTest, CaptureDestroysOnlyUnfriendlyTroopsInProductionThere) {
  struct Case {
    const char* producer;
    int side;
    bool kept;
  } const cases[] = {{"the old owner", 2, false}, {"the captor's ally", 1, true}, {"the captor", 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.producer);
    KRVCMapBuilder map = threeSides();
    tank = map.troop(0, Tank, 2, 4);
    ASSERT_TRUE(load(map));
    KRVCBuilding* city = world->findBuildingAt(2, 4);
    ASSERT_NE(city, nullptr);
    ASSERT_EQ(city->m_owner, 3);
    const int produced = addTestTroop(*world, c.side, Tank, 50, 2, 4);
    world->getTroop(c.side, produced).m_actionState = KRVCStateProducing;
    world->getTroop(c.side, produced).m_countdown = 5;
    world->setHexProducingTroop(2, 4, 2, c.side + 1, produced);
    ASSERT_TRUE(world->occupyBuilding(0, tank));
    EXPECT_EQ(city->m_owner, 1);
    EXPECT_EQ(world->getTroop(c.side, produced).m_inUse != 0, c.kept);
    KRVCTroopRef slot;
    EXPECT_EQ(world->getHexProducingTroop(2, 4, 2, slot), c.kept);
  }
}

TEST_F(TroopExecutorTest, StoredTroopIsSuppliedThenReplenishedByItsBuilding) {
  world->setRuleValue(KRVCRuleReplenishment, 1);
  orderWornTankIntoTheCity();
  minute();
  EXPECT_TRUE(troop(tank).hasFlag(KRVCTroop::Stored));
  EXPECT_EQ(troop(tank).m_actionState, 8);
  EXPECT_FALSE(world->isHexLayerTaken(2, 1, 2));
  runUntilIdle();
  EXPECT_EQ(troop(tank).m_command.code, 0);
  EXPECT_EQ(troop(tank).m_fuel, 20);
  EXPECT_EQ(troop(tank).m_strength, 50);
  EXPECT_EQ(countHistory(KRVCHistoryStore), 1);
  EXPECT_EQ(countHistory(KRVCHistorySupply), 1);
  EXPECT_EQ(countHistory(KRVCHistoryReplenish), 2);
}

TEST_F(TroopExecutorTest, WithoutTheReplenishmentRuleABuildingOnlySupplies) {
  world->setRuleValue(KRVCRuleReplenishment, 0);
  orderWornTankIntoTheCity();
  runUntilIdle();
  EXPECT_TRUE(troop(tank).hasFlag(KRVCTroop::Stored));
  EXPECT_EQ(troop(tank).m_command.code, 0);
  EXPECT_EQ(troop(tank).m_fuel, 20);
  EXPECT_EQ(troop(tank).m_strength, 30);
  EXPECT_EQ(countHistory(KRVCHistorySupply), 1);
  EXPECT_EQ(countHistory(KRVCHistoryReplenish), 0);
  EXPECT_FALSE(world->canRefillAtBuilding(0, tank, 2, 1));
  world->setRuleValue(KRVCRuleReplenishment, 1);
  EXPECT_TRUE(world->canRefillAtBuilding(0, tank, 2, 1));
}

TEST_F(TroopExecutorTest, ReplenishmentThatCannotBePaidIsRecordedOnceAndEnds) {
  world->getCountry(0).m_money = 0;
  troop(tank).m_strength = 30;
  order(28, 3, 3);
  troop(tank).m_actionState = 9;
  troop(tank).m_countdown = 1;
  minute();
  EXPECT_EQ(troop(tank).m_command.code, 0);
  EXPECT_EQ(troop(tank).m_strength, 30);
  EXPECT_EQ(countHistory(KRVCHistoryReplenishFailed), 1);
}

// A helicopter hovering over a neutral building on a helipad hex burns fuel unless rule 26 lets it
// land there; a moved aircraft never burns in the minute it moved.
TEST_F(TroopExecutorTest, HoveringHelicopterBurnsFuelUnlessItMayLand) {
  tables.lands[City].flags = 0x08;
  tables.weapons.push_back(FakeWeapon{.name = "heli", .domain = 1, .serviceGroup = 2});
  tables.weapons.back().packs[0] = FakePack{.movePoints = 3, .fuel = 9};
  const int heliWeapon = static_cast<int>(tables.weapons.size()) - 1;
  world->findBuildingAt(2, 1)->m_owner = 0;
  for (int rule : {0, 1}) {
    SCOPED_TRACE(rule);
    world->setRuleValue(26, static_cast<std::uint8_t>(rule));
    const int heli = addTestTroop(*world, 0, heliWeapon, 50, 2, 1);
    KRVCTroop& h = world->getTroop(0, heli);
    h.m_fuel = 5;
    h.m_fuelCountdown = 1;
    world->setHexTroop(2, 1, 1, 1, heli);
    minute();
    EXPECT_EQ(h.m_fuel, rule == 0 ? 4 : 5);
    h.m_fuel = 1;
    h.m_fuelCountdown = 1;
    minute();
    EXPECT_EQ(h.m_inUse, rule == 0 ? 0 : 1);
    if (rule == 0) { EXPECT_EQ(countHistory(KRVCHistoryCrash), 1); }
    world->setHexTroop(2, 1, 1, 0, 0);
    h.m_inUse = 0;
  }
}

TEST_F(TroopExecutorTest, MergeMovesStrengthIntoTheAdjacentPartnerAndReleasesIt) {
  tables.counts[10] = 2;
  const int partner = addTestTroop(*world, 0, Tank, 20, 3, 4);
  KRVCTroop& p = world->getTroop(0, partner);
  p.m_fuel = 10;
  world->setHexTroop(3, 4, 2, 1, partner);
  troop(tank).m_fuel = 11;
  order(14, 3, 3);
  troop(tank).m_command.argument1 = 0 | (partner << 16);
  troop(tank).m_command.argument2 = 20 << 16;
  minute();
  EXPECT_EQ(troop(tank).m_actionState, 29);
  EXPECT_NE(p.m_activityLock, 0);
  for (int i = 0; i < 20 && troop(tank).m_command.code != 0; ++i) minute();
  EXPECT_EQ(p.m_strength, 40);
  EXPECT_EQ(troop(tank).m_strength, 30);
  EXPECT_EQ(p.m_fuel, 10);  // (10 x 2 + (11 - 1) x 2) / 4
  EXPECT_EQ(p.m_activityLock, 0);
  EXPECT_EQ(countHistory(KRVCHistoryMerge), 1);
}

// A partner destroyed while the merge or the supply runs takes nothing and gives nothing: its freed
// record still holds the lock it was given, which must not keep the action going.
TEST_F(TroopExecutorTest, APartnerDestroyedMidwayEndsTheMergeOrSupplyWithNothingMoved) {
  tables.counts[8] = 100;
  tables.counts[10] = 2;
  tables.weapons.push_back(FakeWeapon{.name = "supply truck"});
  tables.weapons.back().slots[0] = FakeSlot{.armed = true, .type = 5};
  tables.weapons.back().packs[0] = FakePack{.ammo = {3}, .movePoints = 3, .fuel = 20};
  const int truckWeapon = static_cast<int>(tables.weapons.size()) - 1;
  for (const int code : {KRVCActionMerge, KRVCActionSupply}) {
    SCOPED_TRACE(code);
    KRVCMapBuilder map = threeSides();
    tank = map.troop(0, Tank, 3, 3);
    ASSERT_TRUE(load(map));
    executor.bind(*world);
    const bool merge = code == KRVCActionMerge;
    const int partner = addTestTroop(*world, 0, merge ? Tank : truckWeapon, 20, 3, 4);
    world->getTroop(0, partner).m_ammo[0] = 3;
    world->setHexTroop(3, 4, 2, 1, partner);
    troop(tank).m_fuel = 4;
    order(code, 3, 3);
    troop(tank).m_command.argument1 = 0 | (partner << 16);
    troop(tank).m_command.argument2 = 20 << 16;
    minute();
    ASSERT_EQ(troop(tank).m_actionState, merge ? 29 : 31);
    world->setHexTroop(3, 4, 2, 0, 0);
    world->destroyTroop(0, partner);
    for (int i = 0; i < 400 && troop(tank).m_command.code != 0; ++i) minute();
    EXPECT_EQ(troop(tank).m_command.code, 0);
    EXPECT_EQ(troop(tank).m_strength, 50);
    EXPECT_EQ(troop(tank).m_fuel, 4);
    EXPECT_EQ(countHistory(merge ? KRVCHistoryMerge : KRVCHistorySupply), 0);
  }
}

TEST_F(TroopExecutorTest, MergeWithABusyPartnerFailsAndIsRecorded) {
  const int partner = addTestTroop(*world, 0, Tank, 20, 3, 4);
  KRVCTroop& p = world->getTroop(0, partner);
  p.m_activityLock = 3;
  world->setHexTroop(3, 4, 2, 1, partner);
  troop(tank).m_fuel = 5;
  order(14, 3, 3);
  troop(tank).m_command.argument1 = 0 | (partner << 16);
  executor.stepTroop(0, tank);
  EXPECT_EQ(troop(tank).m_command.code, 0);
  ASSERT_EQ(countHistory(KRVCHistoryMerge), 1);
  EXPECT_EQ(world->getHistoryEntry(0).valueA, 0xFFFFFFFFu);
}

// The game ends while one troop is stepped: the troops after it wait for the next pass.
TEST_F(TroopExecutorTest, GameOverStopsThePassAfterTheCurrentTroop) {
  struct EndingDisplay : KRVCExecutorDisplay {
    KRVCGame* world = nullptr;
    bool isPanelTroop(int list, int index) const override {
      world->getGameStatus().m_gameOver = 1;
      return false;
    }
  } display;
  display.world = world.get();
  KRVCWorldTroopExecutor ending(&display);
  const int second = addTestTroop(*world, 0, Tank, 50, 5, 3);
  KRVCTroop& next = world->getTroop(0, second);
  next.m_countdown = 5;
  troop(tank).m_countdown = 1;
  ending.runMinute(*world);
  EXPECT_EQ(troop(tank).m_countdown, 0);
  EXPECT_EQ(next.m_countdown, 5);
}

TEST_F(TroopExecutorTest, BoardingHoldsTheCarrierThenTakesTheTroopAboard) {
  tables.weapons[Tank].carryClass = 0x02;
  tables.weapons.push_back(FakeWeapon{.name = "lorry", .cargoMasks = {0x02, 0, 0, 0, 0, 0}});
  tables.weapons.back().packs[0] = FakePack{.movePoints = 3, .fuel = 20};
  tables.counts[11] = 2;
  const int lorry = addTestTroop(*world, 0, tables.weapons.size() - 1, 50, 4, 3);
  KRVCTroop& c = world->getTroop(0, lorry);
  world->setHexTroop(4, 3, 2, 1, lorry);
  troop(tank).m_fuel = 5;
  order(16, 3, 3);
  troop(tank).m_command.argument1 = 0;
  troop(tank).m_command.argument2 = lorry;
  minute();
  EXPECT_EQ(troop(tank).m_actionState, 30);
  EXPECT_EQ(c.m_activityLock, 2);
  for (int i = 0; i < 20 && troop(tank).m_command.code != 0; ++i) minute();
  EXPECT_TRUE(troop(tank).hasFlag(KRVCTroop::Carried));
  EXPECT_EQ(troop(tank).m_carrier, lorry + 1);
  EXPECT_EQ(troop(tank).m_col, 4);
  EXPECT_FALSE(world->isHexLayerTaken(3, 3, 2));
  EXPECT_EQ(c.m_activityLock, 0);
  EXPECT_EQ(countHistory(KRVCHistoryBoard), 1);
}

// A computer player's troop that cannot make its way to its carrier keeps its board order while the
// carrier, whose task names the hex where they meet, comes to fetch it; any other such order ends.
TEST_F(TroopExecutorTest, ABoarderThatCannotReachItsCarrierWaitsForItOnlyWhenItComesToFetchIt) {
  tables.weapons[Tank].carryClass = 0x02;
  tables.weapons.push_back(FakeWeapon{.name = "lorry", .cargoMasks = {0x02, 0, 0, 0, 0, 0}});
  tables.weapons.back().packs[0] = FakePack{.movePoints = 3, .fuel = 20};
  const int lorryWeapon = static_cast<int>(tables.weapons.size()) - 1;
  struct Case {
    const char* what;
    int boarderTask, carrierTask;
    bool kept;
  } cases[] = {{"carrier comes to fetch it", 15, 16, true},
               {"carrier has other work", 15, 0, false},
               {"no boarding task", 0, 16, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KRVCMapBuilder map = threeSides();
    tank = map.troop(0, Tank, 3, 3);
    const int lorry = map.troop(0, lorryWeapon, 6, 3);
    ASSERT_TRUE(load(map));
    executor.bind(*world);
    troop(tank).m_fuel = 0;  // it can go nowhere, not even toward the carrier
    order(KRVCActionBoard, 3, 3);
    troop(tank).m_command.argument1 = 0;
    troop(tank).m_command.argument2 = lorry;
    troop(tank).aiTask = KRVCAiTask{static_cast<std::uint16_t>(c.boarderTask), static_cast<std::uint16_t>(lorry), 0, 0};
    troop(lorry).aiTask = KRVCAiTask{static_cast<std::uint16_t>(c.carrierTask), static_cast<std::uint16_t>(tank), 4, 3};
    minute();
    EXPECT_EQ(troop(tank).m_command.code, c.kept ? KRVCActionBoard : 0);
    if (c.kept) {
      EXPECT_EQ(troop(tank).m_actionState, 18);
      EXPECT_EQ(troop(tank).m_countdown, 1);  // tried again next minute
    }
  }
}

TEST_F(TroopExecutorTest, SupplierTroopRefuelsTheReceiverAndSpendsOneSupplyShot) {
  tables.weapons.push_back(FakeWeapon{.name = "supply truck"});
  tables.weapons.back().slots[0] = FakeSlot{.armed = true, .type = 5};
  tables.weapons.back().packs[0] = FakePack{.ammo = {3}, .movePoints = 3, .fuel = 20};
  tables.counts[8] = 100;
  const int truck = addTestTroop(*world, 0, tables.weapons.size() - 1, 50, 3, 4);
  KRVCTroop& s = world->getTroop(0, truck);
  s.m_ammo[0] = 3;
  world->setHexTroop(3, 4, 2, 1, truck);
  troop(tank).m_fuel = 4;
  order(11, 3, 3);
  troop(tank).m_command.argument1 = 0 | (truck << 16);
  minute();
  EXPECT_EQ(troop(tank).m_actionState, 31);
  EXPECT_EQ(s.m_activityLock, 3);
  for (int i = 0; i < 400 && troop(tank).m_command.code != 0; ++i) minute();
  EXPECT_EQ(troop(tank).m_fuel, 20);
  EXPECT_EQ(s.m_ammo[0], 2);
  EXPECT_EQ(countHistory(KRVCHistorySupply), 1);
}

// The map window's hand-offs, with the hex and the troop each one names.
struct FlashRecordingMap : KRVCWorldHooks {
  struct Flash {
    int col, row, list, index;
  };
  std::vector<Flash> flashes;
  bool postMapDisplay(KRVCDisplayRequest request, std::intptr_t w, std::intptr_t l, std::uint32_t) override {
    if (request == KRVCDisplayRequest::TroopFlash)
      flashes.push_back({static_cast<int>(w & 0xFFFF), static_cast<int>(w >> 16), static_cast<int>(l & 0xFFFF),
                         static_cast<int>(l >> 16)});
    return false;
  }
};

// A troop that goes into a building, or aboard a carrier waiting inside one, leaves the map: the
// local player who sees it is shown it once more on its hex. Boarding a carrier on the open map
// needs no such sign, and a troop the player cannot see is not shown.
TEST_F(TroopExecutorTest, ATroopSeenGoingIntoABuildingFlashesOnItsHex) {
  tables.weapons[Tank].carryClass = 0x02;
  tables.weapons.push_back(FakeWeapon{.name = "lorry", .cargoMasks = {0x02, 0, 0, 0, 0, 0}});
  tables.weapons.back().packs[0] = FakePack{.movePoints = 3, .fuel = 20};
  const int lorryWeapon = static_cast<int>(tables.weapons.size()) - 1;
  tables.lands[City].serviceMasks = {0xFFFF, 0xFFFF, 0xFFFF};
  struct Case {
    const char* what;
    int code;
    bool carrierStored;
    int viewerMask;
    std::size_t flashes;
  } cases[] = {{"store, seen", KRVCActionStore, false, 255, 1},
               {"store, hidden from the viewer", KRVCActionStore, false, 1 << 2, 0},
               {"board a stored carrier", KRVCActionBoard, true, 255, 1},
               {"board a carrier on the map", KRVCActionBoard, false, 255, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KRVCMapBuilder map = threeSides();
    tank = map.troop(0, Tank, 2, 1);
    ASSERT_TRUE(load(map));
    FlashRecordingMap hooks;
    world->setHooks(&hooks);
    world->setRunning(true);
    world->setRuleValue(6, 1);
    // Troops see only as far as they search: nothing of GREEN's sees the tank.
    world->setRuleValue(KRVCRuleSearch, 1);
    world->updateVisibility();
    world->getGameStatus().m_viewerMask = static_cast<std::uint8_t>(c.viewerMask);
    executor.bind(*world);
    troop(tank).m_fuel = 5;
    int lorry = -1;
    if (c.code == KRVCActionBoard) {
      lorry = addTestTroop(*world, 0, lorryWeapon, 50, 2, 1);
      if (c.carrierStored) {
        ASSERT_TRUE(world->stationTroop(0, lorry));
      } else {
        // The tank stands beside the lorry, which keeps the hex.
        world->setHexTroop(2, 1, 2, 1, lorry);
        troop(tank).m_col = 3;
        world->setHexTroop(3, 1, 2, 1, tank);
      }
    }
    order(c.code, troop(tank).m_col, troop(tank).m_row);
    if (lorry >= 0) {
      troop(tank).m_command.argument1 = 0;
      troop(tank).m_command.argument2 = lorry;
    }
    for (int i = 0; i < 10 && !troop(tank).hasFlag(KRVCTroop::Stored | KRVCTroop::Carried); ++i) minute();
    EXPECT_TRUE(troop(tank).hasFlag(c.code == KRVCActionStore ? KRVCTroop::Stored : KRVCTroop::Carried));
    ASSERT_EQ(hooks.flashes.size(), c.flashes);
    if (c.flashes == 1) {
      const FlashRecordingMap::Flash& f = hooks.flashes.front();
      EXPECT_EQ(f.col, troop(tank).m_col);
      EXPECT_EQ(f.row, troop(tank).m_row);
      EXPECT_EQ(f.list, 0);
      EXPECT_EQ(f.index, tank);
    }
    world->setRunning(false);
    world->setHooks(nullptr);
  }
}

// A troop without movement points (a deployed gun) cannot go anywhere but into the building next to
// it, which it is allowed: that step takes a minute like any other, and it is stored at its end.
TEST_F(TroopExecutorTest, ATroopWithoutMovementPointsGoesIntoTheBuildingNextToIt) {
  tables.weapons[Tank].packs[0].movePoints = 0;
  tables.lands[City].serviceMasks = {0xFFFF, 0xFFFF, 0xFFFF};
  world->setRuleValue(KRVCRuleStoring, 1);
  world->setHexTroop(3, 3, 2, 0, 0);
  troop(tank).m_col = 3;
  troop(tank).m_row = 1;
  troop(tank).m_fuel = 5;
  world->setHexTroop(3, 1, 2, 1, tank);
  order(KRVCActionStore, 2, 1);
  minute();  // the step into the city is planned
  EXPECT_EQ(troop(tank).m_actionState, KRVCStateMoving);
  EXPECT_EQ(troop(tank).m_countdown, 1);
  minute();  // and taken
  EXPECT_TRUE(troop(tank).hasFlag(KRVCTroop::Stored));
  EXPECT_EQ(troop(tank).m_col, 2);
  EXPECT_EQ(troop(tank).m_row, 1);
  EXPECT_FALSE(world->isHexLayerTaken(3, 1, 2));
  EXPECT_EQ(countHistory(KRVCHistoryStore), 1);
}

TEST_F(TroopExecutorTest, StrengthZeroTroopIsNotSteppedButStaysListed) {
  troop(tank).m_strength = 0;
  order(2, 3, 0);
  executor.stepTroop(0, tank);
  EXPECT_EQ(troop(tank).m_inUse, 1);
  EXPECT_EQ(troop(tank).m_row, 3);
}

}  // namespace

// A troop held to its order (occupy) and hemmed in by its own side's troops cannot go round them:
// the one standing on its way is asked to make way; a free troop asks no one.
TEST_F(TroopExecutorTest, ALockedTroopHemmedInByItsOwnSideAsksTheOneOnItsWayToMove) {
  for (const int code : {KRVCActionOccupy, KRVCActionMove}) {
    KRVCMapBuilder map = threeSides();
    tank = map.troop(0, Tank, 3, 3);
    std::vector<int> ring;
    for (int r = 2; r <= 4; ++r)
      for (int c = 2; c <= 4; ++c)
        if (getHexDistance(KRVCPoint{3, 3}, KRVCPoint{c, r}) == 1) ring.push_back(map.troop(0, Tank, c, r));
    ASSERT_TRUE(load(map));
    executor.bind(*world);
    troop(tank).m_fuel = 20;
    order(code, 6, 2);
    minute();
    int asked = 0;
    for (const int i : ring) asked += troop(i).aiEvent.kind == 17;
    EXPECT_EQ(asked, code == KRVCActionOccupy ? 1 : 0) << "order " << code;
    EXPECT_EQ(troop(tank).m_col, 3);
  }
}

// A partner that cannot hold more strength takes only what it can: the rest stays with the troop
// that merges, none is lost.
TEST_F(TroopExecutorTest, AMergePastTheLargestStrengthLeavesTheRestWithTheMergingTroop) {
  tables.weapons[Tank].strengthPerUnit = 30;
  const int partner = addTestTroop(*world, 0, Tank, 240, 3, 4);
  troop(tank).m_strength = 60;
  world->mergeTroops(0, tank, partner, 60);
  EXPECT_EQ(world->getTroop(0, partner).m_strength, 255);
  EXPECT_EQ(troop(tank).m_strength, 45);
}
