// What the clock does only between two minutes: the computer players' hold and the autosave of a
// resume.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/clock/game_thread.h"
#include "engine/clock/tick_thread.h"
#include "platform/core/paths.h"
#include "tests/support/temp_dir.h"
#include "tests/world/files/map_world_fixture.h"
#include "world/data/data_path.h"

namespace {

class BetweenMinutesTest : public MapWorldTest {
 protected:
  void SetUp() override {
    KRVCMapBuilder map = threeSides();
    ASSERT_TRUE(load(map));
    thread = std::make_unique<KRVCGameThread>(*world, KRVCEnginePorts{});
  }
  std::unique_ptr<KRVCGameThread> thread;
};

TEST_F(BetweenMinutesTest, TheComputerPlayersHoldIsTakenBeforeTheyAreWoken) {
  // The think thread has not run: the hold is already in place when the wake is posted.
  thread->tickThread().wake();  // as a run's start does: the single-player bits may hold
  ASSERT_EQ(thread->tickThread().getHoldBits() & 2, 0);
  thread->wakeComputerPlayers();
  EXPECT_EQ(thread->tickThread().getHoldBits() & 2, 2);
}

TEST_F(BetweenMinutesTest, AResumeWhileAMinuteRunsDoesNotWriteTheAutosave) {
  // The program runs from a folder of its own, with the autosave folder made.
  TempDir dir;
  const std::string previous = platform::moduleFileName();
  platform::setModuleFileNameForTesting(platform::storedPath(dir.file("game")));
  const std::filesystem::path file = platform::hostPath(makeDataPath("save\\autosave\\userend.rkd"));
  std::filesystem::create_directories(file.parent_path());
  world->environment().AutoSave = 1;
  world->setCommandPaused(true);
  ASSERT_FALSE(thread->isWaiting());  // the clock is not between two minutes
  thread->resumeClock();
  EXPECT_FALSE(world->isCommandPaused());
  EXPECT_FALSE(std::filesystem::exists(file));
  platform::setModuleFileNameForTesting(previous);
}

}  // namespace
