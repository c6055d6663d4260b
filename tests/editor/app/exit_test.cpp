// The editor ends with status 0 on every way a user leaves it, freeing each object once: the
// program runs as a process of its own, so the exit-time destructors run (under the sanitizers
// in the test build).
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

namespace {

int runDriver(const std::string& way) {
  std::string program = std::string(KRV_TEST_DIR) + "/editor_exit_driver";
  std::vector<char*> arguments{program.data(), const_cast<char*>(way.c_str()), const_cast<char*>("--headless"), nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, program.c_str(), nullptr, nullptr, arguments.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  if (WIFSIGNALED(status)) return 1000 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

TEST(EditorExit, EveryWayOutEndsWithStatusZero) {
  for (const char* way : {"menu", "closebox", "sigterm"}) EXPECT_EQ(runDriver(way), 0) << way;
}

}  // namespace
