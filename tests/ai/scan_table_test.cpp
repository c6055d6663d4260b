// Table tests of the map scans the computer players rely on.
#include "ai/think/hostile_presence.h"
#include "tests/ai/ai_fixture.h"
#include "world/search/visitors/attack_chance_scan.h"
#include "world/search/visitors/building_defence_scan.h"
#include "world/search/visitors/scout_scans.h"
#include "world/search/visitors/supply_scans.h"
#include "world/search/visitors/troop_finder_scans.h"
#include "world/rules/detection_map.h"

namespace {

class ScanTableTest : public AiTest {};

TEST_F(ScanTableTest, UnitClassTroopScanListsOwnTroopsOfTheClassCheapestFirst) {
  const int infantry = addInfantry();
  const int me = placeMover(0, 0, 2, 2);
  placeMover(0, infantry, 6, 2);
  placeMover(0, infantry, 3, 2);
  placeMover(1, infantry, 2, 3);  // another side's
  placeMover(0, 0, 2, 4);         // another class
  KRVCUnitClassTroopScan scan(0, me, 10, nullptr, 37);
  scan.runAroundTroop();
  EXPECT_EQ(results(scan), "3,2:1:2 6,2:4:1");
}

// The scan walked over every hex, without its short list of the hexes where the troops stand.
class FullWalkUnitClassTroopScan : public KRVCUnitClassTroopScan {
 public:
  using KRVCUnitClassTroopScan::KRVCUnitClassTroopScan;

 protected:
  bool listCandidateHexes(std::vector<KRVCPoint>&) const override { return false; }
};

TEST_F(ScanTableTest, UnitClassTroopScanVisitsOnlyWhereTroopsStandAndFindsWhatTheFullWalkFinds) {
  world->setRuleValue(KRVCGame::kRuleStacking, 1);
  const int infantry = addInfantry();
  FakeWeapon airborne;
  airborne.unitClass = 37;
  airborne.domain = KRVCDomainLowAir;
  const int flying = addWeapon(airborne);
  const int me = placeMover(0, 0, 2, 2);
  const int onMyHex = placeMover(0, flying, 2, 2);
  const int lower = placeMover(0, infantry, 3, 2);
  const int upper = placeMover(0, flying, 3, 2);  // the same hex on another layer: listed once, both found
  placeMover(0, infantry, 8, 2);                  // beyond the radius
  placeMover(0, infantry, 2, 3);
  world->setHexTroop(2, 3, KRVCDomainGround, 0, 0);  // off the layers, as a carried troop is
  KRVCUnitClassTroopScan scan(0, me, 3, nullptr, 37);
  scan.runAroundTroop();
  FullWalkUnitClassTroopScan full(0, me, 3, nullptr, 37);
  full.runAroundTroop();
  EXPECT_EQ(results(scan), "2,2:0:" + std::to_string(onMyHex) + " 3,2:1:" + std::to_string(upper) + " 3,2:1:" +
                               std::to_string(lower));
  EXPECT_EQ(results(scan), results(full));
}

TEST_F(ScanTableTest, HeadquartersScansPickTheHexesNearestTheHeadquarters) {
  const int me = placeMover(0, 0, 2, 2);
  KRVCOptimizeProc search(0, me);
  search.m_nStepLimit = 100;
  search.searchRange();
  // Any move type (-1) or the tank's; the jitter of 0..10 may move the choice, never past the ring.
  struct Case {
    int moveType;
    int minimumRing;
  } cases[] = {{-1, 0}, {-1, 2}, {2, 0}, {2, 2}};
  for (const Case& c : cases) {
    KRVCHqApproachHexScan scan(1, c.moveType, c.minimumRing, search);
    scan.run(2, 2, 2);
    const KRVCPoint best = scan.getBestHex();
    ASSERT_GE(best.x, 0) << c.moveType << " " << c.minimumRing;
    EXPECT_GE(getHexDistance(best, {2, 2}), c.minimumRing);
    EXPECT_LE(getHexDistance(best, {2, 2}), 2);
  }
  // A building's hex is never an approach hex, and nothing is found around a side without an HQ.
  KRVCHqApproachHexScan none(3, -1, 0, search);
  none.run(2, 2, 2);
  EXPECT_LT(none.getBestHex().x, 0);
  KRVCHqNearestHexScan nearest(1, 2, search);
  nearest.run(2, 2, 2);
  const KRVCPoint chosen = nearest.getChosenHex();
  ASSERT_GE(chosen.x, 0);
  EXPECT_EQ(getHexDistance(chosen, {2, 2}), 2);
  EXPECT_LT(getHexDistance(chosen, {9, 9}), getHexDistance({2, 2}, {9, 9}));
}

TEST_F(ScanTableTest, NavalTransportScanListsOwnSeaTransportsAndCarriers) {
  struct Case {
    int domain, role, side;
    bool listed;
  } cases[] = {{KRVCDomainSea, 7, 0, true},  {KRVCDomainSea, 17, 0, true}, {KRVCDomainSea, 1, 0, false},
               {KRVCDomainGround, 7, 0, false}, {KRVCDomainSea, 7, 1, false}};
  for (const Case& c : cases) {
    SetUp();
    FakeWeapon w;
    w.domain = c.domain;
    w.role = c.role;
    const int weapon = addWeapon(w);
    const int me = placeMover(0, 0, 2, 2);
    placeMover(c.side, weapon, 4, 2);
    KRVCNavalTransportScan scan(0, me, 5, nullptr);
    scan.runAroundTroop();
    EXPECT_EQ(results(scan), c.listed ? "4,2:2:1" : "") << c.domain << " " << c.role << " " << c.side;
  }
}

TEST_F(ScanTableTest, MergePartnerScanWantsSevenToTenUnitsTogether) {
  struct Case {
    int myUnits, partnerUnits;
    bool listed;
  } cases[] = {{3, 4, true}, {5, 4, true}, {2, 4, false}, {3, 3, false}};
  for (const Case& c : cases) {
    SetUp();
    tables.weapons[0].unitsPerTroop = 10;
    const int me = placeMover(0, 0, 2, 2);
    const int partner = placeMover(0, 0, 5, 2);
    troop(0, me).m_strength = static_cast<std::uint8_t>(10 * c.myUnits);
    troop(0, partner).m_strength = static_cast<std::uint8_t>(10 * c.partnerUnits);
    KRVCMergePartnerScan scan(0, me, 10, nullptr);
    scan.runAroundTroop();
    EXPECT_EQ(results(scan), c.listed ? "5,2:3:" + std::to_string(packed(0, partner)) : "") << c.myUnits << "+" << c.partnerUnits;
  }
}

TEST_F(ScanTableTest, SupplyTargetScanFindsTheNearestLowTroopItServes) {
  struct Case {
    int supplierClass, suppliableBy, fuel, ammo;
    const char* value;  // "" when nothing is listed
  } cases[] = {
      {36, 1, 30, 10, "20000"},  // low on fuel
      {36, 1, 100, 2, "20000"},  // low on ammunition
      {36, 1, 0, 10, "2"},       // out of fuel: ranked by cost alone
      {11, 1, 30, 10, ""},       // a tanker serves another kind of troop
      {11, 2, 100, 2, ""},       // and brings no ammunition
      {11, 2, 30, 10, "20000"},
  };
  for (const Case& c : cases) {
    SetUp();
    tables.weapons[0].slots[0] = gun(5);
    tables.weapons[0].packs[0].ammo[0] = 10;
    tables.weapons[0].suppliableBy = c.suppliableBy;
    FakeWeapon supplier;
    supplier.unitClass = c.supplierClass;
    supplier.packs[0].movePoints = 3;
    supplier.packs[0].fuel = 100;
    const int me = placeMover(0, addWeapon(supplier), 2, 2);
    const int full = placeArmed(0, 0, 3, 2);
    troop(0, full).m_fuel = 100;
    troop(0, full).m_ammo[0] = 10;
    const int low = placeArmed(0, 0, 4, 2);
    troop(0, low).m_fuel = static_cast<std::uint16_t>(c.fuel);
    troop(0, low).m_ammo[0] = static_cast<std::uint8_t>(c.ammo);
    placeArmed(1, 0, 3, 3);  // another side's troop is never served
    KRVCSupplyTargetScan scan(0, me, 5, nullptr);
    scan.runAroundTroop();
    const std::string expected = *c.value ? std::string("4,2:") + c.value + ":" + std::to_string(packed(0, low)) : "";
    EXPECT_EQ(results(scan), expected) << c.supplierClass << " " << c.suppliableBy << " " << c.fuel << " " << c.ammo;
  }
}

TEST_F(ScanTableTest, SupplySourceScanListsServingBuildingsByStepsWithAPenaltyWhenTaken) {
  struct Case {
    int refuelMask;
    bool refuel, taken;
    const char* expected;
  } cases[] = {
      {1 << 3, true, false, "5,2:3:0"},
      {0, true, false, ""},           // the building cannot refuel the troop
      {0, false, false, "5,2:3:0"},  // nothing asked: any building
      {1 << 3, true, true, "5,2:1003:0"},
  };
  for (const Case& c : cases) {
    SetUp();
    FakeLand base;
    base.category = 18;
    base.moveCost = 1;
    base.serviceMasks = {c.refuelMask, 0, 0};
    placeBuilding(addLand(base), 5, 2, 0);
    const int me = placeMover(0, 0, 2, 2);
    if (c.taken) placeMover(0, 0, 5, 2);
    KRVCSupplySourceScan scan(0, me, 5, nullptr);
    scan.setRefuel(c.refuel);
    scan.runAroundTroop();
    EXPECT_EQ(results(scan), c.expected) << c.refuelMask << " " << c.refuel << " " << c.taken;
  }
}

TEST_F(ScanTableTest, BuildingDefenceScanPrefersHexesTowardsTheTargetSide) {
  world->getCountry(0).targetCountry = 1;  // headquarters at (9, 9)
  const int number = placeBuilding(addCity(), 5, 5, -1);
  const int me = placeMover(0, 0, 1, 1);
  KRVCBuildingDefenceScan scan(0, me, 20, nullptr, 6, 6, number);
  scan.runAroundBuilding();
  ASSERT_FALSE(scan.getResults().empty());
  int best = 1000;
  for (const KRVCHexScanResult& r : scan.getResults()) {
    EXPECT_FALSE(r.col == 5 && r.row == 5);  // never the building itself
    EXPECT_FALSE(r.col == 6 && r.row == 6);  // nor the excluded hex
    EXPECT_LE(getHexDistance({r.col, r.row}, {5, 5}), 3);  // a neutral building: radius 3
    best = std::min(best, getHexDistance({r.col, r.row}, {9, 9}));
  }
  const KRVCHexScanResult& first = scan.getResults().front();
  EXPECT_EQ(getHexDistance({first.col, first.row}, {9, 9}), best);
}

TEST_F(ScanTableTest, AttackChanceScanRanksVisibleEnemiesItCanHit) {
  tables.weapons[0].slots[0] = gun(50);
  tables.weapons[0].packs[0].ammo[0] = 10;
  struct Case {
    bool enemy;
    int margin;
    bool listed;
  } cases[] = {{true, KRVCAttackChanceScan::kDamageOnlyMargin, true}, {false, KRVCAttackChanceScan::kDamageOnlyMargin, false},
               {true, -1, true}, {true, 1000, false}};
  for (const Case& c : cases) {
    SetUp();
    tables.weapons[0].slots[0] = gun(50);
    tables.weapons[0].packs[0].ammo[0] = 10;
    if (!c.enemy) allyCountries(0, 1);
    world->updateViewerMasks();
    const int me = placeMover(0, 0, 2, 2);
    troop(0, me).m_ammo[0] = 10;
    const int target = placeArmed(1, 0, 4, 2);
    KRVCAttackChanceScan scan(0, me, 4, nullptr);
    scan.setMinimumMargin(c.margin);
    scan.setStopAtFirst(true);
    scan.runAroundTroop();
    ASSERT_EQ(scan.getResults().size(), c.listed ? 1u : 0u) << c.enemy << " " << c.margin;
    if (c.listed) {
      EXPECT_EQ(scan.getResults()[0].extra, packed(1, target));
    }
  }
}

// The attack try skips its scan (and its search) where no hostile troop the side sees stands within
// the scan's radius: wherever the scan finds one, the walk must find it too.
TEST_F(ScanTableTest, TheHostileTroopWalkFindsEveryTroopTheAttackChanceScanFinds) {
  struct Case {
    int col, row;
    bool enemy;
    bool seen;
  } cases[] = {{4, 2, true, true}, {2, 6, true, true}, {7, 5, true, true}, {0, 0, true, true},
               {4, 2, false, true}, {4, 2, true, false}};
  for (const Case& c : cases) {
    SetUp();
    tables.weapons[0].slots[0] = gun(50, 6);
    tables.weapons[0].packs[0].ammo[0] = 10;
    if (!c.enemy) allyCountries(0, 1);
    world->updateViewerMasks();
    const int me = placeMover(0, 0, 2, 2);
    troop(0, me).m_ammo[0] = 10;
    placeArmed(1, 0, c.col, c.row);
    if (!c.seen) {
      for (int plane = 0; plane < KRVCDetectionMap::kStealthPlane; ++plane) world->getDetectionMap().clearPlane(plane);
    }
    const int distance = getHexDistance({2, 2}, {c.col, c.row});
    for (int radius = 0; radius <= 8; ++radius) {
      KRVCAttackChanceScan scan(0, me, radius, nullptr);
      scan.setMinimumMargin(-1);
      scan.setStopAtFirst(true);
      scan.runAroundTroop();
      const bool found = !scan.getResults().empty();
      EXPECT_EQ(found, c.enemy && c.seen && radius >= distance) << c.col << "," << c.row << " radius " << radius;
      // Only a hostile troop the side sees counts, and none beyond the radius.
      EXPECT_EQ(seesHostileTroopWithin(*world, 0, 2, 2, radius), c.enemy && c.seen && radius >= distance)
          << c.col << "," << c.row << " radius " << radius;
    }
  }
}

TEST_F(ScanTableTest, ScoutScansChooseHexesTheSideDoesNotYetSee) {
  const int me = placeMover(0, 0, 2, 2);
  KRVCOptimizeProc search(0, me);
  search.m_nStepLimit = 100;
  search.searchRange();
  // The troop's hex and ring 1 seen by side 0 or its ally: the cheapest unseen hex lies on ring 2;
  // what a stranger sees does not count, so the troop's own hex is the answer.
  struct Case {
    int seer;
    bool allied;
    int ring;
  } cases[] = {{0, false, 2}, {1, true, 2}, {2, false, 0}};
  for (const Case& c : cases) {
    if (c.allied) allyCountries(0, c.seer);
    for (int plane = 0; plane < KRVCDetectionMap::kStealthPlane; ++plane) world->getDetectionMap().clearPlane(plane);
    for (int d = 0; d < kHexDirections; ++d) {
      KRVCPoint n;
      world->getNeighbourHex(n, 2, 2, d);
      world->getDetectionMap().setBit(c.seer, n.x, n.y, KRVCDomainGround);
    }
    world->getDetectionMap().setBit(c.seer, 2, 2, KRVCDomainGround);
    KRVCScoutHexScan scan(0, KRVCDomainGround, search, 0);
    scan.run(2, 2, 3);
    ASSERT_GE(scan.getBestHex().x, 0);
    EXPECT_EQ(getHexDistance(scan.getBestHex(), {2, 2}), c.ring) << c.seer;
    KRVCRandomScoutHexScan random(0, KRVCDomainGround, search, 0);
    random.run(2, 2, 3);
    ASSERT_GE(random.getChosenHex().x, 0);
    EXPECT_GE(getHexDistance(random.getChosenHex(), {2, 2}), c.ring) << c.seer;
    if (c.allied) {
      world->getCountry(0).m_alliance = 1;
      world->getCountry(c.seer).m_alliance = static_cast<std::uint8_t>(1 << c.seer);
    }
  }
}

// A ballistic-missile vehicle fires at troops, pillboxes and buildings in range, but never at a
// building that one of its own troops is about to occupy.
TEST_F(ScanTableTest, MissilesSpareBuildingsAboutToBeOccupied) {
  struct Case {
    bool occupyOrder, enemyTroop;
    const char* fired;  // "building", "troop" or ""
  } cases[] = {{false, false, "building"}, {true, false, ""}, {true, true, "troop"}};
  for (const Case& c : cases) {
    SetUp();
    world->setRuleValue(KRVCRuleBombing, 1);
    FakeWeapon warhead;
    warhead.unitClass = 34;
    const int warheadWeapon = addWeapon(warhead);
    FakeWeapon launcher;
    launcher.unitClass = 33;
    launcher.missile = warheadWeapon;
    launcher.slots[0] = gun(50, 9);
    launcher.slots[0].type = KRVCArmamentBallistic;
    launcher.slots[0].demolition = 5;
    launcher.packs[0].ammo[0] = 2;
    launcher.packs[0].movePoints = 3;
    launcher.packs[0].fuel = 100;
    const int shooter = placeArmed(0, addWeapon(launcher), 1, 1);
    const int number = placeBuilding(addCity(), 6, 1, 1);
    if (c.occupyOrder) {
      const int infantry = placeMover(0, addInfantry(), 5, 2);
      troop(0, infantry).m_command.code = KRVCActionOccupy;
      troop(0, infantry).m_command.targetCol = 6;
      troop(0, infantry).m_command.targetRow = 1;
    }
    int enemy = -1;
    if (c.enemyTroop) enemy = placeArmed(1, 0, 4, 4);
    world->updateViewerMasks();
    KRVCThinkProc proc(0, nullptr);
    const std::string fired = c.fired;
    EXPECT_EQ(proc.tryFireMissile(shooter), !fired.empty()) << c.occupyOrder << c.enemyTroop;
    if (fired.empty()) continue;
    const KRVCQueuedCommand order = ordersOf(0, shooter).back();
    EXPECT_EQ(order.order.code, KRVCActionFire);
    EXPECT_EQ(order.order.argument1, fired == "building" ? ((number - 1) << 16) + 8 : packed(1, enemy));
  }
}

}  // namespace

// Every hex a walk records, in walking order.
class WalkRecorder : public KRVCHexScan {
 public:
  std::vector<KRVCPoint> walked;

 protected:
  void visit(int col, int row) override { walked.push_back(KRVCPoint(col, row)); }
};

TEST_F(ScanTableTest, ARadiusCutToTheMapWalksTheSameHexesInTheSameOrder) {
  struct Case {
    int width, height, col, row;
  };
  // Corners, edges, odd and even rows, narrow maps and a single hex.
  const Case cases[] = {{10, 10, 0, 0}, {10, 10, 9, 9}, {10, 10, 0, 9}, {10, 10, 9, 0}, {10, 10, 4, 5}, {10, 10, 5, 4},
                        {7, 3, 6, 1},   {3, 9, 0, 8},   {1, 1, 0, 0},   {1, 12, 0, 7},  {40, 25, 39, 12}, {40, 25, 17, 24}};
  for (const Case& c : cases) {
    ASSERT_TRUE(world->setMapSize(c.width, c.height));
    const int cut = cutRadiusToMap(world->getMapSize(), c.col, c.row, 500);
    EXPECT_LT(cut, 500);
    WalkRecorder full;
    full.run(c.col, c.row, 500);
    WalkRecorder shortened;
    shortened.run(c.col, c.row, cut);
    EXPECT_EQ(static_cast<int>(full.walked.size()), c.width * c.height) << c.width << "x" << c.height;
    EXPECT_EQ(shortened.walked, full.walked) << c.width << "x" << c.height << " at " << c.col << "," << c.row;
    // One ring less would leave a hex out: the cut is the farthest hex, not a bound above it.
    if (cut > 0) {
      WalkRecorder inner;
      inner.run(c.col, c.row, cut - 1);
      EXPECT_LT(inner.walked.size(), full.walked.size());
    }
  }
  EXPECT_EQ(cutRadiusToMap(world->getMapSize(), 3, 3, 2), 2);  // a radius inside the map stays
}
