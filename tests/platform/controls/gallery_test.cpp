// One window holding every system control with Japanese text, written as a PNG to look at.
#include <filesystem>

#include "platform/backend/compositor.h"
#include "tests/platform/controls/controls_fixture.h"

namespace {

// Apart from the tip's visibility and the file's size, the result is judged by eye, so each
// control is put into a state that shows: checked, selected, scrolled or filled.
TEST_F(ControlsTest, GalleryOfEveryControlIsDrawnToAPicture) {
  make(WC_BUTTONA, "決定", BS_DEFPUSHBUTTON, 10, 10, 80, 24, 1);
  make(WC_BUTTONA, "取消", BS_PUSHBUTTON, 100, 10, 80, 24, 2);
  HWND check = make(WC_BUTTONA, "同盟を結ぶ", BS_AUTOCHECKBOX, 10, 44, 120, 20, 3);
  SendMessageA(check, BM_SETCHECK, BST_CHECKED, 0);
  HWND radio = make(WC_BUTTONA, "昼", BS_AUTORADIOBUTTON | WS_GROUP, 10, 68, 60, 20, 4);
  make(WC_BUTTONA, "夜", BS_AUTORADIOBUTTON, 80, 68, 60, 20, 5);
  // BM_SETCHECK changes this button alone and does not clear the rest of its group. The second
  // radio button is never checked, so exactly one appears on.
  SendMessageA(radio, BM_SETCHECK, BST_CHECKED, 0);
  HWND toggle = make(WC_BUTTONA, "固定", BS_AUTOCHECKBOX | BS_PUSHLIKE, 150, 64, 60, 24, 6);
  SendMessageA(toggle, BM_SETCHECK, BST_CHECKED, 0);
  make(WC_BUTTONA, "陣営", BS_GROUPBOX, 220, 4, 190, 90, 7);
  make(WC_STATICA, "資金:", SS_RIGHT, 230, 28, 50, 18, 8);
  HWND money = make(WC_EDITA, "12345", WS_BORDER | ES_NUMBER, 290, 26, 110, 22, 9);
  HWND name = make(WC_EDITA, "東部方面軍", WS_BORDER, 230, 56, 170, 22, 10);
  SendMessageA(name, EM_SETSEL, 0, 4);
  // An edit control without ES_NOHIDESEL paints its selection only while it has the focus.
  SetFocus(name);
  HWND memo = make(WC_EDITA, "一行目\r\n二行目\r\n三行目\r\n四行目", WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY,
                   420, 10, 200, 60, 11);
  // The height of 150 includes the dropped list. Closed, the combo is only as tall as its field,
  // so the list box can start at y 134.
  HWND combo = make(WC_COMBOBOXA, "", CBS_DROPDOWNLIST | WS_VSCROLL, 10, 100, 150, 150, 12);
  for (const char* s : {"歩兵", "戦車", "戦闘機"}) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  SendMessageA(combo, CB_SETCURSEL, 1, 0);
  HWND list = make(WC_LISTBOXA, "", WS_BORDER | WS_VSCROLL | LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT, 10, 134, 200, 90, 13);
  for (const char* s : {"首都\t10", "都市\t5", "港\t3", "空港\t4", "工場\t2", "要塞\t1"})
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  SendMessageA(list, LB_SETCURSEL, 1, 0);
  // The focus stays in the name field, so LVS_SHOWSELALWAYS is what keeps the selected row
  // highlighted.
  HWND view = make(WC_LISTVIEWA, "", LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER, 220, 100, 300, 124, 14);
  const char* headings[] = {"部隊", "数", "状態"};
  for (int c = 0; c < 3; ++c) {
    LVCOLUMNA column;
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    // The widths add up to 120 + 80 + 80 = 280, which fits the 300 wide view without horizontal
    // scrolling.
    column.cx = c == 0 ? 120 : 80;
    column.pszText = const_cast<char*>(headings[c]);
    SendMessageA(view, LVM_INSERTCOLUMNA, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
  }
  const char* rows[][3] = {{"第一歩兵", "10", "待機"}, {"第二戦車", "8", "移動"}, {"第三航空", "6", "攻撃"}};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      LVITEMA item;
      item.mask = LVIF_TEXT;
      item.iItem = r;
      item.iSubItem = c;
      item.pszText = const_cast<char*>(rows[r][c]);
      // Column 0 inserts the row and the other columns fill in its subitems, so column 0 has to
      // come first. For r = 1, the second unit is inserted, then "8" and its status are set.
      SendMessageA(view, c == 0 ? LVM_INSERTITEMA : LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
  }
  LVITEMA selected;
  selected.state = selected.stateMask = LVIS_SELECTED;
  SendMessageA(view, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&selected));
  HWND tabs = make(WC_TABCONTROLA, "", 0, 10, 234, 300, 80, 15);
  for (const char* s : {"地形", "部隊", "建物"}) {
    TCITEMA item;
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>(s);
    // Index 99 lies past the last tab, so each tab is appended and the order of the list is kept.
    SendMessageA(tabs, TCM_INSERTITEMA, 99, reinterpret_cast<LPARAM>(&item));
  }
  HWND track = make(TRACKBAR_CLASSA, "", TBS_NOTICKS, 320, 234, 200, 30, 16);
  // The range must come before the position: against the default range of 0 to 100, 1200 would be
  // clamped. Here it puts the thumb at 40 percent.
  SendMessageA(track, TBM_SETRANGE, TRUE, MAKELPARAM(0, 3000));
  SendMessageA(track, TBM_SETPOS, TRUE, 1200);
  HWND progress = make(PROGRESS_CLASSA, "", 0, 320, 270, 200, 18, 17);
  SendMessageA(progress, PBM_SETPOS, 60, 0);
  HWND scroll = make(WC_SCROLLBARA, "", SBS_HORZ, 320, 296, 200, 16, 18);
  SetScrollRange(scroll, SB_CTL, 0, 100, TRUE);
  SetScrollPos(scroll, SB_CTL, 40, TRUE);
  make(WC_STATICA, "", SS_ETCHEDHORZ, 10, 324, 600, 2, 19);
  make(WC_STATICA, "日本語の説明文がここに表示されます。", SS_LEFT | SS_SUNKEN, 10, 332, 400, 20, 20);
  HWND tip = CreateWindowExA(0, TOOLTIPS_CLASSA, "", TTS_ALWAYSTIP, 0, 0, 0, 0, host, nullptr, nullptr, nullptr);
  // With no initial delay the tip need not wait for a timer after the relayed move.
  SendMessageA(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 0);
  TOOLINFOA info;
  info.hwnd = host;
  info.uId = 1;
  // The rectangle is in host's client coordinates; the pointer at (20, 370) falls inside it.
  // SetCursorPos needs screen coordinates, hence the conversion below.
  info.rect = RECT{0, 360, 200, 400};
  info.lpszText = const_cast<char*>("ここに部品の説明");
  SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info));
  // The tip opens under the pointer: put the pointer on the tool first.
  POINT pointer{20, 370};
  ClientToScreen(host, &pointer);
  SetCursorPos(pointer.x, pointer.y);
  pump();
  MSG relayed;
  relayed.hwnd = host;
  relayed.message = WM_MOUSEMOVE;
  relayed.lParam = MAKELPARAM(20, 370);
  SendMessageA(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
  (void)money;
  (void)memo;

  // Both windows must be painted before the desktop is captured, or the picture could miss their
  // latest state.
  UpdateWindow(host);
  UpdateWindow(tip);
  pump();
  std::string path = (std::filesystem::current_path() / "controls_gallery.png").string();
  // A fatal check, because file_size throws when the file does not exist.
  ASSERT_TRUE(platform::backend::writeDesktopPng(path));
  EXPECT_GT(std::filesystem::file_size(path), 1000u);
  EXPECT_TRUE(IsWindowVisible(tip));
  DestroyWindow(tip);
}

}  // namespace
