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
  EXPECT_EQ(landMoveRowOffset(11), 220);
  EXPECT_EQ(landMoveRowOffset(17), 240);
  EXPECT_EQ(landMoveRowOffset(12), 260);
  EXPECT_STREQ(landTransportMark(1, 1), "○");
  EXPECT_STREQ(landTransportMark(13, 10), "－");
  EXPECT_STREQ(landTransportMark(44, 0), "");  // past the table: an empty cell
}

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
    UpdateWindow(w);
    EXPECT_TRUE(platform::backend::writeWindowPng(w, picturePath(names[i++])));
    DestroyWindow(w);
  }
}

}  // namespace
