#include "platform/core/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/temp_dir.h"

namespace {

TEST(Paths, BackslashesAndCaseAreMappedToTheHostFile) {
  TempDir dir;
  ::mkdir((dir.path() + "Bmp").c_str(), 0755);
  TempDir::writeFile(dir.path() + "Bmp/Land.BMP", "x");
  std::string stored = platform::storedPath(dir.path()) + "bmp\\land.bmp";
  EXPECT_EQ(platform::hostPath(stored), dir.path() + "Bmp/Land.BMP");
}

TEST(Paths, MissingFilesKeepTheirWrittenName) {
  TempDir dir;
  std::string stored = platform::storedPath(dir.path()) + "save\\new.rkd";
  EXPECT_EQ(platform::hostPath(stored), dir.path() + "save/new.rkd");
}

TEST(Paths, JapaneseNamesBecomeUtf8) {
  TempDir dir;
  std::string stored = platform::storedPath(dir.path()) + "地図.krm";
  EXPECT_EQ(platform::hostPath(stored), dir.path() + reinterpret_cast<const char*>(u8"地図.krm"));
}

TEST(Paths, ModuleFileNameComesFromTheRunningProgramUnlessSet) {
  char buffer[260];
  DWORD n = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
  EXPECT_GT(n, 0u);
  EXPECT_NE(std::string(buffer).find("platform_core_tests"), std::string::npos);
  platform::setModuleFileNameForTesting("/opt/krv/game");
  EXPECT_EQ(GetModuleFileNameA(nullptr, buffer, 5), 4u);
  EXPECT_STREQ(buffer, "/opt");
  platform::setModuleFileNameForTesting("");
}

}  // namespace
