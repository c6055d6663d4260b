// New map, map and intermediate files written by the document and read back into it.
#include <cstring>

#include "tests/editor/document/document_fixture.h"

namespace {

std::uint32_t u32At(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

class MapFilesTest : public DocumentTest {
 protected:
  // Two sides with troops in free and used slots, one carried and one stored, labels in slots 0 and 7.
  void buildRichMap() {
    paintPlain(8);
    choose(City, 1);
    doc.paintTerrain(5, 5);
    takePart(0);
    takePart(1, 2);
    doc.map().countries[0].alliance = 0b10;
    doc.setLabel(1, 1, "北の丘", 1);
    for (int i = 1; i < 7; ++i) doc.setLabel(i, 2, "x", 0);
    doc.setLabel(3, 3, "港", 0);
    for (int i = 1; i < 7; ++i) doc.deleteLabel(i, 2);
    doc.map().labels[7] = doc.map().labels[1];
    doc.map().labels[1] = KRVCMapLabel{};
    doc.rebuildLabelIndex();
    const int truck = doc.placeTroop(2, 2, 0, Truck, KRVMECPlaceOnMap);
    const int gone = doc.placeTroop(3, 2, 0, Tank, KRVMECPlaceOnMap);
    const int cargo = doc.addTroop(0, Tank);
    KRVCTroop& carried = doc.troop(0, cargo);
    carried.m_flags |= KRVCTroop::Carried;
    carried.m_carrier = static_cast<std::uint16_t>(truck + 1);
    ASSERT_TRUE(doc.addCarried(doc.troop(0, truck), 0, cargo));
    doc.moveCarriedWith(doc.troop(0, truck), 0);
    doc.placeTroop(5, 5, 0, Tank, KRVMECPlaceStored);
    doc.placeTroop(4, 4, 1, Tank, KRVMECPlaceOnMap);
    doc.deleteTroop(0, gone, true, false);  // a free slot between troops
  }
};

TEST_F(MapFilesTest, NewMapFileHasTheDocumentedLayout) {
  ASSERT_TRUE(doc.saveMap(dir.file("new.krm").c_str()));
  const std::string f = TempDir::readFile(dir.file("new.krm"));
  ASSERT_EQ(f.size(), 44580u);
  EXPECT_EQ(f.substr(0, 16), "KRVREALMAP000001");
  EXPECT_EQ(u32At(f, 16), 296u);
  const std::uint32_t offsets[] = {296, 876, 1308, 1348};
  for (int id = 0; id < 4; ++id) EXPECT_EQ(u32At(f, 20 + 12 * id), offsets[id]) << id;
  EXPECT_EQ(u32At(f, 20 + 12 * 3 + 8), 4096u);
  for (int id = 4; id <= 13; ++id) EXPECT_EQ(u32At(f, 20 + 12 * id), 42308u) << id;
  EXPECT_EQ(u32At(f, 20 + 12 * 13 + 8), 8u);
  for (int id = 14; id < 23; ++id) EXPECT_EQ(u32At(f, 20 + 12 * id) | u32At(f, 24 + 12 * id) | u32At(f, 28 + 12 * id), 0u);
  // Every side's production type record is built-in type 0.
  EXPECT_EQ(f.substr(42308, 4), std::string("標準"));
  EXPECT_EQ(doc.getFileName(), dir.file("new.krm"));
}

TEST_F(MapFilesTest, IntermediateFileDiffersInTwoPlacesOnly) {
  buildRichMap();
  ASSERT_TRUE(doc.saveMap(dir.file("a.krm").c_str()));
  ASSERT_TRUE(doc.saveIntermediate(dir.file("a.krt").c_str()));
  const std::string map = TempDir::readFile(dir.file("a.krm"));
  const std::string tmp = TempDir::readFile(dir.file("a.krt"));
  ASSERT_EQ(map.size(), tmp.size());
  EXPECT_EQ(tmp.substr(0, 16), "KRVREALMAP000001");
  EXPECT_EQ(tmp.substr(296, 16), "KRVTEMPMAP000001");
  EXPECT_EQ(tmp.substr(tmp.size() - 2272), std::string(2272, '\0'));
  EXPECT_EQ(tmp.substr(312, tmp.size() - 2272 - 312), map.substr(312, map.size() - 2272 - 312));
  EXPECT_EQ(std::string(doc.map().info.m_magic, 16), "KRVREALMAP000001");
  EXPECT_TRUE(doc.isIntermediateFileName());
}

TEST_F(MapFilesTest, SaveOpenSaveIsByteIdenticalAndRebuildsTheIndexes) {
  buildRichMap();
  ASSERT_TRUE(doc.saveMap(dir.file("a.krm").c_str()));
  const std::string first = TempDir::readFile(dir.file("a.krm"));
  // Labels up to slot 7, side 0's list keeps its free slot.
  EXPECT_EQ(u32At(first, 20 + 12 * 4 + 8), 8u);
  EXPECT_EQ(u32At(first, 20 + 12 * 5 + 8), 4u);

  KRVMECDocument other(std::string(), KRVMECDataLoad::None);
  fillDocumentTables(other.tables());
  other.newMap();
  ASSERT_TRUE(other.openMap(dir.file("a.krm").c_str()));
  ASSERT_TRUE(other.saveMap(dir.file("b.krm").c_str()));
  EXPECT_EQ(TempDir::readFile(dir.file("b.krm")), first);
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) EXPECT_EQ(other.cell(c, r), doc.cell(c, r)) << c << "," << r;
  EXPECT_EQ(other.getTroopCount(0), doc.getTroopCount(0));
  EXPECT_EQ(other.getLabelCount(), 8);
  EXPECT_FALSE(other.canUndo());
}

TEST_F(MapFilesTest, OpeningRefreshesTroopsAndTrimsSlotCounts) {
  paintPlain(4);
  doc.placeTroop(1, 1, 2, Tank, KRVMECPlaceOnMap);
  doc.placeTroop(2, 1, 2, Tank, KRVMECPlaceOnMap);
  KRVCMapData data = doc.toMapData();
  data.troops[2].resize(6);  // free slots at the end
  data.troops[2][0].m_strength = 3;
  data.troops[2][0].m_fuel = 1;
  KRVCMapFileDescriptor writer;
  writer.assign(&data);
  writer.writeFile(dir.file("t.krm").c_str());
  ASSERT_TRUE(doc.openMap(dir.file("t.krm").c_str()));
  EXPECT_EQ(doc.getTroopCount(2), 2);
  EXPECT_EQ(doc.troop(2, 0).m_strength, 50);
  EXPECT_EQ(doc.troop(2, 0).m_fuel, 101);  // pack 1 of the tank
}

// Cargo and carrier links that a file holds outside the carried troops' own links.
struct StrayLinks {
  const char* what;
  void (*spoil)(std::vector<KRVCTroop>&);  // on the list: tank, free, tank, free, free
};

TEST_F(MapFilesTest, StrayCargoLinksAreDroppedSoTheSavedMapOpensAgain) {
  paintPlain(4);
  const StrayLinks cases[] = {
      {"cargo of a troop not carrying, naming a free slot at the end", [](std::vector<KRVCTroop>& l) { l[0].m_cargo[0] = 4; }},
      {"carrier link of a free slot beyond the troops saved", [](std::vector<KRVCTroop>& l) { l[1].m_carrier = 5; }},
      {"cargo of a free slot", [](std::vector<KRVCTroop>& l) { l[1].m_cargo[2] = 5; }},
      {"cargo of a troop not carrying, closing a cycle with its carrier",
       [](std::vector<KRVCTroop>& l) {
         l[0].m_flags |= KRVCTroop::Carried;
         l[0].m_carrier = 3;
         l[0].m_cargo[0] = 3;
       }},
  };
  for (const StrayLinks& c : cases) {
    doc.newMap();
    paintPlain(4);
    doc.placeTroop(1, 1, 2, Truck, KRVMECPlaceOnMap);
    doc.placeTroop(2, 1, 2, Truck, KRVMECPlaceOnMap);
    KRVCMapData data = doc.toMapData();
    data.troops[2].insert(data.troops[2].begin() + 1, KRVCTroop{});
    data.troops[2].resize(5);
    c.spoil(data.troops[2]);
    KRVCMapFileDescriptor writer;
    writer.assign(&data);
    writer.writeFile(dir.file("stray.krm").c_str());
    ASSERT_TRUE(doc.openMap(dir.file("stray.krm").c_str())) << c.what;
    ASSERT_TRUE(doc.saveMap(dir.file("again.krm").c_str())) << c.what;
    const bool reopened = doc.openMap(dir.file("again.krm").c_str());
    EXPECT_TRUE(reopened) << c.what << ": " << boxes.boxes().back().text;
    if (!reopened) continue;
    // Only a link the carried troop holds itself survives.
    const bool carried = doc.troop(2, 0).hasFlag(KRVCTroop::Carried);
    EXPECT_EQ(doc.troop(2, 2).m_cargo[0], carried ? 1 : 0) << c.what;
    EXPECT_EQ(doc.troop(2, 0).m_cargo[0], 0) << c.what;
  }
}

std::string imageOf(KRVCMapData data) {
  KRVCMapFileDescriptor writer;
  writer.assign(&data);
  const auto bytes = writer.writeImage();
  return std::string(bytes.begin(), bytes.end());
}

struct RefusedFile {
  const char* what;
  void (*spoilRecords)(KRVCMapData&);
  void (*spoilBytes)(std::string&);
  const char* text;  // null: the reason the reader gives
};

TEST_F(MapFilesTest, RefusedFilesKeepTheDocumentAsItWas) {
  buildRichMap();
  doc.tables().weapons[Fighter].included = 0;
  const RefusedFile cases[] = {
      {"unknown weapon", [](KRVCMapData& d) { d.troops[1][0].m_weapon = 77; }, nullptr, "本製品に含まれていない兵器データが使用されています。"},
      {"excluded weapon", [](KRVCMapData& d) { d.troops[1][0].m_weapon = Fighter; }, nullptr, "本製品に含まれていない兵器データが使用されています。"},
      {"land beyond the table", [](KRVCMapData& d) { d.hexes[5].land = 200; }, nullptr, nullptr},
      {"owner beyond the sides", [](KRVCMapData& d) { d.hexes[5].owner = 9; }, nullptr, nullptr},
      {"troop off the map", [](KRVCMapData& d) { d.troops[1][0].m_col = 200; }, nullptr, nullptr},
      {"label off the map", [](KRVCMapData& d) { d.labels[0].m_row = 90; }, nullptr, nullptr},
      {"carrier cycle",
       [](KRVCMapData& d) {
         d.troops[1].resize(2, d.troops[1][0]);
         d.troops[1][0].m_flags = KRVCTroop::Carried;
         d.troops[1][0].m_carrier = 2;
         d.troops[1][1].m_flags = KRVCTroop::Carried;
         d.troops[1][1].m_carrier = 1;
       },
       nullptr, nullptr},
      {"troop count beyond the list", nullptr, [](std::string& f) { f[20 + 12 * 6 + 8] = 0x10; f[20 + 12 * 6 + 9] = 0x27; }, nullptr},
      {"truncated", nullptr, [](std::string& f) { f.resize(f.size() - 100); }, nullptr},
      {"header size beyond 296", nullptr, [](std::string& f) { f[17] = 2; }, nullptr},
      {"not a map", nullptr, [](std::string& f) { f[3] = 'X'; }, "マップファイルを読み込めませんでした。"},
  };
  doc.setFileName("keep.krt");
  const std::string before = imageOf(doc.toMapData());
  for (const RefusedFile& c : cases) {
    KRVCMapData data = doc.toMapData();
    if (c.spoilRecords) c.spoilRecords(data);
    std::string image = imageOf(data);
    if (c.spoilBytes) c.spoilBytes(image);
    TempDir::writeFile(dir.file("bad.krm"), image);
    const std::size_t shown = boxes.boxes().size();
    EXPECT_FALSE(doc.openMap(dir.file("bad.krm").c_str())) << c.what;
    ASSERT_EQ(boxes.boxes().size(), shown + 1) << c.what;
    if (c.text) {
      EXPECT_EQ(boxes.boxes().back().text, c.text) << c.what;
    }
    EXPECT_EQ(imageOf(doc.toMapData()), before) << c.what;
    EXPECT_EQ(doc.getFileName(), "keep.krt");
  }
  EXPECT_FALSE(doc.openMap(dir.file("missing.krm").c_str()));
}

// Text fields of a file written elsewhere may fill their whole field without an end: the editor's
// windows read them as ended texts, so the opened map ends each inside its field.
TEST_F(MapFilesTest, TextsThatFillTheirFieldsAreEndedInsideThem) {
  buildRichMap();
  KRVCMapData data = doc.toMapData();
  std::memset(data.info.m_name, 'N', sizeof data.info.m_name);
  std::memset(data.info.m_message, 'M', sizeof data.info.m_message);
  std::memset(data.countries[1].name, 'C', sizeof data.countries[1].name);
  std::memset(data.troops[1][0].m_name, 'T', sizeof data.troops[1][0].m_name);
  std::memset(data.productTypes[0].name, 'P', sizeof data.productTypes[0].name);
  KRVCMapFileDescriptor writer;
  writer.assign(&data);
  writer.writeFile(dir.file("full.krm").c_str());
  ASSERT_TRUE(doc.openMap(dir.file("full.krm").c_str()));
  const KRVCMapInfo& info = doc.map().info;
  EXPECT_EQ(strnlen(info.m_name, sizeof info.m_name), sizeof info.m_name - 1);
  EXPECT_EQ(strnlen(info.m_message, sizeof info.m_message), sizeof info.m_message - 2) << "at most 512 bytes";
  EXPECT_EQ(strnlen(doc.map().countries[1].name, sizeof doc.map().countries[1].name), sizeof doc.map().countries[1].name - 1);
  EXPECT_EQ(strnlen(doc.troop(1, 0).m_name, sizeof doc.troop(1, 0).m_name), sizeof doc.troop(1, 0).m_name - 1);
  EXPECT_EQ(strnlen(doc.map().productTypes[0].name, sizeof doc.map().productTypes[0].name),
            sizeof doc.map().productTypes[0].name - 1);
}

TEST_F(MapFilesTest, FailedSaveIsReportedAndKeepsTheFileName) {
  ASSERT_TRUE(doc.saveMap(dir.file("old.krm").c_str()));
  const std::string old = TempDir::readFile(dir.file("old.krm"));
  paintPlain(4);
  const std::string impossible = dir.file("old.krm") + "/inside.krm";  // a file is no folder
  EXPECT_FALSE(doc.saveMap(impossible.c_str()));
  EXPECT_FALSE(doc.saveIntermediate(impossible.c_str()));
  EXPECT_EQ(boxes.boxes().size(), 2u);
  EXPECT_EQ(doc.getFileName(), dir.file("old.krm"));
  EXPECT_EQ(TempDir::readFile(dir.file("old.krm")), old);
}

TEST_F(MapFilesTest, SavingRefreshesOnlyTheTypesOfSidesTakingPart) {
  takePart(0);
  takePart(1);
  doc.map().countries[1].productTypeId = 200;
  KRVCProductType stale{};
  std::strcpy(stale.name, "昔の型");
  doc.setMapProductType(1, stale);  // the user slot was renamed since
  KRVCProductType untouched{};
  std::strcpy(untouched.name, "不参戦");
  doc.setMapProductType(2, untouched);
  ASSERT_TRUE(doc.saveMap(dir.file("p.krm").c_str()));
  EXPECT_STREQ(doc.getMapProductType(0).name, "標準");
  EXPECT_STREQ(doc.getMapProductType(1).name, "昔の型");
  EXPECT_STREQ(doc.getMapProductType(2).name, "不参戦");
  KRVCProductType current{};
  std::strcpy(current.name, "自作");
  doc.setMapProductType(1, current);
  ASSERT_TRUE(doc.saveMap(dir.file("p.krm").c_str()));
  EXPECT_TRUE(doc.getMapProductType(1).hasWeapon(Tank));
}

// An intermediate file stores no production types. Opened again, each side takes the current
// definition of its type, so the map settings show it and the map file saved from it carries it: the
// side produces in the game. A side whose user slot was still empty as the file was opened takes
// what the slot holds when the map file is saved.
TEST_F(MapFilesTest, AUserProductionTypeOutlivesTheIntermediateFile) {
  takePart(0);
  takePart(1);
  doc.map().countries[0].productTypeId = KRVC_USER_PRODUCT_ID_BASE;
  doc.setMapProductType(0, doc.getProductType(KRVC_USER_PRODUCT_ID_BASE));
  doc.map().countries[1].productTypeId = KRVC_USER_PRODUCT_ID_BASE + 1;  // an empty user slot
  ASSERT_TRUE(doc.saveIntermediate(dir.file("work.krt").c_str()));
  ASSERT_TRUE(doc.openMap(dir.file("work.krt").c_str()));
  EXPECT_STREQ(doc.getMapProductType(0).name, "自作");
  EXPECT_TRUE(doc.getMapProductType(0).hasWeapon(Tank));
  EXPECT_STREQ(doc.getMapProductType(2).name, "標準") << "a side not taking part, of built-in type 0";

  KRVCProductType later{};
  std::strcpy(later.name, "後から");
  later.setWeapon(Truck, true);
  doc.tables().products.setUserProductType(1, later);
  ASSERT_TRUE(doc.saveMap(dir.file("play.krm").c_str()));
  KRVCMapData saved;
  KRVCMapFileDescriptor reader;
  reader.assign(&saved);
  ASSERT_TRUE(reader.readFile(dir.file("play.krm").c_str()));
  EXPECT_STREQ(saved.productTypes[0].name, "自作");
  EXPECT_TRUE(saved.productTypes[0].hasWeapon(Tank));
  EXPECT_FALSE(saved.productTypes[0].hasWeapon(Truck));
  EXPECT_STREQ(saved.productTypes[1].name, "後から");
  EXPECT_TRUE(saved.productTypes[1].hasWeapon(Truck));
}

TEST_F(MapFilesTest, FileNameKinds) {
  const struct {
    const char* name;
    bool intermediate;
    bool map;
  } cases[] = {{"C:\\maps\\a.krt", true, false}, {"a.krm", false, true}, {"a.KRT", false, false}, {"krt", false, false}, {"", false, false}};
  for (const auto& c : cases) {
    doc.setFileName(c.name);
    EXPECT_EQ(doc.isIntermediateFileName(), c.intermediate) << c.name;
    EXPECT_EQ(doc.isMapFileName(), c.map) << c.name;
  }
}

}  // namespace
