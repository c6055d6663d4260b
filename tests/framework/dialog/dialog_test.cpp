/*
 * Runs settings dialogs built from a template registered in memory and checks how the data
 * exchange, the focus and the message answers work. The modal tests cannot act while create()
 * blocks, so the dialog posts itself a message at initialisation; once the loop delivers it, the
 * handler changes a control and injects the closing key. Another test makes the same dialog
 * without a loop and sends it messages directly.
 */
#include <gtest/gtest.h>

#include "framework/app/application.h"
#include "framework/dialog/dialog.h"
#include "platform/ui/input.h"
#include "platform/ui/resources.h"

namespace {

constexpr int kTemplate = 7401;
constexpr int kName = 201, kCount = 202, kAbsent = 299;

void registerFixture() {
  static bool done = false;
  // Several tests call this, but a window class name can be registered just once per process, so
  // later calls return at once.
  if (done) return;
  done = true;
  WNDCLASSA c;
  c.lpfnWndProc = &DefWindowProcA;
  c.lpszClassName = "DlgFwCtl";
  RegisterClassA(&c);
  platform::ui::DialogTemplate t;
  t.caption = "設定";
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
  t.cx = 120;
  t.cy = 60;
  t.items = {{"DlgFwCtl", "plain", 250, WS_VISIBLE, 0, 2, 2, 30, 10},
             {"DlgFwCtl", "name", kName, WS_VISIBLE | WS_TABSTOP, 0, 2, 20, 30, 10},
             {"DlgFwCtl", "count", kCount, WS_VISIBLE | WS_TABSTOP, 0, 40, 20, 30, 10}};
  platform::ui::registerDialogTemplate(MAKEINTRESOURCEA(kTemplate), t);
}

class Field : public qkCWindow {
 public:
  Field(qkCDialog* dialog, UINT id) : qkCWindow(nullptr, dialog, id) { attach(GetDlgItem(dialog->getHandle(), static_cast<int>(id)), false); }
  static void make(qkCDialog* dialog, UINT id) { new Field(dialog, id); }
};

// The first id has no item in the template, which lets the tests see that a binding without a
// control is passed over. The null entry ends the list.
const qkCDialogItemBinding kBindings[] = {{&Field::make, kAbsent}, {&Field::make, kName}, {&Field::make, kCount}, {nullptr, 0}};

// A settings dialog over one value; the script runs once the modal loop has started.
class Settings : public qkCModalDialog {
 public:
  explicit Settings(int& value) : qkCModalDialog(kTemplate, nullptr, kBindings), m_value(value) {}
  int onInitDialog() override {
    PostMessageA(m_hWnd, WM_APP, 0, 0);
    return 0;
  }
  int updateData(int direction) override {
    // Direction 0 fills the control from the value; any other reads the control back into it.
    if (direction == 0) setDlgNumber(m_value);
    else m_value = GetDlgItemInt();
    return qkCModalDialog::updateData(direction);
  }
  int onMessage(qkCMessage& msg) override {
    if (msg.message == WM_APP) {
      focusedAtStart = GetDlgCtrlID(GetFocus());
      // In the OK and Cancel test the control now says 99 while the value is still 5: Enter must
      // carry the 99 over, and Escape must leave the 5.
      SetDlgItemTextA(m_hWnd, kCount, "99");
      platform::ui::injectKey(key, true);
      platform::ui::injectKey(key, false);
      return 1;
    }
    if (msg.message == WM_USER + 9) {
      // The result is set whatever claim holds, so the answer shows whether the return value let
      // it through.
      msg.result = 4321;
      return claim;
    }
    if (msg.message == WM_CTLCOLORSTATIC) {
      msg.result = 0x7777;
      return 1;
    }
    return 0;
  }
  void setDlgNumber(int v) { SetDlgItemTextA(m_hWnd, kCount, std::to_string(v).c_str()); }
  int GetDlgItemInt() {
    char text[16];
    GetDlgItemTextA(m_hWnd, kCount, text, sizeof text);
    return std::atoi(text);
  }
  int& m_value;
  int key = VK_RETURN;
  int claim = 1;
  int focusedAtStart = 0;
};

TEST(Dialog, OkReadsTheControlsBackAndCancelLeavesTheDataUntouched) {
  registerFixture();
  qkCApplication app;
  struct Case {
    int key;
    int result;
    int value;
  } cases[] = {{VK_RETURN, 1, 99}, {VK_ESCAPE, 0, 5}};
  for (const Case& c : cases) {
    int value = 5;
    Settings dialog(value);
    dialog.key = c.key;
    EXPECT_TRUE(dialog.create());
    EXPECT_EQ(dialog.getResult(), c.result);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(dialog.isConfirmed(), c.result);
    EXPECT_EQ(dialog.getHandle(), nullptr);  // unbound once it has ended
  }
}

TEST(Dialog, TheFirstBoundControlThatExistsTakesTheFocus) {
  registerFixture();
  qkCApplication app;
  int value = 1;
  Settings dialog(value);
  dialog.key = VK_ESCAPE;
  ASSERT_TRUE(dialog.create());
  EXPECT_EQ(dialog.getFirstBoundId(), static_cast<UINT>(kName));  // the missing first entry is skipped
  EXPECT_EQ(dialog.focusedAtStart, kName);
}

TEST(Dialog, AMissingTemplateFailsWithMinusOne) {
  qkCApplication app;
  // No template is registered under 7499, so creation fails before a modal loop can start.
  qkCModalDialog dialog(7499, nullptr, nullptr);
  EXPECT_FALSE(dialog.create());
  EXPECT_EQ(dialog.getResult(), -1);
}

TEST(Dialog, OnlyExactlyOneClaimsAMessage) {
  registerFixture();
  qkCApplication app;
  int value = 0;
  Settings dialog(value);
  // The object travels in the LPARAM, through which dialogProc ties it to the window. No modal
  // loop runs, so the message posted at initialisation is not dispatched during the sends.
  HWND window = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(kTemplate), nullptr, &qkCDialog::dialogProc,
                                   reinterpret_cast<LPARAM>(&dialog));
  ASSERT_NE(window, nullptr);
  struct Case {
    int claim;
    LRESULT answer;
  } cases[] = {{1, 4321}, {2, 0}, {0, 0}};
  for (const Case& c : cases) {
    dialog.claim = c.claim;
    EXPECT_EQ(SendMessageA(window, WM_USER + 9, 0, 0), c.answer) << c.claim;
  }
  // The brush of a colour message is the answer itself.
  EXPECT_EQ(SendMessageA(window, WM_CTLCOLORSTATIC, 0, 0), 0x7777);
  DestroyWindow(window);
  EXPECT_EQ(dialog.getHandle(), nullptr);
}

}  // namespace
