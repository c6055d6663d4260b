/*
 * Exercises the window layer through its Win32-style calls: creation, destruction, thread
 * ownership, classes, properties, text, subclassing, geometry and child order. Windows made with
 * makeWindow log what their procedure receives in the shared recorder, and the tests read that log
 * back by window and message. Where one act is under test, the log is cleared after the setup, so
 * that only the act's own messages are judged. A handler set on the recorder can answer a message
 * in place of the default procedure.
 */
#include <string>
#include <thread>

#include "tests/platform/windows/recording_window.h"

using test::makeWindow;
using test::recorder;

namespace {

// TEST_F builds names from the fixture's name and so needs it unqualified. This local class gives
// it one and inherits the shared set-up and tear-down.
class WindowTest : public test::WindowTest {};

TEST_F(WindowTest, CreationSendsItsMessagesInOrderAndARefusalLeavesNoWindow) {
  HWND w = makeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 300, 200);
  // Messages outside this list are dropped from the result, so others that arrive in between do
  // not disturb the comparison.
  std::vector<UINT> creation = recorder().messagesOf(
      w, {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_ACTIVATE});
  EXPECT_EQ(std::vector<UINT>(creation.begin(), creation.begin() + 8),
            (std::vector<UINT>{WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE,
                               WM_SHOWWINDOW, WM_NCCALCSIZE}));
  EXPECT_EQ(recorder().count(w, WM_ACTIVATE), 1);
  EXPECT_EQ(GetActiveWindow(), w);

  for (LRESULT refusal : {LRESULT{0}, LRESULT{-1}}) {
    // Each message has its own refusal value: WM_NCCREATE refuses with 0, WM_CREATE with -1. A 0
    // from WM_CREATE would let the creation go on.
    UINT refused = refusal == 0 ? WM_NCCREATE : WM_CREATE;
    recorder().setHandler([&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
      if (m == refused) return refusal;
      return std::nullopt;
    });
    EXPECT_EQ(makeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10), nullptr) << refused;
  }
  // The refused windows asked for WS_VISIBLE, yet must not have taken the activation from w.
  EXPECT_EQ(GetActiveWindow(), w);
  EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(makeWindow(WS_CHILD, 0, 0, 1, 1, nullptr), nullptr);
}

TEST_F(WindowTest, DestructionReachesOwnedWindowsThenParentsBeforeChildren) {
  HWND top = makeWindow(WS_OVERLAPPEDWINDOW, 0, 0, 300, 200);
  HWND child = makeWindow(WS_CHILD, 0, 0, 50, 50, top, 1);
  HWND grandchild = makeWindow(WS_CHILD, 0, 0, 10, 10, child, 2);
  // For a WS_POPUP window the parent argument names an owner. GetParent reports that owner too, so
  // both queries below give top.
  HWND owned = makeWindow(WS_POPUP, 0, 0, 10, 10, top);
  EXPECT_EQ(GetParent(owned), top);
  EXPECT_EQ(GetWindow(owned, GW_OWNER), top);
  recorder().clear();
  ASSERT_TRUE(DestroyWindow(top));
  std::vector<std::pair<HWND, UINT>> order;
  for (const auto& r : recorder().all())
    if (r.message == WM_DESTROY || r.message == WM_NCDESTROY) order.emplace_back(r.window, r.message);
  // The owned window is finished completely before top hears of its own end. Within the tree
  // WM_DESTROY travels down from top to grandchild, and WM_NCDESTROY comes back up, so a parent
  // outlives its children.
  std::vector<std::pair<HWND, UINT>> expected{
      {owned, WM_DESTROY},     {owned, WM_NCDESTROY},  {top, WM_DESTROY},       {child, WM_DESTROY},
      {grandchild, WM_DESTROY}, {grandchild, WM_NCDESTROY}, {child, WM_NCDESTROY}, {top, WM_NCDESTROY}};
  EXPECT_EQ(order, expected);
  for (HWND w : {top, child, grandchild, owned}) EXPECT_FALSE(IsWindow(w));
}

TEST_F(WindowTest, OnlyTheOwningThreadMayDestroyAWindow) {
  HWND w = makeWindow(WS_POPUP, 0, 0, 10, 10);
  // Starts as TRUE so that the FALSE checked below can only come from the worker's call.
  BOOL fromWorker = TRUE;
  std::thread worker([&] { fromWorker = DestroyWindow(w); });
  worker.join();
  EXPECT_FALSE(fromWorker);
  EXPECT_TRUE(IsWindow(w));
}

TEST_F(WindowTest, WindowsOfAThreadThatEndsAreGone) {
  HWND w = nullptr;
  std::thread worker([&] { w = makeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10); });
  worker.join();
  // A real handle shows that the creation worked, so the failed IsWindow below is due to the
  // thread's end.
  EXPECT_NE(w, nullptr);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_EQ(SendMessageA(w, WM_USER, 0, 0), 0);
}

TEST_F(WindowTest, ClassesRegisterOnceAndSystemClassesAnswerWithANullInstance) {
  auto instance = reinterpret_cast<HINSTANCE>(0x400000);
  WNDCLASSA wc;
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = instance;
  wc.lpszClassName = "KrvFrame";
  wc.hbrBackground = reinterpret_cast<HBRUSH>(6);
  ASSERT_NE(RegisterClassA(&wc), 0);
  // The second brush differs only to show which registration counts: the lookup below must still
  // find 6. It also asks in lower case and gets the name back as it was registered.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(7);
  EXPECT_EQ(RegisterClassA(&wc), 0);
  EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
  WNDCLASSA info;
  ASSERT_TRUE(GetClassInfoA(instance, "krvframe", &info));
  EXPECT_EQ(info.hbrBackground, reinterpret_cast<HBRUSH>(6));
  EXPECT_STREQ(info.lpszClassName, "KrvFrame");
  EXPECT_FALSE(GetClassInfoA(reinterpret_cast<HINSTANCE>(0x500000), "KrvFrame", &info));

  // A system class stays for the process: each run of the test registers one of a new name.
  static int runs = 0;
  const std::string buttonClass = "KrvTestButton" + std::to_string(runs++);
  WNDCLASSA button;
  button.lpfnWndProc = DefWindowProcA;
  button.hInstance = instance;
  button.lpszClassName = buttonClass.c_str();
  ASSERT_NE(platform::registerSystemClass(button), 0);
  // The system class was registered with an instance, but it is found with or without one and
  // reports a null instance.
  for (HINSTANCE asked : {instance, static_cast<HINSTANCE>(nullptr)}) {
    ASSERT_TRUE(GetClassInfoA(asked, buttonClass.c_str(), &info));
    EXPECT_EQ(info.hInstance, nullptr);
  }
  HWND w = CreateWindowExA(0, "KrvFrame", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, instance, nullptr);
  // A class cannot be removed while a window of it exists; once w is destroyed the same call
  // succeeds.
  EXPECT_FALSE(UnregisterClassA("KrvFrame", instance));
  EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
  DestroyWindow(w);
  EXPECT_TRUE(UnregisterClassA("KrvFrame", instance));
}

WNDPROC g_previous = nullptr;
// Answers WM_USER itself, so that message never reaches the recorder; the rest goes to the
// procedure that was in place before the swap.
LRESULT subclassProcedure(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_USER) return 7;
  return CallWindowProcA(g_previous, w, m, wp, lp);
}

TEST_F(WindowTest, PropertiesValuesTextAndSubclassing) {
  HWND w = makeWindow(WS_POPUP, 0, 0, 10, 10);
  int object = 0;
  EXPECT_TRUE(SetPropA(w, "w+", &object));
  // Property names match without regard to case. The integer atom set next is a separate key:
  // neither setting it nor removing "w+" touches the other entry.
  EXPECT_EQ(GetPropA(w, "W+"), &object);
  EXPECT_TRUE(SetPropA(w, MAKEINTATOM(5), reinterpret_cast<HANDLE>(5)));
  EXPECT_EQ(GetPropA(w, "w+"), &object);
  EXPECT_EQ(RemovePropA(w, "w+"), &object);
  EXPECT_EQ(GetPropA(w, "w+"), nullptr);
  EXPECT_EQ(GetPropA(w, MAKEINTATOM(5)), reinterpret_cast<HANDLE>(5));

  // Text is cut on a character boundary: "日本" is four bytes.
  ASSERT_TRUE(SetWindowTextA(w, "日本"));
  char buffer[4];
  // Four bytes leave room for three and the terminator. The third would be half of the second
  // character, so only two are copied, while the full length stays 4.
  EXPECT_EQ(GetWindowTextA(w, buffer, sizeof buffer), 2);
  EXPECT_STREQ(buffer, "日");
  EXPECT_EQ(GetWindowTextLengthA(w), 4);

  g_previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(subclassProcedure)));
  EXPECT_EQ(SendMessageA(w, WM_USER, 0, 0), 7);
  recorder().clear();
  SendMessageA(w, WM_USER + 1, 0, 0);
  EXPECT_EQ(recorder().count(w, WM_USER + 1), 1);  // passed on to the class procedure
}

TEST_F(WindowTest, ClientAreaAndCoordinatesFollowTheStyles) {
  struct Case {
    DWORD style, exStyle;
    RECT insets;  // left, top, right, bottom
  } cases[] = {
      {WS_POPUP, 0, {0, 0, 0, 0}},
      {WS_POPUP | WS_BORDER, 0, {1, 1, 1, 1}},
      {WS_POPUP | WS_CAPTION, 0, {3, 23, 3, 3}},
      {WS_OVERLAPPEDWINDOW, 0, {4, 24, 4, 4}},
      {WS_POPUP | WS_CAPTION, WS_EX_TOOLWINDOW, {3, 19, 3, 3}},
      {WS_POPUP | WS_VSCROLL, WS_EX_CLIENTEDGE, {2, 2, 18, 2}},
  };
  for (const Case& c : cases) {
    HWND w = makeWindow(c.style, 100, 50, 200, 150, nullptr, 0, c.exStyle);
    RECT client;
    GetClientRect(w, &client);
    // For WS_OVERLAPPEDWINDOW the client area is 200 - 4 - 4 = 192 wide and 150 - 24 - 4 = 122
    // high, and its origin lies at 104, 74 on the screen.
    EXPECT_EQ(client.right, 200 - c.insets.left - c.insets.right) << std::hex << c.style;
    EXPECT_EQ(client.bottom, 150 - c.insets.top - c.insets.bottom) << std::hex << c.style;
    POINT origin{0, 0};
    ClientToScreen(w, &origin);
    EXPECT_EQ(origin.x, 100 + c.insets.left);
    EXPECT_EQ(origin.y, 50 + c.insets.top);
    RECT adjusted = client;
    AdjustWindowRectEx(&adjusted, c.style, FALSE, c.exStyle);
    EXPECT_EQ(rectWidth(adjusted), 200);
    EXPECT_EQ(rectHeight(adjusted), 150);
    DestroyWindow(w);
  }
  HWND parent = makeWindow(WS_POPUP | WS_BORDER, 100, 50, 200, 150);
  HWND child = makeWindow(WS_CHILD | WS_BORDER, 10, 20, 50, 40, parent);
  RECT r;
  GetWindowRect(child, &r);
  // A child is placed from its parent's client origin, inside the border: 100 + 1 + 10 = 111 and
  // 50 + 1 + 20 = 71.
  EXPECT_EQ(r.left, 111);
  EXPECT_EQ(r.top, 71);
  POINT p{0, 0};
  MapWindowPoints(child, parent, &p, 1);
  // Here the child's own border counts, since the point starts in its client area: 10 + 1 = 11 and
  // 20 + 1 = 21.
  EXPECT_EQ(p.x, 11);
  EXPECT_EQ(p.y, 21);
}

TEST_F(WindowTest, ChildrenKeepCreationOrderForLookupAndEnumeration) {
  HWND parent = makeWindow(WS_POPUP, 0, 0, 100, 100);
  HWND first = makeWindow(WS_CHILD, 0, 0, 10, 10, parent, 5);
  HWND second = makeWindow(WS_CHILD, 0, 0, 10, 10, parent, 5);
  HWND nested = makeWindow(WS_CHILD, 0, 0, 5, 5, first, 6);
  // Both children carry id 5, and the one created first is found. Id 6 belongs to a grandchild,
  // which the lookup does not reach.
  EXPECT_EQ(GetDlgItem(parent, 5), first);
  EXPECT_EQ(GetDlgItem(parent, 6), nullptr);
  EXPECT_EQ(GetWindow(parent, GW_CHILD), first);
  EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), second);
  std::vector<HWND> seen;
  EnumChildWindows(
      parent, [](HWND w, LPARAM list) { reinterpret_cast<std::vector<HWND>*>(list)->push_back(w); return TRUE; },
      reinterpret_cast<LPARAM>(&seen));
  // Enumeration goes depth first: nested follows its parent before second is visited. The callback
  // returns TRUE to keep it going.
  EXPECT_EQ(seen, (std::vector<HWND>{first, nested, second}));
  EXPECT_TRUE(IsChild(parent, nested));
  EXPECT_EQ(GetAncestor(nested, GA_ROOT), parent);
}

}  // namespace
