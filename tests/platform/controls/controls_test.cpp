#include <cstring>
#include <string>
#include <vector>

#include "platform/backend/host_clipboard.h"
#include "platform/ui/desktop.h"
#include "platform/ui/input.h"
#include "tests/platform/controls/controls_fixture.h"

namespace {

std::string textOf(HWND window) {
  char buffer[128] = {};
  GetWindowTextA(window, buffer, sizeof(buffer));
  return buffer;
}

std::pair<DWORD, DWORD> selectionOf(HWND edit) {
  DWORD start = 0, end = 0;
  SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return {start, end};
}

TEST_F(ControlsTest, EditCaretAndDeletionStepOverDoubleByteCharacters) {
  HWND edit = make(WC_EDITA, "aあb", WS_BORDER, 10, 10, 200, 22, 1);
  SetFocus(edit);
  SendMessageA(edit, EM_SETSEL, 0, 0);
  SendMessageA(edit, WM_KEYDOWN, VK_RIGHT, 0);
  SendMessageA(edit, WM_KEYDOWN, VK_RIGHT, 0);
  EXPECT_EQ(selectionOf(edit), std::make_pair(DWORD{3}, DWORD{3}));
  SendMessageA(edit, WM_CHAR, 8, 0);
  EXPECT_EQ(textOf(edit), "ab");
  // A selection that would end inside a character is moved to its start.
  SetWindowTextA(edit, "あい");
  SendMessageA(edit, EM_SETSEL, 0, 3);
  EXPECT_EQ(selectionOf(edit), std::make_pair(DWORD{0}, DWORD{2}));
}

TEST_F(ControlsTest, EditLimitCountsBytesAndNeverSplitsACharacter) {
  HWND edit = make(WC_EDITA, "", WS_BORDER, 10, 10, 200, 22, 1);
  SendMessageA(edit, EM_LIMITTEXT, 5, 0);
  notes().clear();
  platform::backend::setHostClipboardText("あいう");
  SendMessageA(edit, WM_PASTE, 0, 0);
  EXPECT_EQ(textOf(edit), "あい");
  SendMessageA(edit, WM_CHAR, 'x', 0);
  SendMessageA(edit, WM_CHAR, static_cast<unsigned char>("か"[0]), 0);
  SendMessageA(edit, WM_CHAR, static_cast<unsigned char>("か"[1]), 0);
  EXPECT_EQ(textOf(edit), "あいx");
  bool sawMax = false;
  for (const Note& n : notes()) sawMax |= n.message == WM_COMMAND && HIWORD(n.wParam) == EN_MAXTEXT;
  EXPECT_TRUE(sawMax);
}

TEST_F(ControlsTest, EditStylesFilterWhatIsTyped) {
  struct Case {
    DWORD style;
    const char* typed;
    const char* expected;
  };
  const Case cases[] = {
      {ES_NUMBER, "1a2", "12"},
      {ES_READONLY, "abc", ""},
      {ES_UPPERCASE, "aBc", "ABC"},
  };
  for (const Case& c : cases) {
    HWND edit = make(WC_EDITA, "", WS_BORDER | c.style, 10, 10, 200, 22, 1);
    for (const char* p = c.typed; *p; ++p) SendMessageA(edit, WM_CHAR, static_cast<unsigned char>(*p), 0);
    EXPECT_EQ(textOf(edit), c.expected) << c.typed;
    DestroyWindow(edit);
  }
  HWND numbers = make(WC_EDITA, "", ES_NUMBER, 10, 10, 200, 22, 1);
  platform::backend::setHostClipboardText("12a");
  SendMessageA(numbers, WM_PASTE, 0, 0);
  EXPECT_EQ(textOf(numbers), "");
}

// Ctrl+A takes the whole text, so that what is typed next replaces it: "50000" typed over "30000"
// had been put in front of it.
TEST_F(ControlsTest, CtrlAInAnEditSelectsAllAndTypingReplacesIt) {
  for (DWORD style : {DWORD{0}, DWORD{ES_NUMBER}, DWORD{ES_MULTILINE}}) {
    HWND edit = make(WC_EDITA, "30000", WS_BORDER | style, 10, 10, 200, 22, 1);
    pump();
    SetFocus(edit);
    SendMessageA(edit, EM_SETSEL, 2, 2);
    platform::ui::injectKey(VK_CONTROL, true);
    platform::ui::injectKey('A', true);
    platform::ui::injectKey('A', false);
    platform::ui::injectKey(VK_CONTROL, false);
    pump();
    EXPECT_EQ(selectionOf(edit), std::make_pair(DWORD{0}, DWORD{5})) << std::hex << style;
    for (char c : std::string("50000")) {
      platform::ui::injectKey(c, true);
      platform::ui::injectKey(c, false);
    }
    pump();
    EXPECT_EQ(textOf(edit), "50000") << std::hex << style;
    DestroyWindow(edit);
  }
}

// A double click selects the word under the pointer: a run of letters and digits, of one script of
// Japanese, of signs or of spaces; never across a line break.
TEST_F(ControlsTest, ADoubleClickInAnEditSelectsTheWordUnderThePointer) {
  struct Case {
    const char* text;
    const char* before;  // the text left of the character clicked
    DWORD start, end;
  };
  const Case cases[] = {
      {"30000", "30", 0, 5},
      {"abc def_1", "abc d", 4, 9},
      {"abc def", "abc", 3, 4},               // the space between
      {"中央の町です", "中", 0, 4},            // the kanji, not the hiragana after them
      {"中央の町です", "中央の町", 8, 12},     // the hiragana at the end
      {"ヴェルミナ軍", "ヴェ", 0, 10},        // the katakana
      {"(12)+", "(", 1, 3},
      {"ab\r\ncd", "ab\r\nc", 4, 6},     // on the second line only
  };
  for (const Case& c : cases) {
    const DWORD style = std::strchr(c.text, '\n') ? ES_MULTILINE : 0;
    HWND edit = make(WC_EDITA, c.text, WS_BORDER | style, 10, 10, 300, 60, 1);
    pump();
    HDC dc = GetDC(edit);
    HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(edit, WM_GETFONT, 0, 0)));
    const char* line = std::strrchr(c.before, '\n');
    const std::string onLine = line ? line + 1 : c.before;
    SIZE size{};
    GetTextExtentPoint32A(dc, onLine.c_str(), static_cast<int>(onLine.size()), &size);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, previous);
    ReleaseDC(edit, dc);
    // Just right of the clicked character's left edge, on its line.
    const int x = 2 + size.cx + 2, y = 2 + (line ? metrics.tmHeight : 0) + metrics.tmHeight / 2;
    SendMessageA(edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageA(edit, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    SendMessageA(edit, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageA(edit, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    EXPECT_EQ(selectionOf(edit), std::make_pair(c.start, c.end)) << c.text << " at " << c.before;
    EXPECT_EQ(GetFocus(), edit);
    DestroyWindow(edit);
  }
  // A password, whose words are not shown, is taken whole.
  HWND password = make(WC_EDITA, "ab cd", WS_BORDER | ES_PASSWORD, 10, 10, 300, 22, 1);
  SendMessageA(password, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(4, 8));
  EXPECT_EQ(selectionOf(password), std::make_pair(DWORD{0}, DWORD{5}));
  DestroyWindow(password);
}

// A window that shows its own picture through its check boxes: they draw on a hollow brush.
LRESULT seeThroughProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CTLCOLORSTATIC) {
    SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
    return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

std::vector<COLORREF> pixelsOf(HWND window) {
  RECT r;
  GetClientRect(window, &r);
  HDC dc = GetDC(window);
  std::vector<COLORREF> pixels;
  for (int y = 0; y < r.bottom; ++y)
    for (int x = 0; x < r.right; ++x) pixels.push_back(GetPixel(dc, x, y));
  ReleaseDC(window, dc);
  return pixels;
}

// The focus frame of a check box on a see-through background goes when the focus does; it was left
// behind, since the box repaints itself on a brush that paints nothing.
TEST_F(ControlsTest, ACheckBoxOnAHollowBrushLosesItsFocusFrameWithTheFocus) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = &seeThroughProc;
  wc.lpszClassName = "SeeThroughHost";
  HBRUSH face = CreateSolidBrush(RGB(30, 40, 60));
  wc.hbrBackground = face;
  RegisterClassA(&wc);
  HWND panel = CreateWindowExA(0, "SeeThroughHost", "", WS_CHILD | WS_VISIBLE, 10, 10, 300, 100, host, nullptr, nullptr, nullptr);
  auto box = [panel](const char* text, int y, int id) {
    return CreateWindowExA(0, WC_BUTTONA, text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 10, y, 120, 20, panel,
                           reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), nullptr, nullptr);
  };
  HWND first = box("部隊数表示", 10, 1), second = box("夜間表示", 40, 2);
  pump();
  const std::vector<COLORREF> unfocused = pixelsOf(first);
  SetFocus(first);
  pump();
  EXPECT_NE(pixelsOf(first), unfocused);  // the frame shows
  SetFocus(second);
  pump();
  EXPECT_EQ(pixelsOf(first), unfocused);
  DestroyWindow(panel);
  DeleteObject(face);
}

// The second press of a double click: a button that tells of double clicks sends that notice alone
// and takes no press, so the click after it is not lost to a button still holding the mouse; the
// others take it as one more click.
TEST_F(ControlsTest, ADoubleClickIsANoticeOrASecondClickByTheButtonsStyle) {
  struct Case {
    DWORD style;
    std::vector<UINT> codes;
  };
  const std::vector<UINT> notice{BN_CLICKED, BN_DOUBLECLICKED}, twice{BN_CLICKED, BN_CLICKED};
  for (const Case& c : {Case{BS_PUSHBUTTON, twice}, Case{BS_AUTOCHECKBOX, twice}, Case{BS_PUSHBUTTON | BS_NOTIFY, notice},
                        Case{BS_OWNERDRAW, notice}, Case{BS_AUTORADIOBUTTON, notice}}) {
    HWND button = make(WC_BUTTONA, "ボタン", c.style, 10, 10, 100, 24, 7);
    pump();
    notes().clear();
    SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    SendMessageA(button, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    std::vector<UINT> codes;
    for (const Note& n : notes())
      if (n.message == WM_COMMAND && LOWORD(n.wParam) == 7 && (HIWORD(n.wParam) == BN_CLICKED || HIWORD(n.wParam) == BN_DOUBLECLICKED))
        codes.push_back(HIWORD(n.wParam));
    EXPECT_EQ(codes, c.codes) << std::hex << c.style;
    EXPECT_NE(GetCapture(), button) << std::hex << c.style;
    DestroyWindow(button);
  }
}

TEST_F(ControlsTest, ListBoxExtendedSelectionAndHitTest) {
  HWND list = make(WC_LISTBOXA, "", WS_BORDER | LBS_NOTIFY | LBS_EXTENDEDSEL | LBS_NOINTEGRALHEIGHT, 10, 10, 150, 200, 2);
  SendMessageA(list, LB_SETITEMHEIGHT, 0, 20);
  for (const char* s : {"一", "二", "三", "四", "五"}) SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  auto click = [&](int item, WPARAM keys) {
    SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(5, item * 20 + 5));
    SendMessageA(list, WM_LBUTTONUP, keys, MAKELPARAM(5, item * 20 + 5));
  };
  click(1, 0);
  click(3, MK_SHIFT);
  click(2, MK_CONTROL);
  int selected[5] = {};
  ASSERT_EQ(SendMessageA(list, LB_GETSELITEMS, 5, reinterpret_cast<LPARAM>(selected)), 2);
  EXPECT_EQ(selected[0], 1);
  EXPECT_EQ(selected[1], 3);
  EXPECT_EQ(SendMessageA(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 45)), MAKELONG(2, 0));
  EXPECT_EQ(HIWORD(SendMessageA(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 150))), 1);
}

TEST_F(ControlsTest, MultiColumnListScrollsByColumns) {
  HWND list = make(WC_LISTBOXA, "", WS_HSCROLL | LBS_MULTICOLUMN | LBS_NOINTEGRALHEIGHT, 10, 10, 100, 60, 3);
  SendMessageA(list, LB_SETITEMHEIGHT, 0, 20);
  SendMessageA(list, LB_SETCOLUMNWIDTH, 20, 0);
  RECT client;
  GetClientRect(list, &client);
  int rows = client.bottom / 20;
  for (int i = 0; i < 40; ++i) SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("x"));
  EXPECT_EQ(SendMessageA(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(25, 5)), MAKELONG(rows, 0));
  SendMessageA(list, WM_HSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), rows);
  EXPECT_EQ(GetScrollPos(list, SB_HORZ), 1);
}

TEST_F(ControlsTest, DropDownListPicksAnItemWithTheMouse) {
  HWND combo = make(WC_COMBOBOXA, "", CBS_DROPDOWNLIST | WS_VSCROLL, 10, 10, 150, 200, 4);
  for (const char* s : {"赤", "青", "緑"}) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  RECT face;
  GetWindowRect(combo, &face);
  EXPECT_LT(face.bottom - face.top, 40);  // the face is one line; 200 was the dropped height
  notes().clear();
  platform::ui::injectClick(platform::ui::MouseButton::Left, face.left + 10, face.top + 5);
  pump();
  ASSERT_TRUE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
  int itemHeight = static_cast<int>(SendMessageA(combo, CB_GETITEMHEIGHT, 0, 0));
  int y = face.bottom + 1 + itemHeight * 2 + itemHeight / 2;
  platform::ui::injectMouseMove(face.left + 10, y);
  platform::ui::injectClick(platform::ui::MouseButton::Left, face.left + 10, y);
  pump();
  EXPECT_FALSE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 2);
  std::vector<WORD> codes;
  for (const Note& n : notes())
    if (n.message == WM_COMMAND) codes.push_back(HIWORD(n.wParam));
  EXPECT_EQ(codes, (std::vector<WORD>{CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));
}

// A list that holds every item shows them all from the first, whichever is chosen.
TEST_F(ControlsTest, DropDownListShowsFromTheFirstItemWhenAllFit) {
  HWND combo = make(WC_COMBOBOXA, "", CBS_DROPDOWNLIST | WS_VSCROLL, 10, 10, 150, 200, 4);
  for (const char* s : {"48", "64", "128"}) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  SendMessageA(combo, CB_SETCURSEL, 2, 0);
  RECT face;
  GetWindowRect(combo, &face);
  platform::ui::injectClick(platform::ui::MouseButton::Left, face.left + 10, face.top + 5);
  pump();
  ASSERT_TRUE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
  const int itemHeight = static_cast<int>(SendMessageA(combo, CB_GETITEMHEIGHT, 0, 0));
  const int y = face.bottom + 1 + itemHeight / 2;
  platform::ui::injectMouseMove(face.left + 10, y);
  platform::ui::injectClick(platform::ui::MouseButton::Left, face.left + 10, y);
  pump();
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 0) << "the top row is the first item";
}

// The dropped list has a scroll bar only while some items lie below its rows, and pressing that
// scroll bar scrolls the list and leaves it down. The same box is dropped with many items, then
// with few, then with many again, so a bar left over from an earlier drop shows up too.
TEST_F(ControlsTest, DroppedListScrollBarOnlyWhenItemsOverflowAndScrollsWithoutClosing) {
  HWND combo = make(WC_COMBOBOXA, "", CBS_DROPDOWNLIST | WS_VSCROLL, 10, 10, 150, 120, 4);
  RECT face;
  GetWindowRect(combo, &face);
  const int itemCounts[] = {30, 3, 30};
  for (int items : itemCounts) {
    SCOPED_TRACE(::testing::Message() << items << " items");
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < items; ++i) {
      const std::string text = "規則" + std::to_string(i);
      SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    platform::ui::injectClick(platform::ui::MouseButton::Left, face.left + 10, face.top + 5);
    pump();
    ASSERT_TRUE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
    HWND list = WindowFromPoint(POINT{face.left + 20, face.bottom + 3});
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list, combo);
    RECT outer, inside;
    GetWindowRect(list, &outer);
    GetClientRect(list, &inside);
    const int rows = inside.bottom / static_cast<int>(SendMessageA(combo, CB_GETITEMHEIGHT, 0, 0));
    const bool overflows = items > rows;
    const int border = (outer.bottom - outer.top - inside.bottom) / 2;
    EXPECT_EQ((GetWindowLongPtrA(list, GWL_STYLE) & WS_VSCROLL) != 0, overflows);
    EXPECT_EQ(inside.right + 2 * border + (overflows ? GetSystemMetrics(SM_CXVSCROLL) : 0), outer.right - outer.left)
        << "the rows are as wide as the list leaves beside a scroll bar, and only then";
    if (overflows) {
      // The down arrow at the bottom of the bar.
      const int x = outer.right - border - GetSystemMetrics(SM_CXVSCROLL) / 2;
      const int y = outer.bottom - border - 4;
      platform::ui::injectClick(platform::ui::MouseButton::Left, x, y);
      pump();
      EXPECT_TRUE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0)) << "a press on the scroll bar closed the list";
      EXPECT_GE(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 1);
      EXPECT_EQ(GetCapture(), combo) << "the list no longer follows the pointer";
    }
    SendMessageA(combo, CB_SHOWDROPDOWN, FALSE, 0);
    pump();
  }
}

// The dropped list shows whole rows only: its inside is a whole number of rows, as many as the
// dropped height holds below the face (at least one, at most every item), and it never reaches past
// the dropped height the box was made with.
TEST_F(ControlsTest, DroppedListIsAWholeNumberOfRowsHigh) {
  struct Case {
    int droppedHeight;
    int items;
    int fontHeight;  // 0: the control's own font
    int ownerItemHeight;  // 0: not owner-drawn
    int expectedRows;  // -1: as many as fit, fewer than the items
  };
  const Case cases[] = {
      {120, 12, 0, 0, -1},   // a file-type list: more types than rows
      {120, 12, 12, 0, -1},  // the same with a small font
      {128, 30, 12, 0, -1},  // a filter list
      {129, 30, 16, 0, -1},
      {128, 30, 0, 18, -1},  // owner-drawn rows of a fixed height
      {200, 3, 0, 0, 3},     // every item fits: no empty rows below them
      {10, 5, 0, 0, 1},      // made no taller than the face: one row still drops
      {200, 0, 0, 0, 1},     // an empty list drops one empty row
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "dropped " << c.droppedHeight << " items " << c.items << " font " << c.fontHeight
                                      << " owner rows " << c.ownerItemHeight);
    const DWORD owner = c.ownerItemHeight ? CBS_OWNERDRAWFIXED | CBS_HASSTRINGS : 0;
    // The host answers WM_MEASUREITEM with DefWindowProc; the row height is set afterwards.
    HWND combo = make(WC_COMBOBOXA, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_BORDER | owner, 10, 10, 200, c.droppedHeight, 6);
    ASSERT_NE(combo, nullptr);
    HFONT font = nullptr;
    if (c.fontHeight) {
      font = CreateFontA(c.fontHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, FIXED_PITCH, "ＭＳ ゴシック");
      SendMessageA(combo, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    if (c.ownerItemHeight) SendMessageA(combo, CB_SETITEMHEIGHT, 0, c.ownerItemHeight);
    for (int i = 0; i < c.items; ++i) {
      const std::string text = "種類" + std::to_string(i);
      SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    RECT face, dropped;
    GetWindowRect(combo, &face);
    SendMessageA(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
    SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
    ASSERT_TRUE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
    const int row = static_cast<int>(SendMessageA(combo, CB_GETITEMHEIGHT, 0, 0));
    ASSERT_GT(row, 0);
    HWND list = WindowFromPoint(POINT{face.left + 20, face.bottom + 1});
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list, combo);
    RECT outer, inside;
    GetWindowRect(list, &outer);
    GetClientRect(list, &inside);
    EXPECT_EQ(outer.top, face.bottom) << "the list drops right below the face";
    EXPECT_EQ(inside.bottom % row, 0) << "inside " << inside.bottom << " row " << row;
    const int rows = inside.bottom / row;
    if (c.expectedRows >= 0) {
      EXPECT_EQ(rows, c.expectedRows);
    } else {
      EXPECT_LT(rows, c.items);
      EXPECT_LE(outer.bottom, dropped.bottom) << "the list reaches past the dropped height";
      EXPECT_GT(outer.bottom + row, dropped.bottom) << "another whole row would have fitted";
    }
    SendMessageA(combo, CB_SHOWDROPDOWN, FALSE, 0);
    DestroyWindow(combo);
    if (font) DeleteObject(font);
  }
}

// The face of a drop-down list shows every pixel of its text: none is cut at the top or bottom,
// whatever font and border it is given.
TEST_F(ControlsTest, DropDownListFaceShowsItsTextWhole) {
  const char* text = "攻撃重視BGM";
  auto darkPixels = [](HDC dc, RECT r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        COLORREF c = GetPixel(dc, x, y);
        n += GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128;
      }
    return n;
  };
  struct Frame {
    DWORD style;
    DWORD exStyle;
  } frames[] = {{0, 0}, {WS_BORDER, 0}, {0, WS_EX_CLIENTEDGE}, {WS_BORDER, WS_EX_CLIENTEDGE}};
  for (const Frame& frame : frames)
  for (int height : {10, 12, 14, 16}) {
    HFONT font = CreateFontA(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, FIXED_PITCH, "ＭＳ ゴシック");
    // The text drawn unclipped on white: every dark pixel it has.
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 60);
    HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
    RECT all{0, 0, 200, 60};
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HGDIOBJ oldFont = SelectObject(memory, font);
    SetBkMode(memory, TRANSPARENT);
    RECT at{10, 20, 190, 40};
    DrawTextA(memory, text, -1, &at, DT_LEFT | DT_SINGLELINE | DT_NOCLIP);
    const int expected = darkPixels(memory, all);
    SelectObject(memory, oldFont);
    SelectObject(memory, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);

    HWND combo = CreateWindowExA(frame.exStyle, WC_COMBOBOXA, "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL | frame.style,
                                 10, 10, 200, 200, host, reinterpret_cast<HMENU>(4), nullptr, nullptr);
    SendMessageA(combo, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SendMessageA(combo, CB_SETCURSEL, 0, 0);
    InvalidateRect(combo, nullptr, TRUE);
    UpdateWindow(combo);
    pump();
    RECT client;
    GetClientRect(combo, &client);
    HDC dc = GetDC(combo);
    // Inside the sunken edge, left of the arrow button.
    RECT face{2, 2, client.right - 2 - GetSystemMetrics(SM_CXVSCROLL), client.bottom - 2};
    EXPECT_EQ(darkPixels(dc, face), expected) << "font height " << height << " style " << frame.style << " " << frame.exStyle;
    ReleaseDC(combo, dc);
    DestroyWindow(combo);
    DeleteObject(font);
  }
}

// A multi-line box made for four lines of its font, its border and a pixel or two to spare shows
// every pixel of four lines.
TEST_F(ControlsTest, MultiLineEditShowsTheLinesItsHeightIsMadeFor) {
  const char* lines[] = {"日　付：26/12/14", "時　間：20:22:39", "日  時： 1日目", "　　　　00:00"};
  auto darkPixels = [](HDC dc, RECT r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        COLORREF c = GetPixel(dc, x, y);
        n += GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128;
      }
    return n;
  };
  for (int height : {12, 14}) {
    HFONT font = CreateFontA(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, FIXED_PITCH, "ＭＳ ゴシック");
    // Each line drawn alone, unclipped, on white: every dark pixel of the text.
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 40);
    HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
    HGDIOBJ oldFont = SelectObject(memory, font);
    TEXTMETRICA metrics{};
    GetTextMetricsA(memory, &metrics);
    SetBkMode(memory, TRANSPARENT);
    int expected = 0;
    std::string text;
    for (const char* line : lines) {
      RECT all{0, 0, 200, 40};
      FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      RECT at{10, 10, 190, 30};
      DrawTextA(memory, line, -1, &at, DT_LEFT | DT_SINGLELINE | DT_NOCLIP);
      expected += darkPixels(memory, all);
      text += (text.empty() ? "" : "\r\n") + std::string(line);
    }
    SelectObject(memory, oldFont);
    SelectObject(memory, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);

    HWND edit = make(WC_EDITA, "", ES_MULTILINE | ES_READONLY | WS_BORDER, 10, 10, 200, 4 * metrics.tmHeight + 4, 5);
    SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    SetWindowTextA(edit, text.c_str());
    UpdateWindow(edit);
    pump();
    RECT client;
    GetClientRect(edit, &client);
    HDC dc = GetDC(edit);
    EXPECT_EQ(darkPixels(dc, client), expected) << "font height " << height;
    ReleaseDC(edit, dc);
    DestroyWindow(edit);
    DeleteObject(font);
  }
}

TEST_F(ControlsTest, TooltipShowsForRelayedRectangleToolsAndHidesOnClick) {
  HWND tip = CreateWindowExA(0, TOOLTIPS_CLASSA, "", TTS_ALWAYSTIP, 0, 0, 0, 0, host, nullptr, nullptr, nullptr);
  ASSERT_TRUE(tip);
  SendMessageA(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 0);
  TOOLINFOA info;
  info.hwnd = host;
  info.uId = 7;
  info.rect = RECT{0, 0, 100, 100};
  info.lpszText = const_cast<char*>("森林");
  ASSERT_TRUE(SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info)));
  auto relay = [&](UINT message, int x, int y) {
    MSG msg;
    msg.hwnd = host;
    msg.message = message;
    msg.lParam = MAKELPARAM(x, y);
    SendMessageA(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
  };
  relay(WM_MOUSEMOVE, 150, 150);
  EXPECT_FALSE(IsWindowVisible(tip));
  relay(WM_MOUSEMOVE, 50, 50);
  EXPECT_TRUE(IsWindowVisible(tip));
  TOOLINFOA current;
  ASSERT_TRUE(SendMessageA(tip, TTM_GETCURRENTTOOLA, 0, reinterpret_cast<LPARAM>(&current)));
  EXPECT_EQ(current.uId, 7u);
  relay(WM_LBUTTONDOWN, 50, 50);
  EXPECT_FALSE(IsWindowVisible(tip));
  relay(WM_MOUSEMOVE, 51, 50);
  EXPECT_FALSE(IsWindowVisible(tip));  // back only after leaving the tool
  DestroyWindow(tip);
}

TEST_F(ControlsTest, ScrollInfoKeepsThePositionInsideTheRangeLessThePage) {
  HWND window = make("Static", "", WS_VSCROLL, 10, 10, 100, 100, 5);
  struct Case {
    int min, max;
    UINT page;
    int pos, expected;
  };
  const Case cases[] = {{0, 100, 10, 95, 91}, {0, 100, 0, 150, 100}, {10, 20, 0, 0, 10}, {0, 5, 50, 3, 0}};
  for (const Case& c : cases) {
    SCROLLINFO info;
    info.fMask = SIF_ALL;
    info.nMin = c.min;
    info.nMax = c.max;
    info.nPage = c.page;
    info.nPos = c.pos;
    EXPECT_EQ(SetScrollInfo(window, SB_VERT, &info, TRUE), c.expected);
    EXPECT_EQ(GetScrollPos(window, SB_VERT), c.expected);
  }
}

TEST_F(ControlsTest, TabControlAsksBeforeChanging) {
  HWND tabs = make(WC_TABCONTROLA, "", 0, 10, 10, 300, 100, 6);
  TCITEMA item;
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<char*>("地形");
  SendMessageA(tabs, TCM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
  item.pszText = const_cast<char*>("部隊");
  SendMessageA(tabs, TCM_INSERTITEMA, 1, reinterpret_cast<LPARAM>(&item));
  RECT second;
  ASSERT_TRUE(SendMessageA(tabs, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second)));
  notes().clear();
  SendMessageA(tabs, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(second.left + 3, second.top + 3));
  EXPECT_EQ(SendMessageA(tabs, TCM_GETCURSEL, 0, 0), 1);
  ASSERT_EQ(notes().size(), 2u);
  EXPECT_EQ(notes()[0].code, TCN_SELCHANGING);
  EXPECT_EQ(notes()[1].code, TCN_SELCHANGE);
}

TEST_F(ControlsTest, TrackbarReportsPageStepsToItsParent) {
  HWND bar = make(TRACKBAR_CLASSA, "", TBS_NOTICKS, 10, 10, 200, 30, 7);
  SendMessageA(bar, TBM_SETRANGE, TRUE, MAKELPARAM(0, 3000));
  SendMessageA(bar, TBM_SETPAGESIZE, 0, 500);
  notes().clear();
  SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(190, 15));
  EXPECT_EQ(SendMessageA(bar, TBM_GETPOS, 0, 0), 500);
  ASSERT_GE(notes().size(), 1u);
  EXPECT_EQ(notes()[0].message, static_cast<UINT>(WM_HSCROLL));
  EXPECT_EQ(LOWORD(notes()[0].wParam), TB_PAGEDOWN);
}

}  // namespace

// A busy program takes its input late: the press on the second box is queued while the first box
// still holds the mouse from its own press. It is the box under the pointer when the program takes
// the press that gets it, as with a real mouse, not the one that held the mouse when it was queued.
TEST_F(ControlsTest, AClickQueuedWhileAnotherBoxHeldTheMouseGoesToTheBoxUnderThePointer) {
  HWND first = make(WC_BUTTONA, "部隊数表示", BS_AUTOCHECKBOX, 24, 67, 109, 14, 1);
  HWND second = make(WC_BUTTONA, "爆撃アニメーション", BS_AUTOCHECKBOX, 24, 85, 146, 14, 2);
  pump();
  RECT a, b;
  GetWindowRect(first, &a);
  GetWindowRect(second, &b);
  using platform::ui::MouseButton;
  platform::ui::injectMouseButton(MouseButton::Left, true, a.left + 5, a.top + 7);
  pump();
  ASSERT_EQ(GetCapture(), first);
  platform::ui::injectMouseButton(MouseButton::Left, false, a.left + 5, a.top + 7);
  platform::ui::injectMouseMove(b.left + 5, b.top + 7);
  platform::ui::injectClick(MouseButton::Left, b.left + 5, b.top + 7);
  pump();
  EXPECT_EQ(SendMessageA(first, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageA(second, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(GetCapture(), nullptr);
}

// The wheel scrolls the list under the pointer by three lines a notch, though the keyboard focus
// is elsewhere (the editor's palettes keep it on their other controls); over no window it goes
// to the focus as before.
TEST_F(ControlsTest, TheWheelScrollsTheListUnderThePointer) {
  HWND list = make(WC_LISTBOXA, "", WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWFIXED, 10, 10, 150, 100, 2);
  HWND other = make(WC_LISTBOXA, "", WS_BORDER | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, 200, 10, 150, 100, 3);
  for (HWND l : {list, other}) {
    SendMessageA(l, LB_SETITEMHEIGHT, 0, 18);
    for (int i = 0; i < 30; ++i) SendMessageA(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("項目"));
  }
  SetFocus(other);
  pump();
  RECT r;
  GetWindowRect(list, &r);
  auto top = [](HWND l) { return SendMessageA(l, LB_GETTOPINDEX, 0, 0); };
  platform::ui::injectMouseMove(r.left + 20, r.top + 30);
  platform::ui::injectMouseWheel(-WHEEL_DELTA, r.left + 20, r.top + 30);
  pump();
  EXPECT_EQ(top(list), 3);
  EXPECT_EQ(top(other), 0);
  platform::ui::injectMouseWheel(2 * WHEEL_DELTA, r.left + 20, r.top + 30);
  pump();
  EXPECT_EQ(top(list), 0);
  // Disabled, the list takes no wheel, and the wheel turns nothing else either.
  EnableWindow(list, FALSE);
  platform::ui::injectMouseWheel(-WHEEL_DELTA, r.left + 20, r.top + 30);
  pump();
  EXPECT_EQ(top(list), 0);
  EXPECT_EQ(top(other), 0);
  // Away from every window the focus has it, as before.
  platform::ui::injectMouseWheel(-WHEEL_DELTA, 1020, 760);
  pump();
  EXPECT_EQ(top(other), 3);
}
