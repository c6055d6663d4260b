// The game closed from outside (SIGTERM) while the box reporting its missing logo movie is up ends
// with status 0, freeing each object once: it runs as a process of its own, so the exit-time
// destructors run too (under the sanitizers in the test build).
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/process_program.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The program folder as links to the real one's files, all but the logo movie.
void linkProgramFolderWithoutLogo(const fs::path& from, const fs::path& to) {
  for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
    if (entry.path().filename() == "Logo.avi") continue;
    fs::create_symlink(entry.path(), to / entry.path().filename());
  }
}

TEST(OpeningExit, SigtermWhileTheMissingLogoIsReportedEndsWithStatusZero) {
  TempDir folder;
  linkProgramFolderWithoutLogo(KRV_BIN_DIR, folder.file(""));
  ASSERT_FALSE(fs::exists(folder.file("Logo.avi")));
  std::string program = std::string(KRV_TEST_DIR) + "/opening_exit_driver";
  std::string where = folder.path().substr(0, folder.path().size() - 1);
  std::vector<char*> arguments{program.data(), where.data(), const_cast<char*>("--headless"), nullptr};
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, program.c_str(), nullptr, nullptr, arguments.data(), environ), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_FALSE(WIFSIGNALED(status)) << "signal " << WTERMSIG(status);
  // 3: the program ended before the box was seen.
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Nobody clicks: the logo and the opening movie end by themselves and the title hands over to the
// game layout. A movie whose end never reached its dialog held the opening up until a click.
TEST(OpeningUntouched, MoviesEndByThemselvesAndTheGameLayoutFollows) {
  const std::string program = std::string(KRV_TEST_DIR) + "/opening_untouched_driver";
  // 3: no layout within the driver's own time.
  EXPECT_EQ(runProcessWithin({program, "--headless"}, std::chrono::seconds(240)), 0);
}

// SIGTERM taken while the program starts, before it has any window to close, still ends it, with
// status 0: it used to be lost, and the program ran on.
TEST(OpeningExit, SigtermBeforeAnyWindowEndsTheProgramWithStatusZero) {
  const std::string program = std::string(KRV_TEST_DIR) + "/early_sigterm_driver";
  // -1: still running at the end of the time; 3: the signal never reached the program.
  EXPECT_EQ(runProcessWithin({program, "--headless"}, std::chrono::seconds(90)), 0);
}

// Enter, Escape, Space or a click at every stage of the start-up (the logo, the opening movie, the
// moment it ends, the title, the layout being made) leaves the way to the game layout open, and
// SIGTERM then ends the program with status 0. Escape and Enter on the opening used to destroy it
// without handing over: a blank screen for ever, and a main window holding its freed address.
TEST(OpeningKeys, EveryStageLeadsToTheShownLayoutAndSigtermEndsWithStatusZero) {
  const std::string program = std::string(KRV_TEST_DIR) + "/opening_keys_driver";
  for (const char* key : {"escape", "enter", "space", "click"}) {
    // 3: the opening went without handing over; 4: the layout was not shown; 5: a stage never came.
    EXPECT_EQ(runProcessWithin({program, key, "--headless"}, std::chrono::seconds(240)), 0) << key;
  }
}

// Alt+F4 on the title closes the program, with status 0, instead of destroying the opening alone.
TEST(OpeningKeys, AltF4OnTheTitleEndsTheProgramWithStatusZero) {
  const std::string program = std::string(KRV_TEST_DIR) + "/opening_keys_driver";
  // 6: the program went on to the layout, or did not end.
  EXPECT_EQ(runProcessWithin({program, "altf4", "--headless"}, std::chrono::seconds(240)), 0);
}

}  // namespace
