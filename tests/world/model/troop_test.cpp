#include <gtest/gtest.h>

#include <limits>

#include "world_fixture.h"

namespace {

class TroopTest : public WorldTest {};

TEST_F(TroopTest, UnitsAndTenths) {
  struct Case {
    int unitsPerTroop, strengthPerUnit, strength;
    int units, fine, remainder;
  } const cases[] = {
      {1, 20, 7, 1, 4, 9},     // one-unit weapon: tenths, ceil(70 / 20)
      {1, 20, 20, 1, 10, 19},  // whole
      {1, 20, 0, 0, 0, 19},
      {5, 10, 41, 5, 5, 0},
      {5, 10, 40, 4, 4, 9},
      {5, 0, 40, 0, 0, 0},  // bad data never divides by zero
  };
  for (const auto& c : cases) {
    tables.weapons[0].unitsPerTroop = c.unitsPerTroop;
    tables.weapons[0].strengthPerUnit = c.strengthPerUnit;
    KRVCTroop t;
    t.m_strength = static_cast<std::uint8_t>(c.strength);
    const std::uint64_t pair = t.getUnitsAndRemainder();
    EXPECT_EQ(t.getUnits(), c.units) << c.strength;
    EXPECT_EQ(static_cast<int>(pair & 0xFFFFFFFF), c.fine) << c.strength;
    EXPECT_EQ(static_cast<int>(pair >> 32), c.remainder) << c.strength;
  }
}

TEST_F(TroopTest, AliveStateServiceTextAndFitness) {
  KRVCTroop t;
  t.m_inUse = 1;
  struct Case {
    int state;
    int alive;
  } const states[] = {{0, 1}, {24, 0}, {25, 0}, {26, 1}};
  for (const auto& c : states) {
    t.m_actionState = static_cast<std::uint8_t>(c.state);
    EXPECT_EQ(t.getAliveState(), c.alive) << c.state;
  }
  tables.weapons[0] = FakeWeapon{.unitsPerTroop = 1, .strengthPerUnit = 20};
  t.m_strength = 7;
  t.m_actionState = 9;
  EXPECT_EQ(t.getServiceStateText(), "修理中");
  tables.weapons[0].unitsPerTroop = 4;
  EXPECT_EQ(t.getServiceStateText(), "補充中");
  t.m_actionState = 8;
  EXPECT_EQ(t.getServiceStateText(), "補給中");
  t.m_actionState = 3;
  EXPECT_EQ(t.getServiceStateText(), "収納中");

  t.m_fatigue = 50;
  EXPECT_TRUE(t.isFitForAction());
  world->setRuleValue(KRVCGame::kRuleFatigue, 1);
  EXPECT_FALSE(t.isFitForAction());
  t.m_fatigue = 49;
  EXPECT_TRUE(t.isFitForAction());
}

TEST_F(TroopTest, SupplyAndReplenishCosts) {
  FakeWeapon& w = tables.weapons[0];
  w.unitsPerTroop = 4;
  w.strengthPerUnit = 10;
  w.productionPrice = 250;
  w.slots[0] = FakeSlot{.armed = true, .shotPrice = 3};
  w.slots[1] = FakeSlot{.armed = true, .shotPrice = 0};
  w.packs[0] = FakePack{.ammo = {10, 5, 0, 0, 0}, .fuel = 100};
  KRVCTroop t;
  t.m_strength = 30;  // 3 units of 4
  t.m_fuel = 91;
  t.m_ammo[0] = 7;
  t.m_ammo[1] = 0;
  // Fuel: ceil(3 x 9 / 4) = 7; slot 0: ceil(3 x 3 x 3 / 4) = 7; slot 1 has no price.
  EXPECT_EQ(t.getSupplyCost(), 14);
  EXPECT_EQ(t.getFuelPercent(), 91);
  EXPECT_EQ(t.getAmmoPercent(), 0);
  EXPECT_TRUE(t.needsFuel());
  EXPECT_TRUE(t.needsReplenishment());
  // 250 / 10 x (10 - 3)
  EXPECT_EQ(t.getReplenishCost(0), 175);
  t.setPack(0);
  EXPECT_EQ(t.m_fuel, 100);
  EXPECT_EQ(t.m_ammo[0], 10);
  EXPECT_EQ(t.getSupplyCost(), 0);
  EXPECT_FALSE(t.needsAmmo());
  EXPECT_EQ(t.useAmmo(0), 9);
}

TEST_F(TroopTest, TransformWeaponRaisesAmmunitionAndPrice) {
  FakeWeapon base;
  base.transform = 1;
  base.slots[0] = FakeSlot{.armed = true, .shotPrice = 2};
  base.packs[0].ammo = {4, 0, 0, 0, 0};
  FakeWeapon other;
  other.slots[0] = FakeSlot{.armed = true, .shotPrice = 5};
  other.slots[2] = FakeSlot{.armed = true, .shotPrice = 1};
  other.packs[0].ammo = {6, 0, 3, 0, 0};
  tables.weapons = {base, other};
  KRVCTroop t;
  t.setPack(0);
  EXPECT_EQ(t.m_ammo[0], 6);
  EXPECT_EQ(t.m_ammo[2], 3);
  EXPECT_EQ(t.getMaxAmmo(0), 6);
  EXPECT_EQ(t.getAmmoPrice(0), 5);
  EXPECT_EQ(t.getAmmoPrice(2), 1);
  EXPECT_EQ(t.getAmmoPrice(1), 0);
}

TEST_F(TroopTest, ActionDurations) {
  tables.counts = {11, 12, 13, 14, 15, 16, 17, 18, 400, 20, 21, 22, 23, 0, 0};
  tables.weapons[0].productionTime = 45;
  tables.weapons[0].packs[0] = FakePack{.movePoints = 6, .fastMovePoints = 2};
  tables.lands[0].moveCost = 3;
  struct Case {
    int code;
    int expected;
  } const cases[] = {
      {7, 15}, {8, 16}, {9, 12}, {10, 11}, {11, 180}, {28, 180}, {12, 5}, {13, 17}, {14, 21},
      {15, 1 + 20}, {16, 22}, {18, 23}, {19, 13}, {20, 14}, {21, 18}, {1, 0}, {24, 0},
  };
  KRVCTroop t;
  t.m_command.argument1 = 4 | (5 << 16);  // split onto (4, 5)
  for (const auto& c : cases) {
    t.m_command.code = static_cast<std::uint16_t>(c.code);
    EXPECT_EQ(t.getActionDuration(), c.expected) << "order " << c.code;
  }
  tables.weapons[0].productionTime = 1;
  t.m_command.code = 11;
  EXPECT_EQ(t.getActionDuration(), 4);  // 400 x 1 / 100
  tables.counts[8] = 10;
  EXPECT_EQ(t.getActionDuration(), 1);  // never below one minute

  // Move steps: cost 3 over 6 points rounds up to 1, over 2 fast points gives 1, no points gives 0.
  EXPECT_EQ(t.getMoveStepDuration(1, 1), 1);
  tables.lands[0].moveCost = 9;
  t.m_command.flags = KRVCTroopCommand::FastMove;
  EXPECT_EQ(t.getMoveStepDuration(1, 1), 4);
  tables.weapons[0].packs[0].fastMovePoints = 0;
  EXPECT_EQ(t.getMoveStepDuration(1, 1), 0);
}

TEST_F(TroopTest, RankAndProgress) {
  struct Case {
    int experience, rank, progress, gained, needed;
  } const cases[] = {
      {0, 0, 0, 0, 20},        {199, 0, 99, 19, 20},    {200, 1, 0, 0, 30},     {650, 2, 30, 15, 50},
      {1699, 3, 99, 69, 70},   {2500, 5, 100, 100, 100}, {2550, 5, 100, 100, 100},
  };
  for (const auto& c : cases) {
    KRVCTroop t;
    t.m_experience = static_cast<std::uint16_t>(c.experience);
    int gained = 0, needed = 0;
    t.getRankProgressValues(gained, needed);
    EXPECT_EQ(t.getRank(), c.rank) << c.experience;
    EXPECT_EQ(t.getRankProgress(), c.progress) << c.experience;
    EXPECT_EQ(gained, c.gained) << c.experience;
    EXPECT_EQ(needed, c.needed) << c.experience;
  }
  KRVCTroop t;
  t.m_strength = 50;  // 5 units
  t.gainBattleExperience();
  EXPECT_EQ(t.m_experience, 0);  // experience rule off
  world->setRuleValue(KRVCGame::kRuleExperience, 1);
  t.gainBattleExperience();
  EXPECT_EQ(t.m_experience, 30);
  t.m_experience = 2540;
  t.gainExperience50();
  EXPECT_EQ(t.m_experience, 2550);
}

TEST_F(TroopTest, WaypointsSkipTheOwnHexUnlessAboard) {
  KRVCTroop t;
  t.m_col = 3;
  t.m_row = 4;
  t.m_command.points[1] = {4, 5};  // the own hex
  t.m_command.points[8] = {8, 9};
  int col = 0, row = 0;
  t.m_flags = KRVCTroop::Carried;
  ASSERT_TRUE(t.getNextWaypoint(col, row));
  EXPECT_EQ(col, 3);
  EXPECT_EQ(row, 4);
  t.m_flags = 0;
  ASSERT_TRUE(t.getNextWaypoint(col, row));
  EXPECT_EQ(col, 7);
  EXPECT_EQ(row, 8);
  EXPECT_EQ(t.m_command.points[1], KRVCPoint());
  EXPECT_TRUE(t.hasNoFurtherWaypoints());
  t.removeWaypoint(7, 8);
  EXPECT_FALSE(t.getNextWaypoint(col, row));

  // Way-points off the 10 x 10 map (a damaged file's) are dropped on the way to the next real one.
  t.m_command.points[0] = {std::numeric_limits<std::int32_t>::min(), 3};
  t.m_command.points[1] = {0, 5};
  t.m_command.points[2] = {11, 2};
  t.m_command.points[3] = {2, -4};
  t.m_command.points[4] = {2, 3};
  ASSERT_TRUE(t.getNextWaypoint(col, row));
  EXPECT_EQ(col, 1);
  EXPECT_EQ(row, 2);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(t.m_command.points[i], KRVCPoint()) << i;
}

TEST_F(TroopTest, CommandTargetChecksTheNamedTroop) {
  placeTroop(2, 0, 1, 1);
  const int target = placeTroop(2, 0, 1, 2);
  struct Case {
    int code, argument1, argument2;
    int list, index;
    int result;
  } const cases[] = {
      {4, 3, target, 2, target, 1},
      {5, 2 | (target << 16), 0, 2, target, 1},
      {13, 0, (2 | (target << 16)) + 1, 2, target, 1},
      {16, 2, target, 2, target, 1},
      {16, 2, 500, 2, 500, 0},  // beyond the list's count
      {16, 9, 0, 9, 0, 0},      // no such list
      {2, 2, target, -1, 0, 0},
  };
  for (const auto& c : cases) {
    KRVCTroop t;
    t.m_command.code = static_cast<std::uint16_t>(c.code);
    t.m_command.argument1 = c.argument1;
    t.m_command.argument2 = c.argument2;
    int list = 0, index = 0;
    EXPECT_EQ(t.getCommandTargetTroop(list, index), c.result) << "order " << c.code;
    EXPECT_EQ(list, c.list);
    if (c.list >= 0) {
      EXPECT_EQ(index, c.index);
    }
  }
}

// Weapon 0 a carrier with a narrow infantry slot and a wide vehicle slot; 1 infantry; 2 a vehicle.
class CargoTest : public TroopTest {
 protected:
  void SetUp() override {
    TroopTest::SetUp();
    tables.weapons[0].cargoMasks = {0x0E, 0x02, 0, 0, 0, 0};
    tables.weapons.push_back(FakeWeapon{.carryClass = 0x02});
    tables.weapons.push_back(FakeWeapon{.carryClass = 0x08});
    carrier = placeTroop(0, 0, 4, 4);
  }
  int board(int weapon) {
    const int index = world->allocateTroop(0);
    troop(0, index).m_weapon = static_cast<std::uint16_t>(weapon);
    troop(0, index).m_strength = 50;
    return troop(0, carrier).addCarried(0, index) ? index : -1;
  }
  int carrier = 0;
};

TEST_F(CargoTest, EachPassengerTakesTheNarrowestSlotThatFits) {
  // Infantry goes to the narrow slot first, which leaves the wide one for a vehicle.
  ASSERT_GE(board(1), 0);
  EXPECT_TRUE(troop(0, carrier).canCarry(0x08, 0));
  ASSERT_GE(board(2), 0);
  EXPECT_FALSE(troop(0, carrier).canCarry(0x02, 0));
  EXPECT_EQ(board(1), -1);
  EXPECT_TRUE(troop(0, carrier).hasFlag(KRVCTroop::Carrying));
  troop(0, carrier).removeCarried(0, 1);
  troop(0, carrier).removeCarried(0, 2);
  EXPECT_FALSE(troop(0, carrier).hasFlag(KRVCTroop::Carrying));
}

TEST_F(CargoTest, BoardingRefusesACarrierFromItsOwnChain) {
  tables.weapons[1].cargoMasks = {0x0E, 0, 0, 0, 0, 0};
  tables.weapons[0].carryClass = 0x08;
  const int infantry = board(1);
  ASSERT_GE(infantry, 0);
  troop(0, infantry).m_carrier = static_cast<std::uint16_t>(carrier + 1);
  troop(0, infantry).m_flags |= KRVCTroop::Carried;
  EXPECT_FALSE(troop(0, infantry).addCarried(0, carrier));
  EXPECT_FALSE(troop(0, carrier).addCarried(0, carrier));
  EXPECT_FALSE(troop(0, carrier).addCarried(0, 900));
}

TEST_F(CargoTest, TakingAboardNeedsRoomAPlaceAndUnderTheLimitEnoughUnits) {
  const int infantry = world->allocateTroop(0);
  troop(0, infantry).m_weapon = 1;
  troop(0, infantry).m_strength = 50;
  EXPECT_TRUE(troop(0, carrier).canTakeAboard(0, infantry, true));
  tables.weapons[0].loadsAnywhere = false;
  EXPECT_FALSE(troop(0, carrier).canTakeAboard(0, infantry, true));
  tables.weapons[1].carryClass = 0x20;  // a helicopter boards anywhere
  tables.weapons[0].cargoMasks[0] = 0x2E;
  EXPECT_TRUE(troop(0, carrier).canTakeAboard(0, infantry, true));
  world->setRuleValue(KRVCGame::kRuleCarryLimit, 1);
  troop(0, carrier).m_strength = 20;  // 2 units against 5
  EXPECT_FALSE(troop(0, carrier).canTakeAboard(0, infantry, true));
  EXPECT_FALSE(troop(0, carrier).canTakeAboard(0, carrier, true));
}

TEST_F(CargoTest, StrengthCascadesIntoTheCargo) {
  tables.weapons[0].cargoMasks = {0xFF, 0xFF, 0, 0, 0, 0};
  struct Case {
    bool carryLimit;
    int carrierStrengthAfter;
    int smallBefore, bigBefore;  // units
    int smallAfter, bigAfter;
  } const cases[] = {
      {true, 30, 2, 5, 2, 3},   // the limit leaves small cargo alone and cuts the rest to the carrier
      {false, 30, 2, 5, 1, 3},  // without it every cargo shrinks in proportion: 3 x 2 / 5, 3 x 5 / 5
      {false, 10, 1, 1, 1, 1},  // a shrunk cargo keeps at least one unit while the carrier lives
      {false, 0, 2, 5, 0, 0},
  };
  for (const auto& c : cases) {
    world->setRuleValue(KRVCGame::kRuleCarryLimit, c.carryLimit ? 1 : 0);
    troop(0, carrier) = KRVCTroop{};
    troop(0, carrier).m_inUse = 1;
    troop(0, carrier).m_strength = 50;
    const int small = board(1);
    const int big = board(1);
    ASSERT_GE(small, 0);
    ASSERT_GE(big, 0);
    troop(0, small).m_strength = static_cast<std::uint8_t>(c.smallBefore * 10);
    troop(0, big).m_strength = static_cast<std::uint8_t>(c.bigBefore * 10);
    troop(0, carrier).setStrength(0, c.carrierStrengthAfter, 3);
    EXPECT_EQ(troop(0, small).getUnits(), c.smallAfter) << c.carrierStrengthAfter;
    EXPECT_EQ(troop(0, big).getUnits(), c.bigAfter) << c.carrierStrengthAfter;
    troop(0, small).m_inUse = troop(0, big).m_inUse = 0;
  }
}

TEST_F(CargoTest, LossesAreBookedAndADestroyedCargoCountsToo) {
  tables.weapons[0].cargoMasks = {0xFF, 0, 0, 0, 0, 0};
  world->getHourStatsList().emplace_back();
  const int passenger = board(1);
  ASSERT_GE(passenger, 0);
  troop(0, carrier).setStrength(0, 0, 3);
  EXPECT_EQ(troop(0, passenger).m_strength, 0);
  EXPECT_EQ(world->getCountry(3).m_enemyTroopsDestroyed, 2);
  EXPECT_EQ(world->getCountry(0).m_troopsLost, 2);
  EXPECT_EQ(world->getCountry(0).m_unitsLost, 10);
  EXPECT_EQ(world->getHourStats(0).m_country[3].kills, 10);
  EXPECT_EQ(world->getHourStats(0).m_country[0].losses, 10);
  // Gaining strength books nothing.
  troop(0, carrier).setStrength(0, 50, 3);
  EXPECT_EQ(world->getCountry(0).m_unitsLost, 10);
}

TEST_F(CargoTest, SupplyUnitsServeWhatTheTargetAccepts) {
  FakeWeapon truck{.unitClass = 36};
  truck.slots[0] = FakeSlot{.armed = true, .type = 5};
  tables.weapons.push_back(truck);
  const int supplier = placeTroop(0, 3, 2, 2);
  const int target = placeTroop(0, 2, 2, 3);
  troop(0, supplier).m_ammo[0] = 1;
  EXPECT_FALSE(troop(0, supplier).canSupply(0, target, -1, -1));
  tables.weapons[2].suppliableBy = 1;
  EXPECT_TRUE(troop(0, supplier).canSupply(0, target, -1, -1));
  troop(0, supplier).m_ammo[0] = 0;
  EXPECT_FALSE(troop(0, supplier).canSupply(0, target, -1, -1));
  // A helicopter is served by the loading flag of the hex instead.
  tables.weapons[2].serviceGroup = 2;
  tables.lands[0].flags = KRVCLandHelicopterLoad;
  EXPECT_TRUE(troop(0, supplier).canSupply(0, target, 2, 3));
}

// A passenger lost while its carrier lives on (its units gone, or erased) must leave no cargo link
// behind: a new troop taking its record again would be moved, lost and counted with the carrier
// it never boarded.
TEST_F(CargoTest, ANewTroopInALostPassengersRecordIsNoCargo) {
  tables.weapons[0].cargoMasks = {0x02, 0, 0, 0, 0, 0};  // room for one infantry
  for (const bool erased : {false, true}) {
    SCOPED_TRACE(erased ? "erased" : "destroyed");
    const int passenger = placeTroop(0, 1, 4, 5);
    world->boardCarrier(0, passenger, carrier);
    ASSERT_EQ(world->getCargoTroop(0, troop(0, carrier), 0), &troop(0, passenger));
    if (erased) world->eraseTroop(0, passenger);
    else world->destroyTroop(0, passenger);
    const int newcomer = placeTroop(0, 1, 8, 8);
    ASSERT_EQ(newcomer, passenger) << "the freed record is taken again";

    for (int s = 0; s < KRVCTroop::kCargoSlots; ++s) EXPECT_EQ(world->getCargoTroop(0, troop(0, carrier), s), nullptr) << s;
    EXPECT_FALSE(troop(0, carrier).hasFlag(KRVCTroop::Carrying));
    EXPECT_TRUE(troop(0, carrier).canCarry(0x02, 0)) << "the slot is free again";
    troop(0, carrier).m_col = 6;
    troop(0, carrier).moveCarriedWith(0);
    EXPECT_EQ(troop(0, newcomer).m_col, 8) << "moved with a carrier it never boarded";
    const KRVCTroop carrierBefore = troop(0, carrier);
    world->destroyTroop(0, carrier);
    EXPECT_NE(world->findLiveTroop(0, newcomer), nullptr) << "lost with a carrier it never boarded";

    // The next case: the carrier back as it was, the newcomer's record free.
    troop(0, carrier) = carrierBefore;
    troop(0, carrier).m_col = 4;
    world->setHexTroop(8, 8, 2, 0, 0);
    world->eraseTroop(0, newcomer);
  }
}

// A passenger lost aboard leaves its place free at once, not only once a new troop takes its
// record: the carrier takes another troop aboard in it, and moves and strengthens only the living.
TEST_F(CargoTest, ACarrierWhosePassengerWasLostTakesAnotherAboard) {
  tables.weapons[0].cargoMasks = {0x02, 0, 0, 0, 0, 0};  // room for one infantry
  for (const bool erased : {false, true}) {
    SCOPED_TRACE(erased ? "erased" : "destroyed");
    const int passenger = board(1);
    ASSERT_GE(passenger, 0);
    const int next = world->allocateTroop(0);  // another record: the passenger's stays free
    troop(0, next).m_weapon = 1;
    troop(0, next).m_strength = 50;
    ASSERT_FALSE(troop(0, carrier).addCarried(0, next)) << "one place";
    if (erased) world->eraseTroop(0, passenger);
    else world->destroyTroop(0, passenger);

    EXPECT_EQ(world->getCargoTroop(0, troop(0, carrier), 0), nullptr);
    EXPECT_TRUE(troop(0, carrier).canCarry(0x02, 0)) << "the lost passenger's place is free";
    const std::uint8_t full = troop(0, carrier).m_strength;
    troop(0, carrier).setStrength(0, full / 2, -1);
    EXPECT_EQ(troop(0, passenger).m_strength, 50) << "a lost troop shrank with its carrier";
    troop(0, carrier).m_strength = full;
    ASSERT_TRUE(troop(0, carrier).addCarried(0, next));
    EXPECT_EQ(world->getCargoTroop(0, troop(0, carrier), 0), &troop(0, next));
    const KRVCTroop lost = troop(0, passenger);
    troop(0, carrier).m_col = 6;
    troop(0, carrier).moveCarriedWith(0);
    EXPECT_EQ(troop(0, next).m_col, 6);
    EXPECT_EQ(troop(0, passenger).m_col, lost.m_col) << "a lost troop moved with its carrier";

    // The next case: both records free, the carrier empty where it was.
    world->eraseTroop(0, next);
    troop(0, carrier).removeCarried(0, next);
    troop(0, carrier).m_col = 4;
  }
}

// A carrier counts as carrying only while a live troop is aboard: once its passengers are lost
// (destroyed or erased aboard) or the last live one has left, it may merge and split again, and the
// link a lost passenger leaves behind does not keep it loaded.
TEST_F(CargoTest, ACarrierWhosePassengersAreAllLostCarriesNothing) {
  tables.weapons[0].cargoMasks = {0x02, 0x02, 0, 0, 0, 0};  // room for two infantry
  const int partner = placeTroop(0, 0, 4, 5);
  struct Case {
    const char* what;
    bool erased;
    bool secondLeaves;  // a second, live passenger then leaves
  } const cases[] = {
      {"one destroyed", false, false},
      {"one erased", true, false},
      {"one destroyed, the other leaves", false, true},
      {"one erased, the other leaves", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    troop(0, carrier).m_strength = 30;  // 3 of 5 units: room to merge
    const int lost = placeTroop(0, 1, 5, 4);
    world->boardCarrier(0, lost, carrier);
    ASSERT_NE(world->getCargoTroop(0, troop(0, carrier), 0), nullptr);
    const int other = c.secondLeaves ? placeTroop(0, 1, 5, 5) : -1;
    if (c.secondLeaves) {
      world->boardCarrier(0, other, carrier);
      ASSERT_NE(world->getCargoTroop(0, troop(0, carrier), 1), nullptr);
    }
    if (c.erased) world->eraseTroop(0, lost);
    else world->destroyTroop(0, lost);
    if (c.secondLeaves) {
      EXPECT_TRUE(troop(0, carrier).hasFlag(KRVCTroop::Carrying)) << "a live passenger is still aboard";
      EXPECT_FALSE(world->canMergeTroops(0, partner, 0, carrier));
      world->leaveShelter(0, other);
    }

    EXPECT_TRUE(world->getCargoIndexes(0, troop(0, carrier)).empty());
    EXPECT_FALSE(troop(0, carrier).hasFlag(KRVCTroop::Carrying));
    EXPECT_TRUE(world->canMergeTroops(0, partner, 0, carrier)) << "an empty carrier merges";

    // The next case: every record but the carrier's and the partner's free, the carrier empty.
    if (c.secondLeaves) world->eraseTroop(0, other);
    for (const int i : {lost, other})
      if (i >= 0) troop(0, carrier).removeCarried(0, i);
  }
}

// A troop destroyed keeps its last values in its freed record: no troop boards it, is supplied or
// strengthened from it, or merges with it, and it boards nothing.
TEST_F(CargoTest, AFreedRecordIsNoPartner) {
  tables.weapons[1].packs[0] = FakePack{.fuel = 20};
  tables.weapons[1].unitsPerTroop = 5;
  tables.weapons[1].strengthPerUnit = 10;
  const int infantry = placeTroop(0, 1, 4, 5);
  troop(0, infantry).m_strength = 20;
  troop(0, infantry).m_fuel = 3;
  const int freed = placeTroop(0, 1, 5, 5);
  troop(0, freed).m_strength = 20;
  world->setHexTroop(5, 5, 2, 0, 0);
  world->destroyTroop(0, freed);
  ASSERT_EQ(troop(0, freed).m_inUse, 0);
  const KRVCTroop before = troop(0, infantry);
  const KRVCTroop carrierBefore = troop(0, carrier);

  EXPECT_FALSE(world->canMergeTroops(0, infantry, 0, freed));
  world->mergeTroops(0, freed, infantry, 10);
  world->mergeTroops(0, infantry, freed, 10);
  troop(0, freed).m_weapon = 0;  // the freed record as a carrier with room, then as a supplier
  world->boardCarrier(0, infantry, freed);
  world->boardCarrier(0, freed, carrier);
  tables.weapons[0].slots[0] = FakeSlot{.armed = true, .type = 5};
  troop(0, freed).m_ammo[0] = 3;
  world->supplyFromTroop(0, infantry, freed);
  EXPECT_EQ(world->findLiveTroop(0, freed), nullptr);
  EXPECT_EQ(world->findLiveTroop(0, infantry), &troop(0, infantry));

  const KRVCTroop& after = troop(0, infantry);
  EXPECT_EQ(after.m_strength, before.m_strength);
  EXPECT_EQ(after.m_fuel, before.m_fuel);
  EXPECT_FALSE(after.hasFlag(KRVCTroop::Carried));
  EXPECT_EQ(after.m_carrier, 0);
  EXPECT_TRUE(world->isHexLayerHeldBy(4, 5, 2, 0, infantry));
  EXPECT_EQ(troop(0, carrier).m_flags, carrierBefore.m_flags);
  EXPECT_EQ(troop(0, carrier).m_cargo[0] + troop(0, carrier).m_cargo[1], 0);
  EXPECT_EQ(troop(0, freed).m_strength, 20);
}

}  // namespace
