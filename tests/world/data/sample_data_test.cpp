// Loads the sample data set as the build lays it out in the program folder.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "framework/base/error.h"
#include "framework/base/file.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/temp_dir.h"
#include "tests/world/data/catch_error.h"
#include "world/data/anthem_list.h"
#include "world/data/game_tables.h"

namespace {

const std::string kBin = KRV_BIN_DIR;

// A private copy of the program folder's tables, so that gcnt.dat is made fresh.
std::string copyTables(const TempDir& dir) {
  for (const char* name : {"land.dat", "warm.dat", "weapon.dat", "producttype.dat", "class0.rul", "class1.rul",
                           "class2.rul", "gcnt.txt", "anthem.lst"})
    std::filesystem::copy_file(kBin + "/" + name, dir.file(name));
  return dir.path();
}

int indexOf(const KRVCGameTables& t, const char* name) {
  for (std::size_t i = 0; i < t.lands.size(); ++i)
    if (std::strcmp(t.lands[i].name, name) == 0) return static_cast<int>(i);
  return -2;
}

TEST(SampleData, LoadsWithTheExpectedRowsAndSpecialTerrains) {
  TempDir dir;
  MessageBoxRecorder boxes;
  KRVCGameTables t;
  t.loadAll(copyTables(dir));
  EXPECT_TRUE(boxes.boxes().empty()) << boxes.boxes()[0].text;
  EXPECT_EQ(t.lands.size(), 31u);
  EXPECT_EQ(t.armaments.size(), 23u);
  EXPECT_EQ(t.weapons.size(), 31u);
  EXPECT_EQ(t.products.builtIn().size(), 4u);
  EXPECT_EQ(t.anthems.files().size(), 8u);
  const KRVCSpecialLands& s = t.specialLands;
  EXPECT_EQ(s.largeCity, indexOf(t, "大都市"));
  EXPECT_EQ(s.road, indexOf(t, "道路"));
  EXPECT_EQ(s.sea, indexOf(t, "海"));
  EXPECT_EQ(s.bridge, indexOf(t, "橋"));
  EXPECT_EQ(s.pillbox, indexOf(t, "トーチカ"));
  EXPECT_EQ(s.mountain, indexOf(t, "山岳"));
  EXPECT_EQ(s.snowyMountain, indexOf(t, "雪山岳"));
  EXPECT_EQ(t.lands[indexOf(t, "首都")].category, KRVCLandCapital);
  EXPECT_EQ(t.ruleSets[0].name, "標準ルール");
  EXPECT_EQ(t.ruleSets[0].values.get(KRVCRuleZoc), 1);
  EXPECT_EQ(t.actionCounts->getCount(KRVCCountBridge), 90);
  // Every armed slot resolved, every weapon can be built somewhere and is in the standard type.
  for (std::size_t w = 0; w < t.weapons.size(); ++w) {
    const KRVCWeapon& weapon = t.weapons[w];
    for (int slot = 0; slot < KRVC_SLOT_COUNT; ++slot)
      EXPECT_EQ(weapon.slots[slot].name[0] != '\0', weapon.hasArmament(slot)) << weapon.name;
    if (weapon.isProducible()) {
      EXPECT_TRUE(t.products.builtIn()[0].hasWeapon(static_cast<int>(w))) << weapon.name;
    }
  }
  // gcnt.dat was made before its checksum was taken.
  KRVCChecksumTriple gcnt;
  ASSERT_TRUE(computeDataFileChecksums(dir.file("gcnt.dat").c_str(), gcnt));
  EXPECT_EQ(t.checksums[KRVCChecksumGcnt].bytes, gcnt.bytes);
  EXPECT_NE(gcnt.bytes, 0);
}

TEST(SampleData, MissingRequiredFileNamesItAndKeepsTheTables) {
  for (const char* missing : {"land.dat", "warm.dat", "weapon.dat"}) {
    TempDir dir;
    copyTables(dir);
    MessageBoxRecorder boxes;
    KRVCGameTables t;
    t.loadAll(dir.path());
    std::filesystem::remove(dir.file(missing));
    std::filesystem::remove(dir.file("gcnt.dat"));
    EXPECT_EQ(thrownErrorCode([&] { t.loadAll(dir.path()); }), 0);
    ASSERT_GE(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes.boxes()[0].text.find(missing), std::string::npos);
    EXPECT_EQ(boxes.boxes()[0].caption, "警告");
    EXPECT_EQ(t.weapons.size(), 31u);  // what was held stays
  }
}

TEST(SampleData, MalformedTablesAreCutSafely) {
  TempDir dir;
  copyTables(dir);
  // Overlong lines, short lines, oversized names and more rows than a table holds.
  std::string weapons;
  for (int i = 0; i < 2100; ++i) weapons += std::to_string(i + 1) + "," + std::string(100, 'w') + "\r\n";
  weapons += std::string(5000, ',') + "\r\n" + std::string(5000, '9');
  TempDir::writeFile(dir.file("weapon.dat"), weapons);
  std::string lands;
  for (int i = 0; i < 300; ++i) lands += "\x8E\x52\x8A\x78\x8E\x52\x8A\x78\x8E\x52\x8A\x78\x8E\x52\x8A\x78,1,海\n";
  TempDir::writeFile(dir.file("land.dat"), lands);
  MessageBoxRecorder boxes;
  KRVCGameTables t;
  t.loadAll(dir.path());
  EXPECT_EQ(t.weapons.size(), 2000u);
  EXPECT_EQ(std::strlen(t.weapons[0].name), 33u);
  EXPECT_EQ(t.lands.size(), 256u);
  EXPECT_EQ(std::strlen(t.lands[0].name), 12u);  // cut before a character that would not fit
}

TEST(SampleData, TransformAndMissileNumbersBeyondTheTableAreDropped) {
  TempDir dir;
  copyTables(dir);
  // Column 57 names the transform weapon, column 58 the missile, both as numbers from 1.
  const std::string empty(55, ',');
  TempDir::writeFile(dir.file("weapon.dat"), "1,far" + empty + ",3,9\r\n" + "2,near" + empty + ",1,2\r\n");
  MessageBoxRecorder boxes;
  KRVCGameTables t;
  t.loadAll(dir.path());
  ASSERT_EQ(t.weapons.size(), 2u);
  EXPECT_EQ(t.weapons[0].transformWeapon, 0);
  EXPECT_EQ(t.weapons[0].missileWeapon, 0);
  EXPECT_EQ(t.weapons[1].transformWeapon, 1);
  EXPECT_EQ(t.weapons[1].missileWeapon, 2);
}

}  // namespace

namespace {

// A side's anthem is played from the file the list names: every one of them must be in the folder.
TEST(SampleData, EveryAnthemTheListNamesIsInTheProgramFolder) {
  KRVCAnthemList list;
  list.loadAnthems((kBin + "/anthem.lst").c_str());
  ASSERT_EQ(list.files().size(), 8u);
  for (const std::string& file : list.files()) EXPECT_TRUE(fileExists((kBin + "\\" + file).c_str())) << file;
}

}  // namespace
