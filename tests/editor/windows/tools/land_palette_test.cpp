#include "editor/windows/tools/land_palette.h"

#include <map>

#include "editor/document/messages.h"
#include "editor/windows/tools/editor_pictures.h"
#include "framework/gdi/dc.h"
#include "editor/windows/tools/tool_window.h"
#include "platform/win32.h"
#include "tests/editor/document/document_fixture.h"
#include "tests/editor/windows/tools/tool_fixture.h"

namespace {

class LandPalette : public ToolWindowTest {
 protected:
  KRVMECLandPaletteWindow* open() {
    auto* w = new KRVMECLandPaletteWindow(doc, host);
    pump();
    return w;
  }
  // Client point of a grid cell's centre.
  static LPARAM at(KRVMECLandPaletteWindow* w, int col, int row) {
    POINT o = w->grid()->getOrigin();
    return MAKELPARAM(o.x + 20 * col + 10, o.y + 20 * row + 10);
  }
};

TEST_F(LandPalette, ClickingACellMakesItTheSelectionAndTellsTheToolWindow) {
  KRVMECLandPaletteWindow* w = open();
  const KRVMECTerrainChoice cell = w->grid()->cell(2, 0);
  ASSERT_EQ(cell.set, 1);
  SendMessageA(w->getHandle(), WM_LBUTTONDOWN, MK_LBUTTON, at(w, 2, 0));
  EXPECT_EQ(doc.terrainChoice.land, cell.land);
  EXPECT_EQ(doc.terrainChoice.owner, 0);
  EXPECT_EQ(doc.terrainChoice.set, 1);
  EXPECT_EQ(host.calls, std::vector<std::string>{"refreshToolTerrain"});

  // Again on the same cell: the notice goes out again; an empty cell changes nothing.
  SendMessageA(w->getHandle(), WM_LBUTTONDOWN, MK_LBUTTON, at(w, 2, 0));
  SendMessageA(w->getHandle(), WM_LBUTTONDOWN, MK_LBUTTON, at(w, 11, 8));
  EXPECT_EQ(host.calls.size(), 2u);
  EXPECT_EQ(doc.terrainChoice.land, cell.land);
}

TEST_F(LandPalette, BasicTabLeavesOutRoadsRiversAndBuildings) {
  KRVMECLandPaletteWindow* w = open();
  for (int row = 0; row < KRVMECLandPaletteGrid::kRows; ++row)
    for (int col = 0; col < KRVMECLandPaletteGrid::kColumns; ++col) {
      const KRVMECTerrainChoice& c = w->grid()->cell(col, row);
      if (!c.set) continue;
      const int category = doc.landCategory(c.land);
      EXPECT_LT(category, KRVCLandStructure) << c.land;
      EXPECT_TRUE(category != KRVCLandRoad && (category < KRVCLandRiver || category > KRVCLandFrozenRiver)) << c.land;
      EXPECT_LT(col, 12);
    }
  EXPECT_EQ(w->grid()->cell(0, 0).land, Plain);
}

TEST_F(LandPalette, BuildingTabGivesEachOwnerARowWithCapitalsOwnedAndBridgesThreeWide) {
  KRVMECLandPaletteWindow* w = open();
  w->selectTab(1);
  // The first building terrains in table order: capital, city, airport, missile base, bridge.
  EXPECT_EQ(w->grid()->cell(0, 0).set, 0);
  EXPECT_EQ(w->grid()->cell(0, 1).land, Capital);
  EXPECT_EQ(w->grid()->cell(0, 1).owner, 1);
  EXPECT_EQ(w->grid()->cell(1, 0).land, City);
  EXPECT_EQ(w->grid()->cell(1, 8).owner, 8);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(w->grid()->cell(4 + k, 2).land, Bridge) << k;
    EXPECT_EQ(w->grid()->cell(4 + k, 2).image, doc.land(Bridge).image + k) << k;
  }
  EXPECT_NE(w->grid()->cell(7, 2).land, Bridge);

  // A cell of another tab selected: nothing of this tab is the selection, and it survives the switch.
  SendMessageA(w->getHandle(), WM_LBUTTONDOWN, MK_LBUTTON, at(w, 1, 4));
  EXPECT_EQ(doc.terrainChoice.land, City);
  EXPECT_EQ(doc.terrainChoice.owner, 4);
  w->selectTab(0);
  EXPECT_EQ(doc.terrainChoice.owner, 4);
}

TEST_F(LandPalette, RoadsTabKeepsTheLaterTerrainOfACategory) {
  doc.tables().lands[Mountain].category = KRVCLandRoad;  // a second road, later in the table
  KRVMECLandPaletteWindow* w = open();
  w->selectTab(2);
  EXPECT_EQ(w->grid()->cell(0, 0).land, Mountain);
  EXPECT_EQ(w->grid()->cell(1, 0).land, River);
  EXPECT_EQ(w->grid()->cell(2, 0).land, DeepRiver);
  EXPECT_EQ(w->grid()->cell(3, 0).land, FrozenRiver);
}

TEST_F(LandPalette, CloseBoxAsksTheMainWindow) {
  KRVMECLandPaletteWindow* w = open();
  SendMessageA(w->getHandle(), WM_CLOSE, 0, 0);
  pump();
  EXPECT_TRUE(IsWindow(w->getHandle()));
  ASSERT_EQ(host.main->of(WM_ED_MAIN_CLOSE_LANDPALETTE).size(), 1u);
  EXPECT_EQ(host.main->of(WM_ED_MAIN_CLOSE_LANDPALETTE)[0].wParam, 1u);
}

// The building tab on the sample data set: every picture column belongs to one terrain, within the
// building sheet, and the pictures of two terrains differ. A bridge takes three columns and a port
// four; with the columns after them given to the next terrains, the bridge's second and third
// showed the oil field and the power plant, all three named 橋.
TEST_F(LandPalette, SampleBuildingsEachShowPicturesOfTheirOwn) {
  KRVMECDocument sample{std::string(KRV_BIN_DIR)};
  auto* palette = new KRVMECLandPaletteWindow(sample, host);
  palette->selectTab(1);
  pump();
  qkCBitmap* sheet = editorSheet("land16_build.bmp");
  ASSERT_NE(sheet, nullptr);
  const int sheetColumns = sheet->getSize().cx / 16;
  std::map<int, int> terrainOfColumn;
  auto claim = [&](int column, int land) {
    EXPECT_LT(column, sheetColumns) << sample.land(land).name << " has no picture";
    const auto [it, added] = terrainOfColumn.emplace(column, land);
    EXPECT_EQ(it->second, land) << "column " << column << " is both " << sample.land(it->second).name << " and "
                                << sample.land(land).name;
  };
  int cells = 0;
  for (int row = 0; row < KRVMECLandPaletteGrid::kRows; ++row)
    for (int col = 0; col < KRVMECLandPaletteGrid::kColumns; ++col)
      if (const KRVMECTerrainChoice& c = palette->grid()->cell(col, row); c.set) claim(c.image, c.land), ++cells;
  EXPECT_GT(cells, 100);
  // The structures (villages) are drawn from the same sheet by the map and the terrain tables.
  for (int t = 0; t < static_cast<int>(sample.tables().lands.size()); ++t)
    if (sample.landCategory(t) == KRVCLandStructure) claim(sample.land(t).image, t);
  DestroyWindow(palette->getHandle());

  // Different terrains, different pictures (compared in the first side's row).
  qkCMemoryDC dc;
  HGDIOBJ previous = SelectObject(dc, sheet->getHandle());
  auto picture = [&](int column) {
    std::vector<COLORREF> pixels;
    for (int y = 16; y < 32; ++y)
      for (int x = 16 * column; x < 16 * column + 16; ++x) pixels.push_back(GetPixel(dc, x, y));
    return pixels;
  };
  for (auto a = terrainOfColumn.begin(); a != terrainOfColumn.end(); ++a)
    for (auto b = std::next(a); b != terrainOfColumn.end(); ++b)
      if (a->second != b->second && a->first < sheetColumns && b->first < sheetColumns) {
        EXPECT_NE(picture(a->first), picture(b->first)) << sample.land(a->second).name << " looks like " << sample.land(b->second).name;
      }
  SelectObject(dc, previous);
}

// The pictures people look at: the tool window and the terrain palette on the sample data set.
TEST_F(LandPalette, PicturesOfTheToolWindowAndPaletteOnTheSampleData) {
  KRVMECDocument sample{std::string(KRV_BIN_DIR)};
  ASSERT_TRUE(sample.openMap((std::string(KRV_BIN_DIR) + "/map/sample.krm").c_str()));
  auto* tool = new KRVMECToolWindow(sample, host);
  sample.terrainChoice = KRVMECTerrainChoice{1, 2, 0, 0};
  for (int t = 0; t < static_cast<int>(sample.tables().lands.size()); ++t)
    if (sample.landCategory(t) == KRVCLandLargeCity) sample.terrainChoice = {1, 2, static_cast<std::uint16_t>(t), sample.land(t).image};
  SendMessageA(tool->getHandle(), WM_ED_TOOL_REFRESH_PALETTE_TERRAIN, 0, 0);
  SendMessageA(tool->getHandle(), WM_COMMAND, 1038, 0);
  SendMessageA(tool->getHandle(), WM_ED_TOOL_SHOW_CELL, 5, 5);
  pump();
  writePng(tool->getHandle(), "tool_window_sample.png");
  DestroyWindow(tool->getHandle());

  auto* palette = new KRVMECLandPaletteWindow(sample, host);
  palette->selectTab(1);
  pump();
  writePng(palette->getHandle(), "land_palette_buildings.png");
  palette->selectTab(0);
  pump();
  writePng(palette->getHandle(), "land_palette_basic.png");
  DestroyWindow(palette->getHandle());
}

}  // namespace
