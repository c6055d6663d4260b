#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "tests/support/temp_dir.h"
#include "tests/world/files/map_world_fixture.h"

namespace {

std::uint32_t readU32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
void writeU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::size_t sectionEntry(int id) { return 20 + 12 * static_cast<std::size_t>(id); }

TEST_F(MapWorldTest, AFixtureMapLoadsWithBuildingsPillboxesLabelsAndTroopsInTheirSlots) {
  KRVCMapBuilder map = threeSides();
  map.label(0, "HQ", 1, 1, true).label(5, "port", 7, 5, false);  // slots 1-4 stay empty at (0, 0)
  map.label(1, "", 0, 0, false);
  map.rule(KRVCRuleStacking, 1);
  const int tank = map.troop(0, Tank, 3, 3);
  const int stored = map.troop(0, Tank, 2, 1, KRVCTroop::Stored);
  const int carrier = map.troop(1, Ship, 7, 5, 0, 4);  // slots 0-3 free: the count is 5
  const int cargo = map.troop(1, Tank, 7, 5);  // the first free slot, 0
  map.carry(1, carrier, cargo);
  ASSERT_TRUE(load(map)) << world->getLastFileError();

  // Buildings in row-major order; YELLOW does not take part: its capital is a neutral large city.
  const auto& buildings = world->getBuildings();
  ASSERT_EQ(buildings.size(), 8u);
  EXPECT_EQ(world->getOccupancy(1, 1).m_building, 1);
  EXPECT_EQ(world->getOccupancy(2, 1).m_building, 2);
  EXPECT_EQ(world->getOccupancy(6, 1).m_building, 3);
  const KRVCBuilding* yellowCapital = world->findBuildingAt(4, 4);
  ASSERT_NE(yellowCapital, nullptr);
  EXPECT_EQ(yellowCapital->m_owner, 0);
  EXPECT_EQ(yellowCapital->m_land, LargeCity);
  EXPECT_EQ(yellowCapital->m_durability, 60);
  EXPECT_EQ(world->getCell(4, 4).m_image, 6);
  EXPECT_EQ(world->findBuildingAt(5, 4)->m_owner, 0);
  EXPECT_EQ(world->findBuildingAt(6, 2)->m_owner, 2);
  EXPECT_EQ(world->findBuildingAt(6, 2)->m_startOwner, 2);

  ASSERT_EQ(world->getPillboxes().size(), 1u);
  EXPECT_EQ(world->getPillboxes()[0].m_col, 4);
  EXPECT_EQ(world->getPillboxes()[0].m_durability, 40);

  // Label numbers: real labels only; the empty slots below the last one do not cover (0, 0).
  EXPECT_EQ(world->getLabelCount(), 6);
  EXPECT_EQ(world->getLabelAt(1, 1), 1);
  EXPECT_EQ(world->getLabelAt(7, 5), 6);
  EXPECT_EQ(world->getLabelAt(0, 0), 0);

  KRVCTroopRef ref;
  ASSERT_TRUE(world->getHexTroop(3, 3, 2, ref));
  EXPECT_EQ(ref, (KRVCTroopRef{0, static_cast<std::int16_t>(tank), 0}));
  EXPECT_EQ(world->findBuildingAt(2, 1)->m_slotList[0], 1);
  EXPECT_EQ(world->findBuildingAt(2, 1)->m_slotIndex[0], stored);
  ASSERT_TRUE(world->getHexTroop(7, 5, 3, ref));
  EXPECT_EQ(ref.index, carrier);
  EXPECT_FALSE(world->getHexTroop(7, 5, 2, ref));  // the cargo is aboard, not on the hex
  EXPECT_EQ(world->getTroopCount(1), 5);
  EXPECT_EQ(world->getTroop(0, tank).m_strength, 50);  // refilled to full strength

  // Sides: own bit added, masks cut to the participants; GREEN's claim on YELLOW goes.
  EXPECT_EQ(world->getCountry(0).m_alliance, 0b011);
  EXPECT_EQ(world->getCountry(2).m_alliance, 0b100);
  EXPECT_EQ(world->getCountry(1).m_playState, KRVCCountry::InPlay);
  EXPECT_EQ(world->getCountry(3).m_playState, KRVCCountry::NotInPlay);
  EXPECT_EQ(world->getCountry(2).m_marketIndex, 100);
  EXPECT_EQ(world->getLocalCountry(), -1);
  EXPECT_STREQ(world->getMapInfo().m_name, "fixture");

  // Shore mask of the sea corner: west is shallows (water), north-west plain, the rest off the map.
  EXPECT_EQ(world->getOccupancy(7, 5).m_shoreMask, 0b100000);
  EXPECT_TRUE(boxes.boxes().empty());
}

TEST(MapFileWriter, AnEmptyMapHasTheLayoutTheEditorWrites) {
  KRVCMapBuilder map(64, 64, 0);
  const auto image = map.image();
  ASSERT_EQ(image.size(), 44580u);
  EXPECT_EQ(image.size(), mapFileLength(64, 64, 0, 0));
  EXPECT_EQ(std::memcmp(image.data(), "KRVREALMAP000001", 16), 0);
  EXPECT_EQ(readU32(image, 16), 296u);
  const std::uint32_t offsets[] = {296, 876, 1308, 1348, 42308, 42308, 42308, 42308, 42308, 42308, 42308, 42308, 42308, 42308};
  for (int id = 0; id < 14; ++id) EXPECT_EQ(readU32(image, sectionEntry(id)), offsets[id]) << id;
  EXPECT_EQ(readU32(image, sectionEntry(3) + 8), 4096u);
  EXPECT_EQ(readU32(image, sectionEntry(13) + 8), 8u);
  for (int id = 14; id < 23; ++id) EXPECT_EQ(readU32(image, sectionEntry(id) + 4), 0u);
}

TEST(MapFileWriter, WhatIsWrittenReadsBackTheSame) {
  KRVCMapBuilder map(5, 4, 2);
  map.label(0, "a", 1, 1, false).label(7, "b", 2, 2, true).side(3, "YELLOW", 2, 0, 1234);
  map.troop(3, 1, 4, 3, 0, 2);
  const auto image = map.image();
  EXPECT_EQ(readU32(image, sectionEntry(4) + 8), 8u);
  EXPECT_EQ(readU32(image, sectionEntry(8) + 8), 3u);
  KRVCMapData back;
  KRVCMapFileDescriptor reader;
  reader.assign(&back);
  ASSERT_TRUE(reader.parse(image)) << reader.getError();
  KRVCMapFileDescriptor writer;
  writer.assign(&back);
  EXPECT_EQ(writer.writeImage(), image);
}

// Record sizes other than the system's own: shorter records leave the rest zero, longer ones are
// read in part and stepped over whole.
TEST(MapFileReader, RecordsOfOtherSizesAreTakenByTheirStride) {
  KRVCMapBuilder map(3, 2, 0);
  map.rule(5, 7).rule(30, 9);
  KRVCProductType type{};
  std::strcpy(type.name, "mix");
  type.setWeapon(3, true);
  map.productType(1, type);
  std::vector<std::uint8_t> image = map.image();

  // Rule block stored as 50 bytes: the first 40 count.
  std::vector<std::uint8_t> longRules = image;
  const std::uint32_t rulesAt = readU32(longRules, sectionEntry(2));
  longRules.insert(longRules.begin() + rulesAt + 40, 10, 0xEE);
  writeU32(longRules, sectionEntry(2) + 4, 50);
  for (int id = 3; id < 14; ++id) writeU32(longRules, sectionEntry(id), readU32(longRules, sectionEntry(id)) + 10);
  // Rule block stored as 20 bytes: the rest stays zero.
  std::vector<std::uint8_t> shortRules = image;
  writeU32(shortRules, sectionEntry(2) + 4, 20);
  // Production types stored as 300 bytes each.
  std::vector<std::uint8_t> longTypes = image;
  const std::uint32_t typesAt = readU32(longTypes, sectionEntry(13));
  for (int i = 7; i >= 0; --i) longTypes.insert(longTypes.begin() + typesAt + 284 * (i + 1), 16, 0xAB);
  writeU32(longTypes, sectionEntry(13) + 4, 300);

  struct Case {
    const char* name;
    std::vector<std::uint8_t>* image;
    int option5, option30;
  } cases[] = {{"rules 50", &longRules, 7, 9}, {"rules 20", &shortRules, 7, 0}, {"types 300", &longTypes, 7, 9}};
  for (const Case& c : cases) {
    KRVCMapData back;
    KRVCMapFileDescriptor reader;
    reader.assign(&back);
    ASSERT_TRUE(reader.parse(*c.image)) << c.name << ": " << reader.getError();
    EXPECT_EQ(back.rules.options[5], c.option5) << c.name;
    EXPECT_EQ(back.rules.options[30], c.option30) << c.name;
    EXPECT_STREQ(back.productTypes[1].name, "mix") << c.name;
    EXPECT_TRUE(back.productTypes[1].hasWeapon(3)) << c.name;
    EXPECT_FALSE(back.productTypes[2].hasWeapon(3)) << c.name;
  }
}

// The map information and the rule block are read whatever count their entries give; the hexes
// are read up to the map's size, and those a file leaves out stay zero.
TEST(MapFileReader, CountsOutsideTheRecordSectionsDoNotDecideWhatIsRead) {
  KRVCMapBuilder map(3, 2, 4);
  map.name("counts").rule(5, 7);
  const std::vector<std::uint8_t> image = map.image();
  struct Case {
    const char* name;
    std::uint32_t entryField;  // offset of the count field in the header
    std::uint32_t count;
    int lastHexLand;
  } cases[] = {
      {"map information counted 0", static_cast<std::uint32_t>(sectionEntry(0) + 8), 0, 4},
      {"map information counted 2", static_cast<std::uint32_t>(sectionEntry(0) + 8), 2, 4},
      {"rule block counted 0", static_cast<std::uint32_t>(sectionEntry(2) + 8), 0, 4},
      {"one hex left out", static_cast<std::uint32_t>(sectionEntry(3) + 8), 5, 0},
      {"hexes counted to the largest map", static_cast<std::uint32_t>(sectionEntry(3) + 8), 16384, 4},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> copy = image;
    writeU32(copy, c.entryField, c.count);
    // A larger count needs records behind it in the image.
    if (c.count == 16384) copy.resize(copy.size() + 10 * 16384);
    KRVCMapData back;
    KRVCMapFileDescriptor reader;
    reader.assign(&back);
    ASSERT_TRUE(reader.parse(copy)) << c.name << ": " << reader.getError();
    EXPECT_STREQ(back.info.m_name, "counts") << c.name;
    EXPECT_EQ(back.rules.options[5], 7) << c.name;
    ASSERT_EQ(back.hexes.size(), 6u) << c.name;
    EXPECT_EQ(back.hexes[0].land, 4) << c.name;
    EXPECT_EQ(back.hexes[5].land, c.lastHexLand) << c.name;
  }
}

// A map that brings fewer than eight production types replaces only those it has; the others stay
// as the previous game had them.
TEST_F(MapWorldTest, AMapWithoutSomeProductionTypesKeepsThoseOfThePreviousGame) {
  KRVCProductType first{};
  std::strcpy(first.name, "first");
  first.setWeapon(Ship, true);
  KRVCMapBuilder earlier = threeSides();
  for (int s = 0; s < 8; ++s) earlier.productType(s, first);
  ASSERT_TRUE(load(earlier));

  KRVCProductType second{};
  std::strcpy(second.name, "second");
  KRVCMapBuilder later = threeSides();
  for (int s = 0; s < 8; ++s) later.productType(s, second);
  const std::vector<std::uint8_t> image = later.image();
  for (std::uint32_t count : {0u, 3u}) {
    ASSERT_TRUE(load(earlier));
    std::vector<std::uint8_t> copy = image;
    writeU32(copy, sectionEntry(13) + 8, count);
    ASSERT_TRUE(world->loadMapData(copy.data(), copy.size())) << world->getLastFileError();
    for (int s = 0; s < 8; ++s) {
      const bool fromFile = s < static_cast<int>(count);
      EXPECT_STREQ(world->getCountryProductType(s).name, fromFile ? "second" : "first") << count << " " << s;
      EXPECT_EQ(world->getCountryProductType(s).hasWeapon(Ship), !fromFile) << count << " " << s;
    }
  }
}

TEST_F(MapWorldTest, DamagedAndHostileMapsAreRefusedAndTheWorldKeepsItsGame) {
  KRVCMapBuilder good = threeSides();
  good.troop(0, Tank, 3, 3);
  ASSERT_TRUE(load(good));
  const std::vector<std::uint8_t> image = good.image();
  auto patched = [&](std::function<void(std::vector<std::uint8_t>&)> change) {
    std::vector<std::uint8_t> copy = image;
    change(copy);
    return copy;
  };
  const std::size_t info = readU32(image, sectionEntry(0));
  const std::size_t hexes = readU32(image, sectionEntry(3));
  const std::size_t troops = readU32(image, sectionEntry(5));
  struct Case {
    const char* name;
    std::vector<std::uint8_t> image;
  } cases[] = {
      {"header only", std::vector<std::uint8_t>(image.begin(), image.begin() + 296)},
      {"cut in the hexes", std::vector<std::uint8_t>(image.begin(), image.begin() + hexes + 25)},
      {"last byte missing", std::vector<std::uint8_t>(image.begin(), image.end() - 1)},
      {"magic and half a size", std::vector<std::uint8_t>(image.begin(), image.begin() + 18)},
      {"header size 300", patched([](auto& b) { writeU32(b, 16, 300); })},
      {"header size 8", patched([](auto& b) { writeU32(b, 16, 8); })},
      {"width 129", patched([&](auto& b) { b[info + 572] = 129; })},
      {"height 0", patched([&](auto& b) { b[info + 573] = 0; })},
      {"more hexes than any map has", patched([](auto& b) { writeU32(b, sectionEntry(3) + 8, 16385); })},
      {"map information of size 0", patched([](auto& b) { writeU32(b, sectionEntry(0) + 4, 0); })},
      {"501 labels", patched([](auto& b) { writeU32(b, sectionEntry(4) + 8, 501); })},
      {"1001 troops", patched([](auto& b) { writeU32(b, sectionEntry(5) + 8, 1001); })},
      {"9 production types", patched([](auto& b) { writeU32(b, sectionEntry(13) + 8, 9); })},
      {"section beyond the file", patched([](auto& b) { writeU32(b, sectionEntry(13), 0xFFFFFF00u); })},
      {"huge record size", patched([](auto& b) { writeU32(b, sectionEntry(5) + 4, 0x80000000u); })},
      {"terrain outside the table", patched([&](auto& b) { b[hexes + 10 * 9] = 200; })},
      {"owner 9", patched([&](auto& b) { b[hexes + 10 * 9 + 1] = 9; })},
      {"weapon outside the table", patched([&](auto& b) { b[troops + 36] = 2; })},
      {"troop outside the map", patched([&](auto& b) { b[troops + 39] = 8; })},
      {"in-use byte 2", patched([&](auto& b) { b[troops] = 2; })},
      {"troop carrying itself", patched([&](auto& b) { b[troops + 56] = 1; })},
      {"control 3", patched([&](auto& b) { b[readU32(b, sectionEntry(1)) + 43] = 3; })},
  };
  for (const Case& c : cases) {
    const std::size_t boxesBefore = boxes.boxes().size();
    EXPECT_FALSE(world->loadMapData(c.image.data(), c.image.size())) << c.name;
    EXPECT_FALSE(world->getLastFileError().empty()) << c.name;
    EXPECT_EQ(boxes.boxes().size(), boxesBefore + 1) << c.name;
    EXPECT_EQ(world->getMapSize().width, 8) << c.name;
    EXPECT_EQ(world->getBuildings().size(), 8u) << c.name;
    EXPECT_EQ(world->getTroopCount(0), 1) << c.name;
  }
}

// A map may hold troops the game has no place for (the editor writes them and names them in its
// map check): each stands on its hex or is left out, and none is in play on no hex.
TEST_F(MapWorldTest, TroopsAMapHasNoPlaceForStandOnTheirHexOrAreLeftOut) {
  KRVCMapBuilder map = threeSides();
  const int hidden = map.troop(0, Ship, 3, 3);  // its hex slot goes to the next troop on that layer
  const int hiddenCargo = map.troop(0, Tank, 3, 3);
  map.carry(0, hidden, hiddenCargo);
  const int shown = map.troop(0, Ship, 3, 3);
  const int roofless = map.troop(0, Tank, 5, 2, KRVCTroop::Stored);  // no building on its hex
  const int blocked = map.troop(0, Tank, 0, 0, KRVCTroop::Stored);
  const int standing = map.troop(1, Tank, 0, 0);  // holds the hex the stored troop would stand on
  int inCity[3];
  for (int& t : inCity) t = map.troop(0, Tank, 2, 1, KRVCTroop::Stored);  // the city takes two
  ASSERT_TRUE(load(map)) << world->getLastFileError();
  EXPECT_TRUE(boxes.boxes().empty());

  EXPECT_EQ(world->getTroop(0, hidden).m_inUse, 0);
  EXPECT_EQ(world->getTroop(0, hiddenCargo).m_inUse, 0);
  EXPECT_EQ(world->getTroop(0, blocked).m_inUse, 0);
  KRVCTroopRef ref;
  ASSERT_TRUE(world->getHexTroop(3, 3, 3, ref));
  EXPECT_EQ(ref.index, shown);
  ASSERT_TRUE(world->getHexTroop(0, 0, 2, ref));
  EXPECT_EQ(KRVCPoint(ref.list, ref.index), KRVCPoint(1, standing));
  ASSERT_TRUE(world->getHexTroop(5, 2, 2, ref));
  EXPECT_EQ(KRVCPoint(ref.list, ref.index), KRVCPoint(0, roofless));
  ASSERT_TRUE(world->getHexTroop(2, 1, 2, ref));
  EXPECT_EQ(KRVCPoint(ref.list, ref.index), KRVCPoint(0, inCity[2]));
  const KRVCBuilding& city = *world->findBuildingAt(2, 1);
  EXPECT_EQ(KRVCPoint(city.m_slotIndex[0], city.m_slotIndex[1]), KRVCPoint(inCity[0], inCity[1]));

  // Every troop in play is aboard its carrier, in its building or on its own hex slot.
  for (int side : {0, 1}) {
    for (int i = 0; i < world->getTroopCount(side); ++i) {
      const KRVCTroop& t = world->getTroop(side, i);
      if (t.m_inUse == 0) continue;
      if (t.hasFlag(KRVCTroop::Stored)) {
        const KRVCBuilding* b = world->findBuildingAt(t.m_col, t.m_row);
        ASSERT_NE(b, nullptr) << side << "/" << i;
        EXPECT_TRUE(std::any_of(std::begin(b->m_slotIndex), std::end(b->m_slotIndex),
                                [&](int s) { return s == i; })) << side << "/" << i;
      } else if (!t.hasFlag(KRVCTroop::Carried)) {
        EXPECT_TRUE(world->isHexLayerHeldBy(t.m_col, t.m_row, tables.weapons[t.m_weapon].domain, side, i)) << side << "/" << i;
      }
    }
  }
}

TEST_F(MapWorldTest, ACarriedTroopWithoutACarrierInUseIsRefused) {
  for (int carrierLink : {0, 3}) {  // none, and the free slot 2
    KRVCMapBuilder map = threeSides();
    map.troop(0, Tank, 3, 3);
    const int cargo = map.troop(0, Tank, 3, 3, KRVCTroop::Carried);
    const int freed = map.troop(0, Tank, 4, 4);
    map.troopAt(0, cargo).m_carrier = static_cast<std::uint16_t>(carrierLink);
    map.troopAt(0, freed) = KRVCTroop{};
    const std::vector<std::uint8_t> image = map.image();
    EXPECT_FALSE(world->loadMapData(image.data(), image.size())) << carrierLink;
    EXPECT_EQ(world->getLastFileError(), "搭載元のない搭載中の部隊があります") << carrierLink;
  }
  // The same troop with its carrier in use is taken.
  KRVCMapBuilder map = threeSides();
  const int carrier = map.troop(0, Ship, 7, 5);
  const int cargo = map.troop(0, Tank, 7, 5);
  map.carry(0, carrier, cargo);
  const std::vector<std::uint8_t> image = map.image();
  EXPECT_TRUE(world->loadMapData(image.data(), image.size()));
}

TEST_F(MapWorldTest, ATroopWithAnOrderBeyondTheOrderTableIsRefused) {
  // Maps and saved games share this check; the order names know codes 0..31 only.
  for (int code : {31, 32, 0xFFFF}) {
    KRVCMapBuilder map = threeSides();
    const int troop = map.troop(0, Tank, 3, 3);
    map.troopAt(0, troop).m_command.code = static_cast<std::uint16_t>(code);
    const std::vector<std::uint8_t> image = map.image();
    EXPECT_EQ(world->loadMapData(image.data(), image.size()), code == 31) << code;
    if (code != 31) {
      EXPECT_EQ(world->getLastFileError(), "部隊の命令が正しくありません") << code;
    }
  }
}

TEST_F(MapWorldTest, ATroopsNextHexOfAMoveMustLieOnTheMap) {
  // Stored as column + 1 and row + 1; column 0 is no move, 255 a move held where it is. The step
  // puts the troop on that hex without looking again.
  struct Case {
    int col, row;
    bool taken;
  } cases[] = {{0, 0, true}, {255, 0, true}, {8, 6, true}, {1, 1, true},
               {9, 1, false}, {1, 7, false}, {1, 0, false}, {254, 254, false}};
  for (const Case& c : cases) {
    KRVCMapBuilder map = threeSides();
    const int troop = map.troop(0, Tank, 3, 3);
    map.troopAt(0, troop).m_nextCol = static_cast<std::uint8_t>(c.col);
    map.troopAt(0, troop).m_nextRow = static_cast<std::uint8_t>(c.row);
    const std::vector<std::uint8_t> image = map.image();
    EXPECT_EQ(world->loadMapData(image.data(), image.size()), c.taken) << c.col << "," << c.row;
    if (!c.taken) {
      EXPECT_EQ(world->getLastFileError(), "部隊の移動先がマップの外にあります") << c.col << "," << c.row;
    }
  }
}

TEST_F(MapWorldTest, AFileThatIsNoMapIsRefusedWithoutAMessageForTheCallerToReport) {
  TempDir dir;
  TempDir::writeFile(dir.file("not.krm"), "KRVREALGME000004 and more bytes");
  EXPECT_FALSE(world->loadMapFile(dir.file("not.krm").c_str()));
  EXPECT_FALSE(world->loadMapFile(dir.file("missing.krm").c_str()));
  EXPECT_TRUE(boxes.boxes().empty());

  KRVCMapBuilder map = threeSides();
  map.write(dir.file("good.krm").c_str());
  EXPECT_TRUE(world->loadMapFile(dir.file("good.krm").c_str()));
  EXPECT_EQ(world->getBuildings().size(), 8u);
}

}  // namespace

TEST_F(MapWorldTest, FatigueFromAFileIsCappedAtItsTop) {
  KRVCMapBuilder map = threeSides();
  const int worn = map.troop(0, Tank, 3, 3);
  const int tired = map.troop(0, Tank, 3, 2);
  map.troopAt(0, worn).m_fatigue = 60;
  map.troopAt(0, tired).m_fatigue = 49;
  ASSERT_TRUE(load(map));
  EXPECT_EQ(world->getTroop(0, worn).m_fatigue, 50);
  EXPECT_EQ(world->getTroop(0, tired).m_fatigue, 49);
}
