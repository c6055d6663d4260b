// The editor ends with status 0 on every way a user leaves it, freeing each object once: the
// program runs as a process of its own, so the exit-time destructors run (under the sanitizers
// in the test build).
#include <gtest/gtest.h>

#include <string>

#include "tests/support/process_program.h"

namespace {

// The driver's status; one that does not end in time is killed (-1).
int runDriver(const std::string& way) {
  return runProcessWithin({std::string(KRV_TEST_DIR) + "/editor_exit_driver", way, "--headless"}, std::chrono::minutes(2));
}

TEST(EditorExit, EveryWayOutEndsWithStatusZero) {
  // early-sigterm: the signal comes before the editor has any window to close; it used to be lost.
  for (const char* way : {"menu", "closebox", "sigterm", "early-sigterm"}) EXPECT_EQ(runDriver(way), 0) << way;
}

// SIGTERM ends the editor with an unsaved map without asking, also while the save question the
// close box brought up waits, or a yes/no box over a modal dialog (3: the question or box never
// came; 4: a save question came after the signal).
TEST(EditorExit, SigtermEndsAnUnsavedMapWithStatusZeroWithoutAsking) {
  for (const char* way : {"unsaved-sigterm", "unsaved-question", "unsaved-box"}) EXPECT_EQ(runDriver(way), 0) << way;
}

// Saving a map file under a chosen name leaves the work unsaved: the exit command still offers to
// keep an intermediate file (7: the save question came).
TEST(EditorExit, AMapJustSavedAsAMapFileStillOffersToKeepAnIntermediateFile) { EXPECT_EQ(runDriver("saved-map-menu"), 7); }

}  // namespace
