#include "tests/support/process_program.h"

#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <set>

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
