#include <gtest/gtest.h>

#include <vector>

#include "framework/app/application.h"
#include "framework/control/control.h"
#include "framework/dialog/dialog.h"
#include "platform/core/timer.h"
#include "platform/core/window.h"
#include "platform/ui/input.h"
#include "platform/ui/resources.h"
#include "tests/support/real_input.h"

namespace {

constexpr int kTemplate = 7411;
constexpr int kFirst = 301, kSecond = 302, kThird = 303;

void registerFixture() {
  static bool done = false;
  if (done) return;
  done = true;
  platform::ui::DialogTemplate t;
  t.caption = "道具";
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_SETFONT;
  t.x = 20;
  t.y = 20;
  t.cx = 160;
  t.cy = 80;
  t.items = {{"Button", "一", kFirst, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 4, 4, 40, 14},
             {"Button", "二", kSecond, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 50, 4, 40, 14},
             {"Static", "ラベル", 250, WS_VISIBLE, 0, 4, 30, 40, 10},
             {"Button", "三", kThird, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 96, 4, 40, 14}};
  platform::ui::registerDialogTemplate(MAKEINTRESOURCEA(kTemplate), t);
}

std::vector<int> g_commands;
bool g_deleted = false;

class Tool : public qkCModelessDialog {
 public:
  Tool() : qkCModelessDialog(kTemplate, nullptr, kBindings) {}
  ~Tool() override { g_deleted = true; }
  int onCommand(qkCMessage& msg, UINT id, UINT code) override {
    g_commands.push_back(static_cast<int>(id));
    return qkCModelessDialog::onCommand(msg, id, code);
  }
  static void make(qkCDialog* dialog, UINT id) { new qkCButton(dialog, id, 0); }
  static const qkCDialogItemBinding kBindings[];
};
const qkCDialogItemBinding Tool::kBindings[] = {{&Tool::make, kFirst}, {&Tool::make, kSecond}, {&Tool::make, kThird}, {nullptr, 0}};

// Runs the program's loop over the keys pressed so far, until a quit a moment later.
void runLoop(qkCApplication& app) {
  SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    PostQuitMessage(0);
  });
  app.messageLoop();
}

// The program's loop gives the modeless dialogs of its chain their keys: Tab walks the tab stops,
// Enter clicks the focused push button, Escape cancels, and a dialog made with new then leaves the
// chain and is deleted.
TEST(ModelessKeys, TabEnterAndEscapeThroughTheProgramsLoop) {
  registerFixture();
  g_commands.clear();
  g_deleted = false;
  qkCApplication app;
  auto* tool = new Tool;
  ASSERT_TRUE(tool->create());
  HWND window = tool->getHandle();
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), kFirst);  // the first bound control
  struct Step {
    bool shift;
    int focused;
  } steps[] = {{false, kSecond}, {false, kThird}, {false, kFirst}, {true, kThird}};  // the label is no tab stop
  for (const Step& s : steps) {
    if (s.shift) platform::ui::injectKey(VK_SHIFT, true);
    pressKey(VK_TAB);
    if (s.shift) platform::ui::injectKey(VK_SHIFT, false);
    runLoop(app);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), s.focused);
  }
  pressKey(VK_RETURN);
  runLoop(app);
  EXPECT_EQ(g_commands, (std::vector<int>{kThird}));
  pressKey(VK_ESCAPE);
  runLoop(app);
  EXPECT_EQ(g_commands, (std::vector<int>{kThird, IDCANCEL}));
  EXPECT_FALSE(IsWindow(window));
  EXPECT_TRUE(g_deleted);
  EXPECT_EQ(app.getModelessChain(), nullptr);
}

}  // namespace
