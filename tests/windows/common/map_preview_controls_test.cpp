/*
 * Draws the map preview and the building count table from a hand-made hex array and checks single
 * pixels of their pictures. SetUp gives the controls a program folder whose bmp entry leads to the
 * built sheets. A test then calls useMap, edits hexes, hands their addresses over with point and
 * draws; after a change it has to draw again before looking. Expected colours are read from the
 * same sheets, so the preview test fixes the places and not the artwork.
 */
#include "windows/common/map_preview_controls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/base/error.h"
#include "framework/gdi/dc.h"
#include "platform/backend/window_surfaces.h"
#include "platform/controls/controls.h"
#include "platform/core/paths.h"
#include "platform/win32.h"
#include "tests/support/temp_dir.h"
#include "world/model/game_tables_view.h"

namespace {

// Indexes into tables.lands, in the order SetUp fills it. A hex's land holds such an index, not
// the category.
constexpr int kPlain = 0, kCapital = 1, kAirport = 2, kCity = 3, kBase = 4;

class Parent : public qkCWindow {
 public:
  Parent() : qkCWindow("PreviewTestParent", nullptr, 0) {
    m_dwStyle = WS_OVERLAPPED | WS_CAPTION;
    m_x = m_y = 0;
    m_nWidth = 400;
    m_nHeight = 300;
  }
};

class MapPreview : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::backend::installWindowSurfaces();
    platform::controls::registerAll();
    // A link, not a copy: a test can take it away, and the folder's removal deletes it, without
    // touching the built sheets.
    std::filesystem::create_directory_symlink(std::string(KRV_BIN_DIR) + "/bmp", dir.file("bmp"));
    // Only the folder part matters here, no game.exe is made. It has to be set before a control is
    // built, since the controls load their sheets from there.
    platform::setModuleFileNameForTesting(platform::storedPath(dir.file("game.exe")));
    parent = new Parent;
    ASSERT_TRUE(parent->create());
    auto land = [](int category, int image) {
      KRVCLand l{};
      l.category = static_cast<std::uint8_t>(category);
      l.image = static_cast<std::uint16_t>(image);
      return l;
    };
    // Same order as the constants above. Categories 15, 13 and 20 are counted in rows 2, 1 and 5
    // of the building table.
    tables.lands = {land(0, 3), land(KRVCLandCapital, 0), land(15, 0), land(13, 0), land(20, 0)};
  }
  void TearDown() override {
    DestroyWindow(parent->getHandle());
    // The name points into dir, which is deleted with the fixture.
    platform::setModuleFileNameForTesting("");
  }
  void useMap(int w, int h) {
    info = KRVCMapInfo{};
    info.m_width = static_cast<decltype(info.m_width)>(w);
    info.m_height = static_cast<decltype(info.m_height)>(h);
    // This may move the array, so a control that was pointed at the earlier hexes needs point()
    // again before it draws.
    hexes.assign(static_cast<std::size_t>(w * h), KRVCMapHex{});
    for (KRVCMapHex& x : hexes) x.image = 3;
  }
  template <class Control>
  void point(Control& c) {
    // The control gets bare pointers into the fixture, which therefore has to outlive every draw.
    c.m_pFileInfo = &info;
    c.m_pFileHexes = hexes.data();
    c.m_pLands = &view;
  }
  static COLORREF pixel(qkCBitmap* picture, int x, int y) {
    qkCMemoryDC dc;
    HGDIOBJ previous = SelectObject(dc, picture->getHandle());
    // The mask leaves the three colour bytes, so that the value compares equal to an RGB() one.
    const COLORREF c = GetPixel(dc, x, y) & 0xFFFFFF;
    // The bitmap must leave the memory DC before that goes: it can be selected into only one DC at
    // a time.
    SelectObject(dc, previous);
    return c;
  }
  static COLORREF sheetPixel(const char* file, int x, int y) {
    qkCBitmap sheet;
    sheet.loadFile((std::string(KRV_BIN_DIR) + "/bmp/" + file).c_str());
    return pixel(&sheet, x, y);
  }

  TempDir dir;
  Parent* parent = nullptr;
  KRVCGameTables tables;
  KRVCGameTablesView view{tables};
  KRVCMapInfo info;
  std::vector<KRVCMapHex> hexes;
};

TEST_F(MapPreview, CellSizeAndMarginFollowTheMapSize) {
  auto* preview = new KRVCMapPreviewControl(parent, 100, 0, 0, 0x1000000b);
  // e is a cell's size in pixels; x0 and y0 are the margins that centre the map in a square of
  // 144. For 73 x 10 at size 1 they are (144 - 73) / 2 = 35 and (144 - 10) / 2 = 67, for 20 x 30
  // at size 2 they are 52 and 42. 72 is the last width drawn at size 2.
  struct Case {
    int w, h, e, x0, y0;
  } cases[] = {{72, 72, 2, 0, 0}, {73, 10, 1, 35, 67}, {20, 30, 2, 52, 42}};
  for (const Case& c : cases) {
    useMap(c.w, c.h);
    hexes[0].land = kAirport;  // top-left: an airport of side 2
    hexes[0].owner = 3;
    point(*preview);
    preview->m_bHasContent = 1;
    preview->drawPreview();
    EXPECT_EQ(KRVCMapPreviewControl::cellSize(c.w, c.h), c.e);
    const char* hq = c.e == 1 ? "hq1.bmp" : "hq2.bmp";
    const char* hqc = c.e == 1 ? "hqc1.bmp" : "hqc2.bmp";
    // The owned airport takes column owner - 1 = 2 of the colour sheet. The plain hex beside it
    // takes column 3, its image, of the terrain sheet. Columns are e pixels wide.
    EXPECT_EQ(pixel(preview->picture(), c.x0, c.y0), sheetPixel(hqc, 2 * c.e, 0)) << c.w;
    EXPECT_EQ(pixel(preview->picture(), c.x0 + c.e, c.y0), sheetPixel(hq, 3 * c.e, 0)) << c.w;
    if (c.x0 > 0) { EXPECT_EQ(pixel(preview->picture(), c.x0 - 1, c.y0), 0u) << c.w; }
    if (c.y0 > 0) { EXPECT_EQ(pixel(preview->picture(), c.x0, c.y0 - 1), 0u) << c.w; }
  }
  // The buildings view reads the second row of the terrain sheet.
  preview->m_terrainRow = 1;
  preview->drawPreview();
  // The map is still the 20 x 30 one: its second hex starts at 52 + 2, and column 3, row 1 of the
  // sheet at 3 x 2 = 6 and 1 x 2 = 2.
  EXPECT_EQ(pixel(preview->picture(), 52 + 2, 42), sheetPixel("hq2.bmp", 6, 2));
  // Cleared, or without content, it stays black.
  preview->clear();
  preview->m_bHasContent = 0;
  preview->drawPreview();
  EXPECT_EQ(pixel(preview->picture(), 52 + 2, 42), 0u);
}

TEST_F(MapPreview, BuildingTableCountsGroupsPerOwnerAndCapsAt999InRed) {
  auto* table = new KRVCBuildingCountControl(parent, 101, 0, 0, 0x1000000b);
  // 40 x 26 gives 1040 hexes, room for 1000 airports and the three hexes after them.
  useMap(40, 26);
  for (int i = 0; i < 1000; ++i) {
    hexes[i].land = kAirport;
    // An owner is the side plus one; 0 means nobody.
    hexes[i].owner = 1;  // side 0
  }
  hexes[1000].land = kCapital;
  hexes[1000].owner = 8;  // side 7
  hexes[1001].land = kCity;  // unowned city
  hexes[1002].land = kBase;  // a facility of side 4
  hexes[1002].owner = 5;
  point(*table);
  table->drawCounts();
  auto hasColour = [&](RECT r, COLORREF c) {
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (pixel(table->picture(), x, y) == c) return true;
    return false;
  };
  // cell takes the group's row, then the owner's column: 0 for unowned, side + 1 otherwise.
  EXPECT_TRUE(hasColour(KRVCBuildingCountControl::cell(2, 1), RGB(255, 0, 0)));   // 1000 airports: red 999
  EXPECT_FALSE(hasColour(KRVCBuildingCountControl::cell(2, 2), RGB(255, 0, 0)));
  EXPECT_TRUE(hasColour(KRVCBuildingCountControl::cell(0, 8), RGB(0, 0, 0)));
  // The numbers themselves: a cell's black pixels, placed in the cell, are the same for the same
  // count and differ between counts ("  0" has black pixels too).
  auto glyphs = [&](RECT r) {
    std::string out;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) out += pixel(table->picture(), x, y) == RGB(0, 0, 0) ? '#' : '.';
    return out;
  };
  const std::string one = glyphs(KRVCBuildingCountControl::cell(0, 8));  // side 7's capital
  const std::string zero = glyphs(KRVCBuildingCountControl::cell(0, 1));  // side 0 has no capital
  // Without this difference the equalities below would prove nothing.
  EXPECT_NE(one, zero);
  EXPECT_EQ(glyphs(KRVCBuildingCountControl::cell(1, 0)), one);   // the unowned city
  EXPECT_EQ(glyphs(KRVCBuildingCountControl::cell(5, 5)), one);   // side 4's facility
  EXPECT_EQ(glyphs(KRVCBuildingCountControl::cell(3, 3)), zero);  // no factory of side 2
  EXPECT_EQ(glyphs(KRVCBuildingCountControl::cell(2, 8)), zero);  // no airport of side 7
  // Column 0, the unowned one, lies to the right of side 0's column, 190 against 38.
  EXPECT_EQ(KRVCBuildingCountControl::cell(1, 0).left, 190);
  EXPECT_EQ(KRVCBuildingCountControl::cell(0, 1).left, 38);
  EXPECT_EQ(KRVCBuildingCountControl::cell(5, 1).top, 91);
  // Group rows: capital, cities, airports, factories, ports, facilities.
  EXPECT_EQ(KRVCBuildingCountControl::groupOf(KRVCLandCapital), 0);
  EXPECT_EQ(KRVCBuildingCountControl::groupOf(14), 1);
  EXPECT_EQ(KRVCBuildingCountControl::groupOf(17), 3);
  EXPECT_EQ(KRVCBuildingCountControl::groupOf(16), 4);
  EXPECT_EQ(KRVCBuildingCountControl::groupOf(26), 5);
  EXPECT_EQ(KRVCBuildingCountControl::groupOf(10), -1);
  // Cleared, the number cells are white again; the grid stays.
  table->clearCounts();
  EXPECT_FALSE(hasColour(KRVCBuildingCountControl::cell(2, 1), RGB(255, 0, 0)));
  EXPECT_FALSE(hasColour(KRVCBuildingCountControl::cell(0, 8), RGB(0, 0, 0)));
  // x = 37 is just left of side 0's column, which starts at 38, so this is a grid line.
  EXPECT_EQ(pixel(table->picture(), 37, 50), 0u);
  // Without a source every cell reads 0.
  table->m_pFileHexes = nullptr;
  table->drawCounts();
  EXPECT_TRUE(hasColour(KRVCBuildingCountControl::cell(2, 1), RGB(0, 0, 0)));
}

TEST_F(MapPreview, MissingSideMarksFailTheBuildingTable) {
  // Removes the link alone; the empty folder put in its place leaves the sheets missing.
  std::filesystem::remove(dir.file("bmp"));
  std::filesystem::create_directory(dir.file("bmp"));
  try {
    new KRVCBuildingCountControl(parent, 102, 0, 0, 0x1000000b);
    FAIL() << "no error raised";
  } catch (qkCError* error) {
    // The error is thrown as a pointer, so whoever catches it has to delete it.
    delete error;
  }
}

}  // namespace
