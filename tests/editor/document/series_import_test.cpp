// Sibling map formats: detection, one small fixture per format built here, and hostile files.
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "editor/document/scenario_file.h"
#include "editor/document/series_import.h"
#include "tests/editor/document/document_fixture.h"
#include "world/model/record_io.h"

namespace {

class Bytes {
 public:
  explicit Bytes(std::size_t size) : m_b(size, '\0') {}
  Bytes& put(std::size_t at, const std::string& text) { m_b.replace(at, text.size(), text); return *this; }
  Bytes& u8(std::size_t at, int v) { m_b[at] = static_cast<char>(v); return *this; }
  Bytes& u16(std::size_t at, int v) { return u8(at, v & 0xFF).u8(at + 1, (v >> 8) & 0xFF); }
  Bytes& u32(std::size_t at, std::uint32_t v) { return u16(at, v & 0xFFFF).u16(at + 2, v >> 16); }
  const std::string& str() const { return m_b; }

 private:
  std::string m_b;
};

std::string qxmapOld() {
  Bytes b(6342 + 2304 * 6);
  b.put(0, "QXMAP").u8(14, 50).put(16, std::string("a\nb\r\nc")).put(2576, "旧地図").u8(2608, 150).u8(2629, 3);
  b.put(5862, "BLUE").u8(5862 + 18, 2).u8(5862 + 20, 0b10).u32(5862 + 32, 5000).u8(5862 + 120 + 18, 3);
  auto cell = [&](int i, int code, int owner, int roads) { b.u8(6342 + 6 * i, code).u8(6342 + 6 * i + 1, owner).u8(6342 + 6 * i + 4, roads); };
  cell(0, 7, 5, 1);    // bridge
  cell(1, 7, 5, 0);    // terrain 24
  cell(2, 11, 2, 0);   // terrain 30 owned by side 1
  cell(3, 40, 0, 2);   // unknown code: terrain 1 with its roads
  return b.str();
}

// The format's newer layout: a longer name, a troop limit, and two label tables.
std::string qxmap() {
  Bytes b(32070 + 245 * 40);
  b.put(0, "QXMAP").u8(14, 100).put(16, std::string("a\nb\r\nc")).put(2576, "新しい形式の地図です");
  b.u8(2608, 150).u8(2626, 50).u8(2629, 4);
  b.put(15462, "BLUE").u8(15462 + 18, 2).u8(15462 + 20, 0b10).u32(15462 + 32, 7000).u8(15462 + 120 + 18, 5);
  auto cell = [&](int i, int code, int owner, int roads) { b.u8(15942 + 6 * i, code).u8(15942 + 6 * i + 1, owner).u8(15942 + 6 * i + 4, roads); };
  cell(0, 8, 5, 1);    // bridge
  cell(1, 8, 5, 0);    // terrain 24
  cell(2, 12, 3, 0);   // terrain 30 owned by side 2
  cell(3, 14, 5, 0);   // terrain 32, owner code 5: none
  cell(4, 20, 0, 2);   // unknown code: terrain 1 with its roads
  cell(5, 9, 1, 0);    // a code below the owned ones takes no owner
  for (int e = 0; e < 200; ++e) b.u8(2662 + 64 * e, 255);  // free entries
  b.u8(2662, 0).u8(2662 + 2, 5).u8(2662 + 3, 6).u8(2662 + 27, 1).put(2662 + 28, "砦").u8(2662 + 60, 1);
  b.put(2662 + 64 + 28, "空き").u8(2662 + 64 + 60, 1);  // marked free: not taken
  auto second = [&](int e, const std::string& text, int col, int row) {
    b.put(32070 + 40 * e, text).u16(32070 + 40 * e + 32, 255).u8(32070 + 40 * e + 34, col).u8(32070 + 40 * e + 35, row).u8(32070 + 40 * e + 36, 1);
  };
  second(0, "港", 7, 8);
  second(1, "沖", 255, 8);  // no column: not taken
  second(2, "外", 60, 2);   // off the map
  return b.str();
}

std::string kwmap(bool newer) {
  const std::size_t name = newer ? 5136 : 2576, days = newer ? 5168 : 2608, sides = newer ? 89804 : 40724;
  const std::size_t cells = newer ? 90884 : 41204, labels = newer ? 185092 : 135412;
  Bytes b(labels + (newer ? 200 : 20) * 78);
  b.put(0, "KWMAP").u8(14, newer ? 102 : 101).put(16, "説明").put(name, "KW").u16(days, 30);
  b.put(sides, "RED").u16(sides + 20, 2).u16(sides + 24, 0x0102);
  auto cell = [&](int i, int code, int owner, int roads) { b.u16(cells + 22 * i, code).u16(cells + 22 * i + 2, owner).u16(cells + 22 * i + 8, roads); };
  cell(0, 30, 3, 0);   // table B/C row 28 (a building) with owner 3
  cell(1, 50, 3, 1);   // beyond the tables: terrain 0, image 0
  cell(2, 42, 3, 0);
  cell(3, 9, 0, 1);    // a bridge code with a road
  b.put(labels, "橋頭堡").u16(labels + 66, 5).u16(labels + 68, 6).u16(labels + 70, 1);
  b.put(labels + 78, "外").u16(labels + 78 + 66, 70).u16(labels + 78 + 70, 1);
  return b.str();
}

std::string kr7(int dayByte) {
  const std::size_t planes = dayByte < 99 ? 765 : 764;
  const std::size_t block = planes + 4 * 4096;
  Bytes b(block + 2 + 4 + 25);
  b.put(0, "KR7MAPVER02").u8(16, 1).u8(17, 2).put(20, "GREEN").u8(762, 4).u8(763, dayByte).u8(764, 40);
  b.u8(planes + 0, 45).u8(planes + 1, 2).u8(planes + 4096 + 1, 3).u8(planes + 2 * 4096 + 2, 5);
  b.u8(block, 1).u8(block + 1, 1).put(block + 6, "KR7ラベル").u16(block + 6 + 21, 100).u16(block + 6 + 23, 500);
  return b.str();
}

std::string textMap(int version, int days = 150, int productType = 0) {
  std::string t = "KRVERMINAMAP000" + std::to_string(version) + "\r\n一行目\\n二行目\r\n名前\r\n別名\r\n3,2,9," + std::to_string(days) + "\r\n";
  for (int s = 0; s < 8; ++s) t += s == 0 ? "青,1,1,3," + std::to_string(productType) + ",5000,1200,2\r\n" : "x\r\n";
  t += "2\r\n";
  if (version > 0) t += "1,1,0,1\r\n";
  for (int i = 0; i < 6; ++i) t += i == 0 ? "2,0,102,0,0,0\r\n" : i == 1 ? "10,9,110,5,7,8\r\n" : "0,0,100,0,0,0\r\n";
  t += "丘,1,1,1\r\n遠い,9,9,0\r\n";
  return t;
}

std::string j6(bool coded) {
  Bytes b(512 + 4096);
  b.put(0, "J6").put(4, "MAP").put(8, "J6地図").put(24, "メッセージ");
  b.put(256, "YELLOW").u8(256 + 17, 1).u8(256 + 18, 1).u8(256 + 19, 2);
  if (coded) {
    const std::string data = std::string("\x45\x45\x03\x07\x07\x00", 6);
    b.u32(144, static_cast<std::uint32_t>(data.size())).put(512, data);
  } else {
    b.u8(512, 0x40 | 1).u8(513, 0x40 | 26);
  }
  return b.str();
}

std::string jmap() {
  Bytes b(33428 + 200 * 8);
  b.put(0, "jX").put(16, "j地図").u8(16 + 294, 120);
  b.put(316, "PURPLE").u8(316 + 24, 1).u32(316 + 34, 100).u32(316 + 38, 200000000).u8(316 + 26, 0b100);
  b.u8(660, 14).u8(661, 255).u8(662, 3);
  for (int e = 0; e < 200; ++e) b.u8(33428 + 8 * e, 9);  // unused records
  b.u8(33428, 2).u8(33429, 7).u8(33430, 10).u8(33431, 3);
  b.u8(33436, 0).u8(33437, 1).u8(33438, 200).u8(33439, 3);  // off the map
  return b.str();
}

std::string scenario(char variant, int width, int height, int days = 120, int productType = 0) {
  const std::size_t info = 356, sides = info + 612, rules = sides + 30 * 2, hexes = rules + 40, labels = hexes + 10 * width * height;
  Bytes b(labels + 37);
  b.put(0, std::string("VK3SCENARIO0000") + variant).u32(16, 356);
  b.u32(32, info).u32(36, 612).u32(44, sides).u32(48, 30).u32(52, 2).u32(56, rules).u32(60, 40);
  b.u32(68, hexes).u32(72, 10).u32(76, static_cast<std::uint32_t>(width * height)).u32(80, labels).u32(84, 37).u32(88, 1);
  b.put(info + 530, "古い名").put(info + 568, "新しい名").u8(info + 562, width).u8(info + 563, height).u16(info + 566, days);
  b.put(sides, "シアン").u8(sides + 19, 2).u8(sides + 21, productType).u16(sides + 24, 50);
  b.u8(hexes, kDocLandCount).u8(hexes + 10, City).u8(hexes + 11, 2).u16(hexes + 16, Warhead + 1).u8(hexes + 19, 3);
  b.put(labels, std::string(34, 'L')).u8(labels + 34, 1).u8(labels + 35, 0);
  return b.str();
}

class SeriesImportTest : public DocumentTest {
 protected:
  bool import(const std::string& bytes) {
    TempDir::writeFile(dir.file("sibling.map"), bytes);
    return doc.importSeriesMapFile(dir.file("sibling.map").c_str());
  }
  void expectImported() {
    for (int s = 0; s < kEditorSides; ++s) EXPECT_EQ(doc.getTroopCount(s), 0);
    EXPECT_FALSE(doc.canUndo());
    EXPECT_EQ(doc.map().rules.setNumber, 1);
    EXPECT_EQ(doc.getRedrawMask()->getWidth(), doc.getWidth());
  }
};

TEST(SeriesDetection, FirstSixteenBytes) {
  const struct {
    std::string head;
    KRVMECSeriesMapFormat format;
    int version;
  } cases[] = {
      {std::string("KWMAP") + std::string(9, ' ') + "\x65", KRVMECSeriesKWMAPOld, 101},
      {std::string("KWMAP") + std::string(9, ' ') + "\x66", KRVMECSeriesKWMAP, 102},
      {std::string("QXMAP") + std::string(9, ' ') + "\x63", KRVMECSeriesQXMAPOld, 99},
      {std::string("QXMAP") + std::string(9, ' ') + "\x64", KRVMECSeriesQXMAP, 100},
      {std::string("QXMAP") + std::string(9, ' ') + "\x90", KRVMECSeriesQXMAPOld, -112},
      {"KR7MAPVER12", KRVMECSeriesKR7Map, 12},
      {"KRVERMINAMAP0004", KRVMECSeriesKRVERMINAText, 4},
      {"VK3SCENARIO00007", KRVMECSeriesVK3Scenario, 7},
      {"J6  MAP", KRVMECSeriesJ6Map, 0},
      {"J6  MAX", KRVMECSeriesNone, 0},
      {"J6MAP", KRVMECSeriesNone, 0},
      {"jX", KRVMECSeriesJMap, 0},
      {"", KRVMECSeriesNone, 0},
  };
  for (const auto& c : cases) {
    int version = -1;
    const auto* p = reinterpret_cast<const std::uint8_t*>(c.head.data());
    EXPECT_EQ(detectSeriesMapFormatBytes({p, c.head.size()}, version), c.format) << c.head;
    EXPECT_EQ(version, c.version) << c.head;
  }
  int version = 5;
  EXPECT_EQ(detectSeriesMapFormat("/no/such/file", version), KRVMECSeriesNone);
  EXPECT_EQ(version, 0);
}

TEST(SeriesHelpers, LineFeedsAndRunLength) {
  char out[16];
  convertLineFeeds(out, sizeof(out), "a\nb\r\nc", 6);
  EXPECT_STREQ(out, "a\r\nb\r\nc");
  convertEscapedNewlines(out, sizeof(out), "a\\nb\nc", 6);
  EXPECT_STREQ(out, "a\r\nb\nc");
  char small[4];
  convertLineFeeds(small, sizeof(small), "ab\n\n", 4);  // never past the destination
  EXPECT_STREQ(small, "ab");
  convertLineFeeds(small, sizeof(small), "a\x82\xa0", 3);  // a double-byte character fits whole
  EXPECT_STREQ(small, "a\x82\xa0");
  convertLineFeeds(small, sizeof(small), "ab\x82\xa0", 4);  // or not at all
  EXPECT_STREQ(small, "ab");

  const std::uint8_t coded[] = {5, 5, 3, 7, 7, 0};
  std::uint8_t plain[8] = {};
  EXPECT_EQ(decodeRunLength(coded, plain), 3);
  EXPECT_EQ(plain[2], 5);
  EXPECT_EQ(plain[3], 0);
  const std::uint8_t runaway[] = {1, 1, 200};
  EXPECT_EQ(decodeRunLength(runaway, plain), -1);
  const std::uint8_t unfinished[] = {1, 2};
  EXPECT_EQ(decodeRunLength(unfinished, plain), -1);
}

TEST_F(SeriesImportTest, QxmapOld) {
  ASSERT_TRUE(import(qxmapOld()));
  expectImported();
  EXPECT_EQ(doc.getWidth(), 48);
  EXPECT_STREQ(doc.map().info.m_message, "a\r\nb\r\nc");
  EXPECT_STREQ(doc.map().info.m_name, "旧地図");
  EXPECT_EQ(doc.map().info.m_dayLimit, 99);
  EXPECT_EQ(doc.map().countries[0].control, 1);
  EXPECT_EQ(doc.map().countries[1].control, 2);
  EXPECT_EQ(doc.map().countries[0].money, 5000);
  EXPECT_EQ(doc.hex(0, 0).land, Bridge);
  EXPECT_EQ(doc.hex(0, 0).roads, 0);
  EXPECT_EQ(doc.hex(1, 0).land, 24);
  EXPECT_EQ(doc.hex(2, 0).land, 30);
  EXPECT_EQ(doc.hex(2, 0).owner, 2);
  EXPECT_EQ(doc.hex(2, 0).image, doc.land(30).image);
  EXPECT_EQ(doc.hex(3, 0).land, 1);
  EXPECT_EQ(doc.hex(3, 0).roads, 0x08);
}

TEST_F(SeriesImportTest, Qxmap) {
  ASSERT_TRUE(import(qxmap()));
  expectImported();
  EXPECT_EQ(doc.getWidth(), 48);
  EXPECT_EQ(doc.getHeight(), 48);
  EXPECT_STREQ(doc.map().info.m_message, "a\r\nb\r\nc");
  EXPECT_STREQ(doc.map().info.m_name, "新しい形式の地図です");
  EXPECT_EQ(doc.map().info.m_dayLimit, 99);
  EXPECT_EQ(doc.map().info.m_difficulty, 4);
  EXPECT_EQ(doc.map().countries[0].control, 1);
  EXPECT_EQ(doc.map().countries[1].control, 2);
  EXPECT_EQ(doc.map().countries[0].alliance, 0b10);
  EXPECT_EQ(doc.map().countries[0].money, 7000);
  for (int s = 0; s < 4; ++s) EXPECT_EQ(doc.map().countries[s].troopLimit, 50) << s;
  EXPECT_EQ(doc.hex(0, 0).land, Bridge);
  EXPECT_EQ(doc.hex(0, 0).roads, 0);
  EXPECT_EQ(doc.hex(1, 0).land, 24);
  EXPECT_EQ(doc.hex(2, 0).land, 30);
  EXPECT_EQ(doc.hex(2, 0).owner, 3);
  EXPECT_EQ(doc.hex(2, 0).image, doc.land(30).image);
  EXPECT_EQ(doc.hex(3, 0).land, 32);
  EXPECT_EQ(doc.hex(3, 0).owner, 0);
  EXPECT_EQ(doc.hex(4, 0).land, 1);
  EXPECT_EQ(doc.hex(4, 0).roads, 0x08);
  EXPECT_EQ(doc.hex(5, 0).land, 23);
  EXPECT_EQ(doc.hex(5, 0).owner, 0);
  // The first table before the second; free, unplaced and off-map entries are not taken.
  ASSERT_EQ(doc.getLabelCount(), 2);
  EXPECT_STREQ(doc.label(0).m_text, "砦");
  EXPECT_EQ(doc.label(0).m_kind, 1);
  EXPECT_EQ(doc.getCellLabel(5, 6), 1);
  EXPECT_STREQ(doc.label(1).m_text, "港");
  EXPECT_EQ(doc.label(1).m_kind, 0);
  EXPECT_EQ(doc.getCellLabel(7, 8), 2);
}

TEST_F(SeriesImportTest, KwmapBothVersions) {
  for (bool newer : {false, true}) {
    ASSERT_TRUE(import(kwmap(newer))) << newer;
    expectImported();
    EXPECT_EQ(doc.getWidth(), 64);
    EXPECT_EQ(doc.map().info.m_dayLimit, 30);
    EXPECT_EQ(doc.map().countries[0].alliance, 2);
    EXPECT_EQ(doc.map().countries[0].troopLimit, 200);
    EXPECT_EQ(doc.hex(0, 0).land, 28);
    EXPECT_EQ(doc.hex(0, 0).owner, 3);
    EXPECT_EQ(doc.hex(1, 0).land, 0);
    EXPECT_EQ(doc.hex(1, 0).image, 0);
    EXPECT_EQ(doc.hex(2, 0).owner, 0);  // code 42: no owner, in the old version because row 29 is no building
    EXPECT_EQ(doc.hex(3, 0).land, Bridge);
    EXPECT_EQ(doc.getLabelCount(), 1);
    EXPECT_EQ(doc.getCellLabel(5, 6), 1);
  }
}

TEST_F(SeriesImportTest, Kr7BothDayLimitReadings) {
  for (int day : {20, 120}) {
    ASSERT_TRUE(import(kr7(day))) << day;
    expectImported();
    EXPECT_EQ(doc.map().info.m_dayLimit, day < 99 ? 40 : 99);
    EXPECT_EQ(doc.hex(0, 0).land, 26);
    EXPECT_EQ(doc.hex(0, 0).owner, 2);
    EXPECT_EQ(doc.hex(1, 0).land, Bridge);  // sea with a road
    EXPECT_EQ(doc.hex(1, 0).roads, 0);
    EXPECT_EQ(doc.hex(2, 0).land, River);
    EXPECT_EQ(doc.findLabel(12, 63), 0);
  }
}

TEST_F(SeriesImportTest, TextMapVersions) {
  for (int version : {2, 4}) {
    ASSERT_TRUE(import(textMap(version))) << version;
    expectImported();
    EXPECT_STREQ(doc.map().info.m_name, "別名");
    EXPECT_STREQ(doc.map().info.m_message, "一行目\r\n二行目");
    EXPECT_EQ(doc.getWidth(), 3);
    EXPECT_EQ(doc.map().info.m_difficulty, 5);
    EXPECT_EQ(doc.map().info.m_dayLimit, 99);
    EXPECT_EQ(doc.map().countries[0].money, 1200);
    EXPECT_EQ(doc.hex(0, 0).land, version >= 3 ? 1 : River);  // version 2 keeps a river without line bits
    EXPECT_EQ(doc.hex(1, 0).land, Capital);
    EXPECT_EQ(doc.hex(1, 0).owner, 0);        // 9 is no side
    EXPECT_EQ(doc.hex(1, 0).roads, 0);        // no road on a building
    EXPECT_EQ(doc.hex(1, 0).lines, version >= 4 ? 7 : 0);
    EXPECT_EQ(doc.getLabelCount(), 1);        // the label off the map is dropped
  }
}

TEST_F(SeriesImportTest, J6PlainAndCoded) {
  ASSERT_TRUE(import(j6(false)));
  expectImported();
  EXPECT_EQ(doc.map().info.m_dayLimit, 99);
  EXPECT_EQ(doc.map().countries[0].control, 1);
  EXPECT_EQ(doc.map().countries[0].alliance, 0b11);
  EXPECT_EQ(doc.hex(0, 0).land, 1);
  EXPECT_EQ(doc.hex(1, 0).land, 28);
  EXPECT_EQ(doc.hex(1, 0).owner, 0);
  EXPECT_EQ(doc.hex(0, 0).roads, 1 << DirRight);  // relinked towards the building
  ASSERT_TRUE(import(j6(true)));
  EXPECT_EQ(doc.hex(0, 0).land, Airport);  // 0x45: code 5 with a road, run of three
  EXPECT_EQ(doc.hex(2, 0).land, Airport);
  EXPECT_EQ(doc.hex(3, 0).land, 0);        // beyond the coded data
}

TEST_F(SeriesImportTest, JMapBuildingsAndFunds) {
  ASSERT_TRUE(import(jmap()));
  expectImported();
  EXPECT_EQ(doc.map().info.m_dayLimit, 99);
  EXPECT_EQ(doc.map().countries[0].money, 99999999);
  EXPECT_EQ(doc.map().countries[0].alliance, 0b101);
  EXPECT_EQ(doc.hex(0, 0).land, City);
  EXPECT_EQ(doc.hex(0, 0).roads, 0);
  EXPECT_EQ(doc.hex(0, 0).lines, 3);
  EXPECT_EQ(doc.hex(10, 3).land, 27);
  EXPECT_EQ(doc.hex(10, 3).owner, 0);
}

TEST_F(SeriesImportTest, ScenarioVariants) {
  ASSERT_TRUE(import(scenario('2', 4, 3)));
  expectImported();
  EXPECT_STREQ(doc.map().info.m_name, "古い名");
  EXPECT_EQ(doc.map().info.m_message[0], 0);
  EXPECT_EQ(doc.map().info.m_dayLimit, 99);
  EXPECT_EQ(doc.hex(0, 0).land, Base);
  EXPECT_EQ(doc.hex(1, 0).missileKind, Warhead + 1);
  EXPECT_EQ(doc.hex(1, 0).missileCount, 3);
  EXPECT_EQ(std::strlen(doc.label(0).m_text), 33u);
  ASSERT_TRUE(import(scenario('5', 4, 3)));
  EXPECT_STREQ(doc.map().info.m_name, "新しい名");
}

// A day limit the game cannot play comes inside the range the map settings take: a file that gives
// none (0, or a negative number that the game would read as a limit already run out) gets the
// longest, 99, as a new map has.
TEST_F(SeriesImportTest, DayLimitsComeInsideWhatTheGamePlays) {
  const struct {
    const char* what;
    std::string bytes;
    int days;
  } cases[] = {
      {"text map, -1 days", textMap(4, -1), 99},    {"text map, 0 days", textMap(4, 0), 99},
      {"text map, 1 day", textMap(4, 1), 1},        {"text map, 30 days", textMap(4, 30), 30},
      {"scenario, 0 days", scenario('4', 4, 3, 0), 99}, {"scenario, 65535 days", scenario('4', 4, 3, 65535), 99},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(import(c.bytes)) << c.what;
    EXPECT_EQ(doc.map().info.m_dayLimit, c.days) << c.what;
    std::vector<KRVMECMapCheckItem> items;
    doc.checkMap(items);
    for (const KRVMECMapCheckItem& item : items) EXPECT_NE(item.code, KRVMECCheckDayLimit) << c.what;
  }
}

// The sides of an imported map take the current definitions of the production types the file names:
// nothing of the map it replaced stays behind, and the map file saved from it carries them.
TEST_F(SeriesImportTest, ImportedSidesTakeTheProductionTypesTheFileNames) {
  const struct {
    const char* what;
    std::string bytes;
  } files[] = {
      {"text map", textMap(4, 30, KRVC_USER_PRODUCT_ID_BASE)},
      {"scenario", scenario('4', 4, 3, 30, KRVC_USER_PRODUCT_ID_BASE)},
  };
  for (const auto& file : files) {
    doc.newMap();
    KRVCProductType previous{};
    std::strcpy(previous.name, "前の地図");
    previous.setWeapon(BigLauncher, true);
    for (int s = 0; s < kEditorSides; ++s) doc.setMapProductType(s, previous);
    ASSERT_TRUE(import(file.bytes)) << file.what;
    ASSERT_NE(doc.map().countries[0].control, 0) << file.what;
    EXPECT_STREQ(doc.getMapProductType(1).name, "標準") << file.what;
    ASSERT_TRUE(doc.saveMap(dir.file("imported.krm").c_str())) << file.what;
    KRVCMapData saved;
    KRVCMapFileDescriptor reader;
    reader.assign(&saved);
    ASSERT_TRUE(reader.readFile(dir.file("imported.krm").c_str())) << file.what;
    EXPECT_STREQ(saved.productTypes[0].name, "自作") << file.what;
    EXPECT_TRUE(saved.productTypes[0].hasWeapon(Tank)) << file.what;
    EXPECT_FALSE(saved.productTypes[0].hasWeapon(BigLauncher)) << file.what;
  }
}

TEST_F(SeriesImportTest, RefusedFilesKeepTheDocument) {
  paintPlain(5);
  choose(Sea);
  doc.paintTerrain(0, 0);
  doc.setFileName("mine.krt");
  const std::vector<KRVMECCellRecord> cells(doc.map().cells.begin(), doc.map().cells.begin() + 64 * 64);
  for (const std::string& bad : {std::string("nothing"), scenario('7', 4, 3), scenario('3', 0, 3), scenario('3', 200, 1)}) {
    EXPECT_FALSE(import(bad));
    EXPECT_EQ(doc.getWidth(), 64);
    EXPECT_EQ(doc.hex(4, 4).land, Plain);
    EXPECT_EQ(doc.getFileName(), "mine.krt");
    EXPECT_TRUE(doc.canUndo()) << "the edit before the refused file can still be undone";
  }
  EXPECT_FALSE(doc.importSeriesMapFile(dir.file("missing").c_str()));
  doc.undo();
  EXPECT_EQ(doc.hex(0, 0).land, Plain);
}

// The whole map state as bytes, record by record, so that two states compare exactly.
std::vector<std::uint8_t> stateBytes(const KRVMECDocument& doc) {
  const KRVMECMapState& m = doc.map();
  std::vector<std::uint8_t> out{m.present};
  auto add = [&](const auto& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); };
  auto addRaw = [&](const auto& value) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
    out.insert(out.end(), p, p + sizeof(value));
  };
  add(recordToBytes(m.info));
  for (const KRVCMapCountry& c : m.countries) add(recordToBytes(c));
  addRaw(m.rules);
  for (const KRVCMapHex& h : m.hexes) add(recordToBytes(h));
  for (const KRVMECCellRecord& c : m.cells) {
    addRaw(c.label);
    addRaw(c.layerList);
    addRaw(c.layerSlot);
    addRaw(c.storedMark);
  }
  for (std::uint16_t mark : m.marks) addRaw(mark);
  for (const KRVCMapLabel& l : m.labels) add(recordToBytes(l));
  addRaw(m.troopCounts);
  for (const auto& list : m.troops)
    for (const KRVCTroop& t : list) add(recordToBytes(t));
  for (const KRVCProductType& p : m.productTypes) addRaw(p);
  return out;
}

// Files refused before the converter wrote anything and after it wrote part of the map: each gives
// back every part of the map (troops, labels, cell records and marks included), its file name, its
// saved state and its undo and redo steps. The file taken afterwards leaves nothing of the old map.
TEST_F(SeriesImportTest, RefusedFilesGiveBackTheWholeMap) {
  paintPlain(6);
  takePart(0);
  takePart(1);
  ASSERT_GE(doc.placeTroop(2, 2, 0, Tank, KRVMECPlaceOnMap), 0);
  ASSERT_GE(doc.placeTroop(4, 3, 1, Truck, KRVMECPlaceOnMap), 0);
  doc.setLabel(1, 1, "首都", 1);
  doc.map().marks[5] = 3;
  doc.map().rules.setNumber = 9;
  doc.map().rules.options[KRVCRuleZoc] = 7;
  choose(Sea);
  doc.paintTerrain(0, 0);
  choose(Mountain);
  doc.paintTerrain(1, 0);
  doc.undo();
  ASSERT_TRUE(doc.canRedo());
  const bool couldUndo = doc.canUndo();
  doc.setFileName("mine.krm");
  doc.saved = 1;
  const std::vector<std::uint8_t> held = stateBytes(doc);

  const std::string scenarioFile = scenario('3', 4, 3);
  const struct {
    const char* what;
    std::string bytes;
  } refused[] = {
      {"text map of no size, its message and name already written", "KRVERMINAMAP0004\r\nmessage\r\nname\r\n0,0,0,0\r\n"},
      {"scenario cut inside its labels, its hexes already written", scenarioFile.substr(0, scenarioFile.size() - 10)},
      {"KWMAP shorter than its layout", kwmap(true).substr(0, 4096)},
      {"QXMAP of 16 bytes", qxmapOld().substr(0, 16)},
  };
  for (const auto& file : refused) {
    EXPECT_FALSE(import(file.bytes)) << file.what;
    EXPECT_TRUE(stateBytes(doc) == held) << file.what;
    EXPECT_EQ(doc.getFileName(), "mine.krm") << file.what;
    EXPECT_EQ(doc.saved, 1) << file.what;
    EXPECT_EQ(doc.canUndo(), couldUndo) << file.what;
    EXPECT_TRUE(doc.canRedo()) << file.what;
  }
  doc.redo();
  EXPECT_EQ(doc.hex(1, 0).land, Mountain);
  doc.undo();
  EXPECT_EQ(doc.hex(1, 0).land, Plain);

  ASSERT_TRUE(import(textMap(4)));
  expectImported();
  EXPECT_EQ(doc.getFileName(), "");
  int marked = 0, troopCells = 0, staleLabels = 0, troopsInUse = 0;
  for (int i = 0; i < KRVMECDocument::kMaxSize * KRVMECDocument::kMaxSize; ++i) {
    const KRVMECCellRecord& c = doc.map().cells[i];
    marked += doc.map().marks[i] != 0;
    KRVMECCellRecord troopPart = c;
    troopPart.label = 0;
    troopCells += !(troopPart == KRVMECCellRecord{});
    staleLabels += c.label != 0 && !doc.isLabelInUse(c.label - 1);
  }
  for (const auto& list : doc.map().troops)
    for (const KRVCTroop& t : list) troopsInUse += t.m_inUse != 0;
  EXPECT_EQ(marked, 0);
  EXPECT_EQ(troopCells, 0);
  EXPECT_EQ(staleLabels, 0);
  EXPECT_EQ(troopsInUse, 0);
}

// Every format's fixture cut short at a hundred points from its first sixteen bytes on. Each format
// is a test of its own, so that the eight formats' eight hundred imports under the sanitizers on a
// loaded machine are spread over several tests.
struct TruncatedFormat {
  const char* name;
  std::string (*whole)();
};
// The format's name in the test's name and messages.
void PrintTo(const TruncatedFormat& format, std::ostream* out) { *out << format.name; }

class SeriesTruncationTest : public SeriesImportTest, public ::testing::WithParamInterface<TruncatedFormat> {};

TEST_P(SeriesTruncationTest, EveryTruncationIsImportedOrRefusedSafely) {
  const std::string whole = GetParam().whole();
  const std::size_t step = std::max<std::size_t>(1, whole.size() / 97);
  for (std::size_t n = 16; n < whole.size(); n += step) {
    import(whole.substr(0, n));
    ASSERT_GE(doc.getWidth(), 1) << n;
    ASSERT_LE(doc.getWidth(), 128) << n;
    std::vector<KRVMECMapCheckItem> items;
    doc.checkMap(items);
  }
}

INSTANTIATE_TEST_SUITE_P(
    SeriesImport, SeriesTruncationTest,
    ::testing::Values(TruncatedFormat{"QxmapOld", qxmapOld}, TruncatedFormat{"Qxmap", qxmap}, TruncatedFormat{"KwmapOld", [] { return kwmap(false); }},
                      TruncatedFormat{"Kr7", [] { return kr7(20); }}, TruncatedFormat{"TextMap", [] { return textMap(4); }},
                      TruncatedFormat{"J6Coded", [] { return j6(true); }}, TruncatedFormat{"JMap", jmap},
                      TruncatedFormat{"Scenario", [] { return scenario('4', 4, 3); }}),
    [](const ::testing::TestParamInfo<TruncatedFormat>& info) { return std::string(info.param.name); });

}  // namespace
