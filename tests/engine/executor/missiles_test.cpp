// Ballistic missiles: where they start, which record they take, how they fly and what they hit.
#include <gtest/gtest.h>

#include "platform/core/crt_random.h"
#include "tests/engine/executor/effects_fixture.h"
#include "tests/support/process_settings.h"
#include "world/rules/target_scans.h"

namespace {

// The worlds of this program read and write the settings of a file of this process's own.
[[maybe_unused]] const bool g_processSettings = useProcessSettingsFile();

constexpr int kNeutralCity = 7;          // building index of the neutral city at (5, 4)
constexpr int kTargetLeft = 50 - 6;     // one hit of the warhead's 6
constexpr int kNeighbourLeft = 50 - 3;  // the blast: half the damage per hit

class MissileTest : public EffectsTest {
 protected:
  void SetUp() override {
    start([this](KRVCMapBuilder& map) {
      launcher = map.troop(0, Launcher, 3, 3);
      green = map.troop(2, Tank, 0, 5);
      map.data().hex(2, 1).missileKind = Warhead + 1;  // BLUE's city is a missile base
      map.data().hex(6, 2).missileKind = 99;           // beyond the weapon table: no missile
      map.rule(KRVCRuleStacking, 1).rule(KRVCRuleBombing, 1).rule(KRVCRuleExperience, 1);
    });
  }
  int fireAt(int kind, int target, int breakAlliances = 0) {
    order(0, launcher, 6, 0, 0, (target << 16) | kind, breakAlliances);
    return 0;
  }
  // Runs minutes until the missile list is empty again; the number of minutes.
  int flyOut(int limit = 40) {
    int minutes = 0;
    auto inFlight = [this] {
      for (int i = 0; i < world->getTroopCount(100); ++i)
        if (troop(100, i).m_inUse) return true;
      return false;
    };
    do {
      minute();
      ++minutes;
    } while (inFlight() && minutes < limit);
    return minutes;
  }

  int launcher = 0;
  int green = 0;
};

TEST_F(MissileTest, LaunchHexIsTheOwnHexWhenFreeElseTheLastFreeNeighbour) {
  ASSERT_TRUE(world->launchMissile(0, launcher, KRVCGame::BuildingTarget, kNeutralCity));
  EXPECT_EQ(troop(100, 0).m_col, 3);
  EXPECT_EQ(troop(100, 0).m_row, 3);
  // Without stacking the shooter itself holds its hex: the missile starts north-west (direction 5).
  world->setHexTroop(3, 3, 1, 0, 0);
  world->setHexTroop(3, 3, 2, 0, 0);
  world->setRuleValue(KRVCRuleStacking, 0);
  world->setHexTroop(3, 3, 2, 1, launcher);
  ASSERT_TRUE(world->launchMissile(0, launcher, KRVCGame::BuildingTarget, kNeutralCity));
  KRVCPoint northWest;
  world->getNeighbourHex(northWest, 3, 3, 5);
  EXPECT_EQ(KRVCPoint(troop(100, 1).m_col, troop(100, 1).m_row), northWest);
  // With every hex around taken nothing is launched and no missile is spent.
  for (int d = 0; d < 6; ++d) {
    KRVCPoint n;
    world->getNeighbourHex(n, 3, 3, d);
    world->setHexTroop(n.x, n.y, 2, 3, green);
  }
  const int ammo = troop(0, launcher).m_ammo[0];
  EXPECT_FALSE(world->launchMissile(0, launcher, KRVCGame::BuildingTarget, kNeutralCity));
  EXPECT_EQ(troop(0, launcher).m_ammo[0], ammo);
}

TEST_F(MissileTest, TheMissileRecordIsFilledAndAFreedRecordIsReused) {
  ASSERT_TRUE(world->launchMissile(0, launcher, KRVCGame::BuildingTarget, kNeutralCity));
  const KRVCTroop& m = troop(100, 0);
  EXPECT_EQ(m.m_inUse, 1);
  EXPECT_STREQ(m.m_name, "warhead");
  EXPECT_EQ(m.m_weapon, Warhead);
  EXPECT_EQ(m.m_strength, 10);
  EXPECT_EQ(m.m_fuel, 12);
  EXPECT_EQ(m.m_flags, KRVCTroop::MissileInFlight);
  EXPECT_EQ(m.m_actionState, 23);
  EXPECT_EQ(m.m_countdown, 1);
  EXPECT_EQ(m.m_command.code, 6);
  EXPECT_EQ(m.m_command.argument1, (kNeutralCity << 16) | 8);
  EXPECT_EQ(KRVCPoint(m.m_command.targetCol, m.m_command.targetRow), KRVCPoint(5, 4));
  int kind = 0, target = 0;
  KRVCGame::getMissileTarget(m, kind, target);
  EXPECT_EQ(kind, 8);
  EXPECT_EQ(target, kNeutralCity);
  KRVCTroopRef ref;
  ASSERT_TRUE(world->getHexTroop(3, 3, 1, ref));
  EXPECT_EQ(ref.list, 100);
  // The shooter spent one missile and gained 50 experience; the launch is in the history.
  EXPECT_EQ(troop(0, launcher).m_ammo[0], 1);
  EXPECT_EQ(troop(0, launcher).m_experience, 50);
  EXPECT_EQ(countHistory(KRVCHistoryMissileLaunch), 1);

  world->setHexTroop(3, 3, 1, 0, 0);
  world->setHexTroop(3, 3, 2, 0, 0);
  world->setRuleValue(KRVCRuleStacking, 0);
  world->setHexTroop(3, 3, 2, 1, launcher);
  troop(0, launcher).m_ammo[0] = 2;
  ASSERT_TRUE(world->launchMissile(0, launcher, KRVCGame::BuildingTarget, kNeutralCity));
  EXPECT_EQ(world->getTroopCount(100), 2);
  troop(100, 0) = KRVCTroop{};
  ASSERT_TRUE(world->launchMissile(0, launcher, KRVCGame::BuildingTarget, kNeutralCity));
  EXPECT_EQ(world->getTroopCount(100), 2);  // record 0 was taken again
  EXPECT_EQ(troop(100, 0).m_inUse, 1);
}

TEST_F(MissileTest, AFireOrderLaunchesFliesAndHitsTheBuildingWithItsWarhead) {
  fireAt(KRVCGame::BuildingTarget, kNeutralCity);
  const int minutes = flyOut();
  // Launched and its first step planned in minute 1, then one minute per hex (cost 3, 3 points).
  EXPECT_EQ(getHexDistance(KRVCPoint(3, 3), KRVCPoint(5, 4)), 2);
  EXPECT_EQ(minutes, 1 + 2);
  EXPECT_EQ(troop(0, launcher).m_command.code, 0);
  EXPECT_EQ(troop(0, launcher).m_ammo[0], 1);
  // Warhead: demolition 6 x ten tenths / 10 per unit, one unit.
  EXPECT_EQ(buildingAt(5, 4).m_durability, 40 - 6);
  EXPECT_EQ(countHistory(KRVCHistoryMissileLaunch), 1);
  EXPECT_EQ(countHistory(KRVCHistoryDestroy), 1);
  EXPECT_EQ(display.impacts, std::vector<KRVCPoint>{KRVCPoint(5, 4)});
  EXPECT_EQ(troop(100, 0).m_inUse, 0);
  KRVCTroopRef ref;
  for (int row = 0; row < 6; ++row)
    for (int col = 0; col < 8; ++col) EXPECT_FALSE(world->getHexTroop(col, row, 1, ref)) << col << "," << row;
}

// An interceptor beside the missile's way that wipes out its warhead ends its flight: it leaves the
// map at once, is fired on no more and never strikes.
TEST_F(MissileTest, AMissileShotDownOnItsWayIsRemovedAndNeverStrikes) {
  world->setRuleValue(KRVCRuleInterception, 1);
  FakeWeapon& tank = tables.weapons[Tank];
  tank.slots[0] = FakeSlot{.armed = true, .attack = {99, 99, 99, 99, 99, 99, 99}, .range = 3, .damage = 7};
  tank.packs[0].ammo = {5};
  tank.interceptRange.fill(3);
  // Two of GREEN's tanks stand ready to intercept next to the city the missile flies at.
  world->setHexTroop(0, 5, 2, 0, 0);
  troop(2, green).m_col = 4;
  troop(2, green).m_row = 5;
  world->setHexTroop(4, 5, 2, 3, green);
  const int second = world->allocateTroop(2);
  troop(2, second) = troop(2, green);
  troop(2, second).m_col = 6;
  world->setHexTroop(6, 5, 2, 3, second);
  for (const int t : {green, second}) {
    troop(2, t).setPack(0);
    troop(2, t).clearCommand();
  }
  fireAt(KRVCGame::BuildingTarget, kNeutralCity);
  for (int minutes = 0; minutes < 5; ++minutes) {
    world->updateVisibility();
    minute();
  }
  EXPECT_EQ(countHistory(KRVCHistoryMissileLaunch), 1);
  EXPECT_EQ(countHistory(KRVCHistoryBattle), 1);  // the second tank found nothing left to fire at
  EXPECT_EQ(troop(2, green).m_ammo[0] + troop(2, second).m_ammo[0], 5 + 4);
  EXPECT_EQ(troop(100, 0).m_inUse, 0);
  EXPECT_TRUE(display.impacts.empty());
  EXPECT_EQ(buildingAt(5, 4).m_durability, 40);
  EXPECT_EQ(countHistory(KRVCHistoryDestroy), 0);
  KRVCTroopRef ref;
  for (int row = 0; row < 6; ++row)
    for (int col = 0; col < 8; ++col) EXPECT_FALSE(world->getHexTroop(col, row, 1, ref)) << col << "," << row;
}

// A missile that burns its last fuel on the step onto its target falls short: no strike, no
// impact shown, and the step removes it from the map.
TEST_F(MissileTest, AMissileOutOfFuelOnItsLastHexNeverStrikes) {
  fireAt(KRVCGame::BuildingTarget, kNeutralCity);
  minute();
  ASSERT_EQ(troop(100, 0).m_inUse, 1);
  troop(100, 0).m_fuel = 2;  // one hex to go on it, none for the last
  flyOut();
  EXPECT_EQ(countHistory(KRVCHistoryCrash), 1);
  EXPECT_EQ(buildingAt(5, 4).m_durability, 40);
  EXPECT_EQ(countHistory(KRVCHistoryDestroy), 0);
  EXPECT_TRUE(display.impacts.empty());
  EXPECT_EQ(troop(100, 0).m_inUse, 0);
  KRVCTroopRef ref;
  for (int row = 0; row < 6; ++row)
    for (int col = 0; col < 8; ++col) EXPECT_FALSE(world->getHexTroop(col, row, 1, ref)) << col << "," << row;
}

TEST_F(MissileTest, AMissileAimedAtAPillboxThatFellMeanwhileHitsNothing) {
  ASSERT_EQ(world->findPillbox(4, 2), 0);
  fireAt(KRVCGame::PillboxTarget, 0);
  minute();
  ASSERT_EQ(troop(100, 0).m_inUse, 1);
  world->removePillbox(2, green, 4, 2);
  flyOut();
  EXPECT_EQ(countHistory(KRVCHistoryDestroy), 0);
  EXPECT_EQ(display.impacts, std::vector<KRVCPoint>{KRVCPoint(4, 2)});
  EXPECT_EQ(troop(100, 0).m_inUse, 0);
}

// A saved game may hold a missile whose pillbox target lies off the map: it flies nowhere and goes.
TEST_F(MissileTest, AMissileAimedOffTheMapIsRemovedSilently) {
  fireAt(KRVCGame::PillboxTarget, 0);
  minute();
  ASSERT_EQ(troop(100, 0).m_inUse, 1);
  troop(100, 0).deployMemo.building = 200;  // the pillbox's column
  troop(100, 0).deployMemo.row = 300;
  const int events = world->getHistoryCount();
  EXPECT_EQ(flyOut(), 1);
  EXPECT_EQ(troop(100, 0).m_inUse, 0);
  EXPECT_TRUE(display.impacts.empty());
  EXPECT_EQ(world->getHistoryCount(), events);
  KRVCTroopRef ref;
  for (int row = 0; row < 6; ++row)
    for (int col = 0; col < 8; ++col) EXPECT_FALSE(world->getHexTroop(col, row, 1, ref)) << col << "," << row;
}

TEST_F(MissileTest, AMissileWhoseTroopTargetVanishesIsRemovedSilently) {
  ASSERT_TRUE(world->launchMissile(0, launcher, 2, green));
  const int events = world->getHistoryCount();
  world->setHexTroop(0, 5, 2, 0, 0);
  troop(2, green).m_inUse = 0;
  minute();
  EXPECT_EQ(troop(100, 0).m_inUse, 0);
  EXPECT_FALSE(world->isHexLayerTaken(3, 3, 1));
  EXPECT_EQ(world->getHistoryCount(), events);
  EXPECT_TRUE(display.impacts.empty());
}

TEST_F(MissileTest, FireOrdersWaitForReloadingBreakAlliancesAndRefuseWhatCannotFire) {
  // Reloading: the order waits and launches once the missile is ready.
  troop(0, launcher).m_reload[0] = 2;
  fireAt(KRVCGame::BuildingTarget, kNeutralCity);
  minute();
  EXPECT_EQ(troop(0, launcher).m_actionState, 22);
  EXPECT_EQ(troop(0, launcher).m_command.code, 6);
  minute();
  minute();
  EXPECT_EQ(troop(0, launcher).m_command.code, 0);
  EXPECT_EQ(countHistory(KRVCHistoryMissileLaunch), 1);

  // Argument 2 breaks BLUE's alliances even when no launch hex is free.
  ASSERT_NE(world->getCountry(0).m_alliance & 0b10, 0);
  for (int d = 0; d < 6; ++d) {
    KRVCPoint n;
    world->getNeighbourHex(n, 3, 3, d);
    world->setHexTroop(n.x, n.y, 1, 3, green);
  }
  world->setHexTroop(3, 3, 1, 3, green);
  fireAt(KRVCGame::BuildingTarget, 3, 1);
  minute();
  EXPECT_EQ(world->getCountry(0).m_alliance, 0b01);
  EXPECT_EQ(troop(0, launcher).m_command.code, 6);  // tried again next minute
  // The alliances were broken once: one concluded while the launch waits holds at the next try.
  world->getCountry(0).m_alliance |= 0b10;
  world->getCountry(1).m_alliance |= 0b01;
  minute();
  EXPECT_EQ(troop(0, launcher).m_command.code, 6);
  EXPECT_EQ(world->getCountry(0).m_alliance, 0b11);
  EXPECT_EQ(world->getCountry(1).m_alliance, 0b11);

  // Nothing left to fire: the order ends.
  troop(0, launcher).m_ammo[0] = 0;
  fireAt(KRVCGame::BuildingTarget, kNeutralCity);
  minute();
  EXPECT_EQ(troop(0, launcher).m_command.code, 0);
  // A weapon that names no missile cannot fire at all, loaded or not.
  troop(0, launcher).m_ammo[0] = 2;
  tables.weapons[Launcher].missile = -1;
  fireAt(KRVCGame::BuildingTarget, kNeutralCity);
  minute();
  EXPECT_EQ(troop(0, launcher).m_command.code, 0);
  EXPECT_EQ(troop(0, launcher).m_ammo[0], 2);
}

TEST_F(MissileTest, AMissileFollowsItsTroopTargetAndStrikesItAndItsNeighboursWithoutReturnFire) {
  FakeSlot& warhead = tables.weapons[Warhead].slots[0];
  warhead.attack.fill(90);
  warhead.damage = 6;
  warhead.flags |= 0x04;  // an area weapon
  tables.weapons[Tank].slots[0] = FakeSlot{.armed = true, .attack = {30, 30, 30, 30, 30, 30, 30}, .damage = 5};
  tables.weapons[Tank].packs[0].ammo = {5};
  // GREEN's tank and a second one next to it, both in reach of the launcher.
  const int neighbour = world->allocateTroop(2);
  troop(2, neighbour) = troop(2, green);
  troop(2, neighbour).m_col = 1;
  troop(2, neighbour).m_row = 4;  // east of the hex the target will stand on
  world->setHexTroop(1, 4, 2, 3, neighbour);
  troop(2, green).setPack(0);
  troop(2, neighbour).setPack(0);
  platform::crtSrand(777);
  world->getRandomPool().fill();
  fireAt(2, green);
  minute();
  ASSERT_EQ(troop(100, 0).m_inUse, 1);
  // The target drives one hex north-east; the missile follows it there.
  world->setHexTroop(0, 5, 2, 0, 0);
  troop(2, green).m_col = 0;
  troop(2, green).m_row = 4;
  world->setHexTroop(0, 4, 2, 3, green);
  const int minutes = 1 + flyOut();
  EXPECT_EQ(display.impacts, std::vector<KRVCPoint>{KRVCPoint(0, 4)});
  EXPECT_EQ(minutes, 1 + getHexDistance(KRVCPoint(3, 3), KRVCPoint(0, 4)));
  EXPECT_EQ(troop(100, 0).m_inUse, 0);
  EXPECT_FALSE(world->isHexLayerTaken(0, 4, 1));
  // With this pool: the exact losses of the target and of its neighbour hit by the blast.
  EXPECT_EQ(troop(2, green).m_strength, kTargetLeft);
  EXPECT_EQ(troop(2, neighbour).m_strength, kNeighbourLeft);
  EXPECT_EQ(troop(2, green).m_ammo[0], 5);  // it never fired back
  EXPECT_EQ(countHistory(KRVCHistoryMissileLaunch), 1);
}

TEST_F(MissileTest, AMissileBaseOnTheMapFiresForItsOwnerWithoutSpendingShots) {
  EXPECT_EQ(buildingAt(2, 1).m_missileWeapon, Warhead + 1);
  EXPECT_EQ(buildingAt(6, 2).m_missileWeapon, 0);
  const int base = world->getOccupancy(2, 1).m_building - 1;
  // Its targets: everything its missile's fuel reaches; only troops when asked.
  tables.weapons[Warhead].slots[0].attack[2] = 5;
  KRVCMissileTargetScan all(KRVCMissileTargetScan::kBuildingShooter, base, false);
  all.runForShooter();
  KRVCMissileTargetScan troopsOnly(KRVCMissileTargetScan::kBuildingShooter, base, false, true);
  troopsOnly.runForShooter();
  bool neutralCity = false;
  for (const auto& r : all.getResults()) neutralCity |= r.extra == ((kNeutralCity << 16) | 8);
  EXPECT_TRUE(neutralCity);
  ASSERT_EQ(troopsOnly.getResults().size(), 1u);
  EXPECT_EQ(troopsOnly.getResults()[0].extra, (green << 16) | 2);

  ASSERT_TRUE(world->launchMissile(KRVCMissileTargetScan::kBuildingShooter, base, KRVCGame::BuildingTarget, kNeutralCity));
  EXPECT_EQ(troop(100, 0).m_inUse, 1);
  EXPECT_EQ(KRVCPoint(troop(100, 0).m_col, troop(100, 0).m_row), KRVCPoint(2, 1));
  EXPECT_EQ(world->getHistoryEntry(world->getHistoryCount() - 1).side0, 8);
  flyOut();
  EXPECT_EQ(buildingAt(5, 4).m_durability, 40 - 6);
  // A base without an owner has nobody to fire for.
  buildingAt(2, 1).m_owner = 0;
  EXPECT_FALSE(world->launchMissile(KRVCMissileTargetScan::kBuildingShooter, base, KRVCGame::BuildingTarget, kNeutralCity));
}

}  // namespace
