/*
 * Checks the terrain windows at two levels: the helper functions that work out single cells, row
 * positions and building marks, and the real windows with their list boxes. The window tests
 * create the objects directly, talk to them through Win32 messages and read back list contents,
 * client sizes and the rectangle a drag is allowed. The terrain list and the two column tables
 * share one base class, so the same checks run over all three. The objects belong to their
 * windows, so each test ends by destroying the window and does not touch the pointer again.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/backend/compositor.h"
#include "platform/controls/controls.h"
#include "platform/core/paint.h"
#include "platform/ui/desktop.h"
#include "tests/windows/window_fixture.h"
#include "windows/terrain/land_windows.h"

namespace {

using LandWindows = WindowTest;

// A move cost of 0 marks terrain as impassable, and that decides the avoidance table too: type 3
// shows a dash there although its avoidance is 40. The last argument picks the avoidance table.
TEST(LandCells, ImpassableTerrainShowsDashInBothTablesAndHovercraftSitsAfterInfantry) {
  KRVCLand land{};
  land.moveCost[3] = 0;
  land.avoidance[3] = 40;
  land.moveCost[4] = 2;
  land.avoidance[4] = 15;
  EXPECT_EQ(landMoveCell(land, 3, false), "-");
  EXPECT_EQ(landMoveCell(land, 3, true), "-");
  EXPECT_EQ(landMoveCell(land, 4, false), "2");
  EXPECT_EQ(landMoveCell(land, 4, true), "15");
  // Rows are 20 pixels high. Type 11 sits at 11 x 20 = 220, type 17 is slotted in right after it
  // at 240, and type 12 therefore moves down from 240 to 260.
  EXPECT_EQ(landMoveRowOffset(11), 220);
  EXPECT_EQ(landMoveRowOffset(17), 240);
  EXPECT_EQ(landMoveRowOffset(12), 260);
  EXPECT_STREQ(landTransportMark(1, 1), "○");
  EXPECT_STREQ(landTransportMark(13, 10), "－");
  EXPECT_STREQ(landTransportMark(44, 0), "");  // past the table: an empty cell
}

// The cases straddle the boundary: category 9 is not a building, 10 is, and 26 shows that higher
// categories can count as well.
TEST(LandCells, VillagesAndOtherStructuresShowAsBuildings) {
  struct Case {
    int category;
    bool building;
  } cases[] = {{9, false}, {10, true}, {11, true}, {7, false}, {26, true}};
  for (const Case& c : cases) {
    KRVCLand land{};
    land.category = static_cast<std::uint8_t>(c.category);
    EXPECT_EQ(isLandWindowBuilding(land), c.building) << c.category;
  }
}

// Returns the item data of every row from top to bottom. The rows carry their terrain number
// there, so the result can be compared directly with landDisplayOrder. A window without the list
// gives an empty vector.
std::vector<int> listed(HWND window) {
  HWND list = GetDlgItem(window, KRVCLandWindowBase::kList);
  std::vector<int> out;
  LRESULT n = SendMessageA(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) out.push_back(static_cast<int>(SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
  return out;
}

TEST_F(LandWindows, EveryWindowListsAllTerrainsInListOrder) {
  std::vector<int> order = landDisplayOrder(tables->lands);
  ASSERT_EQ(order.size(), tables->lands.size());
  // Neighbours are compared with "at most", because two terrains may share a scene number.
  for (std::size_t i = 1; i < order.size(); ++i) EXPECT_LE(tables->lands[order[i - 1]].sceneNumber, tables->lands[order[i]].sceneNumber);

  auto* info = new KRVCLandListWindow(nullptr);  // each deletes itself with its window
  auto* move = new KRVCLandMoveListWindow(nullptr);
  auto* carry = new KRVCLandTransportListWindow(nullptr);
  for (KRVCLandWindowBase* window : std::initializer_list<KRVCLandWindowBase*>{info, move, carry}) {
    HWND w = window->getHandle();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(listed(w), order);
  }
  RECT client;
  GetClientRect(move->getHandle(), &client);
  // The left column and 44 terrain columns, or as many columns as there are terrains.
  EXPECT_EQ(client.right, std::min(944, 64 + 20 * static_cast<int>(order.size())));
  EXPECT_EQ(client.bottom, 455 + GetSystemMetrics(SM_CYHSCROLL));  // the table above the list's scroll bar
  const char* names[] = {"land_info.png", "land_move.png", "land_carry.png"};
  int i = 0;
  for (KRVCLandWindowBase* window : std::initializer_list<KRVCLandWindowBase*>{info, move, carry}) {
    HWND w = window->getHandle();
    ShowWindow(w, SW_SHOW);
    // Paints at once, so the picture does not depend on a later paint message.
    UpdateWindow(w);
    EXPECT_TRUE(platform::backend::writeWindowPng(w, picturePath(names[i++])));
    // Deletes the window object as well, so the pointer is dead from here on.
    DestroyWindow(w);
  }
}

// A dragged border snaps to whole rows (the terrain list) or whole columns (the column tables);
// the edge the player drags moves and the opposite one stays.
TEST_F(LandWindows, DraggedBordersSnapToWholeRowsAndColumns) {
  auto* info = new KRVCLandListWindow(nullptr);
  auto* move = new KRVCLandMoveListWindow(nullptr);
  // Outer size minus client size, which is what the borders and caption take up. WM_SIZING works
  // on outer rectangles, while the whole rows and columns are counted in client pixels.
  auto frameOf = [](HWND w) {
    RECT outer, client;
    GetWindowRect(w, &outer);
    GetClientRect(w, &client);
    return SIZE{(outer.right - outer.left) - client.right, (outer.bottom - outer.top) - client.bottom};
  };
  const SIZE infoFrame = frameOf(info->getHandle());
  const SIZE moveFrame = frameOf(move->getHandle());
  struct Case {
    bool rows;  // the terrain list's height, else a column table's width
    WPARAM edge;
    int dragged;  // outer height or width the drag asks for
    // Partial cells are dropped. 20 + 18 x 5 + 17 = 127 is one pixel short of a sixth row and
    // gives 5. A drag smaller than the fixed part, such as 10 or 30, gives 0 cells and leaves the
    // fixed part of 20 or 64.
    int wholeCells;
  } cases[] = {
      {true, WMSZ_BOTTOM, 20 + 18 * 5 + 17, 5},  {true, WMSZ_TOP, 20 + 18 * 7 + 1, 7},
      {true, WMSZ_BOTTOMRIGHT, 20 + 18 * 3, 3},  {true, WMSZ_TOPLEFT, 10, 0},
      {false, WMSZ_RIGHT, 64 + 20 * 9 + 19, 9},  {false, WMSZ_LEFT, 64 + 20 * 4 + 3, 4},
      {false, WMSZ_BOTTOMLEFT, 64 + 20 * 2, 2},  {false, WMSZ_TOPRIGHT, 30, 0},
  };
  for (const Case& c : cases) {
    const int frame = c.rows ? infoFrame.cy : moveFrame.cx;
    RECT r{100, 100, 600, 600};
    (c.rows ? r.bottom : r.right) = 100 + frame + c.dragged;
    // For a top or left edge the rectangle is built back from 600, so that the dragged edge is the
    // one that varies and the far edge is known.
    if (c.edge == WMSZ_TOP || c.edge == WMSZ_TOPLEFT) r = {100, 600 - frame - c.dragged, 600, 600};
    if (c.edge == WMSZ_LEFT || c.edge == WMSZ_BOTTOMLEFT) r = {600 - frame - c.dragged, 100, 600, 600};
    const RECT asked = r;
    // The window corrects the rectangle in place through the pointer, so the message has to be
    // sent, not posted, and the asked rectangle is kept as a copy.
    SendMessageA((c.rows ? info : static_cast<KRVCLandWindowBase*>(move))->getHandle(), WM_SIZING, c.edge, reinterpret_cast<LPARAM>(&r));
    const int expected = frame + (c.rows ? 20 + 18 * c.wholeCells : 64 + 20 * c.wholeCells);
    if (c.rows) {
      EXPECT_EQ(r.bottom - r.top, expected) << c.dragged;
      const bool top = c.edge == WMSZ_TOP || c.edge == WMSZ_TOPLEFT;
      EXPECT_EQ(top ? r.bottom : r.top, top ? asked.bottom : asked.top) << "the far edge stays";
    } else {
      EXPECT_EQ(r.right - r.left, expected) << c.dragged;
      const bool left = c.edge == WMSZ_LEFT || c.edge == WMSZ_BOTTOMLEFT;
      EXPECT_EQ(left ? r.right : r.left, left ? asked.right : asked.left) << "the far edge stays";
    }
  }
  DestroyWindow(info->getHandle());
  DestroyWindow(move->getHandle());
}

}  // namespace
