#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "tests/platform/windows/recording_window.h"

using platform::ui::MouseButton;
using test::makeWindow;
using test::recorder;

namespace {

class DesktopTest : public test::WindowTest {};

std::vector<std::pair<UINT, UINT>> g_hooked;  // message, hit test
LRESULT mouseHook(int code, WPARAM message, LPARAM info) {
  g_hooked.emplace_back(static_cast<UINT>(message), reinterpret_cast<MOUSEHOOKSTRUCT*>(info)->wHitTestCode);
  return 0;
}

TEST_F(DesktopTest, TheMouseHookSeesALeftClickBeforeDispatch) {
  HWND w = makeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 150);
  test::pump();
  g_hooked.clear();
  HHOOK hook = SetWindowsHookExA(WH_MOUSE, mouseHook, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  EXPECT_EQ(SetWindowsHookExA(2, mouseHook, nullptr, 0), nullptr);  // only the mouse hook exists
  platform::ui::injectClick(MouseButton::Left, 150, 180);
  platform::ui::injectClick(MouseButton::Left, 150, 110);  // on the caption
  test::pump();
  UnhookWindowsHookEx(hook);
  EXPECT_EQ(g_hooked, (std::vector<std::pair<UINT, UINT>>{{WM_LBUTTONDOWN, HTCLIENT}, {WM_LBUTTONUP, HTCLIENT},
                                                          {WM_NCLBUTTONDOWN, HTCAPTION}, {WM_LBUTTONUP, HTCLIENT}}));
  // The caption press started the move loop, which captured the mouse and took the release itself.
  EXPECT_EQ(recorder().count(w, WM_ENTERSIZEMOVE), 1);
  EXPECT_EQ(recorder().count(w, WM_EXITSIZEMOVE), 1);
}

TEST_F(DesktopTest, DraggingASizingBorderResizesThroughWmSizingWithinTheMinimum) {
  HWND w = makeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 150);
  test::pump();
  std::vector<WPARAM> edges;
  recorder().setHandler([&](HWND window, UINT m, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
    if (window != w) return std::nullopt;
    if (m == WM_GETMINMAXINFO) {
      reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = POINT{120, 90};
      return 0;
    }
    if (m == WM_SIZING) {
      // Snap the width to whole steps of 20, as a list window keeps whole rows.
      edges.push_back(wParam);
      auto* r = reinterpret_cast<RECT*>(lParam);
      r->right = r->left + (r->right - r->left) / 20 * 20;
      return TRUE;
    }
    return std::nullopt;
  });
  RECT before;
  GetWindowRect(w, &before);
  // The right border: press, drag 55 to the right, release.
  const int y = (before.top + before.bottom) / 2;
  // Input goes to the window under the pointer when it is injected, so the drag is injected once
  // the loop holds the capture (within ten seconds: a loop that never starts fails below).
  auto dragTo = [w](int x, int y) {
    return std::thread([w, x, y] {
      for (int i = 0; i < 10000 && GetCapture() != w; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      platform::ui::injectMouseMove(x, y);
      platform::ui::injectMouseButton(MouseButton::Left, false, x, y);
    });
  };
  std::thread first = dragTo(before.right + 54, y);
  platform::ui::injectMouseButton(MouseButton::Left, true, before.right - 1, y);
  test::pump();
  first.join();
  test::pump();
  RECT after;
  GetWindowRect(w, &after);
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.right - after.left, 240);  // 255 snapped to whole steps of 20
  EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
  ASSERT_FALSE(edges.empty());
  EXPECT_EQ(edges.back(), WMSZ_RIGHT);
  // The bottom-left corner cannot make the window smaller than its minimum.
  edges.clear();
  std::thread second = dragTo(after.left + 500, after.bottom - 400);
  platform::ui::injectMouseButton(MouseButton::Left, true, after.left, after.bottom - 1);
  test::pump();
  second.join();
  test::pump();
  RECT smallest;
  GetWindowRect(w, &smallest);
  EXPECT_EQ(smallest.right, after.right);
  EXPECT_EQ(smallest.right - smallest.left, 120);
  EXPECT_EQ(smallest.bottom - smallest.top, 90);
  ASSERT_FALSE(edges.empty());
  EXPECT_EQ(edges.back(), WMSZ_BOTTOMLEFT);
  recorder().setHandler(nullptr);
}

TEST_F(DesktopTest, OwnedWindowsStayAboveTheirOwnerWhenItIsRaised) {
  HWND owner = makeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 300, 300);
  HWND owned = makeWindow(WS_POPUP | WS_VISIBLE, 10, 10, 50, 50, owner);
  HWND other = makeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 300, 300);
  test::pump();
  EXPECT_EQ(WindowFromPoint(POINT{20, 20}), other);
  SetWindowPos(owner, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(WindowFromPoint(POINT{20, 20}), owned);
  EXPECT_EQ(WindowFromPoint(POINT{200, 200}), owner);
  // A click that activates the owner keeps its tool window on top as well.
  SetWindowPos(other, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  platform::ui::injectClick(MouseButton::Left, 200, 200);
  test::pump();
  EXPECT_EQ(WindowFromPoint(POINT{20, 20}), other);  // a click alone does not raise a popup
  SetActiveWindow(owner);
  BringWindowToTop(owner);
  EXPECT_EQ(WindowFromPoint(POINT{20, 20}), owned);
}

TEST_F(DesktopTest, InputToADisabledChildReachesTheWindowBeneath) {
  HWND parent = makeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 300, 300);
  HWND above = makeWindow(WS_CHILD | WS_VISIBLE | WS_DISABLED, 10, 10, 100, 100, parent, 1);
  HWND beneath = makeWindow(WS_CHILD | WS_VISIBLE, 50, 50, 100, 100, parent, 2);
  test::pump();
  recorder().clear();
  platform::ui::injectClick(MouseButton::Left, 60, 70);  // over both children
  platform::ui::injectClick(MouseButton::Left, 20, 20);  // over the disabled one only
  test::pump();
  std::vector<test::Recorded> downs;
  for (const auto& r : recorder().all())
    if (r.message == WM_LBUTTONDOWN) downs.push_back(r);
  ASSERT_EQ(downs.size(), 2u);
  EXPECT_EQ(downs[0].window, beneath);
  EXPECT_EQ(GET_X_LPARAM(downs[0].lParam), 10);
  EXPECT_EQ(GET_Y_LPARAM(downs[0].lParam), 20);
  EXPECT_EQ(downs[1].window, parent);
  EXPECT_EQ(recorder().count(above, WM_NCHITTEST), 0);
}

// A press on a child is told to each parent up the chain of children, in its client coordinates,
// before the child gets it; a child that asks for no notice is passed over in silence.
TEST_F(DesktopTest, APressOnAChildIsToldToItsParentsFirst) {
  HWND top = makeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 300, 300);
  HWND middle = makeWindow(WS_CHILD | WS_VISIBLE, 20, 20, 200, 200, top, 1);
  HWND inner = makeWindow(WS_CHILD | WS_VISIBLE, 30, 30, 100, 100, middle, 2);
  HWND quiet = makeWindow(WS_CHILD | WS_VISIBLE, 140, 140, 40, 40, middle, 3, WS_EX_NOPARENTNOTIFY);
  test::pump();
  recorder().clear();
  platform::ui::injectClick(MouseButton::Right, 60, 70);
  test::pump();
  std::vector<test::Recorded> seen;
  for (const auto& r : recorder().all())
    if (r.message == WM_PARENTNOTIFY || r.message == WM_RBUTTONDOWN) seen.push_back(r);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].window, middle);
  EXPECT_EQ(seen[0].message, static_cast<UINT>(WM_PARENTNOTIFY));
  EXPECT_EQ(LOWORD(seen[0].wParam), WM_RBUTTONDOWN);
  EXPECT_EQ(GET_X_LPARAM(seen[0].lParam), 40);
  EXPECT_EQ(GET_Y_LPARAM(seen[0].lParam), 50);
  EXPECT_EQ(seen[1].window, top);
  EXPECT_EQ(GET_X_LPARAM(seen[1].lParam), 60);
  EXPECT_EQ(seen[2].window, inner);
  EXPECT_EQ(seen[2].message, static_cast<UINT>(WM_RBUTTONDOWN));

  recorder().clear();
  platform::ui::injectClick(MouseButton::Left, 170, 170);
  test::pump();
  EXPECT_EQ(recorder().count(middle, WM_PARENTNOTIFY), 0);
  EXPECT_EQ(recorder().count(quiet, WM_LBUTTONDOWN), 1);
}

TEST_F(DesktopTest, ADisabledTopLevelWindowRefusesClicksAndCaptureTakesEverything) {
  HWND owner = makeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 300, 300);
  HWND dialog = makeWindow(WS_POPUP | WS_VISIBLE, 400, 0, 100, 100, owner);
  EnableWindow(owner, FALSE);
  test::pump();
  recorder().clear();
  platform::ui::injectClick(MouseButton::Left, 10, 10);
  test::pump();
  EXPECT_EQ(recorder().count(owner, WM_LBUTTONDOWN), 0);
  EXPECT_EQ(recorder().messagesOf(owner, {WM_SETCURSOR}), (std::vector<UINT>{WM_SETCURSOR}));
  EnableWindow(owner, TRUE);

  SetCapture(dialog);
  recorder().clear();
  platform::ui::injectMouseMove(10, 10);
  test::pump();
  auto moves = recorder().all();
  auto it = std::find_if(moves.begin(), moves.end(), [](const test::Recorded& r) { return r.message == WM_MOUSEMOVE; });
  ASSERT_NE(it, moves.end());
  EXPECT_EQ(it->window, dialog);
  EXPECT_EQ(GET_X_LPARAM(it->lParam), -390);  // client coordinates of the capture window
  ReleaseCapture();
  EXPECT_EQ(recorder().count(dialog, WM_CAPTURECHANGED), 1);
}

TEST_F(DesktopTest, TheApplicationFlagFromAnotherThreadDoesNotWaitForABusyProgram) {
  HWND w = makeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200);
  test::pump();
  platform::ui::setApplicationActive(false);
  recorder().clear();
  // The real window's thread hears of its focus while this thread (the program's) takes no messages.
  std::atomic<bool> returned{false};
  std::thread backend([&] {
    platform::ui::setApplicationActive(true);
    returned = true;
  });
  for (int i = 0; i < 500 && !returned; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(returned) << "the real window's thread waited for the program's";
  test::pump();
  backend.join();
  EXPECT_EQ(recorder().messagesOf(w, {WM_ACTIVATEAPP}), (std::vector<UINT>{WM_ACTIVATEAPP}));
}

TEST_F(DesktopTest, ActivationFocusAndTheApplicationFlag) {
  platform::ui::setApplicationActive(false);
  HWND a = makeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200);
  HWND edit = makeWindow(WS_CHILD | WS_VISIBLE, 10, 10, 50, 20, a, 1);
  EXPECT_EQ(recorder().messagesOf(a, {WM_ACTIVATEAPP}), (std::vector<UINT>{WM_ACTIVATEAPP}));
  EXPECT_EQ(GetFocus(), a);  // the default WM_ACTIVATE gives the window the focus
  HWND b = makeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 0, 200, 200);
  EXPECT_EQ(GetActiveWindow(), b);
  EXPECT_EQ(GetWindow(b, GW_HWNDFIRST), b);

  recorder().clear();
  SetFocus(edit);  // activates the top-level window first
  EXPECT_EQ(GetActiveWindow(), a);
  EXPECT_EQ(GetFocus(), edit);
  std::vector<UINT> bSaw = recorder().messagesOf(b, {WM_ACTIVATE, WM_KILLFOCUS});
  EXPECT_EQ(bSaw, (std::vector<UINT>{WM_ACTIVATE, WM_KILLFOCUS}));
  EXPECT_EQ(GetWindow(a, GW_HWNDFIRST), a);

  platform::ui::injectKey(VK_RETURN, true);
  test::pump();
  EXPECT_EQ(recorder().count(edit, WM_KEYDOWN), 1);

  EnableWindow(a, FALSE);  // disabling takes the focus from a child
  EXPECT_EQ(GetFocus(), nullptr);
  EnableWindow(a, TRUE);

  DestroyWindow(a);
  EXPECT_EQ(GetActiveWindow(), b);
}

// A child with a caption of its own is a window inside its parent: shown, raised or brought to the
// foreground it takes the keyboard (its first tab stop, else itself), so its caption shows active. A
// child without a caption, or one shown without activation, leaves the focus where it was.
TEST_F(DesktopTest, ACaptionedChildShownOrRaisedTakesTheFocus) {
  struct Case {
    const char* name;
    DWORD style;
    bool withTabStop;
    std::function<void(HWND)> bringUp;  // the child starts hidden
    bool takesFocus;
  };
  const DWORD captioned = WS_CHILD | WS_CAPTION | WS_SYSMENU;
  const Case cases[] = {
      {"shown", captioned, false, [](HWND c) { ShowWindow(c, SW_SHOW); }, true},
      {"shown, with a tab stop inside", captioned, true, [](HWND c) { ShowWindow(c, SW_SHOW); }, true},
      {"shown without activation", captioned, false, [](HWND c) { ShowWindow(c, SW_SHOWNA); }, false},
      {"raised once visible", captioned, false,
       [](HWND c) {
         SetWindowPos(c, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
         SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
       },
       true},
      {"moved once visible", captioned, false,
       [](HWND c) {
         ShowWindow(c, SW_SHOWNA);
         SetWindowPos(c, nullptr, 30, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
       },
       false},
      {"brought to the foreground", captioned, false,
       [](HWND c) {
         ShowWindow(c, SW_SHOWNA);
         SetForegroundWindow(c);
       },
       true},
      {"shown without a caption", WS_CHILD, false, [](HWND c) { ShowWindow(c, SW_SHOW); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND top = makeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300);
    HWND other = makeWindow(WS_CHILD | WS_VISIBLE | WS_TABSTOP, 300, 200, 50, 20, top, 1);
    SetFocus(other);
    HWND child = makeWindow(c.style, 10, 10, 200, 150, top, 2);
    HWND inside = c.withTabStop ? makeWindow(WS_CHILD | WS_VISIBLE | WS_TABSTOP, 5, 5, 50, 20, child, 3) : nullptr;
    ASSERT_EQ(GetFocus(), other);
    c.bringUp(child);
    EXPECT_TRUE(IsWindowVisible(child));
    EXPECT_EQ(GetFocus(), c.takesFocus ? (inside ? inside : child) : other);
    EXPECT_EQ(GetActiveWindow(), top);
    DestroyWindow(top);
  }
}

// Two overlapping floating windows inside a main window: pressing the lower one's caption or
// frame brings it above the other; a press inside it is left to the window itself.
TEST_F(DesktopTest, APressOnACaptionedChildsCaptionOrFrameRaisesItAmongItsSiblings) {
  struct Case {
    const char* name;
    UINT hit;  // where on the lower window the press lands
    bool raised;
  };
  const Case cases[] = {
      {"caption", HTCAPTION, true},
      {"left sizing border", HTLEFT, true},
      {"client area", HTCLIENT, false},
  };
  const DWORD floating = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND top = makeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 500, 400);
    HWND lower = makeWindow(floating, 10, 10, 200, 150, top, 1);
    HWND upper = makeWindow(floating, 100, 60, 200, 150, top, 2);
    SetWindowPos(upper, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    test::pump();
    RECT l, u;
    GetWindowRect(lower, &l);
    GetWindowRect(upper, &u);
    const POINT overlap{(u.left + l.right) / 2, (u.top + l.bottom) / 2};
    ASSERT_EQ(GetAncestor(WindowFromPoint(overlap), GA_ROOT), top);
    ASSERT_EQ(WindowFromPoint(overlap), upper);
    // The first point down the lower window's left part (clear of the upper one) with that hit.
    POINT press{-1, -1};
    for (int y = l.top; y < l.bottom && press.x < 0; ++y)
      for (int x = l.left; x < u.left && press.x < 0; ++x)
        if (SendMessageA(lower, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == static_cast<LRESULT>(c.hit)) press = POINT{x, y};
    ASSERT_GE(press.x, 0);
    platform::ui::injectClick(MouseButton::Left, press.x, press.y);
    test::pump();
    EXPECT_EQ(WindowFromPoint(overlap), c.raised ? lower : upper);
    RECT after;
    GetWindowRect(lower, &after);
    EXPECT_TRUE(EqualRect(&after, &l)) << "a press without a drag moved or sized the window";
    DestroyWindow(top);
  }
}

TEST_F(DesktopTest, DoubleClicksNeedTheClassStyleAndNearbyQuickPresses) {
  static DWORD now = 1000;
  platform::ui::setInputTimeForTesting([] { return now; });
  struct Case {
    bool classWants;
    DWORD gap;
    int dx;
    bool expectDouble;
  } cases[] = {{true, 100, 0, true}, {true, 600, 0, false}, {true, 100, 5, false}, {false, 100, 0, false}};
  for (const Case& c : cases) {
    HWND w = CreateWindowExA(0, test::recordingClass(c.classWants), "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100,
                             nullptr, nullptr, nullptr, nullptr);
    test::pump();
    recorder().clear();
    platform::ui::injectClick(MouseButton::Left, 20, 20);
    now += c.gap;
    platform::ui::injectClick(MouseButton::Left, 20 + c.dx, 20);
    now += 1000;
    test::pump();
    EXPECT_EQ(recorder().count(w, WM_LBUTTONDBLCLK), c.expectDouble ? 1 : 0) << c.gap << " " << c.dx;
    DestroyWindow(w);
  }
}

TEST_F(DesktopTest, UpdateRegionsEraseAndPaint) {
  HWND parent = makeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
  HWND child = makeWindow(WS_CHILD | WS_VISIBLE, 50, 50, 50, 50, parent);
  test::pump();
  RECT r;
  EXPECT_FALSE(GetUpdateRect(parent, &r, FALSE));

  // Without WS_CLIPCHILDREN the parent's update reaches the child it covers.
  RECT area{40, 40, 60, 60};
  InvalidateRect(parent, &area, TRUE);
  ASSERT_TRUE(GetUpdateRect(child, &r, FALSE));
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, 10);

  // The erase sent from BeginPaint already sees the area validated.
  BOOL pendingDuringErase = TRUE;
  recorder().clear();
  recorder().setHandler([&](HWND w, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (w == parent && m == WM_ERASEBKGND) pendingDuringErase = GetUpdateRect(w, nullptr, FALSE);
    return std::nullopt;
  });
  UpdateWindow(parent);  // synchronous: parent, then child
  EXPECT_FALSE(pendingDuringErase);
  std::vector<HWND> painted;
  for (const auto& rec : recorder().all())
    if (rec.message == WM_PAINT) painted.push_back(rec.window);
  EXPECT_EQ(painted, (std::vector<HWND>{parent, child}));
  EXPECT_FALSE(GetUpdateRect(child, &r, FALSE));

  // Two areas on either side of the child: the parent paints the rectangle around both, over the
  // whole child, which must paint again after it.
  RECT above{0, 0, 200, 20};
  RECT below{0, 150, 200, 200};
  InvalidateRect(parent, &above, FALSE);
  InvalidateRect(parent, &below, FALSE);
  ASSERT_TRUE(GetUpdateRect(child, &r, FALSE));
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.bottom, 50);
  UpdateWindow(parent);

  SetWindowLongPtrA(parent, GWL_STYLE, GetWindowLongPtrA(parent, GWL_STYLE) | WS_CLIPCHILDREN);
  InvalidateRect(parent, nullptr, FALSE);
  EXPECT_FALSE(GetUpdateRect(child, &r, FALSE));
  RECT part{0, 0, 200, 100};
  ValidateRect(parent, &part);
  ASSERT_TRUE(GetUpdateRect(parent, &r, FALSE));
  EXPECT_EQ(r.top, 100);

  ShowWindow(parent, SW_HIDE);
  MSG msg;
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));  // hidden windows do not paint
}

TEST_F(DesktopTest, VisibleRectsFollowTheClipStyles) {
  HWND parent = makeWindow(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 100, 100);
  HWND top = makeWindow(WS_CHILD | WS_VISIBLE, 0, 0, 60, 100, parent);
  HWND under = makeWindow(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 40, 0, 100, 100, parent);
  auto area = [](const std::vector<RECT>& rects) {
    int sum = 0;
    for (const RECT& r : rects) sum += rectWidth(r) * rectHeight(r);
    return sum;
  };
  EXPECT_EQ(area(platform::ui::visibleRects(parent, true)), 0);     // covered by its children
  EXPECT_EQ(area(platform::ui::visibleRects(under, true)), 40 * 100);  // clipped by the parent and the sibling above
  EXPECT_EQ(area(platform::ui::visibleRects(top, true)), 60 * 100);

  // A child running past its parent's client area takes out only what it shows: the frame under it
  // stays the parent's to paint.
  HWND framed = makeWindow(WS_POPUP | WS_VISIBLE | WS_BORDER | WS_CLIPCHILDREN, 200, 0, 100, 100);
  RECT client;
  GetClientRect(framed, &client);
  makeWindow(WS_CHILD | WS_VISIBLE, 10, client.bottom - 4, 50, 30, framed);
  EXPECT_EQ(area(platform::ui::visibleRects(framed, false)), 100 * 100 - 50 * 4);
}

TEST_F(DesktopTest, ShowWindowStatesAndTheWorkArea) {
  HWND w = makeWindow(WS_OVERLAPPEDWINDOW, 10, 10, 300, 200);
  EXPECT_FALSE(ShowWindow(w, SW_SHOWMAXIMIZED));
  RECT work, client;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  GetClientRect(w, &client);
  EXPECT_EQ(client.right, rectWidth(work));
  EXPECT_TRUE(IsZoomed(w));
  ShowWindow(w, SW_RESTORE);
  WINDOWPLACEMENT placement;
  GetWindowPlacement(w, &placement);
  EXPECT_EQ(placement.showCmd, static_cast<UINT>(SW_SHOWNORMAL));
  EXPECT_EQ(placement.rcNormalPosition.left, 10);
  EXPECT_EQ(rectWidth(placement.rcNormalPosition), 300);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), rectWidth(work));
  platform::ui::setDesktopSize(640, 480);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);  // never below 800 x 600
  platform::ui::setDesktopSize(1024, 768);
}

TEST_F(DesktopTest, AMaximisedWindowTakesTheNewDesktopBeforeItHearsOfTheChange) {
  HWND maximised = makeWindow(WS_OVERLAPPEDWINDOW, 10, 10, 300, 200);
  HWND normal = makeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 30, 300, 200);
  ShowWindow(maximised, SW_SHOWMAXIMIZED);
  test::pump();
  std::vector<int> clientWidthsHeard;
  recorder().setHandler([&](HWND window, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (window == maximised && m == WM_DISPLAYCHANGE) {
      RECT client;
      GetClientRect(window, &client);
      clientWidthsHeard.push_back(client.right);
    }
    return std::nullopt;
  });
  // Larger, then smaller than at the start: the desktop follows the real window both ways.
  for (auto [width, height] : {std::pair{1280, 1024}, std::pair{900, 700}}) {
    platform::ui::setDesktopSize(width, height);
    PostMessageA(maximised, WM_DISPLAYCHANGE, 32, MAKELPARAM(width, height));
    PostMessageA(normal, WM_DISPLAYCHANGE, 32, MAKELPARAM(width, height));
    test::pump();
    RECT work, client, normalRect;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    GetClientRect(maximised, &client);
    EXPECT_EQ(client.right, rectWidth(work)) << width;
    EXPECT_TRUE(IsZoomed(maximised));
    GetWindowRect(normal, &normalRect);
    EXPECT_EQ(normalRect.left, 20);  // only maximised windows are refitted
    EXPECT_EQ(rectWidth(normalRect), 300);
  }
  EXPECT_EQ(clientWidthsHeard, (std::vector<int>{1280, 900}));
  recorder().setHandler(nullptr);
  platform::ui::setDesktopSize(1024, 768);
}

}  // namespace
