// Edge cases of single tries: when an aircraft turns back to refuel, how many escorts a transport
// takes, how long a garrison lasts, and when engineers demolish.
#include <atomic>
#include <set>
#include <string>
#include <vector>

#include "ai/production/production_planner.h"
#include "ai/think/search_prefetch.h"
#include "tests/ai/ai_fixture.h"
#include "world/search/optimize_proc.h"

namespace {

class EdgeCaseTest : public AiTest {
 protected:
  int addWeaponOf(int unitClass, int domain, int role = 0) {
    FakeWeapon w;
    w.unitClass = unitClass;
    w.domain = domain;
    w.serviceGroup = domain == KRVCDomainHighAir ? 0 : domain == KRVCDomainSea ? 4 : 3;
    w.role = role;
    w.packs[0].movePoints = 3;
    w.packs[0].fuel = 100;
    return addWeapon(w);
  }
  // A troop whose current order takes it towards (col, row).
  void giveMoveOrder(int list, int index, int col, int row) {
    KRVCTroopCommand& c = troop(list, index).m_command;
    c.code = KRVCActionMove;
    c.targetCol = static_cast<std::int16_t>(col);
    c.targetRow = static_cast<std::int16_t>(row);
    c.points[KRVCTroopCommand::kPointCount - 1] = KRVCPoint(col + 1, row + 1);
  }
};

TEST_F(EdgeCaseTest, AnAircraftTurnsBackOnceItsFuelNoLongerCoversTheWayHome) {
  // Five steps from the airfield: it turns back when 16 * 5 / 10 + 4 = 12 is not below its fuel.
  struct Case {
    int fuel;
    bool turnsBack;
  } cases[] = {{14, false}, {13, false}, {12, true}, {9, true}};
  for (const Case& c : cases) {
    SetUp();
    FakeLand airfield;
    airfield.category = 15;
    airfield.moveCost = 1;
    airfield.serviceMasks = {1 << 0, 1 << 0, 0};
    placeBuilding(addLand(airfield), 5, 2, 0);
    const int plane = placeMover(0, addWeaponOf(1, KRVCDomainHighAir), 0, 2);
    troop(0, plane).m_fuel = static_cast<std::uint16_t>(c.fuel);
    KRVCThinkProc proc(0, nullptr);
    proc.prepareSearch(plane);
    EXPECT_EQ(proc.tryResupply(plane, 0, 0), c.turnsBack) << c.fuel;
    if (c.turnsBack) {
      ASSERT_FALSE(ordersOf(0, plane).empty());
      const KRVCTroopCommand order = ordersOf(0, plane).back().order;
      EXPECT_EQ(order.code, KRVCActionSupplyAtBuilding);
      EXPECT_EQ(hex({order.targetCol, order.targetRow}), "5,2");
      EXPECT_EQ(troop(0, plane).aiTask.kind, KRVCAiTaskResupply);
    } else {
      EXPECT_TRUE(orders().empty());
    }
  }
}

TEST_F(EdgeCaseTest, AnAirborneTroopBoardsTheCheapestHighFlyingAircraftWithRoomForIt) {
  FakeWeapon para;
  para.unitClass = 37;
  para.flags = KRVCWeaponAirborne;
  para.carryClass = 0x20;
  para.packs[0].movePoints = 3;
  para.packs[0].fuel = 100;
  const int paraWeapon = addWeapon(para);
  auto carrierOf = [&](int domain, int mask) {
    const int w = addWeaponOf(14, domain);
    tables.weapons[static_cast<std::size_t>(w)].cargoMasks = {mask, 0, 0, 0, 0, 0};
    return w;
  };
  const int plane = carrierOf(KRVCDomainHighAir, 0x20);
  const int helicopter = carrierOf(KRVCDomainLowAir, 0x20);
  const int otherCargo = carrierOf(KRVCDomainHighAir, 0x40);
  const int me = placeMover(0, paraWeapon, 2, 2);
  placeMover(0, helicopter, 3, 2);  // nearest, but not high-flying
  placeMover(0, otherCargo, 2, 3);  // high-flying, but no slot takes the troop
  placeMover(0, plane, 7, 2);
  const int cheapest = placeMover(0, plane, 5, 2);
  KRVCThinkProc proc(0, nullptr);
  proc.prepareSearch(me);
  ASSERT_TRUE(proc.tryBoardAirTransport(me));
  const KRVCTroopCommand order = ordersOf(0, me).back().order;
  EXPECT_EQ(order.code, KRVCActionBoard);
  EXPECT_EQ(order.argument2, cheapest);
  EXPECT_EQ(hex({order.targetCol, order.targetRow}), "5,2");
  EXPECT_EQ(troop(0, me).aiTask.kind, KRVCAiTaskBoardCarrier);
}

TEST_F(EdgeCaseTest, AWeakTroopsMergeReadsItsSearchOnlyWithinThePartnerScansRings) {
  world->setRuleValue(KRVCRuleMerging, 1);
  tables.weapons[0].unitsPerTroop = 10;
  const int me = placeMover(0, 0, 2, 2);
  const int partner = placeMover(0, 0, 5, 2);
  troop(0, me).m_strength = 30;
  troop(0, partner).m_strength = 40;
  std::atomic<bool> abort{false};
  KRVCSearchHistory history;
  KRVCSpareSearches spares;
  KRVCSearchPrefetch prefetch(*world, {}, 0, abort, history, spares);
  KRVCThinkProc proc(0, nullptr);
  proc.setSearchPrefetch(&prefetch);
  ASSERT_TRUE(proc.thinkTroop(me));
  ASSERT_FALSE(ordersOf(0, me).empty());
  EXPECT_EQ(ordersOf(0, me).back().order.code, KRVCActionMerge);
  EXPECT_EQ(troop(0, me).aiTask.kind, KRVCAiTaskMerge);
  // The troop's next decision has only a near flood run ahead for it.
  EXPECT_EQ(history.ringsNeeded(0, me, 0), 10);
}

// Partners come farthest first; the walk ends at the first one farther than the nearest building
// that could bring the troop up to strength, where the troop is better off replenishing.
TEST_F(EdgeCaseTest, AWeakTroopMergesOnlyWhileNoPartnerIsFartherThanABuildingToReplenishAt) {
  struct Case {
    int baseCol;  // -1 none
    int partner;  // 0 none, 1 the near one, 2 the far one
  } cases[] = {{-1, 2}, {4, 0}, {8, 2}};
  for (const Case& c : cases) {
    SetUp();
    world->setRuleValue(KRVCRuleMerging, 1);
    tables.weapons[0].unitsPerTroop = 10;
    if (c.baseCol >= 0) {
      FakeLand base;
      base.category = 18;
      base.moveCost = 1;
      base.serviceMasks = {1 << 3, 1 << 3, 1 << 3};
      placeBuilding(addLand(base), c.baseCol, 2, 0);
    }
    const int me = placeMover(0, 0, 2, 2);
    const int near = placeMover(0, 0, 3, 2);
    const int far = placeMover(0, 0, 7, 2);
    troop(0, me).m_strength = 30;
    troop(0, near).m_strength = 40;
    troop(0, far).m_strength = 40;
    KRVCThinkProc proc(0, nullptr);
    proc.prepareSearch(me);
    EXPECT_EQ(proc.tryMerge(me), c.partner != 0) << c.baseCol;
    if (c.partner == 0) {
      EXPECT_TRUE(ordersOf(0, me).empty()) << c.baseCol;
      continue;
    }
    ASSERT_FALSE(ordersOf(0, me).empty()) << c.baseCol;
    EXPECT_EQ(ordersOf(0, me).back().order.code, KRVCActionMerge);
    EXPECT_EQ(troop(0, me).aiTask.targetA, c.partner == 1 ? near : far) << c.baseCol;
  }
}

// A base holds as many defenders of one attack group as the level allows (one at level 0), the
// troop asking among them when its own defence there has run out: it then takes another base.
TEST_F(EdgeCaseTest, ABaseTakesNoMoreDefendersThanTheLevelAllowsCountingTheAsker) {
  world->getCountry(0).targetCountry = 1;
  FakeLand base;
  base.category = 18;
  base.moveCost = 1;
  base.serviceMasks = {1 << 3, 1 << 3, 1 << 3};
  const int land = addLand(base);
  const int nearBase = placeBuilding(land, 3, 2, 0);
  const int farBase = placeBuilding(land, 6, 2, 0);
  const int tank = placeMover(0, 0, 2, 2);
  KRVCThinkProc proc(0, nullptr);
  proc.prepareSearch(tank);
  ASSERT_TRUE(proc.tryDefendBase(tank));
  EXPECT_EQ(troop(0, tank).aiTask.targetA, nearBase);
  // Its order done, the troop still holds the task on the near base, which is full with it.
  troop(0, tank).m_command = KRVCTroopCommand{};
  proc.prepareSearch(tank);
  ASSERT_TRUE(proc.tryDefendBase(tank));
  EXPECT_EQ(troop(0, tank).aiTask.kind, KRVCAiTaskDefendBase);
  EXPECT_EQ(troop(0, tank).aiTask.targetA, farBase);
}

TEST_F(EdgeCaseTest, ATransportTakesAtMostThreeShipsOrOneAircraftAsEscort) {
  struct Case {
    int shipEscorts, airEscorts;
    bool airAsks;
    bool taken;
  } cases[] = {{2, 0, false, true}, {3, 0, false, false}, {3, 0, true, true}, {0, 1, true, false}, {0, 1, false, true}};
  for (const Case& c : cases) {
    SetUp();
    world->getCountry(0).targetCountry = 1;
    const int transportWeapon = addWeaponOf(52, KRVCDomainSea, 7);
    const int warship = addWeaponOf(44, KRVCDomainSea);
    const int plane = addWeaponOf(9, KRVCDomainHighAir);
    const int transport = placeMover(0, transportWeapon, 4, 4);
    giveMoveOrder(0, transport, 8, 8);
    auto escort = [&](int weapon, int col, int row) {
      const int e = placeMover(0, weapon, col, row);
      giveMoveOrder(0, e, 7, 7);
      troop(0, e).aiTask = KRVCAiTask{KRVCAiTaskEscortTransport, static_cast<std::uint16_t>(transport), 8 * 256 + 8, 0};
    };
    for (int k = 0; k < c.shipEscorts; ++k) escort(warship, 1 + k, 6);
    for (int k = 0; k < c.airEscorts; ++k) escort(plane, 1 + k, 7);
    const int asker = placeMover(0, c.airAsks ? plane : warship, 2, 2);
    KRVCThinkProc proc(0, nullptr);
    proc.prepareSearch(asker);
    EXPECT_EQ(proc.tryEscortTransport(asker), c.taken) << c.shipEscorts << " " << c.airEscorts << " " << c.airAsks;
    EXPECT_EQ(troop(0, asker).aiTask.kind == KRVCAiTaskEscortTransport, c.taken);
  }
}

TEST_F(EdgeCaseTest, AGarrisonEndsAfterItsRoundsAndTheBuildingIsNotChosenAgain) {
  struct Case {
    int level, rounds;
  } cases[] = {{0, 3}, {1, 5}, {2, 4}};
  for (const Case& c : cases) {
    SetUp();
    world->getCountry(0).m_aiLevel = static_cast<std::uint8_t>(c.level);
    const int city = addCity();
    const int held = placeBuilding(city, 4, 4, 0);
    const int tank = placeMover(0, 0, 3, 4);
    troop(0, tank).aiTask = KRVCAiTask{KRVCAiTaskGarrison, static_cast<std::uint16_t>(held), 0, 1};
    KRVCThinkProc proc(0, nullptr);
    proc.prepareSearch(tank);
    for (int round = 0; round < c.rounds; ++round) {
      ASSERT_TRUE(proc.tryGarrisonBuilding(tank, true)) << c.level << " " << round;
      EXPECT_EQ(troop(0, tank).aiTask.targetB, round + 1);
    }
    EXPECT_TRUE(orders().empty());
    // Spent: with no other building in reach the garrison ends and the task is cleared.
    EXPECT_FALSE(proc.tryGarrisonBuilding(tank, true)) << c.level;
    EXPECT_EQ(troop(0, tank).aiTask.kind, 0);
    // With another building the troop garrisons that one.
    const int other = placeBuilding(city, 7, 4, 0);
    troop(0, tank).aiTask = KRVCAiTask{KRVCAiTaskGarrison, static_cast<std::uint16_t>(held), static_cast<std::uint16_t>(c.rounds), 1};
    ASSERT_TRUE(proc.tryGarrisonBuilding(tank, true));
    EXPECT_EQ(troop(0, tank).aiTask.targetA, other);
  }
}

// A building held by as many live garrisons as the level allows is passed over for the next one;
// troops not on the map yet do not count.
TEST_F(EdgeCaseTest, AFullyGarrisonedBuildingIsPassedOver) {
  struct Case {
    int live, producing;
    bool nearChosen;
  } cases[] = {{2, 0, false}, {1, 1, true}, {0, 2, true}};
  for (const Case& c : cases) {
    SetUp();
    const int city = addCity();
    const int near = placeBuilding(city, 4, 4, 0);
    const int far = placeBuilding(city, 8, 4, 0);
    const int tank = placeMover(0, 0, 3, 4);
    for (int k = 0; k < c.live + c.producing; ++k) {
      const int guard = placeMover(0, 0, 1, 1 + k);
      troop(0, guard).aiTask = KRVCAiTask{KRVCAiTaskGarrison, static_cast<std::uint16_t>(near), 0, 1};
      if (k >= c.live) troop(0, guard).m_actionState = KRVCStateProducing;
    }
    KRVCThinkProc proc(0, nullptr);
    proc.prepareSearch(tank);
    ASSERT_TRUE(proc.tryGarrisonBuilding(tank, true)) << c.live << " " << c.producing;
    EXPECT_EQ(troop(0, tank).aiTask.targetA, c.nearChosen ? near : far) << c.live << " " << c.producing;
  }
}

TEST_F(EdgeCaseTest, EngineersDemolishEnemyBuildingsExceptAtTheMiddleLevel) {
  struct Case {
    int level;
    bool demolishes;
  } cases[] = {{0, true}, {1, false}, {2, true}};
  for (const Case& c : cases) {
    SetUp();
    world->setRuleValue(KRVCRuleBombing, 1);
    world->getCountry(0).m_aiLevel = static_cast<std::uint8_t>(c.level);
    FakeWeapon engineer;
    engineer.unitClass = 38;
    engineer.flags = KRVCWeaponEngineering;
    engineer.packs[0].movePoints = 3;
    engineer.packs[0].fuel = 100;
    const int i = placeMover(0, addWeapon(engineer), 2, 2);
    const int target = placeBuilding(addCity(), 4, 2, 1);
    KRVCThinkProc proc(0, nullptr);
    proc.prepareSearch(i);
    EXPECT_EQ(proc.tryDemolishBuilding(i), c.demolishes) << c.level;
    if (c.demolishes) {
      const KRVCTroopCommand order = ordersOf(0, i).back().order;
      EXPECT_EQ(order.code, KRVCActionDestroy);
      // The order names the building's hex in its arguments.
      EXPECT_EQ(order.argument1, 4);
      EXPECT_EQ(order.argument2, 2);
      EXPECT_EQ(troop(0, i).aiTask.targetA, target);
    }
  }
}

// A task keeps its target troop as a record number. When that troop is lost and a new troop takes its
// record, the task must not go on with the newcomer: the holder chooses a task afresh.
TEST_F(EdgeCaseTest, ATaskWhoseTroopWasLostIsNotKeptForTheNewTroopInItsRecord) {
  struct Case {
    const char* name;
    int kind;
    int targetList;
  } const cases[] = {
      {"attack chance", KRVCAiTaskAttackChance, 1}, {"defend the headquarters", KRVCAiTaskDefendHq, 2},
      {"merge", KRVCAiTaskMerge, 0},                {"escort infantry", KRVCAiTaskEscortInfantry, 0},
      {"supply troops", KRVCAiTaskSupplyTroops, 0}, {"fetch infantry", KRVCAiTaskFetchInfantry, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    const int holder = placeMover(0, 0, 2, 2);
    const int target = placeMover(c.targetList, 0, 5, 2);
    giveMoveOrder(0, holder, 5, 2);
    const bool anyList = c.kind == KRVCAiTaskAttackChance || c.kind == KRVCAiTaskDefendHq;
    troop(0, holder).aiTask = anyList ? KRVCAiTask{static_cast<std::uint16_t>(c.kind), static_cast<std::uint16_t>(c.targetList),
                                                   static_cast<std::uint16_t>(target), 0}
                                      : KRVCAiTask{static_cast<std::uint16_t>(c.kind), static_cast<std::uint16_t>(target), 0xFFFF, 0};
    KRVCThinkProc proc(0, nullptr);
    ASSERT_TRUE(proc.isTaskValid(holder, c.kind));
    world->setHexTroop(5, 2, 2, 0, 0);
    world->destroyTroop(c.targetList, target);
    ASSERT_EQ(placeMover(c.targetList, 0, 6, 3), target);
    EXPECT_FALSE(proc.isTaskValid(holder, c.kind)) << "the task went on with the new troop";
  }
}


// Troops short of fuel by an own depot: with the money the side pays there, under the storing rule
// it goes in, and out of money without that rule it gets no order, yet its decision ends there.
TEST_F(EdgeCaseTest, ATroopShortOfFuelBuysItAtABuildingOrWaitsWithoutMoney) {
  struct Case {
    int money;
    bool storing;
    int code;  // 0: no order
  } const cases[] = {{100000, false, KRVCActionSupplyAtBuilding},
                     {100000, true, KRVCActionStore},
                     {0, true, KRVCActionStore},
                     {0, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.money) + (c.storing ? " storing" : ""));
    SetUp();
    world->setRuleValue(KRVCRuleStoring, c.storing ? 1 : 0);
    world->getCountry(0).m_money = c.money;
    FakeLand depot;
    depot.category = KRVCLandBase;
    depot.moveCost = 1;
    depot.serviceMasks = {1 << 3, 1 << 3, 1 << 3};
    placeBuilding(addLand(depot), 4, 2, 0);
    const int tank = placeMover(0, 0, 2, 2);
    troop(0, tank).m_fuel = 10;  // a tenth of its tank, below the quarter its class asks for
    KRVCThinkProc proc(0, nullptr);
    proc.prepareSearch(tank);
    EXPECT_TRUE(proc.tryResupply(tank, getFuelThreshold(19), 0));
    if (c.code == 0) {
      EXPECT_TRUE(ordersOf(0, tank).empty());
    } else {
      ASSERT_FALSE(ordersOf(0, tank).empty());
      const KRVCTroopCommand order = ordersOf(0, tank).back().order;
      EXPECT_EQ(order.code, c.code);
      EXPECT_EQ(hex({order.targetCol, order.targetRow}), "4,2");
      EXPECT_EQ(troop(0, tank).aiTask.kind, KRVCAiTaskResupply);
    }
  }
}

// A troop advances intercepting only with armament that fights in its pack; some classes only move.
TEST_F(EdgeCaseTest, AdvancesInterceptOnlyWithFightingArmamentInThePack) {
  struct Case {
    const char* name;
    int unitClass;
    int armament;
    int packAmmo;
    int code;
  } const cases[] = {
      {"fighter with missiles", 1, KRVCArmamentMissile, 4, KRVCActionIntercept},
      {"fighter whose pack carries none", 1, KRVCArmamentMissile, 0, KRVCActionMove},
      {"fighter with jammers only", 1, KRVCArmamentEcm, 4, KRVCActionMove},
      {"supplies only", 20, KRVCArmamentSupply, 4, KRVCActionMove},
      {"scout car with a gun", 22, KRVCArmamentNormal, 4, KRVCActionMove},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    FakeWeapon w;
    w.unitClass = c.unitClass;
    w.slots[0] = gun(5);
    w.slots[0].type = c.armament;
    w.packs[0].ammo = {c.packAmmo, 0, 0, 0, 0};
    w.packs[0].movePoints = 3;
    w.packs[0].fuel = 100;
    const int i = placeMover(0, addWeapon(w), 2, 2);
    EXPECT_EQ(KRVCThinkProc(0, nullptr).chooseMoveCode(i), c.code);
  }
}

// A carrier whose only loading hexes are its own and one other, with no enemy headquarters to make
// for, drives to the other; once a troop asks to board it, it stops unloading and takes the nearest
// loading hex, its own, without an unloading task.
TEST_F(EdgeCaseTest, ACarrierUnloadsAtAHexOtherThanItsOwnUntilATroopAsksToBoard) {
  for (int c = 1; c < 3; ++c) world->setHqPosition(c, {-1, -1});
  FakeWeapon apc;
  apc.unitClass = 21;
  apc.cargoMasks = {0x10, 0x10, 0, 0, 0, 0};
  apc.packs[0].movePoints = 3;
  apc.packs[0].fuel = 100;
  const int apcWeapon = addWeapon(apc);
  tables.weapons[0].carryClass = 0x10;
  const int carrier = placeMover(0, apcWeapon, 5, 5);
  troop(0, carrier).m_fuel = 1;  // one step: its own hex and its neighbours
  KRVCPoint open;
  world->getNeighbourHex(open, 5, 5, 2);
  for (int d = 0; d < 6; ++d) {
    KRVCPoint n;
    world->getNeighbourHex(n, 5, 5, d);
    if (d != 2) wallAt(n.x, n.y);
  }
  const int cargo = placeMover(0, 0, 5, 5);
  world->boardCarrier(0, cargo, carrier);
  ASSERT_TRUE(troop(0, carrier).hasFlag(KRVCTroop::Carrying));
  KRVCThinkProc proc(0, nullptr);
  for (int round = 0; round < 4; ++round) {
    proc.prepareSearch(carrier);
    ASSERT_TRUE(proc.tryUnloadCargo(carrier));
    const KRVCTroopCommand order = ordersOf(0, carrier).back().order;
    EXPECT_EQ(hex({order.targetCol, order.targetRow}), hex(open));
    EXPECT_EQ(troop(0, carrier).aiTask.kind, KRVCAiTaskUnloadCargo);
    troop(0, carrier).aiTask = KRVCAiTask{};
  }
  const int boarder = placeMover(0, 0, 2, 2);
  troop(0, boarder).aiTask = KRVCAiTask{KRVCAiTaskBoardCarrier, static_cast<std::uint16_t>(carrier), 0, 0};
  proc.prepareSearch(carrier);
  ASSERT_TRUE(proc.tryUnloadCargo(carrier));
  const KRVCTroopCommand order = ordersOf(0, carrier).back().order;
  EXPECT_EQ(order.code, KRVCActionMove);
  EXPECT_EQ(hex({order.targetCol, order.targetRow}), "5,5");
  EXPECT_EQ(troop(0, carrier).aiTask.kind, 0);
}

// Eight sides with a troop of every unit class on a map whose edges they stand on, in every stance,
// under the rules the tries ask for, some carried and some out of fuel or ammunition, one side the
// local player's: every pass of every window and the production plans give orders only on the map,
// none to a troop the player steers, and leave tasks of known kinds.
TEST_F(EdgeCaseTest, EightSidesOfEveryUnitClassAtTheMapsEdgesGiveOrdersOnTheMap) {
  constexpr int kSize = 40;
  ASSERT_TRUE(world->setMapSize(kSize, kSize));
  for (int rule : {KRVCRuleSearch, KRVCRuleOccupationStrength, KRVCRuleStoring, KRVCRuleBombing, KRVCRuleStacking,
                   KRVCRuleMerging, KRVCRuleReplenishment, KRVCRuleSupplyCostsMoney, KRVCRuleProduction,
                   KRVCRuleProductionNextToCapital, KRVCRuleInterception}) {
    world->setRuleValue(rule, 1);
  }
  FakeLand capital;
  capital.category = KRVCLandCapital;
  capital.moveCost = 1;
  capital.serviceMasks = {0xFF, 0xFF, 0xFF};
  capital.productionGroups = 0xFF;
  capital.sight = {2, 2, 2, 2, 2};
  FakeLand airport = capital;
  airport.category = KRVCLandAirport;
  FakeLand port = capital;
  port.category = KRVCLandPort;
  FakeLand city = capital;
  city.category = KRVCLandMiddleCity;
  const int capitalLand = addLand(capital), airportLand = addLand(airport), portLand = addLand(port), cityLand = addLand(city);
  for (int c = 0; c < KRVCGame::kCountries; ++c) {
    KRVCCountry& country = world->getCountry(c);
    country.m_control = KRVCCountry::Computer;
    country.m_playState = KRVCCountry::InPlay;
    country.m_troopLimit = 1000;
    country.m_money = 100000;
    country.m_aiLevel = static_cast<std::uint8_t>(c % 3);
    country.targetCountry = KRVCThinkProc::kNoTarget;
    const int row = c * 5 + 2;
    placeBuilding(capitalLand, 20, row, c);
    world->setHqPosition(c, {20, row});
    placeBuilding(airportLand, 10, row, c);
    placeBuilding(portLand, 30, row, c);
  }
  allyCountries(0, 1);
  for (int row = 0; row < kSize; row += 13) {
    placeBuilding(cityLand, 0, row, -1);
    placeBuilding(cityLand, kSize - 1, row, row % 2 == 0 ? 3 : -1);
  }

  // One weapon of every unit class, and the set-up forms and warhead they name.
  auto domainOf = [](int k) {
    if (k <= 12) return KRVCDomainHighAir;
    if (k <= 18) return KRVCDomainLowAir;
    if (k <= 39) return KRVCDomainGround;
    return k >= 54 ? KRVCDomainUnderwater : KRVCDomainSea;
  };
  std::vector<int> weaponOfClass(57);
  for (int k = 0; k < 57; ++k) {
    FakeWeapon w;
    w.unitClass = k;
    w.domain = domainOf(k);
    const bool foot = k == 37 || k == 38;
    w.moveType = w.domain <= KRVCDomainLowAir ? 0 : w.domain == KRVCDomainGround ? (foot ? 9 : 2) : 12;
    w.serviceGroup = w.domain == KRVCDomainHighAir ? 0 : w.domain == KRVCDomainLowAir ? 1 : w.domain == KRVCDomainGround ? 3 : 4;
    w.targetKind = w.domain == KRVCDomainGround ? (foot ? 5 : 2) : w.domain;
    w.slots[0] = gun(5, k == 24 || k == 26 ? 4 : 2);
    w.slots[0].demolition = k == 5 || k == 38 ? 3 : 0;
    w.slots[1] = gun(3, 1);
    w.slots[1].type = KRVCArmamentSupply;
    w.packs[0].ammo = {4, 4, 0, 0, 0};
    w.packs[0].movePoints = 3;
    w.packs[0].fuel = 60;
    w.packs[1] = w.packs[0];
    w.packs[1].ammo = {2, 0, 0, 0, 0};
    w.flags = KRVCWeaponProducible | KRVCWeaponAirRefuel;
    if (k == 37) w.flags |= KRVCWeaponMayOccupy | KRVCWeaponAirborne;
    if (k == 38) w.flags |= KRVCWeaponMayOccupy | KRVCWeaponEngineering;
    w.carryClass = w.domain == KRVCDomainGround ? 0x10 : w.domain == KRVCDomainHighAir ? 0x80 : 0x40;
    if (k == 10 || k == 14 || k == 15 || k == 20 || k == 21 || k == 50 || k == 51 || k == 52) w.cargoMasks = {0x10, 0x10, 0x10, 0, 0, 0};
    if (k == 48 || k == 49) w.cargoMasks = {0xC0, 0xC0, 0, 0, 0, 0};
    w.role = k == 10 || k == 50 || k == 52 ? 7 : k == 11 || k == 36 || k == 53 ? 8 : k == 5 ? 13 : k == 38 ? 16 : k == 37 ? 6 : 1;
    w.layerSearch = {k % 5, (k + 1) % 5, 2, 1, k == 9 || k == 17 ? 4 : 0};
    weaponOfClass[static_cast<std::size_t>(k)] = addWeapon(w);
  }
  auto weaponOf = [&](int k) -> FakeWeapon& { return tables.weapons[static_cast<std::size_t>(weaponOfClass[static_cast<std::size_t>(k)])]; };
  for (int k : {25, 27, 29, 31, 32, 33, 35}) {
    FakeWeapon deployed = weaponOf(k);
    deployed.packs[0].movePoints = 0;
    deployed.layerSearch = {6, 6, 6, 6, 6};
    deployed.transform = weaponOfClass[static_cast<std::size_t>(k)];
    const int set = addWeapon(deployed);
    weaponOf(k).transform = set;
  }
  for (int k : {33, 55}) weaponOf(k).missile = weaponOfClass[34];
  for (int c = 0; c < KRVCGame::kCountries; ++c)
    for (int w = 0; w < tables.getWeaponCount(); ++w) world->getCountryProductType(c).setWeapon(w, true);

  for (int c = 0; c < KRVCGame::kCountries; ++c) {
    for (int k = 0; k < 57; ++k) {
      const int col = k % kSize;
      // The last side's second row is the map's bottom edge.
      const int row = c * 5 + (k / kSize) * 3 + (c == KRVCGame::kCountries - 1 && k >= kSize ? 1 : 0);
      const int i = placeMover(c, weaponOfClass[static_cast<std::size_t>(k)], col, row);
      KRVCTroop& t = troop(c, i);
      t.m_strategy = static_cast<std::uint8_t>((c + k) % 7);
      if ((c + k) % 5 == 0) t.m_fuel = 3;
      if ((c + k) % 4 == 0) t.m_ammo[0] = 0;
    }
    // The side's infantry rides in its personnel carrier, its tank on its landing ship.
    world->boardCarrier(c, 37, 21);
    world->boardCarrier(c, 19, 50);
  }
  world->updateViewerMasks();

  // The first side is this machine's player's; from the seventh minute on the player steers every
  // other of its troops by hand, and the passes give those no order.
  world->getCountry(0).m_control = KRVCCountry::Human;
  constexpr int kTakenByHand = 6;
  std::size_t ordersBeforeHand = 0;
  std::set<int> classesDecided;
  for (int clock = 0; clock < 16; ++clock) {
    world->getGameStatus().m_clock = clock;
    if (clock == kTakenByHand) {
      for (int i = 0; i < world->getTroopCount(0); i += 2) troop(0, i).setManualControl();
      ordersBeforeHand = orders().size();
    }
    for (int c = 0; c < KRVCGame::kCountries; ++c) {
      KRVCThinkProc proc(c, nullptr);
      EXPECT_EQ(proc.think(), 0);
      for (int i : KRVCThinkProc::passTroops(*world, c)) classesDecided.insert(tables.weapons[troop(c, i).m_weapon].unitClass);
    }
    if (clock == 0 || clock == 8) {
      for (int c = 1; c < KRVCGame::kCountries; ++c) KRVCProductionPlanner(c).run();
    }
  }
  EXPECT_EQ(classesDecided.size(), 57u);
  int given = 0;
  for (const KRVCQueuedCommand& e : orders()) {
    EXPECT_TRUE(world->isOnMap(e.order.targetCol, e.order.targetRow))
        << "side " << e.side << " troop " << e.troop << " order " << e.order.code << " at " << e.order.targetCol << ","
        << e.order.targetRow;
    ++given;
  }
  EXPECT_GT(given, 200);
  const std::vector<KRVCQueuedCommand> all = orders();
  for (std::size_t k = ordersBeforeHand; k < all.size(); ++k) {
    EXPECT_FALSE(all[k].side == 0 && troop(0, all[k].troop).hasFlag(KRVCTroop::ManualControl))
        << "troop " << all[k].troop << " steered by hand got order " << all[k].order.code;
  }
  for (int c = 0; c < KRVCGame::kCountries; ++c) {
    for (int i = 0; i < world->getTroopCount(c); ++i) EXPECT_LE(troop(c, i).aiTask.kind, KRVCAiTaskMerge) << c << " " << i;
  }
}

}  // namespace
