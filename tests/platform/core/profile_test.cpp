/*
 * Checks the private-profile calls against a file in a temporary directory: the bytes they write,
 * what they read from text edited by hand, and what they answer when the file, section or key is
 * missing. The fixture supplies the path and a string reader, while the number reads and the
 * writes call the functions directly. Comparing the whole file text shows changes to neighbouring
 * lines that reading back one key would miss.
 */
#include "platform/core/profile.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace {

class Profile : public ::testing::Test {
 protected:
  // Must stay above file, whose initialiser calls dir: members are initialised in the order of
  // declaration.
  TempDir dir;
  std::string file = dir.file("game.ini");
  std::string read(const char* section, const char* key, const char* def = "none") {
    char buffer[64];
    GetPrivateProfileStringA(section, key, def, buffer, sizeof buffer, file.c_str());
    return buffer;
  }
};

TEST_F(Profile, WritesKeepTheFileTextExact) {
  ASSERT_TRUE(WritePrivateProfileStringA("Environment", "Speed", "3", file.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringA("WindowInfo", "MainWindowPosLeft", "-1", file.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringA("Environment", "Sound", "1", file.c_str()));
  // Section and key match without regard to case, so the existing line takes the 4 and keeps its
  // own spelling.
  ASSERT_TRUE(WritePrivateProfileStringA("environment", "speed", "4", file.c_str()));
  EXPECT_EQ(TempDir::readFile(file),
            "[Environment]\r\nSpeed=4\r\nSound=1\r\n[WindowInfo]\r\nMainWindowPosLeft=-1\r\n");
  // A null value removes one key; a null key, in the next call, removes the section with its
  // header.
  ASSERT_TRUE(WritePrivateProfileStringA("Environment", "Speed", nullptr, file.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringA("WindowInfo", nullptr, nullptr, file.c_str()));
  EXPECT_EQ(TempDir::readFile(file), "[Environment]\r\nSound=1\r\n");
}

TEST_F(Profile, HandEditedFilesAreReadAsWritten) {
  TempDir::writeFile(file, "; comment\n[Environment]\n  Speed = 7 \nName=\"青軍\"\nBad=abc\n\n[Other]\nSpeed=9\n");
  EXPECT_EQ(GetPrivateProfileIntA("Environment", "Speed", 0, file.c_str()), 7u);
  EXPECT_EQ(read("Environment", "Name"), "青軍");
  // Bad is present, so its text counts as 0; the default 5 serves only for a missing key.
  EXPECT_EQ(GetPrivateProfileIntA("Environment", "Bad", 5, file.c_str()), 0u);
  EXPECT_EQ(read("Environment", "Missing"), "none");
  EXPECT_EQ(read("Missing", "Speed", "  x "), "x");
  // The new key goes before the blank line that ends its section, and the rewrite turns each LF
  // into CR LF.
  WritePrivateProfileStringA("Environment", "New", "1", file.c_str());
  EXPECT_EQ(TempDir::readFile(file),
            "; comment\r\n[Environment]\r\n  Speed = 7 \r\nName=\"青軍\"\r\nBad=abc\r\nNew=1\r\n\r\n[Other]\r\nSpeed=9\r\n");
}

TEST_F(Profile, MissingFileGivesDefaultsAndLongValuesAreCutWhole) {
  EXPECT_EQ(GetPrivateProfileIntA("S", "K", -1, file.c_str()), static_cast<UINT>(-1));
  WritePrivateProfileStringA("S", "K", "ああああ", file.c_str());
  char buffer[6];
  // Five bytes are left beside the terminator. Two characters of two bytes fill four, and the
  // fifth stays unused rather than take half a character.
  EXPECT_EQ(GetPrivateProfileStringA("S", "K", "", buffer, sizeof buffer, file.c_str()), 4u);
  EXPECT_EQ(std::string(buffer), "ああ");
}

}  // namespace
