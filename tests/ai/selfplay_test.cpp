// A game of computer sides on the sample map, played headless: the sides buy troops at once, and
// the same seed gives the same game.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/core/paths.h"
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
  constexpr std::uint64_t kRecordedTrace = 16393848125305683600ull;
  int made = 0;
  const std::string log = play(7, made);
  trace.add(log);
  EXPECT_EQ(trace.value(), kRecordedTrace) << "trace " << trace.value();
}

TEST_F(SelfPlayTest, SampleMapGameInEveryStanceKeepsItsRecordedDecisions) {
  constexpr std::uint64_t kRecordedTrace = 4989835472899572127ull;
  mixedStances = true;
  int made = 0;
  const std::string log = play(7, made);
  trace.add(log);
  EXPECT_EQ(trace.value(), kRecordedTrace) << "trace " << trace.value();
}

}  // namespace
