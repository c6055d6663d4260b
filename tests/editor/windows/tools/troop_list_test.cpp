/*
 * Checks the troop list at two levels: the function that builds and sorts its rows, and the window
 * that shows them. A row stands for a troop slot, used or empty, so the tests compare slot numbers
 * rather than names. The window tests send header, button and sizing messages and then look at the
 * rows, the document or the host's calls. The sort column and direction are globals that outlive a
 * window, so the fixture resets them before each test.
 */
#include "editor/windows/tools/troop_list.h"

#include <cstring>

#include "editor/document/messages.h"
#include "editor/windows/tools/sizing_messages.h"
#include "platform/win32.h"
#include "tests/editor/document/document_fixture.h"
#include "tests/editor/windows/tools/tool_fixture.h"

namespace {

// Gives at most n slots. A list that is too short yields a shorter vector, so the comparison fails
// instead of reading past the end.
std::vector<int> slots(const std::vector<std::uint32_t>& rows, std::size_t n) {
  std::vector<int> out;
  for (std::size_t i = 0; i < n && i < rows.size(); ++i) out.push_back(troopRowSlot(rows[i]));
  return out;
}

class TroopList : public ToolWindowTest {
 protected:
  TroopList() {
    troopListSortColumn = 0;
    troopListSortReverse = 0;
    // Ten set bits, one for each of the ten optional or fixed columns the width test counts.
    doc.troopListOption = 0x3FF;
    for (int s = 0; s < 8; ++s) doc.map().countries[s].troopLimit = 99;
  }
  // Troops in slots 0, 1 and 5 of side 0: named C, A, B.
  void placeThree() {
    // All six slots are filled and the middle ones then freed, which leaves a gap: slot 5 is in
    // use behind three empty slots.
    for (int i = 0; i < 6; ++i) ASSERT_EQ(doc.addTroop(0, Tank), i);
    for (int i : {2, 3, 4}) doc.troop(0, i).m_inUse = 0;
    std::strcpy(doc.troop(0, 0).m_name, "C");
    std::strcpy(doc.troop(0, 1).m_name, "A");
    std::strcpy(doc.troop(0, 5).m_name, "B");
  }
  KRVMECTroopListWindow* open() {
    auto* w = new KRVMECTroopListWindow(doc, host);
    pump();
    return w;
  }
  // Does not pump, so a test that expects a posted message has to pump itself.
  static void command(KRVMECTroopListWindow* w, UINT id, UINT code = 0) {
    SendMessageA(w->getHandle(), WM_COMMAND, MAKEWPARAM(id, code), 0);
  }
};

TEST_F(TroopList, RowsRunToTheTroopLimitWithTroopsFirstUnderAKeyColumn) {
  placeThree();
  std::vector<std::uint32_t> rows;
  buildTroopRows(doc, 0, 0, false, rows);
  ASSERT_EQ(rows.size(), 99u);
  // Column 0 is plain slot order: the empty slots 2 and 3 keep their places and are not moved
  // behind the troop in slot 5.
  EXPECT_EQ(slots(rows, 4), (std::vector<int>{0, 1, 2, 3}));
  buildTroopRows(doc, 0, 4, false, rows);  // by name: A, B, C, then the empty slots in order
  EXPECT_EQ(slots(rows, 6), (std::vector<int>{1, 5, 0, 2, 3, 4}));
  EXPECT_EQ(troopRowSlot(rows.back()), 98);
  buildTroopRows(doc, 0, 4, true, rows);  // reversed: only the troops turn round
  EXPECT_EQ(slots(rows, 6), (std::vector<int>{0, 5, 1, 2, 3, 4}));
  buildTroopRows(doc, 0, 0, true, rows);  // column 0 reversed: last slot first
  EXPECT_EQ(slots(rows, 2), (std::vector<int>{98, 97}));
  EXPECT_EQ(troopRowSlot(rows.back()), 0);
  // Equal keys fall back to the slot order; the position column compares column, then row.
  doc.troop(0, 0).m_col = 5;
  doc.troop(0, 1).m_col = 5;
  doc.troop(0, 1).m_row = 1;
  doc.troop(0, 5).m_col = 2;
  buildTroopRows(doc, 0, 3, false, rows);
  // Slot 5 is in column 2 and comes first; slots 0 and 1 share column 5, so the row puts 0 before
  // 1.
  EXPECT_EQ(slots(rows, 3), (std::vector<int>{5, 0, 1}));
  buildTroopRows(doc, 0, 1, false, rows);
  // All three are tanks with equal keys in this column, so they stay in slot order.
  EXPECT_EQ(slots(rows, 3), (std::vector<int>{0, 1, 5}));
}

TEST_F(TroopList, HeadersSortAndTheLastSortSurvivesReopening) {
  placeThree();
  KRVMECTroopListWindow* w = open();
  EXPECT_EQ(w->rows().size(), 99u);
  EXPECT_EQ(w->pressedHeader(), 0);
  // Header ids run from 1001, so 1005 is column 4, the same number that pressedHeader returns
  // below.
  command(w, 1005);  // by name
  EXPECT_EQ(slots(w->rows(), 3), (std::vector<int>{1, 5, 0}));
  command(w, 1005);  // again: reversed
  EXPECT_TRUE(w->isReversed());
  EXPECT_EQ(slots(w->rows(), 4), (std::vector<int>{0, 5, 1, 2}));
  DestroyWindow(w->getHandle());
  pump();
  KRVMECTroopListWindow* again = open();
  EXPECT_EQ(again->pressedHeader(), 4);
  EXPECT_TRUE(again->isReversed());
  EXPECT_EQ(slots(again->rows(), 3), (std::vector<int>{0, 5, 1}));
  // Only a second click on the same header reverses; changing to another one drops the reversal
  // carried over from the first window.
  command(again, 1001);  // another header: ascending
  EXPECT_FALSE(again->isReversed());
  EXPECT_EQ(slots(again->rows(), 3), (std::vector<int>{0, 1, 2}));
}

TEST_F(TroopList, WidthFollowsTheColumnsAndHeightSnapsToRows) {
  // With no optional column the list is at its narrowest, 294 pixels plus 18, the 312 used below.
  doc.troopListOption = 0;
  KRVMECTroopListWindow* w = open();
  RECT window, client;
  GetWindowRect(w->getHandle(), &window);
  GetClientRect(w->getHandle(), &client);
  const int frameWidth = (window.right - window.left) - client.right;
  const int frameHeight = (window.bottom - window.top) - client.bottom;
  EXPECT_EQ(window.right - window.left, frameWidth + 294 + 18);
  MINMAXINFO info{};
  SendMessageA(w->getHandle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  // The height of the window with no rows at all. Each row adds 18 pixels, so the limits are base
  // and base plus 18 times the 99 rows.
  const int base = frameHeight + 2 * GetSystemMetrics(SM_CYBORDER) + 60;
  EXPECT_EQ(info.ptMinTrackSize.x, frameWidth + 312);
  EXPECT_EQ(info.ptMaxTrackSize.x, frameWidth + 312);
  EXPECT_EQ(info.ptMaxTrackSize.y, base + 18 * 99);
  EXPECT_EQ(info.ptMinTrackSize.y, base);
  // The height asked for is base plus 81 pixels, four and a half rows. It must snap down to four
  // rows, base plus 72.
  RECT dragged{0, 100, 300, 100 + base + 18 * 4 + 9};
  SendMessageA(w->getHandle(), WM_SIZING, WMSZ_TOP, reinterpret_cast<LPARAM>(&dragged));
  EXPECT_EQ(dragged.bottom - dragged.top, base + 18 * 4);
  // The top edge is the one being dragged, so the 9 surplus pixels come off there and the bottom
  // stays put.
  EXPECT_EQ(dragged.bottom, 100 + base + 18 * 4 + 9);
  // Switching every column on makes it as wide as all ten columns.
  doc.troopListOption = 0x3FF;
  SendMessageA(w->getHandle(), WM_ED_TROOPLIST_COLUMNS_CHANGED, 0, 0);
  GetWindowRect(w->getHandle(), &window);
  EXPECT_EQ(window.right - window.left, frameWidth + 724 + 18);
}

TEST_F(TroopList, DissolvingACarrierTakesItsCargoAsOneUndoStep) {
  doc.map().countries[0].control = 1;
  doc.hex(3, 3).land = Plain;
  const int truck = doc.placeTroop(3, 3, 0, Truck, KRVMECPlaceOnMap);
  ASSERT_EQ(truck, 0);
  const int cargo = doc.addTroop(0, Tank);
  doc.troop(0, cargo).m_flags |= KRVCTroop::Carried;
  // The carrier is stored as slot plus one, so the truck in slot 0 is written as 1. The link has
  // two ends: these fields on the cargo, and the truck's own record filled by addCarried.
  doc.troop(0, cargo).m_carrier = static_cast<std::uint16_t>(truck + 1);
  doc.addCarried(doc.troop(0, truck), 0, cargo);
  doc.moveCarriedWith(doc.troop(0, truck), 0);
  KRVMECTroopListWindow* w = open();
  SendMessageA(w->list()->getHandle(), LB_SETCURSEL, 0, 0);
  // LB_SETCURSEL sends no notification to the parent, so the selection change that enables the
  // button is sent by hand.
  command(w, 1000, LBN_SELCHANGE);
  EXPECT_TRUE(IsWindowEnabled(w->control(1014)));

  // Answering No must leave the truck alone; the count of two boxes further down shows that this
  // click did ask.
  boxes.setAnswer(IDNO);
  command(w, 1014);
  EXPECT_EQ(doc.troop(0, truck).m_inUse, 1);
  boxes.setAnswer(IDYES);
  command(w, 1014);
  ASSERT_EQ(boxes.boxes().size(), 2u);
  EXPECT_EQ(boxes.boxes()[1].caption, "解散確認");
  EXPECT_EQ(doc.troop(0, truck).m_inUse, 0);
  EXPECT_EQ(doc.troop(0, cargo).m_inUse, 0);
  // The whole call list is compared, so it also proves that the refused attempt told the host
  // nothing.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"postToolCoords 3,3", "refreshTroopList"}));
  // A single undo has to bring back both troops; had they been removed in two steps, one would
  // still be missing.
  doc.undo();
  EXPECT_EQ(doc.troop(0, truck).m_inUse, 1);
  EXPECT_EQ(doc.troop(0, cargo).m_inUse, 1);
}

TEST_F(TroopList, DeleteAllEmptiesTheSideWithoutUndoAndPickingDisablesEditing) {
  placeThree();
  KRVMECTroopListWindow* w = open();
  EXPECT_TRUE(IsWindowEnabled(w->control(1017)));
  doc.pickFlag = 1;
  SendMessageA(w->getHandle(), WM_ED_TROOPLIST_PICK_STATE, 0, 0);
  EXPECT_FALSE(IsWindowEnabled(w->control(1017)));
  doc.pickFlag = 0;
  SendMessageA(w->getHandle(), WM_ED_TROOPLIST_PICK_STATE, 0, 0);
  EXPECT_TRUE(IsWindowEnabled(w->control(1017)));

  boxes.setAnswer(IDYES);
  command(w, 1017);
  EXPECT_EQ(doc.countPlacedTroops(0), 0);
  EXPECT_FALSE(doc.canUndo());
  EXPECT_FALSE(IsWindowEnabled(w->control(1017)));
  // The rows depend on the troop limit, not on the troops, so all 99 remain and only their in-use
  // state is gone.
  EXPECT_EQ(w->rows().size(), 99u);
  for (std::uint32_t r : w->rows()) EXPECT_FALSE(isTroopRowInUse(doc, r));

  // Windows sends this to a parent when a button goes down over a child, so a right click on a
  // control in the list also asks the main window to close it.
  SendMessageA(w->getHandle(), WM_PARENTNOTIFY, WM_RBUTTONDOWN, 0);
  pump();
  EXPECT_EQ(host.main->of(WM_ED_MAIN_CLOSE_TROOPLIST).size(), 1u);
}

TEST_F(TroopList, PictureOnTheSampleMap) {
  KRVMECDocument sample{std::string(KRV_BIN_DIR)};
  ASSERT_TRUE(sample.openMap((std::string(KRV_BIN_DIR) + "/map/sample.krm").c_str()));
  sample.troopListOption = 0x3FF;
  auto* w = new KRVMECTroopListWindow(sample, host);
  SendMessageA(w->list()->getHandle(), LB_SETCURSEL, 1, 0);
  pump();
  writePng(w->getHandle(), "troop_list_sample.png");
  // The sample document is local to this test, so the window that was opened on it is destroyed
  // before the document goes out of scope.
  DestroyWindow(w->getHandle());
}

}  // namespace
