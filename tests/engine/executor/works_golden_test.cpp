// A scripted game of works and missiles run minute by minute as the clock runs it: orders enter
// through the submission point, the queue applies them, the executor steps troops and missiles.
// Saving in the middle, loading and going on must give the very same game.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/crt_random.h"
#include "tests/engine/executor/effects_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/engine/executor/executor_test_helpers.h"

namespace {

class WorksGoldenTest : public EffectsTest {
 protected:
  void SetUp() override {
    FakeWeapon& tank = tables.weapons[Tank];
    tank.severalPacks = true;
    tank.slots[0] = FakeSlot{.armed = true, .shotPrice = 3};
    tank.packs[1] = FakePack{.ammo = {4}, .movePoints = 3, .fuel = 25};
    tables.lands[City].serviceMasks = {1 << 3, 1 << 3, 0};
    start([](KRVCMapBuilder& map) {
      map.terrain(3, 2, Field).terrain(7, 3, River);
      map.troop(0, Engineer, 3, 2);  // 0: builds a pillbox where it stands
      map.troop(0, Launcher, 3, 3);  // 1: fires at the neutral city
      map.troop(0, Engineer, 6, 3);  // 2: bridges the river to the east
      map.troop(0, Tank, 0, 0);      // 3: splits
      map.troop(1, Tank, 6, 2);      // RED 0: changes arms in its city
      map.troop(2, Engineer, 3, 4);  // GREEN 0: demolishes the neutral large city
      map.troop(2, Tank, 0, 5);      // GREEN 1: disbands
      map.rule(KRVCRuleSupplyCostsMoney, 1).rule(KRVCRuleStoring, 0).rule(KRVCRuleExperience, 1);
    });
    for (KRVCBuilding& b : world->getBuildings()) b.m_flags |= KRVCBuilding::SupplyLine;
    world->getGameStatus().m_clock = 0;
    platform::crtSrand(4321);
    world->getRandomPool().fill();
    world->environment().WriteHistory = 1;
  }

  void issue(int side, int troop, int code, int col, int row, int argument1 = 0, int argument2 = 0) {
    issuePlayerOrder(*world, side, troop, code, col, row, argument1, argument2);
  }
  // Each troop works from where it stands: the order's destination is its own hex.
  void script(int clock) {
    if (clock == 1) {
      issue(0, 0, KRVCActionPillbox, 3, 2);
      issue(0, 1, KRVCActionFire, 3, 3, (7 << 16) | KRVCGame::BuildingTarget);
      issue(0, 2, KRVCActionBridge, 6, 3, 7 | (3 << 16));
      issue(2, 0, KRVCActionDestroy, 3, 4, 4, 4);
    }
    if (clock == 3) issue(0, 3, KRVCActionSplit, 0, 0, 1 | (0 << 16), 20);
    if (clock == 5) issue(1, 0, KRVCActionChangeArms, 6, 2, 1);
    if (clock == 9) issue(2, 1, KRVCActionDisband, 0, 5);
    if (clock == 18) issue(0, 1, KRVCActionFire, 3, 3, (0 << 16) | KRVCGame::PillboxTarget);
  }
  void step() {
    ++world->getGameStatus().m_clock;
    world->getCommandQueue().flipSelector();
    KRVCWorldMinuteServices services(*world);
    world->getCommandQueue().applyOrders(*world, services, false);
    executor.runMinute(*world);
  }
  void runUntil(int last) {
    while (world->getGameStatus().m_clock < last) {
      script(world->getGameStatus().m_clock);
      step();
    }
  }
  std::string save(const std::string& name) {
    const std::string path = dir.file(name);
    EXPECT_TRUE(world->saveGame(path.c_str(), true, false)) << world->getLastFileError();
    return TempDir::readFile(path) + TempDir::readFile(path.substr(0, path.size() - 3) + "hst");
  }

  TempDir dir;
};

TEST_F(WorksGoldenTest, WorksAndMissilesRunAsScriptedAndResumeFromASaveByteForByte) {
  runUntil(12);
  const std::string middle = dir.file("middle.rkd");
  ASSERT_TRUE(world->saveGame(middle.c_str(), true, false)) << world->getLastFileError();
  runUntil(40);
  const std::string straight = save("straight.rkd");

  // What the run must show.
  EXPECT_EQ(world->getCell(3, 2).m_land, Pillbox);
  EXPECT_EQ(world->getCell(7, 3).m_land, Bridge);
  EXPECT_EQ(world->findBuildingAt(7, 3)->m_owner, 1);
  EXPECT_EQ(world->findBuildingAt(5, 4)->m_durability, 40 - 6);
  EXPECT_EQ(world->findBuildingAt(4, 4)->m_destroyed, 1);
  EXPECT_EQ(world->getTroop(0, 1).m_ammo[0], 0);
  EXPECT_EQ(world->getTroop(1, 0).m_pack, 1);
  EXPECT_EQ(world->getTroop(2, 1).m_inUse, 0);
  EXPECT_EQ(world->getTroop(0, 3).m_strength, 30);
  EXPECT_EQ(world->getPillboxes()[0].m_durability, 40 - 6);
  for (int kind : {KRVCHistoryPillbox, KRVCHistoryBridge, KRVCHistorySplit, KRVCHistoryArmsChange, KRVCHistoryDisband}) {
    EXPECT_EQ(countHistory(kind), 1) << kind;
  }
  EXPECT_EQ(countHistory(KRVCHistoryMissileLaunch), 2);

  world->clearGameData();
  ASSERT_TRUE(world->loadGame(middle.c_str(), false)) << world->getLastFileError();
  runUntil(40);
  EXPECT_EQ(save("resumed.rkd"), straight);
}

}  // namespace
