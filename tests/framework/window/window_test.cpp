/*
 * Drives qkCWindow through real window handles and messages to pin down its binding to the handle,
 * its lifetime and its message routing. A Recording notes each message that reaches its handler,
 * and tests read that list to tell what was delivered from what was held back. The list is never
 * cleared, so a check that a message did not arrive has to come before the step that lets it
 * through. Objects made with new are deleted by the end of their window and must not be touched
 * afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "framework/app/application.h"
#include "framework/base/error.h"
#include "framework/window/window.h"
#include "platform/gfx/gdi.h"

namespace {

class Recording : public qkCWindow {
 public:
  explicit Recording(const char* className, qkCWindow* parent = nullptr) : qkCWindow(className, parent, 0) {
    // WS_CHILD needs a parent window, so the style follows from whether one was given.
    m_dwStyle = parent ? WS_CHILD | WS_VISIBLE : WS_OVERLAPPED;
  }
  ~Recording() override {
    // Reports through a flag outside the object, since the object itself cannot be asked once it
    // is gone.
    if (m_pDeleted) *m_pDeleted = true;
  }
  int onMessage(qkCMessage& msg) override {
    seen.push_back(msg.message);
    if (msg.message == WM_USER + 1) {
      // The sender receives msg.result; the return value only says whether the message was
      // handled.
      msg.result = 1234;
      return 7;  // any nonzero value claims it
    }
    if (msg.message == WM_USER + 2) throw new qkCError(5, "thrown");
    return 0;
  }
  bool saw(UINT message) const { return std::count(seen.begin(), seen.end(), message) > 0; }
  std::vector<UINT> seen;
  bool* m_pDeleted = nullptr;
};

TEST(Window, HeapObjectsDeleteThemselvesAndMembersAreOnlyUnbound) {
  qkCApplication app;
  bool deleted = false;
  auto* heap = new Recording("WinTestSelf");
  heap->m_pDeleted = &deleted;
  EXPECT_TRUE(heap->isAutoDelete());
  ASSERT_TRUE(heap->create());
  // The handle is copied now because heap is dangling after DestroyWindow.
  HWND window = heap->getHandle();
  EXPECT_EQ(qkCWindow::fromHandle(window), heap);
  DestroyWindow(window);
  EXPECT_TRUE(deleted);
  EXPECT_EQ(qkCWindow::fromHandle(window), nullptr);

  struct Owner {
    Recording member{"WinTestSelf"};
  };
  auto* owner = new Owner;  // a member of a heap object is not itself a heap window
  EXPECT_FALSE(owner->member.isAutoDelete());
  // The second round shows that an unbound member can create a window again.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(owner->member.create());
    owner->member.destroy();
    EXPECT_EQ(owner->member.getHandle(), nullptr);
    EXPECT_TRUE(owner->member.saw(WM_DESTROY));
  }
  delete owner;
}

// Windows sends both messages while the window is still being created, so a handler cannot rely on
// them for its setup.
TEST(Window, CreationMessagesNeverReachTheObject) {
  qkCApplication app;
  Recording window("WinTestCreate");
  ASSERT_TRUE(window.create());
  EXPECT_FALSE(window.saw(WM_NCCREATE));
  EXPECT_FALSE(window.saw(WM_CREATE));
  window.destroy();
}

TEST(Window, TheFirstObjectOfAClassDecidesItsLook) {
  qkCApplication app;
  Recording first("WinTestClassOnce");
  Recording second("WinTestClassOnce");
  // The colour is set before either window exists and still has no effect: first.create()
  // registers the shared class name with its own white brush, and second then uses that class.
  second.windowClass().hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  ASSERT_TRUE(first.create());
  ASSERT_TRUE(second.create());
  EXPECT_EQ(GetClassLongPtrA(second.getHandle(), GCLP_HBRBACKGROUND),
            reinterpret_cast<LONG_PTR>(GetStockObject(WHITE_BRUSH)));
  first.destroy();
  second.destroy();
}

TEST(Window, HandledResultsAndThePreviousProcedure) {
  qkCApplication app;
  Recording window("WinTestResult");
  // Has to be set before create(); its five characters are the length expected below.
  window.m_pszWindowName = "title";
  ASSERT_TRUE(window.create());
  EXPECT_EQ(SendMessageA(window.getHandle(), WM_USER + 1, 0, 0), 1234);
  // Unclaimed, WM_GETTEXTLENGTH reaches the class procedure, which answers it.
  EXPECT_EQ(SendMessageA(window.getHandle(), WM_GETTEXTLENGTH, 0, 0), 5);
  window.destroy();
}

TEST(Window, TheForcedCursorAnswersSetCursorForEveryWindow) {
  qkCApplication app;
  Recording window("WinTestCursor");
  ASSERT_TRUE(window.create());
  HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT);
  // setCursor returns the cursor forced before: none here, then wait when it is released below.
  EXPECT_EQ(app.setCursor(wait), nullptr);
  EXPECT_EQ(GetCursor(), wait);
  // While a cursor is forced, the message is answered with TRUE before the window's handler can
  // see it.
  EXPECT_EQ(SendMessageA(window.getHandle(), WM_SETCURSOR, 0, HTCLIENT), TRUE);
  EXPECT_FALSE(window.saw(WM_SETCURSOR));
  EXPECT_EQ(app.setCursor(nullptr), wait);
  SendMessageA(window.getHandle(), WM_SETCURSOR, 0, HTCLIENT);
  EXPECT_TRUE(window.saw(WM_SETCURSOR));
  window.destroy();
}

TEST(Window, DrawItemOfAChildWithoutObjectReachesTheParent) {
  qkCApplication app;
  Recording parent("WinTestParent");
  ASSERT_TRUE(parent.create());
  WNDCLASSA c;
  c.lpfnWndProc = &DefWindowProcA;
  c.lpszClassName = "WinTestBareChild";
  RegisterClassA(&c);
  // For a child window the menu argument carries the control id, here the 9 that the draw message
  // names.
  CreateWindowExA(0, "WinTestBareChild", "", WS_CHILD, 0, 0, 10, 10, parent.getHandle(),
                  reinterpret_cast<HMENU>(static_cast<std::intptr_t>(9)), nullptr, nullptr);
  DRAWITEMSTRUCT item;
  item.CtlType = ODT_BUTTON;
  item.CtlID = 9;
  SendMessageA(parent.getHandle(), WM_DRAWITEM, 9, reinterpret_cast<LPARAM>(&item));
  EXPECT_TRUE(parent.saw(WM_DRAWITEM));
  parent.destroy();
}

TEST(Window, AnErrorThrownInAHandlerTravelsUpThroughTheLoop) {
  qkCApplication app;
  Recording window("WinTestThrow");
  ASSERT_TRUE(window.create());
  // Posted rather than sent, so that the handler runs from inside messageLoop(). No quit message
  // is queued: the throw alone ends the loop.
  PostMessageA(window.getHandle(), WM_USER + 2, 0, 0);
  qkCError* caught = nullptr;
  try {
    app.messageLoop();
  } catch (qkCError* error) {
    caught = error;
  }
  ASSERT_NE(caught, nullptr);
  EXPECT_EQ(caught->getCode(), 5);
  // Errors are thrown as pointers, and whoever catches one owns it.
  delete caught;
  EXPECT_EQ(qkCWindow::fromHandle(window.getHandle()), &window);  // still bound and usable
  window.destroy();
}

TEST(Window, DestroyingTheFrameObjectEndsTheLoop) {
  qkCApplication app;
  // No delete and no destroy() follow, because closing the window frees the object.
  auto* frame = new qkCFrameWindow("WinTestFrame");
  ASSERT_TRUE(frame->create());
  PostMessageA(frame->getHandle(), WM_CLOSE, 0, 0);
  app.messageLoop();  // returns: the frame deleted itself and posted WM_QUIT 0
  EXPECT_EQ(app.getExitCode(), 0);
}

TEST(Window, ChildLookupsByClass) {
  qkCApplication app;
  Recording parent("WinTestLookupParent");
  ASSERT_TRUE(parent.create());
  Recording a("WinTestLookupA", &parent);
  Recording b("WinTestLookupB", &parent);
  ASSERT_TRUE(a.create());
  ASSERT_TRUE(b.create());
  std::vector<HWND> children;
  parent.getChildWindows(children);
  // The children are listed in the order of their creation.
  EXPECT_EQ(children, (std::vector<HWND>{a.getHandle(), b.getHandle()}));
  EXPECT_EQ(parent.findChildByClass("WinTestLookupB"), b.getHandle());
  EXPECT_EQ(parent.findChildByClass("WinTestLookup"), nullptr);  // the whole name, not a prefix
  // Destroying the parent ends the windows of a and b too, so they need no destroy() of their own.
  parent.destroy();
}

}  // namespace
