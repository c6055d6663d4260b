#include <gtest/gtest.h>

#include "framework/app/application.h"
#include "framework/dialog/dialog.h"
#include "platform/ui/accelerator.h"
#include "platform/ui/input.h"
#include "platform/ui/resources.h"
#include "tests/support/message_box_recorder.h"

namespace {

bool g_programDeleted = false;
bool g_programGoneWhenRunReturned = false;

struct Program {
  virtual ~Program() { g_programDeleted = true; }
};

}  // namespace

// The program's run, as a program supplies it: a program object, then the loop until WM_QUIT 3.
void qkCApplication::run() {
  setProgramObject(new Program);
  PostQuitMessage(3);
  messageLoop();
  g_programGoneWhenRunReturned = getProgramObject<Program>() == nullptr && g_programDeleted;
}

namespace {

TEST(Application, WinMainReturnsTheQuitCodeWithTheProgramObjectGone) {
  MessageBoxRecorder boxes;  // a missing palette picture is reported, not fatal
  qkCApplication app;
  char commandLine[] = "";
  EXPECT_EQ(WinMain(nullptr, nullptr, commandLine, SW_SHOWDEFAULT), 3);
  EXPECT_TRUE(g_programGoneWhenRunReturned);
}

class Modeless : public qkCModelessDialog {
 public:
  Modeless() : qkCModelessDialog(0, nullptr, nullptr) {}
};

TEST(Application, RemovingFromTheModelessChainKeepsTheOthersInOrder) {
  qkCApplication app;
  Modeless a, b, c;  // each joins at the head: c, b, a
  auto chain = [&app] {
    std::vector<qkCModelessDialog*> order;
    for (qkCModelessDialog* d = app.getModelessChain(); d; d = d->m_pNextModeless) order.push_back(d);
    return order;
  };
  Modeless outsider;
  app.removeModelessDialog(&outsider);
  app.removeModelessDialog(&outsider);  // absent now: nothing changes
  EXPECT_EQ(chain(), (std::vector<qkCModelessDialog*>{&c, &b, &a}));
  app.removeModelessDialog(&b);  // middle
  EXPECT_EQ(chain(), (std::vector<qkCModelessDialog*>{&c, &a}));
  app.removeModelessDialog(&c);  // head
  EXPECT_EQ(chain(), (std::vector<qkCModelessDialog*>{&a}));
}

constexpr int kToolTemplate = 7301;
std::vector<int> g_mainCommands;
std::vector<UINT> g_dialogKeys;

class MainWindow : public qkCFrameWindow {
 public:
  MainWindow() : qkCFrameWindow("AppTestMain") {}
  int onCommand(qkCMessage&, UINT id, UINT) override {
    g_mainCommands.push_back(static_cast<int>(id));
    if (id == 900) PostQuitMessage(0);
    return 1;
  }
};

void registerToolTemplate() {
  platform::ui::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
  t.cx = 100;
  t.cy = 50;
  platform::ui::registerDialogTemplate(MAKEINTRESOURCEA(kToolTemplate), t);
}

class ToolDialog : public qkCModelessDialog {
 public:
  ToolDialog() : qkCModelessDialog(kToolTemplate, nullptr, nullptr) {}
  int onMessage(qkCMessage& msg) override {
    if (msg.message == WM_KEYDOWN) g_dialogKeys.push_back(static_cast<UINT>(msg.wParam));
    return 0;
  }
};

TEST(Application, AnAcceleratorOfTheMainWindowNeverReachesAModelessDialog) {
  g_mainCommands.clear();  // what an earlier run of the test recorded
  g_dialogKeys.clear();
  qkCApplication app;
  registerToolTemplate();
  platform::ui::registerAcceleratorTable(MAKEINTRESOURCEA(7302), {{FVIRTKEY, VK_F4, 800}, {FVIRTKEY, VK_F12, 900}});
  MainWindow main;
  ASSERT_TRUE(main.create());
  app.setMainWindow(&main);
  app.loadAccelerators(MAKEINTRESOURCEA(7302));
  ToolDialog tool;
  ASSERT_TRUE(tool.create());
  SetFocus(tool.getHandle());
  for (int key : {VK_F4, int{'A'}, VK_F12}) {
    platform::ui::injectKey(key, true);
    platform::ui::injectKey(key, false);
  }
  app.messageLoop();
  EXPECT_EQ(g_mainCommands, (std::vector<int>{800, 900}));
  EXPECT_EQ(g_dialogKeys, (std::vector<UINT>{'A'}));
  tool.destroy();
  app.setMainWindow(nullptr);
  main.destroy();
}

// A dialog that takes a key and deletes itself while it handles it.
class SelfDeletingDialog : public qkCModelessDialog {
 public:
  SelfDeletingDialog() : qkCModelessDialog(kToolTemplate, nullptr, nullptr) {}
  int onMessage(qkCMessage& msg) override {
    if (msg.message == WM_KEYDOWN && msg.wParam == 'Q') {
      PostQuitMessage(0);
      destroy();  // allocated with new: the window's end deletes the object
    }
    return 0;
  }
};

TEST(Application, TheModelessWalkReadsNothingOfADialogThatDeletedItselfTakingTheMessage) {
  qkCApplication app;
  registerToolTemplate();
  ToolDialog older;  // later in the chain than the one that goes
  ASSERT_TRUE(older.create());
  auto* going = new SelfDeletingDialog;
  ASSERT_TRUE(going->create());
  ASSERT_EQ(app.getModelessChain(), going);
  SetFocus(going->getHandle());
  platform::ui::injectKey('Q', true);
  app.messageLoop();  // under the address sanitizer, a read of the deleted dialog fails here
  EXPECT_EQ(app.getModelessChain(), &older);
  older.destroy();
}

// A main window that deletes itself when it is closed, as a program's frame window does.
class ClosingMainWindow : public qkCFrameWindow {
 public:
  ClosingMainWindow() : qkCFrameWindow("AppTestClosingMain") {}
  int onCommand(qkCMessage&, UINT id, UINT) override {
    if (id == 901) destroy();
    return 1;
  }
};

TEST(Application, AMainWindowThatDeletesItselfIsForgotten) {
  qkCApplication app;
  platform::ui::registerAcceleratorTable(MAKEINTRESOURCEA(7303), {{FVIRTKEY, VK_F4, 901}});
  app.loadAccelerators(MAKEINTRESOURCEA(7303));
  auto* main = new ClosingMainWindow;
  ASSERT_TRUE(main->create());
  app.setMainWindow(main);
  HWND handle = main->getHandle();
  SetFocus(handle);
  platform::ui::injectKey(VK_F4, true);
  platform::ui::injectKey(VK_F4, false);  // the loop reads the main window again for this one
  PostQuitMessage(0);
  app.messageLoop();
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_EQ(app.getMainWindow(), nullptr);
  EXPECT_EQ(qkCApplication::mainWindowHandle(), nullptr);
}

}  // namespace
