#include "tests/support/process_program.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

extern char** environ;

namespace {

void removeSettings(const std::string& program) {
  std::error_code ignored;
  std::filesystem::remove(program + ".ini", ignored);
}

class ProcessPrograms {
 public:
  ~ProcessPrograms() {
    for (const std::string& program : m_programs) removeSettings(program);
  }
  std::string add(const std::string& program) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_programs.insert(program).second) removeSettings(program);
    return program;
  }

 private:
  std::mutex m_mutex;
  std::set<std::string> m_programs;
};

}  // namespace

std::string processProgramPath(const std::string& folder, const std::string& name) {
  static ProcessPrograms programs;
  return programs.add(folder + "/" + name + "_" + std::to_string(getpid()));
}

int runProcessWithin(const std::vector<std::string>& arguments, std::chrono::seconds allowed) {
  if (arguments.empty()) return -2;
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -2;
  const auto deadline = std::chrono::steady_clock::now() + allowed;
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (WIFSIGNALED(status)) return 1000 + WTERMSIG(status);
  return WEXITSTATUS(status);
}
