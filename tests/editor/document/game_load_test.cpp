// A map made in the editor's document on the sample data set, saved, and loaded by the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "editor/document/document.h"
#include "platform/core/paths.h"
#include "platform/core/profile.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/temp_dir.h"
#include "world/model/game.h"

namespace {

const std::string kBin = KRV_BIN_DIR;

class EditorToGame : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test works on its own copy of the sample tables. copy_file throws if a file is missing
    // or already there, so the test fails before a document is made.
    for (const char* name : {"land.dat", "warm.dat", "weapon.dat", "producttype.dat", "class0.rul", "class1.rul",
                             "class2.rul", "gcnt.txt", "anthem.lst"})
      std::filesystem::copy_file(kBin + "/" + name, dir.file(name));
    // Has to come before the first document is made: its data files and mapeditor.ini are then
    // looked for in the temporary folder.
    platform::setModuleFileNameForTesting(platform::storedPath(dir.file("mapeditor")));
  }
  // Returns the first row of the category that the move type can enter, a cost of 0 meaning it
  // cannot, or -1. Callers have to test for -1 before using the result as an index.
  int findLand(const KRVMECDocument& doc, int category, int moveType) {
    const auto& lands = doc.tables().lands;
    for (int i = 0; i < static_cast<int>(lands.size()); ++i)
      if (lands[i].category == category && lands[i].moveCost[moveType] > 0) return i;
    return -1;
  }

  TempDir dir;
  MessageBoxRecorder boxes;
};

TEST_F(EditorToGame, TheGameLoadsTheSavedMapWithEverythingInPlace) {
  const std::string path = dir.file("made.krm");
  int weapon = -1, plain = -1, capital = -1;
  {
    KRVMECDocument doc;
    EXPECT_EQ(doc.troopListOption, -1);
    doc.newMap();
    const auto& weapons = doc.tables().weapons;
    // Stops at the first ground weapon with a plain it can enter, so weapon, plain and capital
    // belong together. Class 39, the headquarters' class in the document fixture's tables, is
    // passed over.
    for (int w = 0; w < static_cast<int>(weapons.size()) && plain < 0; ++w) {
      if (!weapons[w].isIncluded() || weapons[w].domain != KRVCDomainGround || weapons[w].unitClass == 39) continue;
      weapon = w;
      plain = findLand(doc, KRVCLandPlain, weapons[w].moveType);
      capital = findLand(doc, KRVCLandCapital, weapons[w].moveType);
    }
    ASSERT_GE(plain, 0);
    ASSERT_GE(capital, 0);
    auto paint = [&doc](int land, int owner, int col, int row) {
      doc.terrainChoice = {1, static_cast<std::uint16_t>(owner), static_cast<std::uint16_t>(land), doc.land(land).image};
      doc.paintTerrain(col, row);
    };
    for (int r = 0; r < 12; ++r)
      for (int c = 0; c < 12; ++c) paint(plain, 0, c, r);
    paint(capital, 1, 1, 1);
    paint(capital, 2, 9, 9);
    doc.map().countries[0].control = 1;
    doc.map().countries[1].control = 2;
    doc.map().countries[1].money = 12345;
    std::strcpy(doc.map().info.m_name, "試作");
    doc.setLabel(9, 9, "敵の首都", 1);
    ASSERT_EQ(doc.placeTroop(2, 2, 0, weapon, KRVMECPlaceOnMap), 0);
    ASSERT_EQ(doc.placeTroop(8, 8, 1, weapon, KRVMECPlaceOnMap), 0);
    // The second troop of side 0, stored in its own capital at (1, 1), gets slot 1, which
    // getTroop(0, 1) reads back in the game.
    ASSERT_EQ(doc.placeTroop(1, 1, 0, weapon, KRVMECPlaceStored), 1);
    std::vector<KRVMECMapCheckItem> items;
    doc.checkMap(items);
    // The streamed text is evaluated only when the test fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(items.empty()) << items.front().code;
    doc.normalizeCells();
    ASSERT_TRUE(doc.saveMap(path.c_str()));
    // Set after saving, since it goes into the settings file and not the map. The document ends
    // with this block, before that file is read below.
    doc.troopListOption = 5;
  }
  char written[16];
  GetPrivateProfileStringA("Environment", "TroopListOption", "", written, sizeof(written), platform::storedPath(dir.file("mapeditor.ini")).c_str());
  EXPECT_STREQ(written, "5");

  KRVCSettingsStore settings;
  // The game gets nothing from the document but the saved file, so what it finds has come through
  // that file or the shared data tables.
  KRVCGame world(std::string(), settings);
  ASSERT_TRUE(world.loadMapFile(path.c_str())) << world.getLastFileError();
  EXPECT_STREQ(world.getMapInfo().m_name, "試作");
  EXPECT_EQ(world.getMapSize().width, 64);
  EXPECT_EQ(world.getCell(1, 1).m_land, capital);
  EXPECT_EQ(world.getCell(5, 5).m_land, plain);
  // m_owner counts from 1 and getCountry from 0, so owner 2 and country 1 are the same side.
  ASSERT_NE(world.findBuildingAt(9, 9), nullptr);
  EXPECT_EQ(world.findBuildingAt(9, 9)->m_owner, 2);
  EXPECT_EQ(world.getCountry(1).m_money, 12345);
  EXPECT_EQ(world.getCountry(0).m_control, 1);
  EXPECT_EQ(world.getTroop(1, 0).m_weapon, weapon);
  KRVCTroopRef ref;
  EXPECT_TRUE(world.getHexTroop(8, 8, world.getTables().getDomain(weapon), ref));
  EXPECT_TRUE(world.getTroop(0, 1).hasFlag(KRVCTroop::Stored));
  EXPECT_STREQ(world.getLabel(0).m_text, "敵の首都");
  EXPECT_EQ(world.getLabel(0).m_kind, 1);
}

// Stacked layers and a troop carried by another, as the editor writes them, are what the game
// reads: the carrier and a troop of another layer share a hex, and the carried troop rides along.
TEST_F(EditorToGame, StackedAndCarriedTroopsLoadInThePlacesTheEditorGaveThem) {
  const std::string path = dir.file("stacked.krm");
  int carrier = -1, rider = -1, flyer = -1;
  {
    KRVMECDocument doc;
    doc.newMap();
    const int plain = findLand(doc, KRVCLandPlain, 0);
    const int capital = findLand(doc, KRVCLandCapital, 0);
    ASSERT_GE(plain, 0);
    ASSERT_GE(capital, 0);
    doc.terrainChoice = {1, 0, static_cast<std::uint16_t>(plain), doc.land(plain).image};
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c) doc.paintTerrain(c, r);
    for (int s = 0; s < 2; ++s) {
      doc.terrainChoice = {1, static_cast<std::uint16_t>(s + 1), static_cast<std::uint16_t>(capital), doc.land(capital).image};
      // Side 0 gets (1, 1) and side 1 gets (1 + 5, 1 + 5) = (6, 6), both inside the painted 8 x 8.
      doc.paintTerrain(1 + 5 * s, 1 + 5 * s);
      doc.map().countries[s].control = static_cast<std::uint8_t>(s + 1);
    }
    // Has to be on before the troops go in: without it the hex has one layer, and the flyer could
    // not share it with the carrier.
    doc.map().rules.options[KRVCRuleStacking] = 1;
    // A ground carrier that takes a ground troop, and a troop of the air.
    const auto& weapons = doc.tables().weapons;
    // Runs through the whole table and keeps the first hit for each role: the tests for < 0 stop a
    // later weapon from replacing it.
    for (int w = 0; w < static_cast<int>(weapons.size()); ++w) {
      if (!weapons[w].isIncluded() || weapons[w].unitClass == 39 || doc.land(plain).moveCost[weapons[w].moveType] <= 0) continue;
      if (weapons[w].domain == KRVCDomainGround && carrier < 0) {
        // A troop outside the document, with only a weapon and the in-use mark, is enough to ask
        // what a carrier with nothing aboard would take.
        KRVCTroop probe;
        probe.m_inUse = 1;
        probe.m_weapon = static_cast<std::uint16_t>(w);
        for (int o = 0; o < static_cast<int>(weapons.size()) && carrier < 0; ++o)
          if (o != w && weapons[o].isIncluded() && weapons[o].domain == KRVCDomainGround && weapons[o].unitClass != 39 &&
              doc.canCarryWeapon(probe, 0, o)) {
            carrier = w;
            rider = o;
          }
      }
      if (weapons[w].domain != KRVCDomainGround && flyer < 0 &&
          doc.land(plain).moveCost[weapons[w].moveType] > 0)
        flyer = w;
    }
    ASSERT_GE(carrier, 0);
    ASSERT_GE(flyer, 0);
    ASSERT_EQ(doc.placeTroop(3, 3, 0, carrier, KRVMECPlaceOnMap), 0);
    ASSERT_EQ(doc.placeTroop(3, 3, 0, flyer, KRVMECPlaceOnMap), 1);
    const int cargo = doc.addTroop(0, rider);
    ASSERT_EQ(cargo, 2);
    KRVCTroop& carried = doc.troop(0, cargo);
    carried.m_flags |= KRVCTroop::Carried;
    // Slot 0 plus one, as 0 would mean no carrier.
    carried.m_carrier = 1;
    // Fills the carrier's side of the link; moveCarriedWith then puts the cargo on (3, 3), which
    // the game reads back as m_col.
    ASSERT_TRUE(doc.addCarried(doc.troop(0, 0), 0, cargo));
    doc.moveCarriedWith(doc.troop(0, 0), 0);
    std::vector<KRVMECMapCheckItem> items;
    doc.checkMap(items);
    ASSERT_TRUE(items.empty()) << items.front().code;
    doc.normalizeCells();
    ASSERT_TRUE(doc.saveMap(path.c_str()));
  }
  KRVCSettingsStore settings;
  KRVCGame world(std::string(), settings);
  ASSERT_TRUE(world.loadMapFile(path.c_str())) << world.getLastFileError();
  const auto& tables = world.getTables();
  KRVCTroopRef ref;
  ASSERT_TRUE(world.getHexTroop(3, 3, tables.getDomain(carrier), ref));
  EXPECT_EQ(ref.index, 0);
  ASSERT_TRUE(world.getHexTroop(3, 3, tables.getDomain(flyer), ref));
  EXPECT_EQ(ref.index, 1);
  const KRVCTroop& carried = world.getTroop(0, 2);
  EXPECT_TRUE(carried.hasFlag(KRVCTroop::Carried));
  EXPECT_EQ(carried.m_carrier, 1);
  EXPECT_EQ(carried.m_col, 3);
  // The test never sets this flag itself; it comes from the linking, the saving or the loading.
  EXPECT_TRUE(world.getTroop(0, 0).hasFlag(KRVCTroop::Carrying));
}

// The sample terrain table as a map maker meets it: index 0 takes no roads, plains take roads and
// rivers, and the HQ map tells sea, plains, forest and mountains apart.
TEST_F(EditorToGame, SampleTerrainsTakeRoadsOnPlainsAndShowTheirOwnHqColours) {
  KRVMECDocument doc;
  doc.newMap();
  // Compares the whole name byte for byte and returns the first match, or -1.
  auto byName = [&doc](const char* name) {
    const auto& lands = doc.tables().lands;
    for (int i = 0; i < static_cast<int>(lands.size()); ++i)
      if (std::strcmp(lands[i].name, name) == 0) return i;
    return -1;
  };
  const int plain = byName("平地"), forest = byName("森林"), mountain = byName("山岳"), sea = byName("海");
  ASSERT_GE(plain, 0);
  EXPECT_FALSE(doc.isOrdinaryTerrain(0));
  EXPECT_EQ(doc.terrainChoice.image, doc.land(doc.terrainChoice.land).image) << "the first choice shows its own picture";
  EXPECT_TRUE(doc.isOrdinaryTerrain(plain));
  EXPECT_TRUE(doc.isOrdinaryTerrain(forest));
  doc.terrainChoice = {1, 0, static_cast<std::uint16_t>(plain), doc.land(plain).image};
  doc.paintTerrain(4, 4);
  doc.paintTerrain(5, 4);
  doc.addRoadBits(4, 4, 1 << 1);
  EXPECT_NE(doc.hex(4, 4).roads, 0) << "a road lies on plains";
  // normalizeCells takes roads off terrain that cannot have them, such as a city, so the road is
  // tested once more after it.
  doc.normalizeCells();
  EXPECT_NE(doc.hex(4, 4).roads, 0) << "and is kept when the map is saved";
  EXPECT_FALSE(doc.isPlainLandCell(5, 4)) << "a river may be laid over plains";
  // The HQ strip's colour column of each basic terrain is its own picture column, one colour each.
  std::vector<int> columns;
  for (int t : {plain, forest, mountain, sea}) {
    EXPECT_EQ(doc.land(t).pictureKind, doc.land(t).image) << doc.land(t).name;
    columns.push_back(doc.land(t).pictureKind);
  }
  // unique drops equal values only when they stand side by side, so the list is sorted first; an
  // unchanged end means four different columns.
  std::sort(columns.begin(), columns.end());
  EXPECT_EQ(std::unique(columns.begin(), columns.end()), columns.end());
}

}  // namespace
