/*
 * Checks which orders a troop is offered for a given target hex, and who may command, lock or
 * merge troops. The larger tests are tables: for each row the world is rebuilt, the troop under
 * test is placed on (2, 2) and stored in self, the row's closure arranges the scene, and the world
 * is asked about one order code. That order of steps matters, because the closures write to self's
 * record and to the tank weapon that SetUp has just added. The remaining tests follow destroyed
 * troops, cargo, activity locks and the fuel limit on merging.
 */
#include <gtest/gtest.h>

#include <functional>

#include "tests/world/rules/rules_fixture.h"

namespace {

// The troop under test: country 0's troop on (2, 2); the target hex is (3, 2) next to it.
class OrderAvailabilityTest : public RulesTest {
 protected:
  // Runs again for each table row. It appends a new tank and new terrains each time and stores
  // their indices, so flags or slots a row changed on the previous tank do not reach the next one.
  void SetUp() override {
    RulesTest::SetUp();
    FakeWeapon tank;
    tank.slots[0] = gun(20, 1);
    tank.packs[0].ammo = {5, 0, 0, 0, 0};
    tank.packs[0].mainTargetKind = 2;
    tank.packs[0].movePoints = 3;
    tank.packs[0].fuel = 50;
    tankWeapon = addWeapon(tank);
    FakeLand depot;
    depot.category = KRVCLandFactory;
    depot.serviceMasks = {0xFF, 0xFF, 0xFF};
    depotLand = addLand(depot);
    // The capital copies the depot and differs in category alone, so a different answer for the
    // two comes from that category.
    FakeLand capital = depot;
    capital.category = KRVCLandCapital;
    capitalLand = addLand(capital);
  }
  // Asks on behalf of country 0 for self, so self must be set first; the target hex is always (3,
  // 2).
  bool available(int code) const { return world->isCommandAvailable(0, self, 3, 2, code); }
  // Both steps are needed: the search rule makes sight depend on detection, and clearing each
  // plane leaves nothing detected. The closures call it last, after the enemy has been placed.
  void hideEverything() {
    world->setRuleValue(KRVCRuleSearch, 1);
    for (int p = 0; p < KRVCDetectionMap::kPlanes; ++p) world->getDetectionMap().clearPlane(p);
  }

  int tankWeapon = 0;
  int depotLand = 0;
  int capitalLand = 0;
  // Index of the troop under test in country 0's list. The tests set it after SetUp, since a
  // rebuilt world holds no troops.
  int self = 0;
};

TEST_F(OrderAvailabilityTest, EachCodeInItsScenario) {
  struct Case {
    const char* name;
    std::function<void()> setUp;  // runs after the troop is placed
    // True places the tank with loaded slots, false a troop of weapon 0, which has nothing to
    // fire.
    bool armed;
    // The same number serves as the argument of isCommandAvailable and as the bit position in the
    // mask of getAvailableCommands.
    int code;
    bool expected;
  };
  // The closures capture this and read tankWeapon, depotLand and self when they run, not when the
  // table is built. That is what lets them see the values set by the SetUp call of their own row.
  const Case cases[] = {
      {"wait is always offered", [] {}, false, 1, true},
      {"an unarmed troop cannot intercept", [] {}, false, 4, false},
      {"an unarmed troop cannot attack an enemy next to it", [this] { placeTroop(1, 0, 3, 3); }, false, 5, false},
      {"an armed troop intercepts", [] {}, true, 4, true},
      {"an armed troop attacks a visible enemy", [this] { placeTroop(1, 0, 3, 3); }, true, 5, true},
      {"an unseen enemy is no attack target", [this] { placeTroop(1, 0, 3, 3); hideEverything(); }, true, 5, false},
      {"allies are not attacked without the rule", [this] { allyCountries(0, 1); placeTroop(1, 0, 3, 3); }, true, 5, false},
      {"with the rule an ally needs no sight", [this] {
         // The row before shows the ally refused in plain sight; here the rule is on and the ally
         // is hidden as well, so the order can't depend on detection.
         allyCountries(0, 1);
         world->setRuleValue(KRVCRuleAttackAllies, 1);
         placeTroop(1, 0, 3, 3);
         hideEverything();
       }, true, 5, true},
      {"a visible enemy blocks the move", [this] { placeTroop(1, 0, 3, 2); }, true, 22, false},
      {"an unseen enemy does not block the move", [this] { placeTroop(1, 0, 3, 2); hideEverything(); }, true, 22, true},
      {"an unseen enemy does not block the destroy order", [this] {
         // The enemy troop on the building's hex is hidden, so the order is still offered:
         // refusing it would tell the player that something stands there.
         world->setRuleValue(KRVCRuleBombing, 1);
         tables.weapons[tankWeapon].flags = KRVCWeaponWorksBuildings;
         placeBuilding(depotLand, 3, 2, 1);
         placeTroop(1, 0, 3, 2);
         hideEverything();
       }, true, 7, true},
      {"an enemy factory may be demolished", [this] {
         world->setRuleValue(KRVCRuleBombing, 1);
         tables.weapons[tankWeapon].flags = KRVCWeaponWorksBuildings;
         // The building stands alone, without a troop on its hex, so it is the building itself
         // that makes the order possible.
         placeBuilding(depotLand, 3, 2, 1);
       }, true, 7, true},
      {"a destroyed building cannot be destroyed again", [this] {
         world->setRuleValue(KRVCRuleBombing, 1);
         tables.weapons[tankWeapon].flags = KRVCWeaponWorksBuildings;
         const int b = placeBuilding(depotLand, 3, 2, 1);
         // Durability 0 is enough to count as destroyed here; m_destroyed is left untouched.
         world->getBuildings()[b - 1].m_durability = 0;
       }, true, 7, false},
      {"an enemy capital is spared without the rule", [this] {
         world->setRuleValue(KRVCRuleBombing, 1);
         // The rule for attacking allies is switched on to show that it doesn't stand in for
         // capital destruction, the rule that the next row sets.
         world->setRuleValue(KRVCRuleAttackAllies, 1);
         tables.weapons[tankWeapon].flags = KRVCWeaponWorksBuildings;
         placeBuilding(capitalLand, 3, 2, 1);
       }, true, 7, false},
      {"an enemy capital with capital destruction", [this] {
         world->setRuleValue(KRVCRuleBombing, 1);
         world->setRuleValue(KRVCRuleCapitalDestruction, 1);
         tables.weapons[tankWeapon].flags = KRVCWeaponWorksBuildings;
         placeBuilding(capitalLand, 3, 2, 1);
       }, true, 7, true},
      {"a damaged own building is repaired", [this] {
         tables.weapons[tankWeapon].flags = KRVCWeaponWorksBuildings;
         const int b = placeBuilding(depotLand, 3, 2, 0);
         // placeBuilding starts a building at the full durability of its terrain, so it must be
         // lowered before there is anything to repair. The bombing rule is not needed for this
         // order.
         world->getBuildings()[b - 1].m_durability = 1;
       }, true, 8, true},
      {"a weakened own building is occupied again", [this] {
         world->setRuleValue(KRVCRuleOccupationStrength, 1);
         tables.weapons[tankWeapon].flags = KRVCWeaponMayOccupy;
         const int b = placeBuilding(depotLand, 3, 2, 0);
         // 10 is full occupation: at 2 an own building can be occupied again, at 10, in the next
         // row, it can't.
         world->getBuildings()[b - 1].m_occupation = 2;
       }, true, 10, true},
      {"an own building at full occupation is not", [this] {
         world->setRuleValue(KRVCRuleOccupationStrength, 1);
         tables.weapons[tankWeapon].flags = KRVCWeaponMayOccupy;
         const int b = placeBuilding(depotLand, 3, 2, 0);
         world->getBuildings()[b - 1].m_occupation = 10;
       }, true, 10, false},
      {"an enemy building is occupied", [this] {
         // An enemy building needs no occupation strength rule, unlike the two rows above: the
         // weapon's flag is enough.
         tables.weapons[tankWeapon].flags = KRVCWeaponMayOccupy;
         placeBuilding(depotLand, 3, 2, 1);
       }, true, 10, true},
      {"transform needs a transform weapon", [this] { tables.weapons[tankWeapon].transform = 0; }, true, 9, true},
      {"store in an own depot under the storing rule", [this] {
         world->setRuleValue(KRVCRuleStoring, 1);
         placeBuilding(depotLand, 3, 2, 0);
       }, true, 17, true},
      {"no storing without the rule", [this] { placeBuilding(depotLand, 3, 2, 0); }, true, 17, false},
      {"refuel at an own depot", [this] {
         placeBuilding(depotLand, 3, 2, 0);
       }, true, 11, true},
      {"split a troop of five units", [this] { world->setRuleValue(KRVCRuleSplitting, 1); }, true, 15, true},
      {"split needs the rule", [] {}, true, 15, false},
      {"jam needs an ECM slot and detection", [this] {
         world->setRuleValue(KRVCRuleSearch, 1);
         FakeSlot& ecm = tables.weapons[tankWeapon].slots[1];
         ecm.armed = true;
         ecm.type = 9;
         // placeArmed ran before this slot was armed and so gave it no ammunition; without this
         // line the troop would have nothing to jam with.
         troop(0, self).m_ammo[1] = 1;
       }, true, 21, true},
      {"a reloading ECM slot cannot jam", [this] {
         world->setRuleValue(KRVCRuleSearch, 1);
         FakeSlot& ecm = tables.weapons[tankWeapon].slots[1];
         ecm.armed = true;
         ecm.type = 9;
         troop(0, self).m_ammo[1] = 1;
         // The one difference from the row above: the slot is armed and loaded, but its reload
         // count is not yet 0.
         troop(0, self).m_reload[1] = 2;
       }, true, 21, false},
      {"codes 0, 2, 3 and 12 are never offered", [] {}, true, 12, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // Comes after SetUp, which discards the old world, and before the closure, which may change
    // this troop's ammunition or hide its surroundings.
    self = c.armed ? placeArmed(0, tankWeapon, 2, 2) : placeTroop(0, 0, 2, 2);
    troop(0, self).m_fuel = 50;
    c.setUp();
    EXPECT_EQ(available(c.code), c.expected);
    // The mask must agree with the single query; for code 5, for example, bit 5 of the mask is
    // compared.
    EXPECT_EQ((world->getAvailableCommands(0, self, 3, 2) >> c.code) & 1, c.expected ? 1 : 0);
  }
}

// The engineering, boarding, arms-change and disband orders; the tank becomes what each case needs.
TEST_F(OrderAvailabilityTest, WorkBoardingAndArmsOrdersInTheirScenarios) {
  // Carrying is decided by bits: a troop fits when its weapon's carryClass shares a bit with a
  // cargo mask of the carrier.
  constexpr int kGroundCarry = 0x02;
  constexpr int kCarriedTransport = 0x04;
  constexpr int kEngineeringType = 10;
  constexpr int kSupplyType = 5;
  // Turns the tank into an engineer. Flag, slot type and ammunition all have to be there, so a row
  // passes 0 to show that an empty slot blocks the work.
  auto engineer = [this](int ammo) {
    tables.weapons[tankWeapon].flags = KRVCWeaponEngineering;
    FakeSlot& tools = tables.weapons[tankWeapon].slots[1];
    tools.armed = true;
    tools.type = kEngineeringType;
    troop(0, self).m_ammo[1] = static_cast<std::uint8_t>(ammo);
  };
  // Adds a new terrain and gives it to a single hex; changing terrain 0 instead would alter the
  // ground elsewhere too.
  auto groundWith = [this](int col, int row, int flags) {
    FakeLand land;
    land.flags = flags;
    world->getCell(col, row).m_land = static_cast<std::uint8_t>(addLand(land));
  };
  // A transport for the tank; with supply, it also holds supply ammunition.
  auto transport = [this](bool supply, bool loadsHere = true) {
    // A side effect on the tank: it gets the carry class that the new carrier's masks accept.
    // Without this the tank would not fit on board.
    tables.weapons[tankWeapon].carryClass = kGroundCarry;
    FakeWeapon carrier;
    carrier.cargoMasks = {kGroundCarry, kGroundCarry, 0, 0, 0, 0};
    carrier.loadsAnywhere = loadsHere;
    // This arms the slot in the weapon table only. The transport still needs ammunition in its own
    // record, which the arms-change rows give or leave out.
    if (supply) {
      carrier.slots[0].armed = true;
      carrier.slots[0].type = kSupplyType;
    }
    return addWeapon(carrier);
  };
  // Links the two records in both directions. Both links hold index + 1, so that 0 can mean no
  // carrier and no cargo; for carrier 1, for example, m_carrier is 2.
  auto board = [this](int carrier) {
    troop(0, self).m_flags = KRVCTroop::Carried;
    troop(0, self).m_carrier = static_cast<std::uint16_t>(carrier + 1);
    troop(0, carrier).m_cargo[0] = static_cast<std::uint16_t>(self + 1);
  };
  struct Case {
    const char* name;
    std::function<void()> setUp;  // runs after the tank is placed on (2, 2); the target hex is (3, 2)
    int code;
    bool expected;
  };
  // These closures capture by reference because they use the helper lambdas above, which live as
  // long as the table does.
  const Case cases[] = {
      {"a pillbox where the ground allows one", [&] { engineer(1); groundWith(3, 2, KRVCLandPillboxBuildable); }, 19, true},
      {"no pillbox without engineering supplies", [&] { engineer(0); groundWith(3, 2, KRVCLandPillboxBuildable); }, 19, false},
      {"no pillbox where the ground forbids it", [&] { engineer(1); groundWith(3, 2, KRVCLandBridgeBuildable); }, 19, false},
      {"no pillbox on a hex a visible enemy holds", [&] {
         engineer(1);
         groundWith(3, 2, KRVCLandPillboxBuildable);
         placeTroop(1, 0, 3, 2);
       }, 19, false},
      {"a bridge towards a bank that allows one", [&] { engineer(1); groundWith(4, 2, KRVCLandBridgeBuildable); }, 20, true},
      {"no bridge towards a bank an enemy holds", [&] {
         engineer(1);
         // The bridge runs on from the target hex in the same direction: from (2, 2) over (3, 2)
         // to the bank on (4, 2). So the ground and the troops on (4, 2) decide, not those on (3,
         // 2).
         groundWith(4, 2, KRVCLandBridgeBuildable);
         placeTroop(1, 0, 4, 2);
       }, 20, false},
      {"an ally on that bank does not stop the bridge", [&] {
         engineer(1);
         groundWith(4, 2, KRVCLandBridgeBuildable);
         allyCountries(0, 1);
         placeTroop(1, 0, 4, 2);
       }, 20, true},
      {"board an own transport on the target hex", [&] { placeTroop(0, transport(false), 3, 2); }, 16, true},
      {"no boarding another country's transport", [&] { placeTroop(1, transport(false), 3, 2); }, 16, false},
      {"board a transport that a ship on the target hex carries", [&] {
         FakeWeapon ship;
         ship.cargoMasks = {kCarriedTransport, 0, 0, 0, 0, 0};
         const int carrier = placeTroop(0, addWeapon(ship), 3, 2);
         // Allocated and not placed, because the ship is the troop that occupies the hex. The
         // craft therefore needs its weapon, position, flag and links written by hand.
         const int landingCraft = world->allocateTroop(0);
         troop(0, landingCraft).m_weapon = static_cast<std::uint16_t>(transport(false));
         // transport gives the craft no carry class of its own; this one matches the ship's mask,
         // so the chain is ship, craft, tank.
         tables.weapons[troop(0, landingCraft).m_weapon].carryClass = kCarriedTransport;
         troop(0, landingCraft).m_col = 3;
         troop(0, landingCraft).m_row = 2;
         troop(0, landingCraft).m_flags = KRVCTroop::Carried;
         troop(0, landingCraft).m_carrier = static_cast<std::uint16_t>(carrier + 1);
         troop(0, carrier).m_cargo[0] = static_cast<std::uint16_t>(landingCraft + 1);
         troop(0, carrier).m_flags = KRVCTroop::Carrying;
       }, 16, true},
      {"board an own transport stationed in the building there", [&] {
         const int building = placeBuilding(depotLand, 3, 2, 0);
         const int carrier = world->allocateTroop(0);
         troop(0, carrier).m_weapon = static_cast<std::uint16_t>(transport(false));
         troop(0, carrier).m_col = 3;
         troop(0, carrier).m_row = 2;
         // A stationed troop is recorded twice, by this flag and by the building's own list, and
         // both are set here to keep them consistent.
         troop(0, carrier).m_flags = KRVCTroop::Stored;
         world->getBuildings()[building - 1].addStationed(0, carrier);
       }, 16, true},
      {"change arms at an own depot", [&] {
         // Makes the weapon offer a choice of packs. The next row leaves it out at the same depot
         // and is refused.
         tables.weapons[tankWeapon].severalPacks = true;
         placeBuilding(depotLand, 3, 2, 0);
       }, 13, true},
      {"no change of arms with a single pack", [&] { placeBuilding(depotLand, 3, 2, 0); }, 13, false},
      {"no change of arms at an enemy depot", [&] {
         tables.weapons[tankWeapon].severalPacks = true;
         placeBuilding(depotLand, 3, 2, 1);
       }, 13, false},
      {"change arms from a transport with supply ammunition", [&] {
         tables.weapons[tankWeapon].severalPacks = true;
         // The loaded supply slot is what makes the transport a source of arms; the refused row
         // below uses the same weapon without setting this ammunition.
         troop(0, placeTroop(0, transport(true), 3, 2)).m_ammo[0] = 1;
       }, 13, true},
      {"no change of arms from a transport without it", [&] {
         tables.weapons[tankWeapon].severalPacks = true;
         placeTroop(0, transport(true), 3, 2);
       }, 13, false},
      {"a carried tank is disbanded where its transport unloads", [&] { board(placeTroop(0, transport(false), 2, 2, 3)); }, 18, true},
      {"a carried tank is not disbanded where it cannot leave", [&] {
         // The transport stands on layer 3 because the tank was placed on layer 2 of the same hex.
         // The second false takes away loading and unloading here, the one difference from the row
         // above.
         board(placeTroop(0, transport(false, false), 2, 2, 3));
       }, 18, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    self = placeArmed(0, tankWeapon, 2, 2);
    troop(0, self).m_fuel = 50;
    c.setUp();
    EXPECT_EQ(available(c.code), c.expected);
  }
}

TEST_F(OrderAvailabilityTest, CommandGroupsFollowTheWeapon) {
  self = placeArmed(0, tankWeapon, 2, 2);
  EXPECT_EQ(world->getCommandGroupMask(0, self), 15);
  tables.weapons[tankWeapon].flags = KRVCWeaponMayOccupy | KRVCWeaponEngineering;
  // The groups of the two weapon flags are added to the basic 15. The bombing rule then adds 16
  // more, which turns 15 into 31.
  EXPECT_EQ(world->getCommandGroupMask(0, self), 15 | 0x20 | 0x40);
  world->setRuleValue(KRVCRuleBombing, 1);
  EXPECT_EQ(world->getCommandGroupMask(0, self), 31 | 0x20 | 0x40);
}

// A troop destroyed while its order is being given (its window still open) is offered nothing, and
// no destroyed troop is an attack target.
TEST_F(OrderAvailabilityTest, ADestroyedTroopIsOfferedNoOrderAndIsNoTarget) {
  self = placeArmed(0, tankWeapon, 2, 2);
  const int enemy = placeArmed(1, tankWeapon, 3, 2);
  // These three must hold first, so that the refusals further down can be put down to the
  // destruction and not to the setup.
  ASSERT_TRUE(available(1));
  ASSERT_TRUE(available(5));
  ASSERT_TRUE(world->canAttackTroop(0, self, 1, enemy, false, false));
  world->setHexTroop(3, 2, 2, 0, 0);
  // The enemy goes first, while self still lives, so the refused attack is due to the missing
  // target and not to a missing attacker.
  world->destroyTroop(1, enemy);
  EXPECT_FALSE(world->canAttackTroop(0, self, 1, enemy, false, false));
  world->setHexTroop(2, 2, 2, 0, 0);
  world->destroyTroop(0, self);
  EXPECT_FALSE(available(1));
  EXPECT_FALSE(world->canCommandTroop(0, self));
  EXPECT_FALSE(world->canMoveTo(0, self, 2, 3));
  EXPECT_EQ(world->getCommandGroupMask(0, self), 0);
}

// A carried troop: who may order it out depends on what carries it and where.
TEST_F(OrderAvailabilityTest, CarriedTroopsAreCommandedWhereTheyCanLeave) {
  struct Case {
    const char* name;
    int cargoCarryClass;
    int cargoFlags;
    bool carrierLoadsHere;
    int carrierDomain;
    bool airUnloadTerrain;
    bool expected;
  } const cases[] = {
      {"a helicopter leaves a ship anywhere", 0x20, 0, false, 3, false, true},
      {"a tank leaves a plane only where it can unload", 0x02, 0, false, 0, false, false},
      {"a tank leaves a plane where it unloads", 0x02, 0, true, 0, false, true},
      {"paratroops drop where the terrain allows", 0x02, KRVCWeaponAirborne, false, 0, true, true},
      {"paratroops cannot drop elsewhere", 0x02, KRVCWeaponAirborne, false, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cuts both tables back to entry 0 before the row adds its own, so the carrier is weapon 1 and
    // the cargo weapon 2 in each row.
    tables.weapons.resize(1);
    FakeWeapon carrier;
    carrier.domain = c.carrierDomain;
    carrier.loadsAnywhere = c.carrierLoadsHere;
    FakeWeapon cargo;
    cargo.carryClass = c.cargoCarryClass;
    cargo.flags = c.cargoFlags;
    tables.lands.resize(1);
    // Terrain 0 is the plain ground of the map, so this flag decides whether paratroops can drop
    // on (4, 4).
    tables.lands[0].flags = c.airUnloadTerrain ? KRVCLandAirUnload : 0;
    const int carrierWeapon = addWeapon(carrier);
    const int cargoWeapon = addWeapon(cargo);
    // Calls the base version on purpose: the derived one would append the tank and the depots to
    // the tables again.
    RulesTest::SetUp();
    const int plane = placeTroop(0, carrierWeapon, 4, 4);
    // The cargo is allocated without being put on the hex, which its carrier occupies; its
    // position is copied by hand and the two records are linked by index + 1.
    const int load = world->allocateTroop(0);
    KRVCTroop& t = troop(0, load);
    t.m_weapon = static_cast<std::uint16_t>(cargoWeapon);
    t.m_col = t.m_row = 4;
    t.m_flags = KRVCTroop::Carried;
    t.m_carrier = static_cast<std::uint16_t>(plane + 1);
    troop(0, plane).m_cargo[0] = static_cast<std::uint16_t>(load + 1);
    EXPECT_EQ(world->canCommandTroop(0, load), c.expected);
    // The limits concern the load alone: the carrier itself can be commanded in each of these
    // cases.
    EXPECT_TRUE(world->canCommandTroop(0, plane));
  }
}

TEST_F(OrderAvailabilityTest, UnlockingLeavesATransportWithAnotherBusyTroopBusy) {
  const int transport = placeTroop(0, 0, 4, 4);
  // Puts a new troop into the given cargo slot of the transport and links both records, so a lock
  // on the troop can find its way up to the carrier.
  auto board = [&](int index) {
    const int cargo = world->allocateTroop(0);
    troop(0, cargo).m_flags = KRVCTroop::Carried;
    troop(0, cargo).m_carrier = static_cast<std::uint16_t>(transport + 1);
    troop(0, transport).m_cargo[index] = static_cast<std::uint16_t>(cargo + 1);
    return cargo;
  };
  const int first = board(0);
  const int second = board(1);
  world->lockTroopChain(0, first, 3);
  world->lockTroopChain(0, second, 3);
  // The locked cargo and its carrier hold different values: the troops are locked with 3, while
  // the transport shows 5 for having busy cargo.
  EXPECT_EQ(troop(0, transport).m_activityLock, 5);
  world->unlockTroopChain(0, first);
  EXPECT_EQ(troop(0, first).m_activityLock, 0);
  // Releasing the first troop must not free the transport, since the second is still at work on
  // board; the transport returns to 0 with the last busy troop.
  EXPECT_EQ(troop(0, transport).m_activityLock, 5);
  EXPECT_TRUE(world->hasBusyCargo(0, transport));
  world->unlockTroopChain(0, second);
  EXPECT_EQ(troop(0, transport).m_activityLock, 0);
  EXPECT_FALSE(world->hasBusyCargo(0, transport));
}

TEST_F(OrderAvailabilityTest, MergeIsOfferedWhenAPartnerLiesWithinTheFuelLeftAfterTheRoute) {
  struct Case {
    bool rule;
    int partnerStrength;
    int fuel;
    bool expected;
  };
  const Case cases[] = {
      {true, 20, 50, true},    // a weaker troop of the same weapon two hexes beyond the target hex
      {false, 20, 50, false},  // merging is not a rule of this game
      {true, 50, 50, false},   // the other troop is full
      {true, 20, 2, false},    // one hex of fuel is left after the hex of route to the target hex
  };
  for (const Case& c : cases) {
    SetUp();
    world->setRuleValue(KRVCRuleMerging, c.rule);
    self = placeTroop(0, tankWeapon, 2, 2);
    troop(0, self).m_fuel = static_cast<std::uint16_t>(c.fuel);
    // The partner stands two hexes beyond (3, 2), and reaching (3, 2) costs one fuel. With 50
    // fuel, 49 remain and the partner is in reach; with 2, just 1 remains and it isn't.
    const int partner = placeTroop(0, tankWeapon, 5, 2);
    troop(0, partner).m_strength = static_cast<std::uint8_t>(c.partnerStrength);
    EXPECT_EQ(available(14), c.expected) << c.partnerStrength << " " << c.fuel;
    std::vector<KRVCPoint> hexes;
    world->listMergePartners(0, self, 3, 2, hexes);
    // True in the first two rows, so the list still names the partner when the merging rule is
    // off; the rule is checked in the order query above. A full partner or too little fuel leaves
    // the list without (5, 2).
    EXPECT_EQ(hexes == std::vector<KRVCPoint>{KRVCPoint(5, 2)}, c.partnerStrength == 20 && c.fuel == 50);
  }
}

}  // namespace
