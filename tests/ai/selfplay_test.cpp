// A game of computer sides on the sample map, played headless: the sides buy troops at once, and
// the same seed gives the same game.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <random>
#include <string>

#include "platform/core/crt_random.h"
#include "platform/core/paths.h"
#include "engine/combat/combat_values.h"
#include "tests/ai/decision_trace.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/temp_dir.h"
#include "tools/selfplay/headless_match.h"
#include "world/model/game.h"

namespace {

const std::string kBin = KRV_BIN_DIR;
constexpr int kMinutes = 60;

class SelfPlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"land.dat", "warm.dat", "weapon.dat", "producttype.dat", "class0.rul", "class1.rul",
                             "class2.rul", "gcnt.txt", "anthem.lst"})
      std::filesystem::copy_file(kBin + "/" + name, dir.file(name));
    std::filesystem::create_directories(dir.file("map"));
    std::filesystem::copy_file(kBin + "/map/sample.krm", dir.file("map/sample.krm"));
    platform::setModuleFileNameForTesting(platform::storedPath(dir.file("game")));
  }

  // The digest after each of the first minutes, and the troops' places at the end; the troops'
  // orders and tasks minute by minute go to the trace. With mixedStances every troop is given a
  // stance by its side and index before each minute, so that every stance's chain is played.
  std::string play(unsigned int seed, int& madeBySideZero) {
    trace = DecisionTrace();
    KRVCSettingsStore settings;
    KRVCGame world(std::string(), settings);
    std::string error;
    EXPECT_TRUE(startComputerMatch(world, platform::storedPath(dir.file("map/sample.krm")), 3, seed, 30, error)) << error;
    KRVCHeadlessMatch match(world);
    std::string log;
    for (int minute = 0; minute < kMinutes; ++minute) {
      for (int s = 0; mixedStances && s < KRVCGame::kCountries; ++s)
        for (int i = 0; i < world.getTroopCount(s); ++i) world.getTroop(s, i).m_strategy = static_cast<std::uint8_t>((s + i) % 7);
      match.playMinute();
      log += match.digest();
      trace.addTroops(world);
    }
    for (int s = 0; s < KRVCGame::kCountries; ++s) {
      for (int i = 0; i < world.getTroopCount(s); ++i) {
        const KRVCTroop& t = world.getTroop(s, i);
        if (t.m_inUse == 1) log += std::to_string(t.m_col) + "," + std::to_string(t.m_row) + " ";
      }
    }
    madeBySideZero = world.getCountry(0).m_unitsProduced;
    world.resetGame();
    return log;
  }

  // Plays the minutes of a started match; the C library generator is reseeded first, as a program
  // that loads a game starts it from its own seed.
  static std::string playOn(KRVCGame& world, KRVCHeadlessMatch& match, int minutes) {
    platform::crtSrand(99);
    for (int minute = 0; minute < minutes; ++minute) match.playMinute();
    return match.digest() + std::to_string(world.getGameStatus().m_clock);
  }

  TempDir dir;
  MessageBoxRecorder boxes;
  DecisionTrace trace;
  bool mixedStances = false;
};

TEST_F(SelfPlayTest, ComputerSidesBuyAndTheSameSeedGivesTheSameGame) {
  int madeFirst = 0;
  int madeSecond = 0;
  const std::string first = play(7, madeFirst);
  const std::string second = play(7, madeSecond);
  EXPECT_GT(madeFirst, 0);
  EXPECT_EQ(first, second);
  int madeOther = 0;
  EXPECT_NE(play(8, madeOther), first);
  EXPECT_TRUE(boxes.boxes().empty());
}

// The decisions of that game pinned: making the computer players faster must not change one of them.
TEST_F(SelfPlayTest, SampleMapGameKeepsItsRecordedDecisions) {
  constexpr std::uint64_t kRecordedTrace = 13392297795764706100ull;
  int made = 0;
  const std::string log = play(7, made);
  trace.add(log);
  EXPECT_EQ(trace.value(), kRecordedTrace) << "trace " << trace.value();
}

TEST_F(SelfPlayTest, SampleMapGameInEveryStanceKeepsItsRecordedDecisions) {
  constexpr std::uint64_t kRecordedTrace = 4331929787108197032ull;
  mixedStances = true;
  int made = 0;
  const std::string log = play(7, made);
  trace.add(log);
  EXPECT_EQ(trace.value(), kRecordedTrace) << "trace " << trace.value();
}

// A game saved between two minutes and loaded into a fresh world, with fresh computer players, goes
// on as the game that was not saved: the players keep nothing that the saved game does not hold.
TEST_F(SelfPlayTest, ASavedGameLoadedAgainGoesOnAsTheGameThatWentStraightOn) {
  constexpr int kBefore = 90;
  constexpr int kAfter = 150;
  const std::string saved = dir.file("middle.rkd");
  std::string atSave, straight;
  {
    KRVCSettingsStore settings;
    KRVCGame world(std::string(), settings);
    std::string error;
    ASSERT_TRUE(startComputerMatch(world, platform::storedPath(dir.file("map/sample.krm")), 3, 7, 30, error)) << error;
    KRVCHeadlessMatch match(world);
    atSave = playOn(world, match, kBefore);
    ASSERT_LT(match.winner(), 0) << "decided before the save";
    // The clock thread keeps the pool's cursor in the status before a game is saved.
    KRVCGameStatus& status = world.getGameStatus();
    status.m_randomCursor[0] = world.getRandomPool().getPosition(0);
    status.m_randomCursor[1] = world.getRandomPool().getPermutation(0);
    ASSERT_TRUE(world.saveGame(platform::storedPath(saved).c_str(), false, false)) << world.getLastFileError();
    straight = playOn(world, match, kAfter);
    world.resetGame();
  }
  KRVCSettingsStore settings;
  KRVCGame world(std::string(), settings);
  installCombatRules(world);
  ASSERT_TRUE(world.loadGame(platform::storedPath(saved).c_str(), false)) << world.getLastFileError();
  world.startGame(true);
  world.setLocalCountry(-1);
  const KRVCGameStatus& status = world.getGameStatus();
  world.getRandomPool().setCursor(0, status.m_randomCursor[0], status.m_randomCursor[1]);
  KRVCHeadlessMatch match(world);
  EXPECT_EQ(playOn(world, match, kAfter), straight);
  // The minutes after the save changed the world.
  EXPECT_NE(straight.substr(0, straight.rfind('\n')), atSave.substr(0, atSave.rfind('\n')));
  world.resetGame();
}


// A saved game holds the computer players' words of every troop as they were written, and a file
// may hold any value there: troop and building numbers past the lists, hexes off the map, unknown
// kinds. Each pass must read them as stale plans, not as indices or hexes, and the game must go on.
TEST_F(SelfPlayTest, PassesOverTroopsWhosePlanWordsHoldAnyValue) {
  KRVCSettingsStore settings;
  KRVCGame world(std::string(), settings);
  std::string error;
  ASSERT_TRUE(startComputerMatch(world, platform::storedPath(dir.file("map/sample.krm")), 3, 7, 30, error)) << error;
  KRVCHeadlessMatch match(world);
  for (int minute = 0; minute < 20; ++minute) match.playMinute();
  std::mt19937 random(5);
  const std::uint16_t picks[] = {0, 1, 2, 7, 8, 9, 99, 255, 256, 999, 1000, 1001, 0x7FFF, 0x8000, 0xFFFE, 0xFFFF};
  auto any = [&] {
    return random() % 2 == 0 ? picks[random() % std::size(picks)] : static_cast<std::uint16_t>(random());
  };
  int scrambled = 0;
  int ordered = 0;
  for (int round = 0; round < 4; ++round) {
    for (int s = 0; s < KRVCGame::kCountries; ++s) {
      for (int i = 0; i < world.getTroopCount(s); ++i) {
        KRVCTroop& t = world.getTroop(s, i);
        if (t.m_inUse != 1) continue;
        t.aiTask = KRVCAiTask{static_cast<std::uint16_t>(random() % 40), any(), any(), any()};
        const std::uint16_t events[] = {0, 17, 22, 23, any()};
        t.aiEvent = KRVCAiEvent{events[random() % std::size(events)], any()};
        t.deployMemo = KRVCDeployMemo{static_cast<std::uint16_t>(random() % 2 == 0 ? 12 : any()), any(), any(), any()};
        t.m_strategy = static_cast<std::uint8_t>(random() % 9);
        ++scrambled;
      }
    }
    for (int minute = 0; minute < 10; ++minute) {
      match.playMinute();
      // The orders the passes of the minute submitted wait in the queue's filling list.
      KRVCCommandQueue& queue = world.getCommandQueue();
      for (int k = 0; k < queue.getCount(queue.fillingList()); ++k) {
        const KRVCQueuedCommand& e = queue.getEntry(queue.fillingList(), k);
        EXPECT_TRUE(world.isOnMap(e.order.targetCol, e.order.targetRow))
            << "side " << e.side << " troop " << e.troop << " order " << e.order.code << " at " << e.order.targetCol << ","
            << e.order.targetRow;
        ++ordered;
      }
    }
  }
  EXPECT_GT(scrambled, 100);
  EXPECT_GT(ordered, 30);
  EXPECT_TRUE(boxes.boxes().empty());
  world.resetGame();
}

}  // namespace
