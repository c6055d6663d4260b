// A scripted game on a fixture map run minute by minute as the clock runs it: orders enter through
// the submission point, the queue applies them, the executor steps the troops.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/executor/troop_executor.h"
#include "platform/core/crt_random.h"
#include "tests/support/temp_dir.h"
#include "tests/world/files/map_world_fixture.h"
#include "tests/engine/executor/executor_test_helpers.h"

namespace {

class GoldenRunTest : public MapWorldTest {
 protected:
  GoldenRunTest() {
    FakeSlot gun;
    gun.armed = true;
    gun.attack.fill(40);
    gun.damage = 6;
    tables.weapons[Tank].slots[0] = gun;
    tables.weapons[Tank].packs[0] = FakePack{.movePoints = 3, .fuel = 30};
    tables.weapons[Tank].flags = 0x0080;  // may occupy
    tables.weapons[Tank].productionTime = 4;
    tables.counts[0] = 3;
    tables.counts[5] = 2;
    KRVCMapBuilder map = threeSides();
    map.troop(0, Tank, 3, 3);
    map.troop(0, Tank, 3, 4);
    map.troop(2, Tank, 0, 2);
    EXPECT_TRUE(load(map));
    world->setRuleValue(5, 1);
    platform::crtSrand(1234);
    world->getRandomPool().fill();
  }

  void minute() {
    ++world->getGameStatus().m_clock;
    world->getCommandQueue().flipSelector();
    world->getCommandQueue().applyOrders(*world, *services, false);
    executor.runMinute(*world);
    if (fights) services->updateVisibility(*world);
  }
  void issue(int side, int troop, int code, int col, int row, int argument1 = 0, int argument2 = 0) {
    issuePlayerOrder(*world, side, troop, code, col, row, argument1, argument2);
  }
  // The scripted orders of the run, by game minute.
  void script(int clock) {
    if (clock == 1) {
      issue(0, 0, 2, 5, 1);             // BLUE's first tank drives north-east
      issue(0, 1, 10, 2, 4);            // the second takes GREEN's city
      issue(2, 0, 2, 0, 5);             // GREEN's tank withdraws south
    }
    if (clock == 12) issue(0, 0, 8, 6, 2, 6, 2);  // then mends RED's city (an ally's building)
    if (fights && clock == 2) {
      // BLUE's second tank turns on GREEN's withdrawing tank; GREEN's stands to intercept.
      const KRVCTroop& blue = world->getTroop(0, 1);
      issue(0, 1, 5, blue.m_col, blue.m_row, (0 << 16) | 2);
    }
    if (clock == 6) {
      const int made = addTestTroop(*world, 0, Tank, 50, 1, 1);
      KRVCTroop& t = world->getTroop(0, made);
      t.m_actionState = 24;
    }
  }
  void runUntil(int last) {
    while (world->getGameStatus().m_clock < last) {
      script(world->getGameStatus().m_clock);
      minute();
    }
  }
  // FNV-1a over what the run changes: troop records, buildings, history and the clock.
  std::uint64_t digest() const {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&](const void* data, std::size_t n) {
      const auto* p = static_cast<const std::uint8_t*>(data);
      for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    };
    for (int side = 0; side < KRVCGame::kCountries; ++side) {
      for (int i = 0; i < world->getTroopCount(side); ++i) {
        const KRVCTroop& t = world->getTroop(side, i);
        const std::uint8_t head[] = {t.m_inUse, t.m_strength, t.m_col, t.m_row, t.m_actionState,
                                     static_cast<std::uint8_t>(t.m_fuel), static_cast<std::uint8_t>(t.m_countdown),
                                     static_cast<std::uint8_t>(t.m_command.code)};
        mix(head, sizeof head);
      }
    }
    for (const KRVCBuilding& b : world->getBuildings()) {
      const std::uint8_t fields[] = {b.m_owner, b.m_durability, b.m_occupation};
      mix(fields, sizeof fields);
    }
    const int events = world->getHistoryCount();
    for (int i = 0; i < events; ++i) {
      const KRVCHistoryEvent e = world->getHistoryEntry(i);
      const std::uint32_t fields[] = {e.kind, e.minute, e.col, e.row, e.side0, e.valueA};
      mix(fields, sizeof fields);
    }
    mix(&world->getGameStatus().m_clock, sizeof(std::int32_t));
    return h;
  }

  // Arms every tank and lets the sides see each other, so that troops fight.
  void armTanks() {
    fights = true;
    world->setRuleValue(KRVCRuleExperience, 1);
    world->setRuleValue(KRVCRuleCriticalHit, 1);
    for (int side = 0; side < KRVCGame::kCountries; ++side)
      for (int i = 0; i < world->getTroopCount(side); ++i) world->getTroop(side, i).m_ammo[0] = 20;
    services->updateVisibility(*world);
  }

  bool fights = false;
  std::unique_ptr<KRVCWorldMinuteServices> services = std::make_unique<KRVCWorldMinuteServices>(*world);
  KRVCWorldTroopExecutor executor;
  TempDir dir;
};

TEST_F(GoldenRunTest, TroopsMoveOccupyAndAreProducedAsRecorded) {
  runUntil(40);
  // What the run must show, before the digest pins every detail.
  const KRVCTroop& mover = world->getTroop(0, 0);
  EXPECT_EQ(world->findBuildingAt(2, 4)->m_owner, 1);
  EXPECT_EQ(world->getTroop(2, 0).m_row, 5);
  EXPECT_EQ(world->getTroop(0, 3).m_actionState, 0);
  EXPECT_TRUE(world->isHexLayerTaken(1, 1, 2));
  EXPECT_LT(mover.m_fuel, 30);
  EXPECT_EQ(digest(), 0xe7ef3d026b8103deull) << std::hex << digest();
}

TEST_F(GoldenRunTest, SaveLoadAndContinueGiveTheSameBytes) {
  world->environment().WriteHistory = 1;  // the history file goes beside the saved game
  runUntil(15);
  const std::string middle = dir.file("middle.rkd");
  ASSERT_TRUE(world->saveGame(middle.c_str(), true, false)) << world->getLastFileError();
  runUntil(40);
  const std::string straight = dir.file("straight.rkd");
  ASSERT_TRUE(world->saveGame(straight.c_str(), true, false));
  const std::uint64_t straightDigest = digest();

  world->clearGameData();
  ASSERT_TRUE(world->loadGame(middle.c_str(), false)) << world->getLastFileError();
  runUntil(40);
  const std::string resumed = dir.file("resumed.rkd");
  ASSERT_TRUE(world->saveGame(resumed.c_str(), true, false));
  EXPECT_EQ(digest(), straightDigest);
  EXPECT_EQ(TempDir::readFile(resumed), TempDir::readFile(straight));
}

TEST_F(GoldenRunTest, FightsRunTheSameFromTheSameSeedAndAcrossASave) {
  world->environment().WriteHistory = 1;
  armTanks();
  runUntil(15);
  const std::string middle = dir.file("middle.rkd");
  ASSERT_TRUE(world->saveGame(middle.c_str(), true, false)) << world->getLastFileError();
  runUntil(60);
  // The fight took place: BLUE's attacker met GREEN's tank and both kept a record of it.
  int battles = 0;
  for (int i = 0; i < world->getHistoryCount(); ++i) battles += world->getHistoryEntry(i).kind == KRVCHistoryBattle;
  EXPECT_GT(battles, 0);
  const bool fought = world->getTroop(2, 0).m_strength < 50 || world->getTroop(2, 0).m_inUse == 0;
  EXPECT_TRUE(fought);
  const std::string straight = dir.file("straight.rkd");
  ASSERT_TRUE(world->saveGame(straight.c_str(), true, false));
  const std::uint64_t straightDigest = digest();

  // Save, load and continue.
  world->clearGameData();
  ASSERT_TRUE(world->loadGame(middle.c_str(), false)) << world->getLastFileError();
  runUntil(60);
  const std::string resumed = dir.file("resumed.rkd");
  ASSERT_TRUE(world->saveGame(resumed.c_str(), true, false));
  EXPECT_EQ(digest(), straightDigest);
  EXPECT_TRUE(TempDir::readFile(resumed) == TempDir::readFile(straight));

  // The same map, seed and orders from the start once more, in a new world.
  services.reset();
  world.reset();
  world = std::make_unique<KRVCGame>(tables, settings);
  services = std::make_unique<KRVCWorldMinuteServices>(*world);
  world->environment().WriteHistory = 1;
  KRVCMapBuilder map = threeSides();
  map.troop(0, Tank, 3, 3);
  map.troop(0, Tank, 3, 4);
  map.troop(2, Tank, 0, 2);
  ASSERT_TRUE(load(map));
  world->setRuleValue(5, 1);
  platform::crtSrand(1234);
  world->getRandomPool().fill();
  armTanks();
  runUntil(60);
  const std::string again = dir.file("again.rkd");
  ASSERT_TRUE(world->saveGame(again.c_str(), true, false));
  EXPECT_EQ(digest(), straightDigest);
  EXPECT_TRUE(TempDir::readFile(again) == TempDir::readFile(straight));
}

}  // namespace
