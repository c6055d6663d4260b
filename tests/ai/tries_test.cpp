// The tries on small hand-made maps: what order a troop gets and which task it keeps.
#include "ai/tries/claim_holders.h"
#include "tests/ai/ai_fixture.h"
#include "tools/selfplay/headless_match.h"
#include "world/search/flood_count.h"

namespace {

class TriesTest : public AiTest {};

TEST_F(TriesTest, InfantryClaimsTheNearestFreeCityAndTakesIt) {
  const int infantry = addInfantry();
  const int city = addCity();
  const int near = placeBuilding(city, 4, 2, -1);
  placeBuilding(city, 8, 8, -1);
  const int i = placeMover(0, infantry, 2, 2);
  KRVCThinkProc proc(0, nullptr);
  proc.prepareSearch(i);
  ASSERT_TRUE(proc.tryCapture(i, 0));
  const std::vector<KRVCQueuedCommand> mine = ordersOf(0, i);
  ASSERT_EQ(mine.size(), 1u);
  EXPECT_EQ(mine[0].order.code, KRVCActionOccupy);
  EXPECT_EQ(hex({mine[0].order.targetCol, mine[0].order.targetRow}), "4,2");
  EXPECT_EQ(troop(0, i).aiTask.kind, KRVCAiTaskCapture);
  EXPECT_EQ(troop(0, i).aiTask.targetA, near);

  // The clock applies the order and the troop walks there and occupies the building.
  world->startGame(false);
  KRVCHeadlessMatch match(*world);
  for (int minute = 0; minute < 300 && world->getBuildings()[near - 1].m_owner != 1; ++minute) match.playMinute();
  EXPECT_EQ(world->getBuildings()[near - 1].m_owner, 1);
}

// A try called outside a decision has no decision search to read: its scans run one of their own.
TEST_F(TriesTest, TheBuildingTriesOutsideADecisionScanWithASearchOfTheirOwn) {
  const int infantry = addInfantry();
  const int city = addCity();
  placeBuilding(city, 4, 2, -1);
  const int i = placeMover(0, infantry, 2, 2);
  {
    KRVCThinkProc proc(0, nullptr);
    ASSERT_TRUE(proc.tryCapture(i, 0));
    const std::vector<KRVCQueuedCommand> mine = ordersOf(0, i);
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(hex({mine[0].order.targetCol, mine[0].order.targetRow}), "4,2");
  }
  {
    KRVCThinkProc proc(0, nullptr);
    ASSERT_TRUE(proc.tryGarrisonBuilding(i, false));
    const std::vector<KRVCQueuedCommand> mine = ordersOf(0, i);
    ASSERT_EQ(mine.size(), 2u);
    EXPECT_LE(getHexDistance(KRVCPoint(4, 2), KRVCPoint(mine[1].order.targetCol, mine[1].order.targetRow)), 3);
    EXPECT_EQ(troop(0, i).aiTask.kind, KRVCAiTaskGarrison);
  }
}

TEST_F(TriesTest, ClaimsAreSharedByMovementCost) {
  const int infantry = addInfantry();
  const int number = placeBuilding(addCity(), 5, 5, -1);
  const int first = placeMover(0, infantry, 5, 3);
  const int second = placeMover(0, infantry, 5, 7);
  KRVCThinkProc proc(0, nullptr);
  proc.prepareSearch(first);
  ASSERT_TRUE(proc.tryCapture(first, 0));
  takeOrder(0, first);
  // Within 120 of the first claim the second troop finds nothing else to take.
  proc.prepareSearch(second);
  EXPECT_FALSE(proc.tryCapture(second, 0));
  EXPECT_TRUE(ordersOf(0, second).empty());
  // A first claim more than 120 above the second's is given up: its order is cancelled.
  troop(0, first).aiTask.extra = 500;
  EXPECT_TRUE(proc.tryCapture(second, 0));
  EXPECT_EQ(ordersOf(0, first).back().order.code, KRVCActionNone);
  EXPECT_EQ(ordersOf(0, second).back().order.code, KRVCActionOccupy);
  EXPECT_EQ(troop(0, second).aiTask.targetA, number);
}

// On a side this machine's player commands, the pass decides only the troops left to it: another
// troop's claim never cancels the order of a troop the player steers, taken under manual control
// or on the player's own order (whose task a network game leaves standing). Such a troop whose order
// takes it to occupy the building keeps it however far it has yet to go; one that only kept an old
// capture task while its order takes it elsewhere holds no claim.
TEST_F(TriesTest, AClaimNeverCancelsTheOrderOfATroopThePlayerSteers) {
  enum class Order { OccupyIt, MoveElsewhere, OccupyAnother };
  const struct {
    const char* name;
    bool manual;
    Order order;
  } cases[] = {{"under manual control", true, Order::OccupyIt},
               {"on the player's order", false, Order::OccupyIt},
               {"under manual control, gone elsewhere", true, Order::MoveElsewhere},
               {"on the player's order to move elsewhere", false, Order::MoveElsewhere},
               {"on the player's order to occupy another building", false, Order::OccupyAnother}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    world->getCountry(0).m_control = KRVCCountry::Human;
    if (!c.manual) {
      world->setRunning(true);
      world->setNetworkSession(true);
      world->setLocalCountry(0);
    }
    const int infantry = addInfantry();
    const int city = addCity();
    const int number = placeBuilding(city, 5, 5, -1);
    placeBuilding(city, 0, 9, -1);
    const int steered = placeMover(0, infantry, 5, 3);
    const int other = placeMover(0, infantry, 5, 7);
    KRVCThinkProc proc(0, nullptr);
    proc.prepareSearch(steered);
    ASSERT_TRUE(proc.tryCapture(steered, 0));
    takeOrder(0, steered);
    KRVCTroop& t = troop(0, steered);
    ASSERT_EQ(t.aiTask.targetA, number);
    t.aiTask.extra = 500;  // far above the other troop's claim
    if (c.order != Order::OccupyIt) {
      t.m_command.code = c.order == Order::MoveElsewhere ? KRVCActionMove : KRVCActionOccupy;
      t.m_command.targetCol = 0;
      t.m_command.targetRow = 9;
    }
    if (c.manual) {
      t.setManualControl();
    } else {
      t.m_command.flags |= KRVCTroopCommand::Player;
    }
    const bool keeps = c.order == Order::OccupyIt;
    const std::size_t given = ordersOf(0, steered).size();
    proc.prepareSearch(other);
    proc.tryCapture(other, 0);
    EXPECT_EQ(ordersOf(0, steered).size(), given) << "the steered troop's order was cancelled";
    EXPECT_EQ(troop(0, other).aiTask.targetA == number, !keeps);
    world->setRunning(false);
  }
}

// The claim index must name every troop a claim could meet, in list order: by its order while it
// carries one, else by its task, and a supply order names its target in its argument, not its task.
TEST_F(TriesTest, ClaimHoldersListEveryHolderOfATargetInListOrder) {
  struct Holder {
    int code, argumentTarget, taskKind, taskTarget, state, workValue, extra;
  };
  const Holder holders[] = {
      {KRVCActionSeekSupply, 7, KRVCAiTaskSupplyTroops, 3, KRVCStateSeekingSupply, 40, 90},  // 0: order on 7, task on 3
      {0, 0, KRVCAiTaskSupplyTroops, 7, 0, 0, 55},                                            // 1: task on 7
      {KRVCActionSeekSupply, 3, KRVCAiTaskNone, 0, 0, 0, 66},                                 // 2: order on 3, state not yet
      {KRVCActionOccupy, 0, KRVCAiTaskCapture, 7, KRVCStateOccupying, 30, 80},                // 3: another kind
      {0, 0, KRVCAiTaskSupplyTroops, 7, 0, 0, 20},                                            // 4: task on 7
  };
  for (const Holder& h : holders) {
    const int j = placeMover(0, 0, 1, 1 + static_cast<int>(&h - holders));
    KRVCTroop& t = troop(0, j);
    t.m_command.code = static_cast<std::uint16_t>(h.code);
    t.m_command.argument1 = h.argumentTarget << 16;
    t.aiTask = KRVCAiTask{static_cast<std::uint16_t>(h.taskKind), static_cast<std::uint16_t>(h.taskTarget), 0,
                          static_cast<std::uint16_t>(h.extra)};
    t.m_actionState = static_cast<std::uint8_t>(h.state);
    t.m_workValue = static_cast<std::uint16_t>(h.workValue);
  }
  auto listed = [&](const KRVCClaimHolders& index, int target) {
    std::string out;
    for (const int j : index.of(target)) {
      int claim = -1;
      if (index.holds(troop(0, j), target, claim)) out += std::to_string(j) + ":" + std::to_string(claim) + " ";
    }
    return out;
  };
  const KRVCClaimHolders supply(*world, 0, KRVCAiTaskSupplyTroops);
  EXPECT_EQ(listed(supply, 7), "0:40 1:55 4:20 ");
  EXPECT_EQ(listed(supply, 3), "2:66 ");
  EXPECT_EQ(listed(supply, 5), "");
  const KRVCClaimHolders capture(*world, 0, KRVCAiTaskCapture);
  EXPECT_EQ(listed(capture, 7), "3:30 ");
  // Once its order is gone a troop is held to its task's target.
  troop(0, 0).m_command.code = 0;
  EXPECT_EQ(listed(supply, 3), "0:90 2:66 ");
}

TEST_F(TriesTest, ADamagedTroopGoesForRepair) {
  world->setRuleValue(KRVCRuleReplenishment, 1);
  FakeLand base;
  base.category = 18;
  base.moveCost = 1;
  base.serviceMasks = {1 << 3, 1 << 3, 1 << 3};
  const int number = placeBuilding(addLand(base), 6, 4, 0);
  const int tank = placeMover(0, 0, 2, 4);
  KRVCThinkProc proc(0, nullptr);
  proc.prepareSearch(tank);
  // At full strength nothing to do.
  EXPECT_FALSE(proc.tryReplenish(tank, 4));
  troop(0, tank).m_strength = 20;  // 2 of 5 units left
  ASSERT_TRUE(proc.tryReplenish(tank, 4));
  const KRVCQueuedCommand order = ordersOf(0, tank).back();
  EXPECT_EQ(order.order.code, KRVCActionSupplyAtBuilding);
  EXPECT_EQ(hex({order.order.targetCol, order.order.targetRow}), "6,4");
  EXPECT_EQ(troop(0, tank).aiTask.kind, KRVCAiTaskReplenish);
  EXPECT_EQ(troop(0, tank).aiTask.targetA, number);
  // Without the money for it the troop stays.
  world->getCountry(0).m_money = 0;
  troop(0, tank).aiTask = KRVCAiTask{};
  EXPECT_FALSE(proc.tryReplenish(tank, 4));
}

// Land in the west, sea in columns 4 and 5, shallows in column 6 and land again in the east, where
// the enemy headquarters stands: a tank on the west shore, and a ship beside it that can carry it
// across.
struct Crossing {
  int tank = -1;
  int carrier = -1;
  int carrierWeapon = -1;
};

class CrossingTest : public TriesTest {
 protected:
  Crossing setUpCrossing() {
    constexpr int kShipMoveType = 12;
    tables.lands[0].costByMoveType[kShipMoveType] = 0;
    FakeLand sea;
    sea.category = KRVCLandSea;
    sea.moveCost = 0;
    sea.costByMoveType[kShipMoveType] = 1;
    const int seaLand = addLand(sea);
    FakeLand shallows;
    shallows.category = KRVCLandShallows;
    shallows.moveCost = 1;
    const int shallowsLand = addLand(shallows);
    for (int row = 0; row < 10; ++row) {
      world->getCell(4, row).m_land = static_cast<std::uint8_t>(seaLand);
      world->getCell(5, row).m_land = static_cast<std::uint8_t>(seaLand);
      world->getCell(6, row).m_land = static_cast<std::uint8_t>(shallowsLand);
    }
    FakeWeapon ship;
    ship.name = "ship";
    ship.unitClass = 52;
    ship.domain = KRVCDomainSea;
    ship.moveType = kShipMoveType;
    ship.unitsPerTroop = 1;
    ship.cargoMasks = {0x10, 0x10, 0, 0, 0, 0};
    ship.packs[0].movePoints = 3;
    ship.packs[0].fuel = 100;
    const int carrierWeapon = addWeapon(ship);
    tables.weapons[0].carryClass = 0x10;
    world->getCountry(0).targetCountry = 1;
    const int tank = placeMover(0, 0, 3, 2);
    const int carrier = placeArmed(0, carrierWeapon, 4, 2, KRVCDomainSea);
    troop(0, carrier).m_fuel = 100;
    return {tank, carrier, carrierWeapon};
  }
};

// The tank boards the ship, and the ship takes it to the far shore, where the tank can go on to the
// enemy.
TEST_F(CrossingTest, ATransportCarriesALandTroopAcrossWater) {
  const auto [tank, carrier, carrierWeapon] = setUpCrossing();
  KRVCThinkProc proc(0, nullptr);
  // The tank cannot reach the enemy over land.
  EXPECT_LT(world->getHqDistance(1, tables.weapons[0].moveType, 3, 2), 0);
  proc.prepareSearch(tank);
  ASSERT_TRUE(proc.tryBoardCarrier(tank, true));
  const KRVCQueuedCommand board = ordersOf(0, tank).back();
  EXPECT_EQ(board.order.code, KRVCActionBoard);
  EXPECT_EQ(board.order.argument2, carrier);
  EXPECT_EQ(troop(0, tank).aiTask.kind, KRVCAiTaskBoardCarrier);
  EXPECT_EQ(troop(0, tank).aiEvent.kind, 23);

  // Aboard: the carrier heads for a hex of the far shore and tells its cargo where it will be
  // unloaded.
  world->boardCarrier(0, tank, carrier);
  ASSERT_TRUE(troop(0, tank).hasFlag(KRVCTroop::Carried));
  // Aboard, the troop's order is done and its next decision drops the boarding task.
  troop(0, tank).aiTask = KRVCAiTask{};
  proc.prepareSearch(carrier);
  ASSERT_TRUE(proc.tryUnloadCargo(carrier));
  const KRVCQueuedCommand unload = ordersOf(0, carrier).back();
  EXPECT_EQ(unload.order.code, KRVCActionMove);
  EXPECT_EQ(unload.order.targetCol, 6);
  EXPECT_EQ(troop(0, carrier).aiTask.kind, KRVCAiTaskUnloadCargo);
  EXPECT_GE(world->getHqDistance(1, tables.weapons[0].moveType, unload.order.targetCol, unload.order.targetRow), 0);
  EXPECT_EQ(troop(0, tank).aiEvent.hex, unload.order.targetRow * 256 + unload.order.targetCol);
  // Carried and not yet there, the tank stays aboard without an order.
  EXPECT_TRUE(proc.tryAnswerEvent(tank));

  // A troop that finds no carrier at all raises the side's transport demand.
  const int other = placeMover(0, 0, 1, 8);
  troop(0, carrier).m_cargo[1] = 1;  // the carrier is full
  proc.prepareSearch(other);
  const int demand = world->getCountry(0).transportDemand;
  EXPECT_FALSE(proc.tryBoardCarrier(other, false));
  EXPECT_EQ(world->getCountry(0).transportDemand, demand + 1);
  // So does a troop that no carrier can take at all; the near search never raises it.
  FakeWeapon fort = tables.weapons[0];
  fort.carryClass = 0;
  const int unboardable = placeMover(0, addWeapon(fort), 1, 6);
  proc.prepareSearch(unboardable);
  EXPECT_FALSE(proc.tryBoardCarrier(unboardable, true));
  EXPECT_EQ(world->getCountry(0).transportDemand, demand + 1);
  EXPECT_FALSE(proc.tryBoardCarrier(unboardable, false));
  EXPECT_EQ(world->getCountry(0).transportDemand, demand + 2);
}

// The carrier coming to meet a boarder floods the boarder's way and then the meeting, no range flood
// of its own that the meeting would throw away.
TEST_F(CrossingTest, ACarrierMeetingABoarderRunsNoRangeFloodOfItsOwn) {
  const Crossing crossing = setUpCrossing();
  KRVCThinkProc proc(0, nullptr);
  proc.prepareSearch(crossing.tank);
  ASSERT_TRUE(proc.tryBoardCarrier(crossing.tank, true));
  proc.prepareSearch(crossing.carrier);
  const KRVCFloodTallies before = floodTallies();
  proc.tryPickUpBoarder(crossing.carrier);
  const KRVCFloodTallies after = floodTallies();
  std::uint64_t floods = 0;
  for (std::size_t site = 0; site < after.size(); ++site) floods += after[site].floods - before[site].floods;
  auto ran = [&](KRVCFloodSite site) {
    const auto k = static_cast<std::size_t>(site);
    return after[k].floods - before[k].floods;
  };
  EXPECT_EQ(ran(KRVCFloodSite::TransportSearch), 1u);
  EXPECT_EQ(ran(KRVCFloodSite::TransportMeeting), 1u);
  EXPECT_EQ(floods, 2u);
}

// A carrier that takes its infantry to a building tells the hex only to the troops aboard that wait
// for it (those that boarded by asking for a carrier); one loaded while it waited for its carrier
// keeps deciding as before.
TEST_F(TriesTest, DeliveringInfantryTellsTheUnloadingHexToTroopsWaitingForIt) {
  const int infantry = addInfantry();
  tables.weapons[static_cast<std::size_t>(infantry)].carryClass = 0x10;
  FakeWeapon vehicle;
  vehicle.name = "carrier";
  vehicle.unitClass = 21;
  vehicle.unitsPerTroop = 1;
  vehicle.cargoMasks = {0x10, 0x10, 0, 0, 0, 0};
  vehicle.packs[0].movePoints = 3;
  vehicle.packs[0].fuel = 100;
  const int carrierWeapon = addWeapon(vehicle);
  const int number = placeBuilding(addCity(), 6, 2, -1);
  const int carrier = placeMover(0, carrierWeapon, 2, 2);
  const int asked = placeMover(0, infantry, 2, 3);
  const int waited = placeMover(0, infantry, 3, 3);
  world->boardCarrier(0, asked, carrier);
  world->boardCarrier(0, waited, carrier);
  ASSERT_TRUE(troop(0, carrier).hasFlag(KRVCTroop::Carrying));
  troop(0, asked).aiEvent = KRVCAiEvent{23, 0};
  KRVCThinkProc proc(0, nullptr);
  proc.prepareSearch(carrier);
  ASSERT_TRUE(proc.tryDeliverInfantry(carrier));
  EXPECT_EQ(troop(0, carrier).aiTask.kind, KRVCAiTaskCapture);
  EXPECT_EQ(troop(0, carrier).aiTask.targetA, number);
  const KRVCQueuedCommand move = ordersOf(0, carrier).back();
  EXPECT_EQ(move.order.code, KRVCActionMove);
  EXPECT_EQ(getHexDistance({move.order.targetCol, move.order.targetRow}, {6, 2}), 1);
  EXPECT_EQ(troop(0, asked).aiEvent.kind, 23);
  EXPECT_EQ(troop(0, asked).aiEvent.hex, move.order.targetRow * 256 + move.order.targetCol);
  EXPECT_EQ(troop(0, waited).aiEvent.kind, 0);
  EXPECT_EQ(troop(0, waited).aiEvent.hex, 0);
}

TEST_F(TriesTest, ABlockedMoveAgainstAnAllyGivesNoOrderAndClearsTheEvent) {
  allyCountries(0, 1);
  const int tank = placeArmed(0, 0, 2, 2);
  placeArmed(1, 0, 3, 2);
  troop(0, tank).aiEvent = KRVCAiEvent{22, static_cast<std::uint16_t>(2 * 256 + 3)};
  KRVCThinkProc proc(0, nullptr);
  EXPECT_FALSE(proc.tryAnswerEvent(tank));
  EXPECT_TRUE(orders().empty());
  EXPECT_EQ(troop(0, tank).aiEvent.kind, 0);
}

TEST_F(TriesTest, StrategiesByUnitClass) {
  // A warhead keeps whatever task it has and gets no order.
  FakeWeapon warhead;
  warhead.unitClass = 34;
  const int w = addWeapon(warhead);
  const int i = placeMover(0, w, 4, 4);
  troop(0, i).aiTask.kind = KRVCAiTaskAdvance;
  KRVCThinkProc proc(0, nullptr);
  EXPECT_TRUE(proc.thinkTroop(i));
  EXPECT_EQ(troop(0, i).aiTask.kind, KRVCAiTaskAdvance);
  EXPECT_TRUE(orders().empty());
  // Bombing buildings needs the bombing rule before anything else is looked at.
  EXPECT_FALSE(proc.tryBombBuilding(i, false, -1));
}

// Infantry that can also demolish: the stance decides whether it first captures or demolishes.
TEST_F(TriesTest, TheStanceReordersTheInfantrysTries) {
  struct Case {
    int stance;
    int code;
  } cases[] = {{KRVCStrategyFree, KRVCActionOccupy}, {KRVCStrategyDestroy, KRVCActionDestroy}, {KRVCStrategyCapture, KRVCActionOccupy}};
  for (const Case& c : cases) {
    SetUp();
    world->setRuleValue(KRVCRuleBombing, 1);
    const int infantry = addInfantry();
    tables.weapons[infantry].flags |= KRVCWeaponEngineering;
    const int city = addCity();
    placeBuilding(city, 4, 4, -1);  // free to take
    placeBuilding(city, 2, 4, 1);   // the enemy's, to demolish
    const int i = placeMover(0, infantry, 3, 4);
    troop(0, i).m_strategy = static_cast<std::uint8_t>(c.stance);
    KRVCThinkProc proc(0, nullptr);
    ASSERT_TRUE(proc.thinkTroop(i)) << c.stance;
    EXPECT_EQ(ordersOf(0, i).front().order.code, c.code) << c.stance;
  }
}

TEST_F(TriesTest, AnAdvanceHeadsForTheTargetSidesHeadquarters) {
  world->getCountry(0).targetCountry = 1;
  const int tank = placeArmed(0, 0, 1, 1);
  troop(0, tank).m_fuel = 100;
  KRVCThinkProc proc(0, nullptr);
  proc.prepareSearch(tank);
  ASSERT_TRUE(proc.tryAdvance(tank, false));
  const KRVCQueuedCommand move = ordersOf(0, tank).back();
  // A tank with a loaded gun intercepts on its way; without one it only moves.
  EXPECT_EQ(move.order.code, KRVCActionMove);
  EXPECT_EQ(troop(0, tank).aiTask.kind, KRVCAiTaskAdvance);
  EXPECT_EQ(troop(0, tank).aiTask.targetA, 1);
  const KRVCPoint goal(move.order.targetCol, move.order.targetRow);
  EXPECT_LT(getHexDistance(goal, {9, 9}), getHexDistance({1, 1}, {9, 9}));

  tables.weapons[0].slots[0] = gun(5);
  tables.weapons[0].packs[0].ammo[0] = 5;
  EXPECT_EQ(proc.chooseMoveCode(tank), KRVCActionIntercept);
}

// Weapons that set up at a firing position: a mobile form with more move points than its deployed
// form, and a radar whose deployed form sees farther.
// Only own buildings under a victory-condition label are objectives: a pass looks them up once, and
// a side without one gives no guard order.
TEST_F(TriesTest, TanksGuardOnlyOwnBuildingsUnderAVictoryLabel) {
  const int city = addCity();
  const int own = placeBuilding(city, 6, 5, 0);
  placeBuilding(city, 3, 7, 1);  // another side's, labelled too
  const int tank = placeMover(0, 0, 2, 2);
  auto label = [&](int slot, int col, int row) {
    KRVCMapLabel& l = world->getLabel(slot);
    l.m_col = static_cast<std::uint8_t>(col);
    l.m_row = static_cast<std::uint8_t>(row);
    l.m_kind = KRVCMapLabel::VictoryCondition;
    world->getOccupancy(col, row).m_label = static_cast<std::uint16_t>(slot + 1);
  };
  label(0, 3, 7);
  {
    KRVCThinkProc proc(0, nullptr);
    proc.prepareSearch(tank);
    EXPECT_FALSE(proc.tryGuardObjective(tank));
    EXPECT_TRUE(ordersOf(0, tank).empty());
  }
  label(1, 6, 5);
  KRVCThinkProc proc(0, nullptr);
  proc.prepareSearch(tank);
  ASSERT_TRUE(proc.tryGuardObjective(tank));
  EXPECT_EQ(troop(0, tank).aiTask.kind, KRVCAiTaskGuardObjective);
  EXPECT_EQ(troop(0, tank).aiTask.targetA, own);
  const KRVCQueuedCommand order = ordersOf(0, tank).back();
  EXPECT_LE(getHexDistance({order.order.targetCol, order.order.targetRow}, {6, 5}), 1);
}

// Decisions recorded before the deployment tries were reshaped: the same world must give them still.
const char* const kFirstSam = "9 0,2 5 1 1 0,2";
const char* const kSecondSam = "9 4,8 5 2 2 4,8";
const char* const kThirdSam = "9 5,3 5 0 0 5,3";
const char* const kFirstRadar = "9 0,2 19 1 1 0,2";
const char* const kSecondRadar = "9 4,0 19 2 2 4,0";

class DeployTriesTest : public TriesTest {
 protected:
  void SetUp() override {
    TriesTest::SetUp();
    city = addCity();
    hqBuilding = placeBuilding(city, 1, 1, 0);
    world->setHqPosition(0, {1, 1});
  }
  int addDeployable(int unitClass, int mobileSight, int deployedSight) {
    FakeWeapon mobile;
    mobile.name = "mobile";
    mobile.unitClass = unitClass;
    mobile.searchRange = mobileSight;
    mobile.packs[0].movePoints = 3;
    mobile.packs[0].fuel = 100;
    const int m = addWeapon(mobile);
    FakeWeapon deployed = mobile;
    deployed.name = "deployed";
    deployed.searchRange = deployedSight;
    deployed.packs[0].movePoints = unitClass == kRadarClass ? 3 : 0;
    deployed.transform = m;
    tables.weapons[static_cast<std::size_t>(m)].transform = addWeapon(deployed);
    return m;
  }
  // The last order and the task and memo it left, as "order col,row task target memo building col,row".
  std::string decided(int i) {
    const std::vector<KRVCQueuedCommand> mine = ordersOf(0, i);
    if (mine.empty()) return "none";
    const KRVCTroop& t = troop(0, i);
    return std::to_string(mine.back().order.code) + " " + hex({mine.back().order.targetCol, mine.back().order.targetRow}) + " " +
           std::to_string(t.aiTask.kind) + " " + std::to_string(t.aiTask.targetA) + " " + std::to_string(t.deployMemo.building) +
           " " + hex({static_cast<int>(t.deployMemo.col), static_cast<int>(t.deployMemo.row)});
  }
  static constexpr int kSamClass = 31;
  static constexpr int kRadarClass = 35;
  int city = 0;
  int hqBuilding = 0;
};

// The first vehicle sets up two or three hexes from the headquarters; the next goes to an own
// building far from it, and with none left one sets up five to sixteen hexes out.
TEST_F(DeployTriesTest, MissileVehiclesSpreadFromTheHeadquartersToOwnBuildings) {
  const int sam = addDeployable(kSamClass, 2, 2);
  const int far = placeBuilding(city, 8, 8, 0);
  const int first = placeMover(0, sam, 3, 3);
  const int second = placeMover(0, sam, 5, 5);
  const int third = placeMover(0, sam, 6, 3);
  KRVCThinkProc proc(0, nullptr);
  proc.prepareSearch(first);
  ASSERT_TRUE(proc.tryDeploy(first, true));
  EXPECT_EQ(decided(first), kFirstSam);
  const int ring = getHexDistance({troop(0, first).deployMemo.col, troop(0, first).deployMemo.row}, {1, 1});
  EXPECT_TRUE(ring == 2 || ring == 3) << ring;
  proc.prepareSearch(second);
  ASSERT_TRUE(proc.tryDeploy(second, true));
  EXPECT_EQ(decided(second), kSecondSam);
  EXPECT_EQ(troop(0, second).aiTask.targetA, far);
  EXPECT_LE(getHexDistance({troop(0, second).deployMemo.col, troop(0, second).deployMemo.row}, {8, 8}), 4);
  proc.prepareSearch(third);
  ASSERT_TRUE(proc.tryDeploy(third, true));
  EXPECT_EQ(decided(third), kThirdSam);
  EXPECT_EQ(troop(0, third).aiTask.targetA, 0);
}

// A saved game can hold a set-up order aimed past the map's edge: the vehicle plans its firing
// position again instead of looking up a hex that is not there.
TEST_F(DeployTriesTest, ASetUpOrderAimedOffTheMapIsPlannedAgain) {
  const int sam = addDeployable(kSamClass, 2, 2);
  const int radar = addDeployable(kRadarClass, 1, 5);
  // Room for every radar: each sets up by a building no other radar has taken.
  placeBuilding(city, 7, 2, 0);
  placeBuilding(city, 8, 8, 0);
  const struct {
    int weapon;
    int task;
  } cases[] = {{sam, KRVCAiTaskDeploy}, {radar, KRVCAiTaskDeployRadar}};
  const KRVCPoint offMap[] = {{3, KRVCGame::kMaxHexes / 10 + 2}, {-1, 4}, {12, 3}};
  int placed = 0;
  for (const auto& c : cases) {
    for (const KRVCPoint& target : offMap) {
      const int i = placeMover(0, c.weapon, 3 + placed % 3, 4 + placed / 3);
      ++placed;
      KRVCTroop& t = troop(0, i);
      t.m_command.code = KRVCActionTransform;
      t.m_command.targetCol = static_cast<std::int16_t>(target.x);
      t.m_command.targetRow = static_cast<std::int16_t>(target.y);
      t.m_command.points[KRVCTroopCommand::kPointCount - 1] = target;
      // A set-up task still standing: on no building for the missile vehicle, by the headquarters for
      // the radar.
      const int building = c.task == KRVCAiTaskDeploy ? 0 : hqBuilding;
      t.aiTask = KRVCAiTask{static_cast<std::uint16_t>(c.task), static_cast<std::uint16_t>(building), 0, 0};
      KRVCThinkProc proc(0, nullptr);
      proc.prepareSearch(i);
      const std::size_t before = ordersOf(0, i).size();
      ASSERT_TRUE(c.task == KRVCAiTaskDeploy ? proc.tryDeploy(i, true) : proc.tryDeployRadar(i)) << hex(target);
      ASSERT_EQ(ordersOf(0, i).size(), before + 1) << hex(target);
      const KRVCQueuedCommand order = ordersOf(0, i).back();
      EXPECT_EQ(order.order.code, KRVCActionTransform);
      EXPECT_TRUE(world->isOnMap(order.order.targetCol, order.order.targetRow)) << hex(target);
    }
  }
}

// A saved game can also hold a firing hex noted past the map's edge: the vehicle sets up on the map
// instead of being sent there.
TEST_F(DeployTriesTest, AFiringHexNotedOffTheMapIsPlannedAgain) {
  const int sam = addDeployable(kSamClass, 2, 2);
  const KRVCPoint offMap[] = {{3, 200}, {200, 4}, {0xFFFF, 0xFFFF}, {10, 3}};
  for (const KRVCPoint& noted : offMap) {
    const int i = placeMover(0, sam, 5, 5);
    troop(0, i).deployMemo = KRVCDeployMemo{12, 0, static_cast<std::uint16_t>(noted.x), static_cast<std::uint16_t>(noted.y)};
    KRVCThinkProc proc(0, nullptr);
    proc.prepareSearch(i);
    ASSERT_TRUE(proc.tryDeploy(i, false)) << hex(noted);
    const KRVCQueuedCommand order = ordersOf(0, i).back();
    EXPECT_EQ(order.order.code, KRVCActionTransform);
    EXPECT_TRUE(world->isOnMap(order.order.targetCol, order.order.targetRow)) << hex(noted);
    EXPECT_TRUE(world->isOnMap(troop(0, i).deployMemo.col, troop(0, i).deployMemo.row)) << hex(noted);
    world->setHexTroop(5, 5, 2, 0, 0);
    world->destroyTroop(0, i);
  }
}

// A set-up vehicle stays set up while it has ammunition and its base is the side's; it packs up
// once the base is lost or its longest-reaching armament is spent.
TEST_F(DeployTriesTest, ASetUpVehiclePacksUpOnceItsBaseIsLostOrItsAmmunitionSpent) {
  struct Case {
    const char* name;
    int baseOwner;  // -1: the memo names no building
    int ammo;
    bool packsUp;
  } const cases[] = {{"held base, loaded", 0, 5, false},
                     {"no base, loaded", -1, 5, false},
                     {"base lost", 1, 5, true},
                     {"spent", 0, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    const int mobile = addDeployable(kSamClass, 2, 2);
    const int deployed = tables.weapons[static_cast<std::size_t>(mobile)].transform;
    FakeWeapon& set = tables.weapons[static_cast<std::size_t>(deployed)];
    set.slots[0] = gun(5, 3);
    set.packs[0].ammo = {5, 0, 0, 0, 0};
    const int base = placeBuilding(city, 6, 6, c.baseOwner);
    const int i = placeMover(0, deployed, 5, 5);
    troop(0, i).m_ammo[0] = static_cast<std::uint8_t>(c.ammo);
    troop(0, i).deployMemo = KRVCDeployMemo{12, static_cast<std::uint16_t>(c.baseOwner < 0 ? 0 : base), 5, 5};
    KRVCThinkProc proc(0, nullptr);
    proc.prepareSearch(i);
    EXPECT_EQ(proc.tryDeploy(i, false), c.packsUp);
    if (c.packsUp) {
      ASSERT_FALSE(ordersOf(0, i).empty());
      EXPECT_EQ(decided(i), "9 5,5 6 0 0 0,0");
    } else {
      EXPECT_TRUE(ordersOf(0, i).empty());
    }
  }
}

TEST_F(DeployTriesTest, RadarsSetUpByTheHeadquartersThenByAnOwnBuilding) {
  const int radar = addDeployable(kRadarClass, 1, 5);
  placeBuilding(city, 7, 2, 0);
  const int first = placeMover(0, radar, 4, 4);
  const int second = placeMover(0, radar, 6, 6);
  KRVCThinkProc proc(0, nullptr);
  proc.prepareSearch(first);
  ASSERT_TRUE(proc.tryDeployRadar(first));
  EXPECT_EQ(decided(first), kFirstRadar);
  proc.prepareSearch(second);
  ASSERT_TRUE(proc.tryDeployRadar(second));
  EXPECT_EQ(decided(second), kSecondRadar);
  EXPECT_EQ(troop(0, second).aiTask.kind, KRVCAiTaskDeployRadar);
}

}  // namespace
