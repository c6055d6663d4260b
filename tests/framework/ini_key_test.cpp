/*
 * Checks settings kept in an ini file beside the program, from working out the file's path to
 * reading and writing typed values. The fixture points the module name at a temporary folder, so
 * each key object resolves to game.ini there. Tests either write through the keys and compare the
 * raw file, or write the file by hand and read through the keys.
 */
#include "framework/base/ini_key.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/paths.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(IniKey, PathIsTheProgramsNameWithIniInTheSameFolder) {
  // Only a dot inside the last path component starts an extension, and only the last such dot
  // counts. So krv.d is left alone, map.editor.bin loses just .bin, and the leading dot of .game
  // is part of the name.
  struct Case {
    const char* program;
    const char* ini;
  } cases[] = {
      {"/opt/krv/game.exe", "/opt/krv/game.ini"},
      {"/opt/krv/game", "/opt/krv/game.ini"},
      {"/opt/krv.d/game", "/opt/krv.d/game.ini"},
      {"/opt/krv/map.editor.bin", "/opt/krv/map.editor.ini"},
      {"/opt/krv/.game", "/opt/krv/.game.ini"},
  };
  for (const auto& c : cases) EXPECT_EQ(iniPathForProgram(c.program), c.ini);
}

class IniKeyFile : public ::testing::Test {
 protected:
  TempDir dir;
  void SetUp() override { platform::setModuleFileNameForTesting(dir.file("game")); }
  // The module name is state of the whole process, so it must not go on pointing into this test's
  // folder.
  void TearDown() override { platform::setModuleFileNameForTesting(""); }
  std::string text() { return TempDir::readFile(dir.file("game.ini")); }
};

TEST_F(IniKeyFile, RoundTripsAsExactFileText) {
  qkCIniKey speed{"Environment", "Speed"};
  qkCIniKey sound{"Environment", "Sound"};
  qkCIniKey name{"Environment", "PlayerName"};
  speed.writeInt(-1);
  sound.writeBool(true);
  name.writeString("青軍");
  // The section header appears once, keys follow in the order they were first written, lines end
  // in CR LF and true is stored as 1.
  EXPECT_EQ(text(), "[Environment]\r\nSpeed=-1\r\nSound=1\r\nPlayerName=青軍\r\n");
  EXPECT_EQ(speed.readInt(5), -1);
  EXPECT_TRUE(sound.readBool(false));
  std::string value = "default";
  // The result is a length in bytes: two characters of two bytes each give 4.
  EXPECT_EQ(name.readString(value), 4);
  EXPECT_EQ(value, "青軍");
  sound.writeBool(false);
  // The default is the opposite of the stored value, so a read that fell back to it would be
  // noticed.
  EXPECT_FALSE(sound.readBool(true));
}

TEST_F(IniKeyFile, BooleansAreTrueOnlyForOneAndMissingKeysGiveDefaults) {
  TempDir::writeFile(dir.file("game.ini"), "[Environment]\nA=2\nB=1\nC=0\n");
  // A holds 2, which reads as false even with a default of true: the default serves only for a key
  // that is absent, such as D.
  struct Case {
    const char* key;
    bool defaultValue;
    bool expected;
  } cases[] = {{"A", true, false}, {"B", false, true}, {"C", true, false}, {"D", true, true}, {"D", false, false}};
  for (const auto& c : cases) EXPECT_EQ((qkCIniKey{"Environment", c.key}.readBool(c.defaultValue)), c.expected) << c.key;
  EXPECT_EQ((qkCIniKey{"Environment", "D"}.readInt(42)), 42);
  // The string passed in doubles as the default, so a missing key must leave it untouched.
  std::string kept = "previous";
  qkCIniKey{"Environment", "D"}.readString(kept);
  EXPECT_EQ(kept, "previous");
}

TEST_F(IniKeyFile, ReadStringKeepsAtMost1023Characters) {
  // The lengths lie on both sides of the limit: 1022 and 1023 come back whole, while 1024 and 1500
  // are both cut to 1023.
  for (int length : {1022, 1023, 1024, 1500}) {
    const std::string stored(static_cast<std::size_t>(length), 'x');
    qkCIniKey key{"Environment", "Long"};
    key.writeString(stored.c_str());
    std::string value;
    const int kept = std::min(length, 1023);
    EXPECT_EQ(key.readString(value), kept) << length;
    EXPECT_TRUE(value == stored.substr(0, static_cast<std::size_t>(kept))) << length;
  }
}

}  // namespace
