#include "platform/core/shell_open.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <string>

#include "platform/core/cp932.h"
#include "platform/core/paths.h"

extern char** environ;

std::string desktopTarget(const char* target) {
  if (target == nullptr) return {};
  return std::strstr(target, "://") ? std::string(target) : platform::hostPath(target);
}

bool openWithDesktop(const char* target) {
  if (target == nullptr || *target == 0) return false;
  // The target is one argument of xdg-open, never a shell command line.
  std::string argument = desktopTarget(target);
  char program[] = "xdg-open";
  char* argv[] = {program, argument.data(), nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, program, nullptr, nullptr, argv, environ) != 0) return false;
  // xdg-open hands the target over and ends at once; reaping it leaves no zombie behind.
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string desktopOpenFailure(const char* target) {
  return cp932::fromUtf8(desktopTarget(target)) + "\nを開くことができませんでした。";
}
