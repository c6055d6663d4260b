/*
 * Checks how dialogs are built from a template, how the keyboard works in them and how a dialog
 * procedure's answers reach the sender. The fixture registers the classes and template, opens a
 * modeless dialog and feeds it injected keys through a message loop of its own, while
 * recordingProc logs commands in a global that SetUp resets. The modal test uses the same template
 * but another procedure, which has to end the box from inside, because the call that opens it does
 * not return before that.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/input.h"
#include "platform/ui/resources.h"
#include "platform/ui/window_manager.h"

using platform::ui::DialogTemplate;

namespace {

constexpr int kTemplate = 7001;
constexpr int kFirst = 101, kPlain = 102, kSecond = 103, kWantsTab = 104, kGroupA = 105, kGroupB = 106;

// Asks for Tab alone, so the dialog's keyboard handling passes that key to the control and does
// not move the focus.
LRESULT wantsTabProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return m == WM_GETDLGCODE ? DLGC_WANTTAB : DefWindowProcA(w, m, wp, lp);
}

// The flag lets the work happen once per process, though every fixture test and the modal test
// call this.
void registerFixture() {
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASSA plain;
  plain.lpfnWndProc = &DefWindowProcA;
  plain.lpszClassName = "DlgTestCtl";
  RegisterClassA(&plain);
  WNDCLASSA wantsTab = plain;
  wantsTab.lpfnWndProc = &wantsTabProc;
  wantsTab.lpszClassName = "DlgTestWantsTab";
  RegisterClassA(&wantsTab);
  DialogTemplate t;
  t.caption = "テスト";
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_MODALFRAME;
  t.cx = 160;
  t.cy = 80;
  t.fontPointSize = 9;
  DWORD child = WS_VISIBLE;
  // The order of the items is the tab order. The item 150 names a class that is never registered.
  // WS_GROUP on kGroupA starts a group that runs to the end of the list, since kGroupB does not
  // start another.
  t.items = {
      {"DlgTestCtl", "first", kFirst, child | WS_TABSTOP, 0, 4, 4, 40, 12},
      {"DlgTestCtl", "plain", kPlain, child, 0, 4, 20, 40, 12},
      {"NoSuchClass", "missing", 150, child | WS_TABSTOP, 0, 4, 36, 40, 12},
      {"DlgTestCtl", "second", kSecond, child | WS_TABSTOP, 0, 50, 4, 40, 12},
      {"DlgTestWantsTab", "tabs", kWantsTab, child | WS_TABSTOP, 0, 50, 20, 40, 12},
      {"DlgTestCtl", "a", kGroupA, child | WS_GROUP, 0, 100, 4, 40, 12},
      {"DlgTestCtl", "b", kGroupB, child, 0, 100, 20, 40, 12},
  };
  platform::ui::registerDialogTemplate(MAKEINTRESOURCEA(kTemplate), t);
}

struct Recorded {
  std::vector<int> commands;
  INT_PTR initAnswer = TRUE;
  INT_PTR answer = 0;  // for WM_USER + 5
};
// Global because the procedure is a plain function and gets no pointer to the test.
Recorded g_recorded;

INT_PTR recordingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return g_recorded.initAnswer;
    case WM_COMMAND: g_recorded.commands.push_back(LOWORD(wParam)); return TRUE;
    case WM_USER + 5:
      // Stores 77 whatever is returned below, so a test can tell that the stored result counts
      // only when the procedure claims the message by returning TRUE.
      SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 77);
      return g_recorded.answer;
    case WM_CTLCOLORSTATIC: return 0x5151;
    default: return FALSE;
  }
}

class DialogManager : public ::testing::Test {
 protected:
  void SetUp() override {
    registerFixture();
    g_recorded = Recorded{};
  }
  void TearDown() override {
    if (IsWindow(dialog)) DestroyWindow(dialog);
  }
  // The template has no WS_VISIBLE, so the dialog stays hidden unless show is set.
  void open(bool show = true) {
    dialog = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(kTemplate), nullptr, &recordingProc, 0);
    ASSERT_NE(dialog, nullptr);
    if (show) ShowWindow(dialog, SW_SHOW);
  }
  // Empties the queue as the loop of a modeless dialog does: IsDialogMessageA gets each message
  // first, and only what it does not take is dispatched. Without that call Tab, the arrows, Enter
  // and Escape would be plain keys for the focus control.
  void pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
      if (!IsDialogMessageA(dialog, &msg)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
  }
  // Pumps after each half, so the key down has moved the focus before the key up is queued.
  void press(int key) {
    platform::ui::injectKey(key, true);
    pump();
    platform::ui::injectKey(key, false);
    pump();
  }
  HWND item(int id) { return GetDlgItem(dialog, id); }
  HWND dialog = nullptr;
};

TEST_F(DialogManager, BuildsTheItemsOfKnownClassesAndFocusesTheFirstTabStop) {
  open();
  EXPECT_NE(item(kFirst), nullptr);
  EXPECT_EQ(item(150), nullptr);  // a class that does not exist is left out
  EXPECT_EQ(GetFocus(), item(kFirst));
  char caption[32];
  GetWindowTextA(dialog, caption, sizeof caption);
  EXPECT_STREQ(caption, "テスト");
}

TEST_F(DialogManager, InitDialogAnsweringFalseLeavesTheFocusAlone) {
  g_recorded.initAnswer = FALSE;
  // Starts without a focus, so one set during creation would show.
  SetFocus(nullptr);
  open(false);
  EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(DialogManager, TabAndShiftTabWalkTheTabStopsAndWrap) {
  open();
  press(VK_TAB);
  EXPECT_EQ(GetFocus(), item(kSecond));  // kPlain has no tab stop
  press(VK_TAB);
  EXPECT_EQ(GetFocus(), item(kWantsTab));
  // The control that asks for Tab through WM_GETDLGCODE keeps it.
  press(VK_TAB);
  EXPECT_EQ(GetFocus(), item(kWantsTab));
  // Tab cannot leave kWantsTab, so the focus is moved by hand for the walk backwards.
  SetFocus(item(kFirst));
  // Shift is pumped before Tab is pressed, so it already counts as held when Tab is handled.
  platform::ui::injectKey(VK_SHIFT, true);
  pump();
  press(VK_TAB);
  platform::ui::injectKey(VK_SHIFT, false);
  pump();
  EXPECT_EQ(GetFocus(), item(kWantsTab));  // backwards from the first wraps to the last
}

TEST_F(DialogManager, ArrowsMoveInsideTheGroupOnly) {
  open();
  SetFocus(item(kGroupA));
  press(VK_DOWN);
  EXPECT_EQ(GetFocus(), item(kGroupB));
  // kGroupB is the last item of all; Down returns to the start of its group, not to kFirst.
  press(VK_DOWN);
  EXPECT_EQ(GetFocus(), item(kGroupA));
}

TEST_F(DialogManager, EnterEscapeAndTheCloseBoxBecomeCommands) {
  open();
  // No default button has been set yet, and Enter sends IDOK even though the template has no item
  // of that id. After DM_SETDEFID it sends kSecond.
  press(VK_RETURN);
  SendMessageA(dialog, DM_SETDEFID, kSecond, 0);
  press(VK_RETURN);
  press(VK_ESCAPE);
  SendMessageA(dialog, WM_CLOSE, 0, 0);
  EXPECT_EQ(g_recorded.commands, (std::vector<int>{IDOK, kSecond, IDCANCEL, IDCANCEL}));
  EXPECT_TRUE(IsWindow(dialog));  // the default handling never ends a dialog by itself
}

TEST_F(DialogManager, ClaimedMessagesAnswerThroughTheMessageResult) {
  open();
  g_recorded.answer = TRUE;
  EXPECT_EQ(SendMessageA(dialog, WM_USER + 5, 0, 0), 77);
  g_recorded.answer = FALSE;
  EXPECT_EQ(SendMessageA(dialog, WM_USER + 5, 0, 0), 0);  // unclaimed: the default handling answers
  EXPECT_EQ(SendMessageA(dialog, WM_CTLCOLORSTATIC, 0, 0), 0x5151);  // returned directly
}

TEST_F(DialogManager, DialogUnitsComeFromTheTemplateFont) {
  open();
  // A horizontal dialog unit is a quarter of the average character width and a vertical one an
  // eighth of the character height, so a 4 by 8 rectangle maps to the base units themselves.
  RECT units{0, 0, 4, 8};
  ASSERT_TRUE(MapDialogRect(dialog, &units));
  EXPECT_GT(units.right, 0);
  EXPECT_GT(units.bottom, units.right);  // a character is higher than it is wide
  RECT client;
  GetClientRect(dialog, &client);
  // The template's cx and cy give the client area; caption and frame come on top.
  EXPECT_EQ(client.right, 160 * units.right / 4);
  EXPECT_EQ(client.bottom, 80 * units.bottom / 8);
  RECT control;
  GetWindowRect(item(kSecond), &control);
  // The control spans 50 to 50 + 40 = 90 units, and each edge is converted by itself. With a base
  // width of 7 pixels that is 157 - 87 = 70.
  EXPECT_EQ(control.right - control.left, (90 * units.right / 4) - (50 * units.right / 4));
}

// Drives the box from within its own loop. WM_INITDIALOG posts WM_APP, which arrives once the loop
// runs; that injects Escape, the dialog handling turns Escape into IDCANCEL, and EndDialog makes
// 42 the result of DialogBoxParamA.
INT_PTR endingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    PostMessageA(dialog, WM_APP, 0, 0);
    return TRUE;
  }
  if (message == WM_APP) {
    platform::ui::injectKey(VK_ESCAPE, true);
    platform::ui::injectKey(VK_ESCAPE, false);
    return TRUE;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
    EndDialog(dialog, 42);
    return TRUE;
  }
  return FALSE;
}

TEST(DialogBox, RunsModallyUntilEndDialogAndReEnablesTheOwner) {
  registerFixture();
  HWND owner = CreateWindowExA(0, "DlgTestCtl", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                               nullptr, nullptr, nullptr);
  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(kTemplate), owner, &endingProc, 0), 42);
  EXPECT_TRUE(IsWindowEnabled(owner));
  // No template has this id: the call fails with -1 and must not leave the owner disabled.
  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(9999), owner, &endingProc, 0), -1);
  EXPECT_TRUE(IsWindowEnabled(owner));
  DestroyWindow(owner);
}

}  // namespace
