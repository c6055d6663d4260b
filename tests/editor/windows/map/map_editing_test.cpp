/*
 * Drives the map window with presses, drags, releases and right clicks, then checks what they did
 * to the document behind it: terrain, roads, rivers, troops and labels. One fixture covers the map
 * with grass; a second builds on it and readies side 0 to place tanks. A test picks a palette
 * entry and a tool on the document, acts through the window, then reads cells, mark bits, the
 * saved flag, message boxes, menus or recorded host calls. Palette, tool and edit mode persist
 * from one click to the next, so the order in which they are set decides what a click does.
 */
#include <gtest/gtest.h>

#include <functional>

#include "tests/editor/document/document_fixture.h"
#include "tests/editor/windows/map/map_window_fixture.h"

namespace {

class MapEditing : public MapWindowTest {
 protected:
  void SetUp() override {
    MapWindowTest::SetUp();
    useSmallTables();
    // Grass: ordinary terrain that roads and rivers may cross.
    choosePalette(Grass);
    for (int r = 0; r < doc->getHeight(); ++r)
      for (int c = 0; c < doc->getWidth(); ++c) doc->paintTerrain(c, r);
    // Without this, an undo in a test could reach back into the grass painting above.
    doc->clearHistory();
    makeWindow();
    doc->setEditMode(KRVMECEditTerrain);
  }
  int land(int c, int r) const { return doc->hex(c, r).land; }
};

// A stroke over ten cells paints each through the document and is undone as one step.
TEST_F(MapEditing, PenStrokeIsOneUndoStep) {
  choosePalette(Mountain);
  doc->terrainTool = KRVMECToolPen;
  press({1, 3});
  for (int c = 2; c <= 10; ++c) dragTo({c, 3});
  release({10, 3});
  for (int c = 1; c <= 10; ++c) EXPECT_EQ(land(c, 3), Mountain) << c;
  // The stroke ends at column 10, so the next cell shows that nothing is painted past the release.
  EXPECT_EQ(land(11, 3), Grass);
  EXPECT_EQ(doc->saved, 0);
  doc->undo();
  for (int c = 1; c <= 10; ++c) EXPECT_EQ(land(c, 3), Grass) << c;
  // The mega pen also paints the six neighbours.
  doc->penSize = KRVMECPenMega;
  // The palette still holds Mountain, and row 3 is grass again after the undo, so the mountains
  // around (5, 5) can only come from this click.
  click({5, 5});
  for (int d = 0; d < kHexDirections; ++d) {
    const KRVCPoint n = stepHex(5, 5, d);
    EXPECT_EQ(land(n.x, n.y), Mountain) << d;
  }
}

// A click that changes nothing leaves the map saved: the same terrain, an empty cell for the move
// and delete tools, a road bit that is there already.
TEST_F(MapEditing, AClickThatChangesNothingLeavesTheMapSaved) {
  struct Case {
    const char* what;
    std::function<void()> set;
  } cases[] = {
      {"same terrain", [&] { choosePalette(Grass); doc->setEditMode(KRVMECEditTerrain); doc->terrainTool = KRVMECToolPen; }},
      {"move tool on an empty cell", [&] { doc->setEditMode(KRVMECEditTroop); doc->troopTool = KRVMECTroopMove; }},
      {"delete tool on an empty cell", [&] { doc->setEditMode(KRVMECEditTroop); doc->troopTool = KRVMECTroopDelete; }},
  };
  for (const Case& c : cases) {
    c.set();
    // Set after the case's own setup, so that only the click can clear the flag.
    doc->saved = 1;
    click({4, 4});
    EXPECT_EQ(doc->saved, 1) << c.what;
  }
  // The first call puts the bit in place. The flag is then set again, so the check sees the effect
  // of the repeated call alone.
  doc->addRoadBits(4, 4, 1);
  doc->saved = 1;
  doc->addRoadBits(4, 4, 1);
  EXPECT_EQ(doc->saved, 1) << "the road bit is there already";
  choosePalette(Mountain);
  // The last case left the document in troop mode, where a click would not paint terrain.
  doc->setEditMode(KRVMECEditTerrain);
  click({4, 4});
  EXPECT_EQ(doc->saved, 0) << "a real change";
}

// What the edits draw cell by cell is what a full redraw of the map draws: buildings over
// neighbouring rows, a box, a fill and its undo.
TEST_F(MapEditing, IncrementalRedrawGivesTheFullRedrawsPixels) {
  // Samples every second pixel both ways over a 480 by 360 area, which gives 240 * 180 = 43200
  // values in the same order on each call, so two pictures compare index by index.
  auto picture = [&] {
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < 360; y += 2)
      for (int x = 0; x < 480; x += 2) pixels.push_back(clientPixel(x, y));
    return pixels;
  };
  for (int wide : {0, 1}) {
  doc->viewFlags[0] = static_cast<std::uint8_t>(wide);
  // Start from a completely drawn map, so that later differences come from the edits.
  doc->getRedrawMask()->setAll();
  send(WM_ED_CHILD_REFRESH, 0, 0);
  doc->terrainTool = KRVMECToolPen;
  choosePalette(City, 1);
  for (KRVCPoint c : {KRVCPoint{3, 3}, KRVCPoint{4, 4}, KRVCPoint{3, 4}, KRVCPoint{6, 5}}) click(c);
  doc->setLabel(4, 4, "長い名前の町です", 0);
  // The label is set on the document and not by a click, so the test asks for its row to be
  // redrawn itself.
  map->redrawRow(4);
  doc->terrainTool = KRVMECToolBox;
  choosePalette(Mountain);
  press({8, 2});
  dragTo({10, 6});
  release({10, 6});
  doc->terrainTool = KRVMECToolFill;
  choosePalette(Sea);
  click({12, 9});
  doc->undo();
  send(WM_ED_CHILD_REFRESH, 0, 0);
  pump();
  // Must be taken before the whole mask is set again: the full redraw would paint over any stale
  // pixels the edits left.
  const std::vector<std::uint32_t> incremental = picture();
  doc->getRedrawMask()->setAll();
  send(WM_ED_CHILD_REFRESH, 0, 0);
  pump();
  const std::vector<std::uint32_t> full = picture();
  int differing = 0;
  for (std::size_t i = 0; i < full.size(); ++i) differing += incremental[i] != full[i];
  EXPECT_EQ(differing, 0) << "wide " << wide;
  }
}

// The drag runs down and to the left, from (5, 5) to (3, 7), so the box has to order its corners
// itself. Columns 3 to 5 and rows 5 to 7 make the 9 cells counted below.
TEST_F(MapEditing, BoxPaintsARectangleOfColumnsAndRows) {
  choosePalette(Mountain);
  doc->terrainTool = KRVMECToolBox;
  press({5, 5});
  dragTo({4, 6});
  // Marks are stored 64 to a row, so (4, 6) is index 4 + 6 * 64 = 388. Bit 1 is the box preview;
  // it stays while the box grows and must be gone after the release.
  EXPECT_EQ(doc->map().marks[4 + 6 * 64] & 1, 1) << "the preview marks the box";
  dragTo({3, 7});
  EXPECT_EQ(doc->map().marks[4 + 6 * 64] & 1, 1);
  release({3, 7});
  int painted = 0;
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 10; ++c) {
      painted += land(c, r) == Mountain;
      EXPECT_EQ(doc->map().marks[c + r * 64] & 1, 0);
    }
  EXPECT_EQ(painted, 9);
  for (int r = 5; r <= 7; ++r)
    for (int c = 3; c <= 5; ++c) EXPECT_EQ(land(c, r), Mountain);
}

// A road line adds matching connection bits to each consecutive pair; a river line paints rivers.
TEST_F(MapEditing, RoadAndRiverLinesConnect) {
  choosePalette(Road);
  doc->terrainTool = KRVMECToolPen;  // the pen acts as the line tool for a line terrain
  press({2, 2});
  dragTo({6, 3});
  release({6, 3});
  // The expected path runs (2, 2), (3, 2), (4, 2), (5, 2), (5, 3), (6, 3). It is recomputed here
  // so that each joint can be checked from both sides.
  const std::vector<KRVCPoint> line = hexLine({2, 2}, {6, 3});
  for (std::size_t i = 1; i < line.size(); ++i) {
    const KRVCPoint c = line[i], p = line[i - 1];
    // The direction leads from the cell back to the previous one, so the previous cell must hold
    // the opposite bit. A bit on one side only would leave the road broken at the edge.
    const int d = lineDirection(c, p);
    EXPECT_TRUE(doc->hex(c.x, c.y).roads & (1 << d)) << i;
    EXPECT_TRUE(doc->hex(p.x, p.y).roads & (1 << oppositeDirection(d))) << i;
  }
  EXPECT_EQ(land(4, 2), Grass) << "roads are bits over the terrain";
  doc->undo();
  EXPECT_EQ(doc->hex(4, 2).roads, 0);
  // One cell: no road.
  click({8, 8});
  EXPECT_EQ(doc->hex(8, 8).roads, 0);

  // Rivers run over terrain that is not plain land.
  for (int r = 10; r <= 13; ++r) doc->hex(1, r).land = Mountain;
  choosePalette(River);
  press({1, 10});
  dragTo({1, 13});
  release({1, 13});
  for (int r = 10; r <= 13; ++r) {
    // Unlike a road, a river replaces the cell's terrain and also sets connection bits, at both
    // ends of the line too.
    EXPECT_EQ(land(1, r), River) << r;
    EXPECT_NE(doc->hex(1, r).lines, 0) << r;
  }
}

// Columns 0 to 2 of row 0 become cities of owner 2 and column 3 a city of owner 3. A fill from (0,
// 0) has to compare owners as well as terrain, or it would run on into column 3.
TEST_F(MapEditing, FillStopsAtOtherOwnersAndRoadDeleteClearsBits) {
  choosePalette(City, 2);
  doc->terrainTool = KRVMECToolPen;
  for (int c = 0; c < 3; ++c) click({c, 0});
  choosePalette(City, 3);
  click({3, 0});
  choosePalette(Mountain);
  doc->terrainTool = KRVMECToolFill;
  click({0, 0});
  EXPECT_EQ(land(0, 0), Mountain);
  EXPECT_EQ(land(2, 0), Mountain);
  EXPECT_EQ(land(3, 0), City) << "a city of another owner is another region";

  // Written straight into the cell: 0x9 sets bits 0 and 3, and one click must clear both.
  doc->hex(10, 10).roads = 0x9;
  doc->terrainTool = KRVMECToolRoadDelete;
  click({10, 10});
  EXPECT_EQ(doc->hex(10, 10).roads, 0);
}

// The source is three columns by two rows: row 3 is all mountain, row 4 only in its first cell.
// With the cursor at (11, 10) the anchor is (10, 10), so the first row lands on columns 10 to 12.
TEST_F(MapEditing, CopyPasteKeepsTheHexShapeAndRightClickCancels) {
  choosePalette(Mountain);
  doc->terrainTool = KRVMECToolPen;
  for (KRVCPoint c : {KRVCPoint{2, 3}, KRVCPoint{3, 3}, KRVCPoint{4, 3}, KRVCPoint{2, 4}}) click(c);
  doc->terrainTool = KRVMECToolCopy;
  press({2, 3});
  dragTo({4, 4});
  release({4, 4});
  EXPECT_TRUE(map->isPasting());
  EXPECT_EQ(doc->pasteFlag, 1);
  // The ghost follows the cursor: anchor = cursor - half the selection.
  send(WM_MOUSEMOVE, 0, MAKELPARAM(centre({11, 10}).x, centre({11, 10}).y));
  press({11, 10});
  release({11, 10});
  EXPECT_FALSE(map->isPasting());
  EXPECT_EQ(doc->pasteFlag, 0);
  // First row odd, anchor row 10 even: the second row starts one column to the left.
  EXPECT_EQ(land(10, 10), Mountain);
  EXPECT_EQ(land(12, 10), Mountain);
  // The second row starts at column 9 and only its first cell is mountain, so (10, 11) gets grass.
  // Without the shift the mountain would be at (10, 11).
  EXPECT_EQ(land(9, 11), Mountain);
  EXPECT_EQ(land(10, 11), Grass);
  doc->undo();
  EXPECT_EQ(land(10, 10), Grass) << "the paste is one step";

  // The copy tool is still selected and the undo took back only the paste, so the same drag picks
  // up the same cells.
  press({2, 3});
  dragTo({4, 4});
  release({4, 4});
  ASSERT_TRUE(map->isPasting());
  send(WM_MOUSEMOVE, 0, MAKELPARAM(centre({20, 20}).x, centre({20, 20}).y));
  rightClick({20, 20});
  EXPECT_FALSE(map->isPasting());
  // A completed paste would have put a mountain here, since the cell under the cursor lies in the
  // first pasted row.
  EXPECT_EQ(land(20, 20), Grass);
}

// A right click in terrain mode copies land and owner into the palette choice and notifies the
// host without a menu. A missile base opens a menu instead.
TEST_F(MapEditing, EyedropperTakesTheCellsTerrain) {
  doc->hex(6, 6).land = City;
  doc->hex(6, 6).owner = 3;
  rightClick({6, 6});
  EXPECT_EQ(doc->terrainChoice.land, City);
  EXPECT_EQ(doc->terrainChoice.owner, 3);
  EXPECT_EQ(host.count("toolTerrain"), 1);
  EXPECT_TRUE(map->menus.empty());
  doc->hex(7, 7).land = MissileBase;
  rightClick({7, 7});
  ASSERT_EQ(map->menus.size(), 1u) << "a missile site opens the terrain menu";
  EXPECT_EQ(map->menus[0][0].id, kCmdTerrainProperty);
}

// Runs the terrain set-up first, because that leaves the document in terrain mode, then switches
// to placing tanks for side 0. The side needs its control flag and a troop limit before the tests
// place anything.
class TroopEditing : public MapEditing {
 protected:
  void SetUp() override {
    MapEditing::SetUp();
    takePart(0);
    doc->setEditMode(KRVMECEditTroop);
    doc->troopTool = KRVMECTroopPlace;
    doc->troopPaletteSide = 0;
    doc->troopPaletteWeapon = Tank;
  }
  void takePart(int side) {
    doc->map().countries[side].control = 1;
    doc->map().countries[side].troopLimit = 50;
  }
  std::vector<std::string> boxTexts() const {
    std::vector<std::string> out;
    for (const RecordedBox& b : boxes.boxes()) out.push_back(b.text);
    return out;
  }
};

TEST_F(TroopEditing, PlacementRefusalsAndUndo) {
  click({3, 3});
  KRVMECTroopRef ref;
  ASSERT_TRUE(doc->getCellTroop(3, 3, 0, ref));
  EXPECT_EQ(doc->troop(ref.side, ref.slot).m_weapon, Tank);
  EXPECT_EQ(host.count("troopList"), 1);
  // The ground layer is taken: the place tool lists the troop there and offers no "ここに配置".
  click({3, 3});
  ASSERT_EQ(map->menus.size(), 1u);
  ASSERT_EQ(map->menus[0].size(), 1u);
  EXPECT_EQ(map->menus[0][0].data, menuTarget(ref.side, ref.slot));
  EXPECT_TRUE(boxTexts().empty());
  // Side at its limit: refused, and the placement before can still be undone.
  doc->map().countries[0].troopLimit = 1;
  // The tank at (3, 3) already fills the limit of 1, so this click must be refused without adding
  // an undo step or dropping the earlier one.
  click({5, 5});
  ASSERT_FALSE(boxTexts().empty());
  EXPECT_EQ(boxTexts().back(), "選択陣営の配置部隊数が最大に達しています。");
  EXPECT_FALSE(doc->getCellTroop(5, 5, 0, ref));
  EXPECT_TRUE(doc->canUndo());
  // Impassable terrain.
  doc->map().countries[0].troopLimit = 50;
  doc->hex(6, 6).land = Sea;
  click({6, 6});
  EXPECT_EQ(boxTexts().back(), "この地点に兵器を配置することができません。");
  click({7, 7});
  ASSERT_TRUE(doc->getCellTroop(7, 7, 0, ref));
  doc->undo();
  EXPECT_FALSE(doc->getCellTroop(7, 7, 0, ref));
}

// A move takes two clicks: the first picks the troop and sets mark bit 2 on its cell, the second
// drops it and clears the pick. A right click in between clears the pick, leaving (-1, -1).
TEST_F(TroopEditing, MoveToolPicksAndMovesAndRightClickCancels) {
  click({2, 2});
  doc->troopTool = KRVMECTroopMove;
  click({2, 2});
  EXPECT_EQ(doc->pickFlag, 1);
  EXPECT_EQ(doc->map().marks[2 + 2 * 64] & 2, 2);
  click({4, 4});
  KRVMECTroopRef ref;
  EXPECT_FALSE(doc->getCellTroop(2, 2, 0, ref));
  ASSERT_TRUE(doc->getCellTroop(4, 4, 0, ref));
  EXPECT_EQ(doc->troop(ref.side, ref.slot).m_col, 4);
  EXPECT_EQ(doc->pickFlag, 0);
  EXPECT_EQ(doc->map().marks[2 + 2 * 64] & 2, 0);
  doc->undo();
  EXPECT_TRUE(doc->getCellTroop(2, 2, 0, ref));

  click({2, 2});
  EXPECT_EQ(doc->pickFlag, 1);
  rightClick({9, 9});
  EXPECT_EQ(doc->pickFlag, 0);
  EXPECT_EQ(map->getMovePick(), KRVCPoint(-1, -1));
  // Onto a taken layer: refused.
  doc->troopTool = KRVMECTroopPlace;
  click({6, 6});
  doc->troopTool = KRVMECTroopMove;
  // The undo put the troop back at (2, 2), so it can be picked again and sent onto the one at (6,
  // 6).
  click({2, 2});
  click({6, 6});
  EXPECT_EQ(boxTexts().back(), "既に部隊が配置されているため、部隊を移動できません。");
}

TEST_F(TroopEditing, DeleteToolAsksAndRemoves) {
  click({3, 3});
  doc->troopTool = KRVMECTroopDelete;
  // The answer has to be set before the click, since the click itself raises the question. No
  // keeps the troop, Yes removes it, and undo restores it.
  boxes.setAnswer(IDNO);
  click({3, 3});
  KRVMECTroopRef ref;
  EXPECT_TRUE(doc->getCellTroop(3, 3, 0, ref));
  EXPECT_EQ(boxes.boxes().back().text, "部隊を解散します。\nよろしいですか？");
  EXPECT_EQ(boxes.boxes().back().caption, "解散確認");
  boxes.setAnswer(IDYES);
  click({3, 3});
  EXPECT_FALSE(doc->getCellTroop(3, 3, 0, ref));
  doc->undo();
  EXPECT_TRUE(doc->getCellTroop(3, 3, 0, ref));
}

TEST_F(TroopEditing, LabelToolOpensTheDialogAndRefusesTheFiveHundredAndFirst) {
  doc->setEditMode(KRVMECEditLabel);
  click({4, 4});
  EXPECT_EQ(host.count("labelDialog"), 1);
  EXPECT_EQ(host.count("labelList"), 1);
  // Spreads the labels 64 to a row from row 20 down, clear of the cells clicked above: i = 70 goes
  // to column 6, row 21.
  for (int i = 0; i < KRVMECDocument::kLabelSlots; ++i) doc->setLabel(i % 64, 20 + i / 64, "町", 0);
  ASSERT_EQ(doc->getLabelCount(), 500);
  click({5, 5});
  // Still 1, from the first click: the refusal shows a message box and no dialog.
  EXPECT_EQ(host.count("labelDialog"), 1);
  EXPECT_EQ(boxTexts().back(), "これ以上地形ラベルを貼ることはできません。\n地形ラベルは５００までです。");
  click({0, 20});
  EXPECT_EQ(host.count("labelDialog"), 2) << "a labelled cell can always be edited";
}

}  // namespace
