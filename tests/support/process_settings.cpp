#include "tests/support/process_settings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/paths.h"
#include "tests/support/process_program.h"

namespace {

class ProcessSettingsFile : public ::testing::Environment {
 public:
  void SetUp() override {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return;
    platform::setModuleFileNameForTesting(
        platform::storedPath(processProgramPath(self.parent_path().string(), self.filename().string())));
  }
  void TearDown() override { platform::setModuleFileNameForTesting(""); }
};

}  // namespace

bool useProcessSettingsFile() {
  ::testing::AddGlobalTestEnvironment(new ProcessSettingsFile);
  return true;
}
