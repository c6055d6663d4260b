/*
 * Drives buttons, a list view and a tool tip through window messages and checks what the parent
 * window recorded or what the controls themselves report. The key and focus tests share three
 * buttons that are created and linked before each test; the other tests build their own controls
 * on the parent that the base fixture supplies. Keys are either injected like typed ones or handed
 * straight to onMessage, whose return value then shows whether the button claimed the key. The
 * notice tests pump the queue before they read the parent's record.
 */
#include "tests/framework/control/control_fixture.h"

#include "platform/gfx/gdi.h"
#include "platform/ui/input.h"

namespace {

class KeyChain : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    for (int i = 0; i < 3; ++i) {
      buttons[i] = new qkCButton(parent, 100 + i, WS_TABSTOP);
      ASSERT_TRUE(buttons[i]->createInRectWithText("押す", 10, 10 + 30 * i, 80, 24));
    }
    // The chain stays open at both ends: no previous control is set for the first button and no
    // next one for the last, and the test of an unclaimed Tab counts on the open tail.
    buttons[0]->m_pNextControl = buttons[1];
    buttons[1]->m_pPrevControl = buttons[0];
    buttons[1]->m_pNextControl = buttons[2];
    buttons[2]->m_pPrevControl = buttons[1];
  }
  qkCButton* buttons[3] = {};
};

TEST_F(KeyChain, EnterPostsAClickThatReachesTheParentAsBnClicked) {
  buttons[1]->m_bEnterClicks = 1;
  SetFocus(buttons[1]->getHandle());
  press(VK_RETURN);
  auto commands = parent->of(WM_COMMAND);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(LOWORD(commands[0].wParam), 101);
  EXPECT_EQ(HIWORD(commands[0].wParam), BN_CLICKED);
}

TEST_F(KeyChain, TabAndArrowsWalkTheChainBothWays) {
  struct Step {
    int key;
    bool shift;
    int from;
    int to;
  };
  // Every step sets its own starting focus, so it does not depend on where the step before it
  // ended. Tab and Down go forward, Up and Shift+Tab go back.
  const Step steps[] = {{VK_TAB, false, 0, 1}, {VK_DOWN, false, 1, 2}, {VK_UP, false, 2, 1}, {VK_TAB, true, 1, 0}};
  for (const Step& s : steps) {
    SetFocus(buttons[s.from]->getHandle());
    if (s.shift) platform::ui::injectKey(VK_SHIFT, true);
    press(s.key);
    if (s.shift) platform::ui::injectKey(VK_SHIFT, false);
    pump();
    EXPECT_EQ(GetFocus(), buttons[s.to]->getHandle()) << "key " << s.key << " from " << s.from;
  }
}

TEST_F(KeyChain, TabWithoutANextControlIsLeftToTheButton) {
  qkCMessage tab{WM_KEYDOWN, VK_TAB, 0, 0};
  // 0 means the key was not claimed, since this button has no next control; the first button has
  // one, so Down moves on and returns 1.
  EXPECT_EQ(buttons[2]->onMessage(tab), 0);
  qkCMessage down{WM_KEYDOWN, VK_DOWN, 0, 0};
  EXPECT_EQ(buttons[0]->onMessage(down), 1);
}

TEST_F(KeyChain, KeyNoticesFollowTheFlags) {
  struct Case {
    BYTE escapeNotice;
    BYTE keyNotice;
    int key;
    UINT expected;  // 0: no notice
  };
  // With both flags set, Escape yields the general key notice alone, not two notices. The Escape
  // flag by itself does nothing for other keys.
  const Case cases[] = {
      {1, 0, VK_ESCAPE, WM_CONTROL_ESCAPE},
      {1, 1, VK_ESCAPE, WM_CONTROL_KEYDOWN},
      {0, 1, 'A', WM_CONTROL_KEYDOWN},
      {1, 0, 'A', 0},
      {0, 0, VK_ESCAPE, 0},
  };
  qkCButton* b = buttons[0];
  for (const Case& c : cases) {
    parent->received.clear();
    b->m_bEscapeNotice = c.escapeNotice;
    b->m_bKeyNotice = c.keyNotice;
    qkCMessage key{WM_KEYDOWN, static_cast<WPARAM>(c.key), 0x00010001, 0};
    EXPECT_EQ(b->onMessage(key), 0);
    pump();
    std::vector<Received> notices;
    for (const Received& r : parent->received)
      if (r.message >= WM_CONTROL_ESCAPE && r.message <= WM_CONTROL_KILLFOCUS) notices.push_back(r);
    if (!c.expected) {
      EXPECT_TRUE(notices.empty()) << c.key;
      continue;
    }
    ASSERT_EQ(notices.size(), 1u) << c.key;
    EXPECT_EQ(notices[0].message, c.expected);
    EXPECT_EQ(notices[0].wParam, static_cast<WPARAM>(c.key));
    EXPECT_EQ(notices[0].lParam, 0x00010001);
  }
}

TEST_F(KeyChain, FocusNoticesCarryTheControlObject) {
  buttons[1]->m_bFocusNotice = 1;
  // Starting from the first button gives the middle one a known predecessor. Three buttons change
  // focus, but only the flagged one reports, so one gain and one loss arrive, each naming the
  // other window in wParam.
  SetFocus(buttons[0]->getHandle());
  SetFocus(buttons[1]->getHandle());
  SetFocus(buttons[2]->getHandle());
  pump();
  auto gained = parent->of(WM_CONTROL_SETFOCUS);
  auto lost = parent->of(WM_CONTROL_KILLFOCUS);
  ASSERT_EQ(gained.size(), 1u);
  ASSERT_EQ(lost.size(), 1u);
  EXPECT_EQ(gained[0].lParam, reinterpret_cast<LPARAM>(buttons[1]));
  EXPECT_EQ(gained[0].wParam, reinterpret_cast<WPARAM>(buttons[0]->getHandle()));
  EXPECT_EQ(lost[0].wParam, reinterpret_cast<WPARAM>(buttons[2]->getHandle()));
}

TEST_F(ControlTest, AControlBindsToAnExistingItemAndKeepsItsPlace) {
  HWND item = CreateWindowExA(0, WC_BUTTONA, "既存", WS_CHILD | WS_VISIBLE, 5, 6, 70, 20, parent->getHandle(),
                              reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(300)), nullptr, nullptr);
  auto* control = new qkCButton(parent, 300, 0);
  EXPECT_EQ(control->getHandle(), item);
  // The control is already bound to the window with id 300, so this succeeds without moving it to
  // 100, 100.
  EXPECT_TRUE(control->createInRect(100, 100, 10, 10));
  RECT r;
  GetWindowRect(item, &r);
  POINT topLeft{r.left, r.top};
  ScreenToClient(parent->getHandle(), &topLeft);
  EXPECT_EQ(topLeft.x, 5);
  EXPECT_EQ(topLeft.y, 6);
  EXPECT_EQ(qkCWindow::fromHandle(item), control);
}

TEST_F(ControlTest, ListViewHelpersInsertColumnsRowsAndFindTheHeader) {
  qkCListView list(parent, 400, LVS_REPORT);
  ASSERT_TRUE(list.createInRect(10, 10, 300, 150));
  EXPECT_EQ(list.insertColumn(0, "名前", 120), 0);
  EXPECT_EQ(list.insertColumn(1, nullptr, 60), 1);
  list.setItem(0, 0, "歩兵", 7);
  list.setItem(0, 1, "10", 0);
  list.setItem(1, 0, "戦車", 8);
  EXPECT_EQ(SendMessageA(list.getHandle(), LVM_GETITEMCOUNT, 0, 0), 2);
  char text[16] = {};
  LVITEMA item;
  item.mask = LVIF_TEXT | LVIF_PARAM;
  item.iItem = 0;
  item.iSubItem = 1;
  item.pszText = text;
  item.cchTextMax = sizeof(text);
  ASSERT_TRUE(SendMessageA(list.getHandle(), LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)));
  EXPECT_STREQ(text, "10");
  // lParam belongs to the row: writing column 1 with 0 left the 7 from column 0 in place.
  EXPECT_EQ(item.lParam, 7);
  HWND header = list.getHeader();
  char name[32] = {};
  GetClassNameA(header, name, sizeof(name));
  EXPECT_STREQ(name, "SysHeader32");
  HFONT font = CreateFontA(12, 0, 0, 0, FW_BOLD, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, "");
  list.setHeaderFont(font);
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(header, WM_GETFONT, 0, 0)), font);
  EXPECT_EQ(SendMessageA(list.getHandle(), LVM_GETCOLUMNWIDTH, 0, 0), 120);
  // The header still uses the font, so the window goes first and the font after it.
  list.destroy();
  DeleteObject(font);
}

TEST_F(ControlTest, ToolTipRectangleToolsAreAddedAndAllDeleted) {
  qkCToolTip tip(parent);
  ASSERT_TRUE(tip.create());
  EXPECT_EQ(SendMessageA(tip.getHandle(), TTM_GETTOOLCOUNT, 0, 0), 0);
  tip.deleteAllTools();  // nothing to delete: one enumeration and no deletion
  tip.addToolRect(1, RECT{0, 0, 50, 50}, "平地");
  tip.addToolRect(2, RECT{50, 0, 100, 50}, "森");
  auto* button = new qkCButton(parent, 500, 0);
  button->createInRect(200, 200, 40, 20);
  EXPECT_TRUE(tip.addTool(button->getHandle(), "押す"));
  EXPECT_EQ(SendMessageA(tip.getHandle(), TTM_GETTOOLCOUNT, 0, 0), 3);
  // Removes the tool tied to the button's window along with the two rectangles.
  tip.deleteAllTools();
  EXPECT_EQ(SendMessageA(tip.getHandle(), TTM_GETTOOLCOUNT, 0, 0), 0);
  tip.destroy();
}

}  // namespace
