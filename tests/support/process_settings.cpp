/*
 * Hooks into GoogleTest to keep settings apart: an environment gives the process a module name in
 * its own folder before the first test, and a listener deletes a settings file as each test
 * starts. Both are only registered here and act once the tests run.
 */
#include "tests/support/process_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "platform/core/paths.h"
#include "tests/support/process_program.h"

namespace {

class ProcessSettingsFile : public ::testing::Environment {
 public:
  void SetUp() override {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return;
    // The tests of these programs read nothing from their program folder.
    platform::setModuleFileNameForTesting(platform::storedPath(processProgramPath("", self.filename().string())));
  }
  void TearDown() override { platform::setModuleFileNameForTesting(""); }
};

class SettingsRemovedAtTestStart : public ::testing::EmptyTestEventListener {
 public:
  explicit SettingsRemovedAtTestStart(std::string file) : m_file(std::move(file)) {}
  void OnTestStart(const ::testing::TestInfo&) override {
    // A file that is not there is the usual case and no error.
    std::error_code ignored;
    std::filesystem::remove(m_file, ignored);
  }

 private:
  std::string m_file;
};

}  // namespace

// GoogleTest owns and deletes what is registered. The constant result lets the call initialise a
// static variable.
bool useProcessSettingsFile() {
  ::testing::AddGlobalTestEnvironment(new ProcessSettingsFile);
  return true;
}

bool startEachTestWithoutSettings(const std::string& program) {
  ::testing::UnitTest::GetInstance()->listeners().Append(new SettingsRemovedAtTestStart(program + ".ini"));
  return true;
}
