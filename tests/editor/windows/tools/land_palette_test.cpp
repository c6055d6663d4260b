#include "editor/windows/tools/land_palette.h"

#include "editor/document/messages.h"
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
