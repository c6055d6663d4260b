/*
 * Checks the small data tables: action counts, anthem list, checksums, environment settings and
 * name lists. Most tests write a short file into a temporary folder, load it and check what
 * replaces missing or odd values. The environment test also redirects the module file name, which
 * is shared by the process, and puts it back at its end.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/base/error.h"
#include "platform/core/paths.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/temp_dir.h"
#include "world/data/action_counts.h"
#include "world/data/anthem_list.h"
#include "world/data/checksum.h"
#include "world/data/environment.h"
#include "world/data/names.h"

namespace {

// The binary gcnt.dat holds 15 counts of two bytes, low byte first. In the second case 70000 keeps
// its low 16 bits, 70000 - 65536 = 4464.
TEST(ActionCounts, FromDatTextOrDefaults) {
  struct Case {
    std::string dat;   // "" = no gcnt.dat
    std::string text;  // "" = no gcnt.txt
    int first, last;
  } cases[] = {
      {"", "", 10, 10},
      {"", "占領カウント=5\r\nCOM生産間隔(分)=70000\r\nその他=3\r\n", 5, 70000 & 0xFFFF},
      {std::string("\x07\x00\x01\x00\x02\x00\x03\x00\x04\x00", 10), "", 7, 10},  // short file: the rest stay 10
  };
  for (const auto& c : cases) {
    TempDir dir;
    if (!c.dat.empty()) TempDir::writeFile(dir.file("gcnt.dat"), c.dat);
    if (!c.text.empty()) TempDir::writeFile(dir.file("gcnt.txt"), c.text);
    KRVCActionCounts counts(dir.file("gcnt.dat").c_str());
    EXPECT_EQ(counts.getCount(KRVCCountOccupy), c.first);
    EXPECT_EQ(counts.getCount(KRVCCountComputerProductionInterval), static_cast<std::int16_t>(c.last));
    // Without a gcnt.dat the constructor writes a full one of 30 bytes; an existing short one
    // keeps its 10 bytes.
    EXPECT_EQ(TempDir::readFile(dir.file("gcnt.dat")).size(), c.dat.empty() ? 30u : c.dat.size());
  }
}

// The file can be neither read nor created here, so the counts fall back to the default 10 and the
// failure is only reported by writeFailed.
TEST(ActionCounts, UnwritableFolderKeepsTheCountsInMemory) {
  KRVCActionCounts counts("/nonexistent-folder/gcnt.dat");
  EXPECT_TRUE(counts.writeFailed());
  EXPECT_EQ(counts.getCount(KRVCCountRepair), 10);
}

// The line for 赤 has three fields and is skipped, so the file of 緑 moves up to index 1. Lowering
// byte by byte would turn the trail byte 0x41 into 0x61 and change the character.
TEST(Anthems, TwoFieldLinesOnlyWithLowerCaseFileNames) {
  TempDir dir;
  TempDir::writeFile(dir.file("anthem.lst"), "青,bgm\\Blue.WAV\r\n赤,a,b\r\n緑,bgm\\\x83\x41Green.wav\n");
  KRVCAnthemList list;
  list.loadAnthems(dir.file("anthem.lst").c_str());
  ASSERT_EQ(list.files().size(), 2u);
  EXPECT_EQ(list.files()[0], "bgm\\blue.wav");
  EXPECT_EQ(list.files()[1], "bgm\\\x83\x41green.wav");  // the trail byte 'A' of a double-byte character stays
  std::string file;
  list.getAnthemFile(99, file);
  EXPECT_EQ(file, list.files()[1]);
  EXPECT_TRUE(list.isAnthemFile("bgm\\blue.wav"));
  KRVCAnthemList empty;
  empty.loadAnthems(dir.file("none.lst").c_str());
  // An empty list still gives a file name, the default Japan1.wav.
  empty.getAnthemFile(0, file);
  EXPECT_EQ(file, "Japan1.wav");
}

// The last argument picks elements of 1, 2 or 4 bytes. Seven bytes hold three 2-byte elements,
// using 6 bytes, or one 4-byte element, using 4, hence the shorter lengths compared against.
TEST(Checksums, WeightedSumsAndUnreadableFiles) {
  const std::uint8_t bytes[7] = {1, 2, 3, 4, 5, 6, 7};
  // Every element counts, a remainder shorter than an element does not.
  EXPECT_NE(computeWeightedSum(bytes, 7, 0), computeWeightedSum(bytes, 6, 0));
  EXPECT_EQ(computeWeightedSum(bytes, 7, 1), computeWeightedSum(bytes, 6, 1));
  EXPECT_EQ(computeWeightedSum(bytes, 7, 2), computeWeightedSum(bytes, 4, 2));
  const std::uint8_t swapped[7] = {2, 1, 3, 4, 5, 6, 7};
  // The same bytes in another order must give another sum, which a plain sum would not.
  EXPECT_NE(computeWeightedSum(bytes, 7, 0), computeWeightedSum(swapped, 7, 0));
  MessageBoxRecorder boxes;
  KRVCChecksumTriple triple{1, 2, 3};
  EXPECT_FALSE(computeDataFileChecksums("/nonexistent/gcnt.dat", triple));
  EXPECT_EQ(triple.words, 2);
  EXPECT_EQ(boxes.boxes().size(), 1u);
}

TEST(Environment, ReadsHeldKeysAndWritesEveryOneBack) {
  TempDir dir;
  // The settings file is found from the module name, so "game" leads to game.ini in the temporary
  // folder.
  platform::setModuleFileNameForTesting(dir.file("game"));
  TempDir::writeFile(dir.file("game.ini"), "[Environment]\r\nShowFight=2\r\nSelArmsKind=300\r\nIntervalChime=0\r\n");
  KRVCEnvironment env;
  env.read();
  EXPECT_EQ(env.ShowFight, 0);  // only exactly 1 is true, whatever the default
  // 300 keeps its low byte, 300 - 256 = 44, and that value is what write stores.
  EXPECT_EQ(env.SelArmsKind, 44);
  EXPECT_EQ(env.IntervalChime, 6);
  EXPECT_EQ(env.ShowUnitIcon, 1);
  env.write();
  std::string ini = TempDir::readFile(dir.file("game.ini"));
  EXPECT_NE(ini.find("SelArmsKind=44"), std::string::npos);
  EXPECT_NE(ini.find("HEL=0"), std::string::npos);
  EXPECT_NE(ini.find("GameSpeed=4"), std::string::npos);
  EXPECT_EQ(readAutoSaveInterval(), 360);
  EXPECT_STREQ(kEnvironmentKeyNames[0], "Environment");
  // A name left set would make later tests in the same process look in a folder that is gone.
  platform::setModuleFileNameForTesting("");
}

TEST(Names, EnumerationsMatchExactlyOrGiveZero) {
  EXPECT_EQ(findNameIndex(kUnitClassNames, "特殊潜航艇"), 56);
  EXPECT_EQ(findNameIndex(kMoveTypeNames, "ホバークラフト"), 17);
  EXPECT_EQ(findNameIndex(kMoveTypeNames, "歩兵"), 0);  // a prefix of "歩兵A" is no match
  EXPECT_EQ(findCarryClassBit("歩兵"), 0x02);
  EXPECT_EQ(findCarryClassBit("車"), 0);
  EXPECT_STREQ(getActionName(19), "ﾄｰﾁｶ設営");
  // In a COLORREF the low byte is red, so this is red 0xE0 without green or blue; the top byte 2
  // marks a palette-relative colour.
  EXPECT_EQ(getCountryColor(2).toColorRef(), 0x020000E0u);
}

}  // namespace
