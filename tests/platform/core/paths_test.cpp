/*
 * Checks how Windows-style paths reach the host's file system, in both name mapping and directory
 * searches. The file tests build real files in a temporary directory, turn its path into the
 * stored form with storedPath, and compare what hostPath or the search gives back.
 */
#include "platform/core/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/core/files.h"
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
  // Ties the test to its executable: the program's name must contain this text.
  EXPECT_NE(std::string(buffer).find("platform_core_tests"), std::string::npos);
  platform::setModuleFileNameForTesting("/opt/krv/game");
  // A buffer of 5 holds four characters and the terminator, and the returned length leaves the
  // terminator out.
  EXPECT_EQ(GetModuleFileNameA(nullptr, buffer, 5), 4u);
  EXPECT_STREQ(buffer, "/opt");
  platform::setModuleFileNameForTesting("");
}

TEST(Paths, SearchesListNamesInTheFileSystemsOrder) {
  // Players see their own music in this order, and the first entry found decides fileExists.
  TempDir dir;
  // Created out of order, so a search that returned creation order would fail; d.mid must be
  // dropped by the pattern.
  const std::vector<std::string> created = {"c.wav", "B.wav", "_x.wav", "a2.wav", "A1.wav", "b1.wav", "d.mid"};
  for (const std::string& name : created) TempDir::writeFile(dir.file(name), "x");
  std::vector<std::string> found;
  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileA((platform::storedPath(dir.path()) + "*.wav").c_str(), &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  // FindFirstFileA has already filled in the first entry, so it is stored before the next is
  // requested.
  do found.push_back(data.cFileName);
  while (FindNextFileA(search, &data));
  FindClose(search);
  // The order matches comparing upper-cased names: A1 comes before a2, and the underscore (0x5F)
  // follows Z (0x5A). Lower-casing would put _x.wav first.
  EXPECT_EQ(found, (std::vector<std::string>{"A1.wav", "a2.wav", "B.wav", "b1.wav", "c.wav", "_x.wav"}));
}

}  // namespace
