/*
 * Checks the label list: the order of its 500 slot rows under each sort, the blink on double
 * click, the saved placement, and the snapping of a dragged height. Tests fill label slots and
 * hexes first, then open the window and click headers by sending their command ids, 1001 and up,
 * reading the order back as slot numbers. The sort column and direction live in globals that
 * outlast a window, so the order of clicks matters, even from one window to the next.
 */
#include "editor/windows/tools/label_list.h"

#include <cstring>

#include "editor/document/messages.h"
#include "editor/windows/tools/sizing_messages.h"
#include "framework/base/ini_key.h"
#include "platform/win32.h"
#include "tests/editor/document/document_fixture.h"
#include "tests/editor/windows/tools/tool_fixture.h"

namespace {

class LabelList : public ToolWindowTest {
 protected:
  // Without this reset a test would open with the sort the previous one left; with it, each starts
  // on the slot column, ascending.
  LabelList() {
    labelListSortColumn = 0;
    labelListSortDescending = 0;
  }
  void label(int slot, const char* text, int col, int row, int kind = 0) {
    KRVCMapLabel& l = doc.label(slot);
    // strncpy fills the rest of m_text with zeros, so no tail of an earlier text stays. An empty
    // text leaves the slot counted as free.
    std::strncpy(l.m_text, text, sizeof l.m_text);
    l.m_col = static_cast<std::uint8_t>(col);
    l.m_row = static_cast<std::uint8_t>(row);
    l.m_kind = static_cast<std::uint8_t>(kind);
  }
  KRVMECLabelListWindow* open() {
    auto* w = new KRVMECLabelListWindow(doc, host);
    pump();
    return w;
  }
  static void clickHeader(KRVMECLabelListWindow* w, int header) { SendMessageA(w->getHandle(), WM_COMMAND, header, 0); }
  static std::vector<int> head(KRVMECLabelListWindow* w, int n) {
    return std::vector<int>(w->rows().begin(), w->rows().begin() + n);
  }
};

TEST_F(LabelList, SecondClickOnTheSlotHeaderReversesOnlyTheRowsBeforeTheFirstFreeSlot) {
  label(0, "A", 1, 1);
  label(1, "B", 2, 1);
  label(2, "C", 3, 1);
  label(4, "D", 4, 1);
  KRVMECLabelListWindow* w = open();
  ASSERT_EQ(w->rows().size(), 500u);
  EXPECT_EQ(head(w, 6), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(w->header(0)->m_bLatched, 1);
  clickHeader(w, 1001);
  EXPECT_TRUE(w->isDescending());
  // Slot 3 is free, so only slots 0 to 2 turn round; label D in slot 4 stays behind the gap. One
  // click is enough, as the window opened already sorted by this header.
  EXPECT_EQ(head(w, 6), (std::vector<int>{2, 1, 0, 3, 4, 5}));
  clickHeader(w, 1001);
  EXPECT_FALSE(w->isDescending());
  EXPECT_EQ(head(w, 6), (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST_F(LabelList, EachHeaderSortsUsedSlotsFirstByItsKey) {
  doc.hex(5, 2).land = City;
  doc.hex(5, 2).owner = 3;
  doc.hex(1, 9).land = Capital;
  doc.hex(1, 9).owner = 0;
  doc.hex(7, 1).land = Airport;
  doc.hex(7, 1).owner = 1;
  label(3, "港町", 5, 2);
  label(8, "首都", 1, 9, KRVCMapLabel::VictoryCondition);
  label(6, "空港", 7, 1);
  label(9, "", 7, 7);  // free: empty text
  KRVMECLabelListWindow* w = open();
  struct Case {
    int header;
    std::vector<int> first;
  } cases[] = {
      {1002, {8, 3, 6, 0}},  // capital 10, city 11, airport 12, then the free slots in order
      {1004, {6, 3, 8, 0}},  // owner 1, owner 3, unowned last
      {1005, {8, 3, 6, 0}},  // by column
      {1006, {8, 3, 6, 0}},  // victory conditions first, then slot order
      {1001, {0, 1, 2, 3}},
  };
  // Each case must name a header other than the one latched before it, since a repeated click
  // flips the direction. That is why 1001, latched on opening, comes last.
  for (const Case& c : cases) {
    clickHeader(w, c.header);
    EXPECT_FALSE(w->isDescending()) << c.header;
    EXPECT_EQ(head(w, 4), c.first) << c.header;
    for (int i = 0; i < 6; ++i) EXPECT_EQ(w->header(i)->m_bLatched, 1001 + i == c.header ? 1 : 0) << c.header;
  }
  // Reversed by position, the free slots stay behind the labels.
  clickHeader(w, 1005);
  // The click before this one came after 1001 and sorted upwards; this one reverses it. Map
  // columns 7, 5, 1 give slots 6, 3, 8, while the free slots 0 and 1 keep their rising order.
  clickHeader(w, 1005);
  EXPECT_EQ(head(w, 5), (std::vector<int>{6, 3, 8, 0, 1}));
}

TEST_F(LabelList, ANewWindowOpensWithTheLastColumnAndDirection) {
  label(0, "A", 9, 1);
  label(1, "B", 2, 1);
  KRVMECLabelListWindow* first = open();
  clickHeader(first, 1005);
  clickHeader(first, 1005);
  // B at column 2 would lead A at column 9 in ascending order, so 0 before 1 proves the second
  // click reversed the sort.
  EXPECT_EQ(head(first, 3), (std::vector<int>{0, 1, 2}));
  DestroyWindow(first->getHandle());
  pump();
  KRVMECLabelListWindow* second = open();
  EXPECT_EQ(labelListSortColumn, 4);
  EXPECT_TRUE(second->isDescending());
  EXPECT_EQ(second->header(4)->m_bLatched, 1);
  EXPECT_EQ(head(second, 3), (std::vector<int>{0, 1, 2}));
  // One more click on the same header flips it back to ascending.
  clickHeader(second, 1005);
  EXPECT_EQ(head(second, 3), (std::vector<int>{1, 0, 2}));
}

TEST_F(LabelList, DoubleClickBlinksAUsedSlotOnlyAndRightClickAsksToClose) {
  label(1, "橋", 12, 34);
  KRVMECLabelListWindow* w = open();
  HWND list = w->list()->getHandle();
  SendMessageA(w->getHandle(), WM_COMMAND, MAKEWPARAM(1000, LBN_DBLCLK), reinterpret_cast<LPARAM>(list));  // none selected
  SendMessageA(list, LB_SETCURSEL, 0, 0);
  SendMessageA(w->getHandle(), WM_COMMAND, MAKEWPARAM(1000, LBN_DBLCLK), reinterpret_cast<LPARAM>(list));  // free slot
  SendMessageA(list, LB_SETCURSEL, 1, 0);
  SendMessageA(w->getHandle(), WM_COMMAND, MAKEWPARAM(1000, LBN_DBLCLK), reinterpret_cast<LPARAM>(list));
  // Comparing the whole call list also shows that the first two double clicks, without a selection
  // and on a free slot, asked for nothing.
  EXPECT_EQ(host.calls, std::vector<std::string>{"blinkCell 12,34"});
  // Windows reports a button press on a child to its parent this way, so this stands for a right
  // click on the list itself.
  SendMessageA(w->getHandle(), WM_PARENTNOTIFY, WM_RBUTTONDOWN, 0);
  pump();
  EXPECT_EQ(host.main->of(WM_ED_MAIN_CLOSE_LABELLIST).size(), 1u);
}

TEST_F(LabelList, ClassNameIsThePlacementKey) {
  KRVMECLabelListWindow* first = open();
  char name[64] = {};
  GetClassNameA(first->getHandle(), name, sizeof name);
  // The placement entries read below start with this class name, so renaming the class would lose
  // placements already saved.
  EXPECT_STREQ(name, "KRVMEC_LABELLISTWINDOW_CNAME");
  // The list floats over the main window: its placement is in screen coordinates.
  POINT at{31, 27};
  // Taken from a point inside the main window's client area, the position needs no moving below
  // the caption, so it must come back exactly.
  ClientToScreen(host.main->getHandle(), &at);
  MoveWindow(first->getHandle(), at.x, at.y, 300, 200, TRUE);
  DestroyWindow(first->getHandle());
  pump();
  EXPECT_EQ((qkCIniKey{"WindowInfo", "KRVMEC_LABELLISTWINDOW_CNAMEWindowPosLeft"}.readInt(-1)), at.x);
  EXPECT_EQ((qkCIniKey{"WindowInfo", "KRVMEC_LABELLISTWINDOW_CNAMEWindowPosTop"}.readInt(-1)), at.y);
  KRVMECLabelListWindow* second = open();
  RECT r;
  GetWindowRect(second->getHandle(), &r);
  EXPECT_EQ(r.left, at.x);
  EXPECT_EQ(r.top, at.y);
  DestroyWindow(second->getHandle());
  pump();

  // A placement saved while the list stood inside the main window (client coordinates, here its
  // top edge) opens below the main window's caption and menu bar, not over them.
  qkCIniKey{"WindowInfo", "KRVMEC_LABELLISTWINDOW_CNAMEWindowPosTop"}.writeInt(0);
  KRVMECLabelListWindow* third = open();
  GetWindowRect(third->getHandle(), &r);
  POINT corner{0, 0};
  ClientToScreen(host.main->getHandle(), &corner);
  // Only a lower limit is checked; how far below the corner the window opens is left free.
  EXPECT_GE(r.top, corner.y);
}

TEST_F(LabelList, DraggedHeightSnapsToWholeRows) {
  KRVMECLabelListWindow* w = open();
  RECT r;
  GetWindowRect(w->getHandle(), &r);
  const int frame = (r.bottom - r.top) - [&] { RECT c; GetClientRect(w->getHandle(), &c); return c.bottom; }();
  // The client height is a 20 pixel header plus 18 per row. Here 20 + 90 + 11 = 121 must shrink to
  // 110: the 11 spare pixels are dropped though they are more than half a row.
  RECT dragged{100, 100, 500, 100 + frame + 20 + 18 * 5 + 11};
  SendMessageA(w->getHandle(), WM_SIZING, WMSZ_BOTTOM, reinterpret_cast<LPARAM>(&dragged));
  EXPECT_EQ(dragged.top, 100);
  EXPECT_EQ(dragged.bottom - dragged.top, frame + 20 + 18 * 5);
  dragged = RECT{100, 100, 500, 100 + frame + 20 + 18 * 3 + 17};
  // Dragged by the top left corner, the bottom edge must stay and the top moves down instead. 17
  // is the largest remainder possible, and it still does not round up to a fourth row.
  SendMessageA(w->getHandle(), WM_SIZING, WMSZ_TOPLEFT, reinterpret_cast<LPARAM>(&dragged));
  EXPECT_EQ(dragged.bottom, 100 + frame + 20 + 18 * 3 + 17);
  EXPECT_EQ(dragged.bottom - dragged.top, frame + 20 + 18 * 3);
}

TEST_F(LabelList, PictureOnTheSampleMap) {
  KRVMECDocument sample{std::string(KRV_BIN_DIR)};
  ASSERT_TRUE(sample.openMap((std::string(KRV_BIN_DIR) + "/map/sample.krm").c_str()));
  auto* w = new KRVMECLabelListWindow(sample, host);
  // Sorts by the victory condition header and selects the second row, so the picture shows a
  // latched header and a selection.
  SendMessageA(w->getHandle(), WM_COMMAND, 1006, 0);
  SendMessageA(w->list()->getHandle(), LB_SETCURSEL, 1, 0);
  pump();
  writePng(w->getHandle(), "label_list_sample.png");
  DestroyWindow(w->getHandle());
}

}  // namespace
