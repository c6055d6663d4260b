/*
 * Drives a real tool window through its control ids and checks the document, the button states and
 * what reaches the host. A test prepares the document and the fake host first, because a new
 * window takes its initial state from them. It then sends commands or refresh messages and reads
 * back the latches, enabled states and texts. Requests to other windows show up as recorded
 * messages or as strings in the host's call list.
 */
#include "editor/windows/tools/tool_window.h"

#include <cstdlib>

#include "editor/document/messages.h"
#include "platform/win32.h"
#include "tests/editor/document/document_fixture.h"
#include "tests/editor/windows/tools/tool_fixture.h"

namespace {

class ToolWindow : public ToolWindowTest {
 protected:
  KRVMECToolWindow* open() {
    auto* w = new KRVMECToolWindow(doc, host);
    pump();
    return w;
  }
  // Imitates a button's click notification: the high word of wParam is 0, which is BN_CLICKED. It
  // goes straight to the window, so neither the mouse nor the button's enabled state plays a part.
  // The pump afterwards delivers whatever the handler posted to the recording windows.
  void command(KRVMECToolWindow* w, UINT id) {
    SendMessageA(w->getHandle(), WM_COMMAND, id, reinterpret_cast<LPARAM>(GetDlgItem(w->getHandle(), static_cast<int>(id))));
    pump();
  }
  static bool pressed(KRVMECToolWindow* w, UINT id) { return w->button(id)->m_bLatched == 1; }
  static bool enabled(KRVMECToolWindow* w, UINT id) { return IsWindowEnabled(w->button(id)->getHandle()) != 0; }
  static std::string text(KRVMECToolWindow* w, int id) {
    char buffer[128] = {};
    GetWindowTextA(GetDlgItem(w->getHandle(), id), buffer, sizeof buffer);
    return buffer;
  }
  // The map window is never shown; having a handle is enough for the host to report the map as
  // open. A failed ASSERT here leaves only this helper, not the calling test.
  void openMapWindow() {
    host.map = new RecordingWindow("ToolTestMap");
    ASSERT_TRUE(host.map->create());
  }
};

// In screen order. The tool number is the id minus 1017, so 1022, fourth on screen, is tool 5,
// while 1020 and 1021 after it are 3 and 4.
const UINT kTerrainToolIds[] = {1017, 1018, 1019, 1022, 1020, 1021};

TEST_F(ToolWindow, TerrainToolButtonsFollowTheToolNumbersNotTheirScreenOrder) {
  // Screen order pen, line, box, fill, copy, road delete; tool numbers 0, 1, 2, 5, 3, 4.
  const std::pair<UINT, int> cases[] = {{1022, 5}, {1020, 3}, {1021, 4}, {1018, 1}, {1017, 0}};
  KRVMECToolWindow* w = open();
  for (const auto& [id, tool] : cases) {
    command(w, id);
    EXPECT_EQ(doc.terrainTool, tool) << id;
    // The buttons act as one group: after each command exactly the clicked one is latched.
    for (UINT other : kTerrainToolIds) EXPECT_EQ(pressed(w, other), other == id) << id << " " << other;
  }
  DestroyWindow(w->getHandle());

  // The tool is changed in the document with no window open, so the latch on 1022 can only come
  // from the document and not from an earlier click.
  doc.terrainTool = KRVMECToolFill;
  w = open();
  for (UINT other : kTerrainToolIds) EXPECT_EQ(pressed(w, other), other == 1022u) << other;
}

TEST_F(ToolWindow, CopyToolForcesTheSingleHexPenAndDisablesThePenButtons) {
  // Starting from the mega pen makes the copy tool really change the size; with the single pen
  // already set the test would prove nothing.
  doc.penSize = KRVMECPenMega;
  KRVMECToolWindow* w = open();
  EXPECT_TRUE(enabled(w, 1026));
  command(w, 1020);
  EXPECT_EQ(doc.penSize, KRVMECPenSingle);
  EXPECT_TRUE(pressed(w, 1026));
  EXPECT_FALSE(pressed(w, 1027));
  EXPECT_FALSE(enabled(w, 1026));
  EXPECT_FALSE(enabled(w, 1027));
  command(w, 1017);
  EXPECT_TRUE(enabled(w, 1026));
  EXPECT_TRUE(enabled(w, 1027));
  // Leaving the copy tool frees the pen buttons but does not bring back the mega pen that was set
  // before.
  EXPECT_EQ(doc.penSize, KRVMECPenSingle);
}

TEST_F(ToolWindow, ZoomButtonsRedrawTheMapEvenWhenNothingChanges) {
  openMapWindow();
  KRVMECToolWindow* w = open();
  ASSERT_TRUE(pressed(w, 1009));
  // 1009 is already latched, so this click changes no flag, yet the map and the headquarters
  // window must still be told to refresh.
  command(w, 1009);
  EXPECT_TRUE(pressed(w, 1009));
  EXPECT_FALSE(pressed(w, 1010));
  EXPECT_EQ(host.map->of(WM_ED_CHILD_REFRESH).size(), 1u);
  EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "refreshHqWindow"), 1);

  command(w, 1010);
  EXPECT_EQ(doc.viewFlags[0], 1);
  EXPECT_FALSE(pressed(w, 1009));
  EXPECT_TRUE(pressed(w, 1010));
  // Counts are totals since the map window was opened: one refresh from the first click and one
  // from this.
  EXPECT_EQ(host.map->of(WM_ED_CHILD_REFRESH).size(), 2u);
}

TEST_F(ToolWindow, ViewSwitchesFlipTheirFlagAndRedrawOnlyWithAMap) {
  openMapWindow();
  // The map window is open but the document has no map present, so the missing refresh below can
  // only be due to this flag.
  doc.map().present = 0;
  KRVMECToolWindow* w = open();
  const std::pair<UINT, int> switches[] = {{1008, 1}, {1052, 2}, {1053, 3}, {1054, 4}};
  for (const auto& [id, flag] : switches) {
    // Only the value 1 counts as on. A flag at 0 shows a released button, becomes 1 on the click
    // and latches the button; a flag at 1 goes the other way.
    const int before = doc.viewFlags[flag];
    EXPECT_EQ(pressed(w, id), before == 1) << id;
    command(w, id);
    EXPECT_EQ(doc.viewFlags[flag], before == 1 ? 0 : 1) << id;
    EXPECT_EQ(pressed(w, id), before != 1) << id;
  }
  EXPECT_TRUE(host.map->of(WM_ED_CHILD_REFRESH).empty());

  doc.map().present = 1;
  command(w, 1008);
  EXPECT_EQ(host.map->of(WM_ED_CHILD_REFRESH).size(), 1u);
}

TEST_F(ToolWindow, WindowButtonsAskTheMainWindowToOpenAndClose) {
  host.open[KRVMECChild::LabelList] = host.main->getHandle();  // any window: the list counts as open
  KRVMECToolWindow* w = open();
  EXPECT_TRUE(pressed(w, 1006));
  EXPECT_FALSE(pressed(w, 1000));

  command(w, 1000);
  command(w, 1006);
  // The host still reports no window for 1000, yet the second click asks to close it. The click
  // therefore goes by the button's own latch, not by a fresh question to the host.
  command(w, 1000);
  ASSERT_EQ(host.main->received.size(), 3u);
  EXPECT_EQ(host.main->received[0].message, WM_ED_MAIN_OPEN_HQ);
  EXPECT_EQ(host.main->received[1].message, WM_ED_MAIN_CLOSE_LABELLIST);
  EXPECT_EQ(host.main->received[2].message, WM_ED_MAIN_CLOSE_HQ);

  // The main window's state message makes the button follow the window, whatever was clicked.
  SendMessageA(w->getHandle(), WM_ED_TOOL_REFRESH_LABELLIST, 0, 0);
  // The host's entry for the label list was never removed, so the button shows it as open even
  // though a close request was sent.
  EXPECT_TRUE(pressed(w, 1006));
}

TEST_F(ToolWindow, CloseBoxOnlyAsksTheMainWindow) {
  KRVMECToolWindow* w = open();
  // The default handling of WM_CLOSE would destroy the window, so the tool window has to take the
  // message itself and leave the decision to the main window.
  SendMessageA(w->getHandle(), WM_CLOSE, 0, 0);
  pump();
  EXPECT_TRUE(IsWindow(w->getHandle()));
  ASSERT_EQ(host.main->of(WM_ED_MAIN_CLOSE_TOOL).size(), 1u);
  EXPECT_EQ(host.main->of(WM_ED_MAIN_CLOSE_TOOL)[0].wParam, 0u);
}

TEST_F(ToolWindow, EditModeDecidesWhichToolsAndPreviewAreAvailable) {
  KRVMECToolWindow* w = open();
  command(w, 1015);
  EXPECT_EQ(doc.getEditMode(), KRVMECEditTroop);
  EXPECT_TRUE(pressed(w, 1015));
  EXPECT_FALSE(enabled(w, 1017));
  EXPECT_TRUE(enabled(w, 1023));
  EXPECT_FALSE(enabled(w, 1026));
  EXPECT_EQ(text(w, 1028), "部隊ﾊﾟﾚｯﾄ:");
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(w->getHandle(), 1033)));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(w->getHandle(), 1032)));

  command(w, 1016);
  EXPECT_FALSE(enabled(w, 1023));
  EXPECT_EQ(text(w, 1028), "");
  // The mode set by 1016 has not changed here: its click turned 1023 off, and this message turns
  // it on again as long as nothing is being picked.
  SendMessageA(w->getHandle(), WM_ED_TOOL_REFRESH_ENABLED, 0, 0);
  EXPECT_TRUE(enabled(w, 1023));
  doc.pickFlag = 1;
  SendMessageA(w->getHandle(), WM_ED_TOOL_REFRESH_ENABLED, 0, 0);
  EXPECT_FALSE(enabled(w, 1023));
  EXPECT_FALSE(enabled(w, 1014));
}

// A window button that is both latched (its window is open) and disabled (not this edit mode)
// still shows its sign: enough of its pixels stand clearly off the face.
TEST_F(ToolWindow, ALatchedDisabledButtonKeepsAReadableSign) {
  host.open[KRVMECChild::TroopPalette] = host.main->getHandle();  // the troop palette counts as open
  KRVMECToolWindow* w = open();
  ASSERT_TRUE(pressed(w, 1002));
  ASSERT_FALSE(enabled(w, 1002));
  HWND button = w->button(1002)->getHandle();
  InvalidateRect(button, nullptr, TRUE);
  // Paints at once, so that the pixels read below belong to the latched and disabled state.
  UpdateWindow(button);
  HDC dc = GetDC(button);
  auto brightness = [&](int x, int y) {
    const COLORREF c = GetPixel(dc, x, y);
    // The mean of the three colour bytes, so a grey of 192, 192, 192 gives 192.
    return static_cast<int>((c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF)) / 3;
  };
  // One pixel near the corner stands for the face colour; the loop compares a square of 16 by 16
  // pixels with it, and 20 of the 256 must differ by 40 or more.
  const int face = brightness(3, 3);
  int standOut = 0;
  for (int y = 2; y < 18; ++y)
    for (int x = 2; x < 18; ++x) standOut += std::abs(brightness(x, y) - face) >= 40;
  ReleaseDC(button, dc);
  EXPECT_GE(standOut, 20);
}

TEST_F(ToolWindow, TroopToolsOtherThanMoveCancelTheMoveSelection) {
  doc.setEditMode(KRVMECEditTroop);
  KRVMECToolWindow* w = open();
  // 1024 is the move tool, the one that must leave a move selection alone.
  command(w, 1024);
  EXPECT_TRUE(host.calls.empty());
  command(w, 1025);
  EXPECT_EQ(doc.troopTool, KRVMECTroopDelete);
  EXPECT_EQ(host.calls, std::vector<std::string>{"cancelMoveSelection"});
  EXPECT_TRUE(pressed(w, 1025));
  EXPECT_FALSE(pressed(w, 1024));
}

TEST_F(ToolWindow, CellPanelListsOnlyTheLayersTheStackingRuleAllows) {
  const int tank = doc.addTroop(0, Tank);
  const int fighter = doc.addTroop(0, Fighter);
  ASSERT_GE(tank, 0);
  ASSERT_GE(fighter, 0);
  std::strcpy(doc.troop(0, tank).m_name, "第一戦車隊");
  std::strcpy(doc.troop(0, fighter).m_name, "第一航空隊");
  doc.map().rules.options[KRVCRuleStacking] = 1;
  // The third argument is the layer and the fourth is the side plus one: side 0 is passed as 1
  // here, and side 2 as 3 in the picture test below.
  doc.setCellTroop(5, 6, 0, 1, tank);
  doc.setCellTroop(5, 6, 1, 1, fighter);
  KRVMECToolWindow* w = open();

  // The fighter stays in the cell through both rounds; only the rule changes, so an empty second
  // line means the layer is hidden, not removed.
  for (int stacking : {0, 1}) {
    doc.map().rules.options[KRVCRuleStacking] = static_cast<std::uint8_t>(stacking);
    SendMessageA(w->getHandle(), WM_ED_TOOL_SHOW_CELL, 5, 6);
    EXPECT_EQ(text(w, 1031), "座標(x,y) = (  5,  6)");
    EXPECT_EQ(text(w, 1042), "第一戦車隊");
    EXPECT_EQ(text(w, 1043), stacking ? "第一航空隊" : "");
  }
  // A column of -1 means no cell, even with a usable row. It travels as an unsigned WPARAM and
  // must come back as -1; the panel then shows the name of land 0 and no troops.
  SendMessageA(w->getHandle(), WM_ED_TOOL_SHOW_CELL, static_cast<WPARAM>(-1), 3);
  EXPECT_EQ(text(w, 1031), "座標(x,y) = (---,---)");
  EXPECT_EQ(text(w, 1041), doc.land(0).name);
  EXPECT_EQ(text(w, 1042), "");
  EXPECT_EQ(w->getLastCol(), -1);
}

TEST_F(ToolWindow, ExtendedPanelGrowsTheWindowAndSwapsItsButtons) {
  KRVMECToolWindow* w = open();
  RECT client;
  GetClientRect(w->getHandle(), &client);
  EXPECT_EQ(client.bottom, KRVMECToolWindow::kClientHeight);
  EXPECT_EQ(client.right, KRVMECToolWindow::kClientWidth);
  command(w, 1038);
  GetClientRect(w->getHandle(), &client);
  EXPECT_EQ(client.bottom, KRVMECToolWindow::kExtendedHeight);
  EXPECT_TRUE(IsWindowVisible(w->button(1039)->getHandle()));
  EXPECT_FALSE(IsWindowVisible(w->button(1038)->getHandle()));
  command(w, 1039);
  GetClientRect(w->getHandle(), &client);
  EXPECT_EQ(client.bottom, KRVMECToolWindow::kClientHeight);
}

}  // namespace

namespace {

// Checks only that the picture could be written; its content is for a person to look at. Stacking
// is switched on so that the troop on layer 2 can be listed.
TEST_F(ToolWindow, PictureOfTheToolWindowWithItsExtendedPanel) {
  doc.terrainChoice = KRVMECTerrainChoice{1, 3, City, doc.land(City).image};
  doc.map().rules.options[KRVCRuleStacking] = 1;
  const int tank = doc.addTroop(2, Tank);
  std::strcpy(doc.troop(2, tank).m_name, "第一戦車隊");
  doc.setCellTroop(4, 4, 2, 3, tank);
  KRVMECToolWindow* w = open();
  command(w, 1038);
  SendMessageA(w->getHandle(), WM_ED_TOOL_SHOW_CELL, 4, 4);
  pump();
  writePng(w->getHandle(), "tool_window.png");
}

}  // namespace
