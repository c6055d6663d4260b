// SIGTERM ends the game with status 0 and without a question, whatever the player has open: an
// unsaved game running, the save question the close box brought up, a modal dialog. The game runs
// as a process of its own, so the exit-time destructors run too (under the sanitizers in the test
// build); one that does not end in time is killed (-1) and fails. The driver's lines on standard
// error, in the test's output, tell whether the signal had gone by then and how long each end took.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/process_program.h"

namespace {

// Four minutes, within the test's own limit of five: on a busy machine the game took up to a minute
// and a half to come to a fight's scene before the signal.
int runDriver(const std::string& moment) {
  return runProcessWithin({std::string(KRV_TEST_DIR) + "/game_exit_driver", moment, "--headless"}, std::chrono::minutes(4));
}

// Each moment is a test of its own, named after it: every run starts the whole game under the
// sanitizers, and on a busy two-core machine a handful of them in one test came near the test's time
// limit.
std::string momentName(const ::testing::TestParamInfo<const char*>& info) { return info.param; }

// 3: the moment never came (the close box did not ask); 4: a save question came after the signal.
class SigtermWhateverIsOpen : public ::testing::TestWithParam<const char*> {};
TEST_P(SigtermWhateverIsOpen, EndsAnUnsavedGameWithStatusZeroWithoutAsking) { EXPECT_EQ(runDriver(GetParam()), 0); }
INSTANTIATE_TEST_SUITE_P(GameExit, SigtermWhateverIsOpen,
                         ::testing::Values("running", "question", "dialog", "menu", "conditions"), momentName);

// A close that goes ahead while the condition settings of a new game stay up, a side's anthem
// playing from them, alone or under the rule settings: the windows that still reach the sound
// engines go before the engines do.
class CloseAheadOfTheConditions : public ::testing::TestWithParam<const char*> {};
TEST_P(CloseAheadOfTheConditions, EndsWithStatusZero) { EXPECT_EQ(runDriver(GetParam()), 0); }
INSTANTIATE_TEST_SUITE_P(GameExit, CloseAheadOfTheConditions, ::testing::Values("anthem", "anthem_rules"), momentName);

// The same while the clock waits on what it shows the player: a fight's battle scene, its result
// window, the choice of weapons before it, the income report.
class SigtermWhileTheClockWaits : public ::testing::TestWithParam<const char*> {};
TEST_P(SigtermWhileTheClockWaits, EndsTheGameWithStatusZero) { EXPECT_EQ(runDriver(GetParam()), 0); }
INSTANTIATE_TEST_SUITE_P(GameExit, SigtermWhileTheClockWaits, ::testing::Values("battle", "result", "weapons", "income"),
                         momentName);

}  // namespace
