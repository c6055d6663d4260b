// The troop list's column-option window in both forms: a box per column ticked by the option's
// bits, docked on the list's right; a click flips the bit and tells the list.
#include <gtest/gtest.h>

#include "platform/controls/controls.h"
#include "platform/ui/window_manager.h"
#include "tests/windows/window_fixture.h"
#include "windows/troops/troop_list_option_window.h"

namespace {

using TroopListOption = WindowTest;

// A stand-in main window, the owner of the game's form.
struct MainStandIn : qkCWindow {
  MainStandIn() : qkCWindow("TroopListMainStandIn", nullptr, 0) {
    m_dwStyle = WS_POPUP | WS_CAPTION | WS_VISIBLE;
    m_x = 10, m_y = 10, m_nWidth = 900, m_nHeight = 700;
    create();
  }
};

// A stand-in troop list that counts the layout notices it is posted.
struct ListStandIn : qkCWindow {
  ListStandIn() : qkCWindow("TroopListStandIn", nullptr, 0) {
    m_dwStyle = WS_POPUP | WS_CAPTION | WS_VISIBLE;
    m_x = 100, m_y = 80, m_nWidth = 300, m_nHeight = 200;
    create();
  }
  int onMessage(qkCMessage& msg) override {
    if (msg.message == 1132 || msg.message == 1135) lastNotice = msg.message;
    return 0;
  }
  UINT lastNotice = 0;
};

TEST_F(TroopListOption, BothFormsTickTheirColumnsDockAndFlipABitPerClick) {
  struct Case {
    const KRVCTroopListOptionWindow::Form& form;
    int boxes;
    UINT firstBox, notice;
  } cases[] = {{KRVCTroopListOptionWindow::kGameForm, 13, 1019, 1132},
               {KRVCTroopListOptionWindow::kEditorForm, 10, 1020, 1135}};
  for (const Case& c : cases) {
    auto* list = new ListStandIn;
    int option = ~(1 << 2);  // every column but the third
    auto* main = c.form.child ? new MainStandIn : nullptr;
    auto* window = new KRVCTroopListOptionWindow(main, list, option, c.form);
    HWND w = window->getHandle();
    for (int k = 0; k < c.boxes; ++k)
      EXPECT_EQ(SendDlgItemMessageA(w, static_cast<int>(c.firstBox) + k, BM_GETCHECK, 0, 0), k == 2 ? BST_UNCHECKED : BST_CHECKED)
          << c.boxes << " " << k;
    EXPECT_EQ(GetDlgItem(w, static_cast<int>(c.firstBox) + c.boxes), nullptr) << "one box per column";
    RECT listRect, self;
    GetWindowRect(list->getHandle(), &listRect);
    GetWindowRect(w, &self);
    EXPECT_EQ(self.left, listRect.right);
    EXPECT_EQ((GetWindowLongPtrA(w, GWL_STYLE) & WS_CHILD) != 0, c.form.child);
    // Ticking the third column's box shows it; unticking the first hides it.
    HWND third = GetDlgItem(w, static_cast<int>(c.firstBox) + 2);
    SendMessageA(third, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageA(w, WM_COMMAND, MAKEWPARAM(c.firstBox + 2, BN_CLICKED), reinterpret_cast<LPARAM>(third));
    HWND first = GetDlgItem(w, static_cast<int>(c.firstBox));
    SendMessageA(first, BM_SETCHECK, BST_UNCHECKED, 0);
    SendMessageA(w, WM_COMMAND, MAKEWPARAM(c.firstBox, BN_CLICKED), reinterpret_cast<LPARAM>(first));
    EXPECT_EQ(option, ~1);
    pump();
    EXPECT_EQ(list->lastNotice, c.notice);
    DestroyWindow(w);
    DestroyWindow(list->getHandle());
    if (main) DestroyWindow(main->getHandle());
    pump();
  }
}

}  // namespace
