#include <gtest/gtest.h>

#include "platform/backend/compositor.h"
#include "tests/support/temp_dir.h"
#include "tests/editor/windows/map/window_pixels.h"
#include "tests/editor/document/document_fixture.h"
#include "tests/editor/windows/map/map_window_fixture.h"
#include "tests/support/label_cover_pixels.h"

namespace {

using MapView = MapWindowTest;

// The sample map as the window shows it, for people to look at.
TEST_F(MapView, ShowsTheSampleMap) {
  openSample();
  makeWindow(800, 600);
  ASSERT_TRUE(platform::backend::writeWindowPng(frame->getHandle(), "map_window_sample.png"));
  // Nothing of the light grey start-up fill is left in the client area: every pixel is painted.
  EXPECT_NE(clientPixel(100, 100), 0xC0C0C0u);
}

}  // namespace

namespace {


// A 20 x 20 map in a window wider and taller than 20 hexes is centred by a negative origin.
TEST_F(MapView, SmallMapIsCentredWithFixedScrollBars) {
  useSmallTables();
  doc->resizeMap(20, 20, 0);
  makeWindow(900, 700);
  int cols, rows;
  map->getVisibleSize(cols, rows);
  ASSERT_GT(cols, 20);
  EXPECT_EQ(map->getOrigin(), KRVCPoint(-((cols - 20) / 2), -((rows - 20) / 2)));
  for (bool vertical : {true, false}) {
    const ScrollState bar = scrollState(map->getHandle(), vertical);
    EXPECT_EQ(bar.max, 1);
    EXPECT_EQ(bar.page, 2);
    EXPECT_EQ(bar.pos, 0);
  }
}

// One row down by the scroll bar: the kept picture moves up by 24 pixels and only the cells that
// were not wholly in view are painted again.
TEST_F(MapView, ScrollBarMovesTheOriginAndKeepsThePicture) {
  useSmallTables();
  makeWindow(640, 480);
  const std::uint32_t before = clientPixel(40, 24 + 40);
  send(WM_VSCROLL, kScrollLineDown, 0);
  EXPECT_EQ(map->getOrigin(), KRVCPoint(0, 1));
  EXPECT_EQ(clientPixel(40, 40), before);
  send(WM_HSCROLL, kScrollPageDown, 0);
  int cols, rows;
  map->getVisibleSize(cols, rows);
  EXPECT_EQ(map->getOrigin().x, cols * 3 / 4);
  send(WM_HSCROLL, kScrollThumbTrack | (1000 << 16), 0);
  EXPECT_EQ(map->getOrigin().x, 64 - cols) << "clamped to the last page";
  EXPECT_EQ(host.count("hqRefresh"), 3);
}

TEST_F(MapView, ShiftRightDragScrollsAndZoomHalvesTheHexes) {
  useSmallTables();
  makeWindow(640, 480);
  send(WM_RBUTTONDOWN, MK_RBUTTON | MK_SHIFT, MAKELPARAM(300, 300));
  send(WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(300 - 3 * 32, 300 - 2 * 24));
  EXPECT_EQ(map->getOrigin(), KRVCPoint(3, 2));
  send(WM_MOUSEMOVE, 0, MAKELPARAM(0, 0));  // the button was let go outside: the drag ends
  send(WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(600, 400));
  EXPECT_EQ(map->getOrigin(), KRVCPoint(3, 2));

  doc->viewFlags[0] = 1;  // wide view
  send(WM_ED_CHILD_REFRESH, 0, 0);
  EXPECT_EQ(map->hexSize(), 16);
  int cols, rows;
  map->getVisibleSize(cols, rows);
  EXPECT_EQ(cols, (map->clientWidth() - 8) / 16);
  EXPECT_EQ(rows, (map->clientHeight() - 4) / 12);
}

TEST_F(MapView, FlushNoticesTheHqMapPerCellUpToTen) {
  useSmallTables();
  makeWindow();
  // One painted cell queues itself and its neighbours: at most ten cells, each noticed on its own.
  // A painted row of ten with its neighbours makes more than ten: one rebuild, no cell notices.
  struct Case {
    int cells;
    bool rebuild;
  };
  for (const Case c : {Case{1, false}, Case{10, true}}) {
    host.calls.clear();
    choosePalette(c.cells == 1 ? Mountain : Grass);
    doc->terrainTool = KRVMECToolBox;
    press({0, 0});
    dragTo({c.cells - 1, 0});
    host.calls.clear();
    release({c.cells - 1, 0});
    EXPECT_EQ(host.count("hqRedraw"), c.rebuild ? 1 : 0) << c.cells;
    if (c.rebuild) {
      EXPECT_EQ(host.count("hqCell"), 0) << c.cells;
    } else {
      EXPECT_GE(host.count("hqCell"), 1) << c.cells;
      EXPECT_LE(host.count("hqCell"), 10) << c.cells;
    }
  }
  host.calls.clear();
  send(WM_ED_MAP_BLINK_CELL, 3, 3);
  EXPECT_EQ(host.count("hqRedraw"), 0);
  EXPECT_EQ(doc->map().marks[3 + 3 * 64] & 0x100, 0) << "the blink ends with the mark cleared";
}

TEST_F(MapView, ClickRightAfterAMenuClosedIsIgnored) {
  useSmallTables();
  makeWindow();
  doc->setEditMode(KRVMECEditTerrain);
  choosePalette(Mountain);
  advanceClock = false;
  send(WM_EXITMENULOOP, 0, 0);
  map->now += 150;
  click({2, 2});
  EXPECT_NE(doc->hex(2, 2).land, Mountain);
  map->now += 100;
  click({2, 2});
  EXPECT_EQ(doc->hex(2, 2).land, Mountain);
}

}  // namespace

namespace {

// A cell's picture reaches into the row below it, which the full redraw paints later: painting a
// row or a cell again on an unchanged map must leave every pixel as it was.
TEST_F(MapView, RepaintingARowOrACellOfAnUnchangedMapChangesNoPixel) {
  openSample();
  makeWindow(640, 480);
  auto picture = [&] {
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < 260; ++y)
      for (int x = 0; x < 560; x += 4) pixels.push_back(clientPixel(x, y));
    return pixels;
  };
  const std::vector<std::uint32_t> before = picture();
  for (int row = 2; row < 10; ++row) map->redrawRow(row);
  EXPECT_TRUE(picture() == before) << "after the rows";
  map->blinkCell(6, 5);
  EXPECT_TRUE(picture() == before) << "after a blink";
  // A pass over the cells marked since (as after an undo) leaves the unmarked ones whole too.
  for (int col = 3; col < 9; ++col) doc->getRedrawMask()->setBit(col, 4);
  doc->getRedrawMask()->setBit(5, 5);
  map->redrawAll();
  map->flushRedraw();
  EXPECT_TRUE(picture() == before) << "after a pass over marked cells";
}

}  // namespace

namespace {

// The drawings on building tiles are opaque: an oil field's derrick is painted in its dark ink, not
// left as a hole showing what the cell held before.
TEST_F(MapView, ABuildingsDarkDrawingIsPaintedNotLeftOpen) {
  openSample();
  makeWindow(640, 480);
  int oil = -1;
  for (int t = 0; t < static_cast<int>(doc->tables().lands.size()); ++t)
    if (std::string(doc->land(t).name) == "油田") oil = t;
  ASSERT_GE(oil, 0);
  doc->hex(5, 5).land = static_cast<std::uint8_t>(oil);
  doc->hex(5, 5).image = doc->land(oil).image;
  doc->hex(5, 5).owner = 1;
  doc->getRedrawMask()->setBit(5, 5);
  map->redrawCell(5, 5);
  map->flushRedraw();
  const KRVCPoint p = map->geometry().hexToPixel(5, 5);
  EXPECT_EQ(clientPixel(p.x + 16, p.y + 20), 0x141414u);
}

}  // namespace

namespace {

// A map read from a file may give a cell a picture number beyond the tile sheet. The cell then
// shows its terrain's own picture, never what the map shown before left at that place.
TEST_F(MapView, AnImportedCellWhosePictureIsBeyondTheSheetShowsItsTerrain) {
  openSample();
  makeWindow(640, 480);
  int capital = -1;
  for (int t = 0; t < static_cast<int>(doc->tables().lands.size()); ++t)
    if (std::string(doc->land(t).name) == "首都") capital = t;
  ASSERT_GE(capital, 0);
  // A 3 x 2 text map whose top row holds a capital that names picture 110.
  std::string text = "KRVERMINAMAP0004\r\n\r\nsmall\r\n3,2,0,10\r\n";
  for (int side = 0; side < 8; ++side) text += "x\r\n";
  text += "0\r\n0\r\n";
  for (int cell = 0; cell < 6; ++cell)
    text += cell == 1 ? std::to_string(capital) + ",0,110,0,0\r\n" : "0,0," + std::to_string(doc->land(0).image) + ",0,0\r\n";
  TempDir dir;
  TempDir::writeFile(dir.file("small.txt"), text);
  ASSERT_TRUE(doc->importSeriesMapFile(dir.file("small.txt").c_str()));
  ASSERT_EQ(doc->hex(1, 0).image, 110);
  send(WM_ED_MAP_NEW_MAP, 0, 0);
  // The top three quarters of the cell: the row below overlaps the rest.
  const KRVCPoint at = map->geometry().hexToPixel(1, 0);
  auto cellPixels = [&] {
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 32; ++x) pixels.push_back(clientPixel(at.x + x, at.y + y));
    return pixels;
  };
  const std::vector<std::uint32_t> shown = cellPixels();
  doc->hex(1, 0).image = doc->land(capital).image;
  doc->getRedrawMask()->setBit(1, 0);
  map->redrawCell(1, 0);
  map->flushRedraw();
  EXPECT_TRUE(cellPixels() == shown);
}

}  // namespace

namespace {

// A label's text reaches over the cells beside its own: a troop there is drawn over the text, in a
// redraw of the whole view and of the label's row, while the label's own cell keeps its text.
TEST_F(MapView, ATroopBesideALabelIsDrawnOverItsText) {
  openSample();
  makeWindow(640, 480);
  // A troop in view with a cell right of it that has no label.
  KRVCPoint at{-1, -1};
  int layer = -1;
  for (int row = 2; row < 8 && at.x < 0; ++row)
    for (int col = 2; col < 12 && at.x < 0; ++col)
      for (int l = 0; l < kEditorLayers && at.x < 0; ++l) {
        KRVMECTroopRef ref;
        if (doc->getCellTroop(col, row, l, ref) && doc->isOnMap(col + 1, row) && doc->getCellLabel(col + 1, row) == 0)
          at = KRVCPoint{col, row}, layer = l;
      }
  ASSERT_GE(at.x, 0);
  KRVMECTroopRef troop;
  ASSERT_TRUE(doc->getCellTroop(at.x, at.y, layer, troop));
  const int s = map->hexSize();
  const KRVCPoint troopCorner = map->geometry().hexToPixel(at.x, at.y);
  const KRVCPoint labelCorner = map->geometry().hexToPixel(at.x + 1, at.y);
  // The pixels of a cell that the text's band crosses.
  auto band = [&](KRVCPoint corner) {
    std::vector<std::uint32_t> pixels;
    for (int y = corner.y + s / 2 - 8; y < corner.y + s / 2 + 8; ++y)
      for (int x = corner.x; x < corner.x + s; ++x) pixels.push_back(clientPixel(x, y));
    return pixels;
  };
  auto drawView = [&] {
    doc->getRedrawMask()->setAll();
    map->redrawAll();
    map->present();
  };
  drawView();
  const std::vector<std::uint32_t> troopAlone = band(troopCorner), labelCellAlone = band(labelCorner);
  doc->setCellTroop(at.x, at.y, layer, 0, 0);
  drawView();
  const std::vector<std::uint32_t> noTroop = band(troopCorner);
  doc->setCellTroop(at.x, at.y, layer, troop.side + 1, troop.slot);

  doc->setLabel(at.x + 1, at.y, "●青の首都", 0);
  drawView();
  const std::vector<std::uint32_t> withLabel = band(troopCorner);
  EXPECT_NE(band(labelCorner), labelCellAlone) << "the label shows over its own cell";
  const TroopPixelsUnderLabel under = troopPixelsUnderLabel(troopAlone, noTroop, withLabel);
  EXPECT_GT(under.troopPixels, 20) << "the troop's picture reaches into the text's band";
  EXPECT_EQ(under.covered, 0) << "troop pixels under the label's text";
  map->redrawRow(at.y);
  EXPECT_EQ(band(troopCorner), withLabel) << "the row drawn again";
  EXPECT_TRUE(platform::backend::writeWindowPng(map->getHandle(), "map_label_beside_troop.png"));
}

}  // namespace
