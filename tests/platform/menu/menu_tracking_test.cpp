#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/backend/compositor.h"
#include "platform/core/rect.h"
#include "platform/core/timer.h"
#include "platform/ui/accelerator.h"
#include "platform/ui/desktop.h"
#include "platform/ui/frame_layout.h"
#include "platform/ui/input.h"
#include "platform/ui/message_box_window.h"
#include "tests/platform/menu/menu_fixture.h"

namespace {

constexpr UINT kOpen = 101, kSave = 102, kGreyed = 103, kInner = 104;

// 0 "開く", 1 separator, 2 "保存", 3 greyed, 4 popup {kInner}
HMENU makePopup() {
  HMENU inner = CreatePopupMenu();
  AppendMenuA(inner, MF_STRING, kInner, "内側(&I)");
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, kOpen, "開く(&O)");
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_STRING, kSave, "保存(&S)\tCtrl+S");
  AppendMenuA(menu, MF_STRING | MF_GRAYED, kGreyed, "灰色(&G)");
  AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(inner), "その他(&M)");
  return menu;
}

using PopupMenu = MenuFixture;

TEST_F(PopupMenu, ChosenCommandArrivesAfterTheCallReturnsAndAfterExitMenuLoop) {
  HMENU menu = makePopup();
  clickItemInLoop(0, 2);
  BOOL result = TrackPopupMenu(menu, TPM_LEFTALIGN, 150, 150, 0, window, nullptr);
  EXPECT_EQ(result, TRUE);
  EXPECT_FALSE(sawCommand(kSave)) << "the command must wait until the popup call has returned";
  ASSERT_EQ(recorded(WM_INITMENUPOPUP).size(), 1u);
  EXPECT_EQ(recorded(WM_INITMENUPOPUP)[0].wParam, reinterpret_cast<WPARAM>(menu));
  ASSERT_EQ(recorded(WM_EXITMENULOOP).size(), 1u);
  pump();
  EXPECT_TRUE(sawCommand(kSave));
  // No popup window is left behind.
  RECT none;
  EXPECT_FALSE(platform::ui::trackedMenuItemRect(0, 0, &none));
  DestroyMenu(menu);
}

TEST_F(PopupMenu, ReturnCmdGivesTheIdAndPostsNothing) {
  HMENU menu = makePopup();
  clickItemInLoop(0, 0);
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 150, 150, 0, window, nullptr), static_cast<BOOL>(kOpen));
  pump();
  EXPECT_TRUE(recorded(WM_COMMAND).empty());
}

struct DismissCase {
  const char* name;
  int clickedItem;  // -1: click outside the menu
};

class PopupDismiss : public MenuFixture, public ::testing::WithParamInterface<DismissCase> {};

TEST_P(PopupDismiss, GreyedSeparatorAndOutsideClicksChooseNothing) {
  HMENU menu = makePopup();
  int item = GetParam().clickedItem;
  inLoop([item] {
    if (item >= 0) {
      hoverItem(0, item);
      RECT r;
      platform::ui::trackedMenuItemRect(0, item, &r);
      platform::ui::injectClick(platform::ui::MouseButton::Left, r.left + 5, r.top + rectHeight(r) / 2);
    }
    if (item < 0) platform::ui::injectClick(platform::ui::MouseButton::Left, 5, 5);
    // Whatever the click did, Escape closes the menu if it is still open.
    platform::ui::injectKey(VK_ESCAPE, true);
    platform::ui::injectKey(VK_ESCAPE, false);
  });
  EXPECT_EQ(TrackPopupMenu(menu, 0, 150, 150, 0, window, nullptr), FALSE);
  pump();
  EXPECT_TRUE(recorded(WM_COMMAND).empty());
  EXPECT_EQ(recorded(WM_EXITMENULOOP).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, PopupDismiss,
                         ::testing::Values(DismissCase{"greyed", 3}, DismissCase{"separator", 1}, DismissCase{"outside", -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PopupMenu, SubmenuOpensOnHoverWithItsOwnInitMenuPopup) {
  HMENU menu = makePopup();
  inLoop([this] {
    hoverItem(0, 4);
    inLoop([] { MenuFixture::hoverItem(1, 0); RECT r; platform::ui::trackedMenuItemRect(1, 0, &r);
                platform::ui::injectClick(platform::ui::MouseButton::Left, r.left + 5, r.top + 5); }, 1);
  });
  EXPECT_EQ(TrackPopupMenu(menu, 0, 150, 150, 0, window, nullptr), TRUE);
  pump();
  EXPECT_TRUE(sawCommand(kInner));
  auto inits = recorded(WM_INITMENUPOPUP);
  ASSERT_EQ(inits.size(), 2u);
  EXPECT_EQ(inits[1].wParam, reinterpret_cast<WPARAM>(GetSubMenu(menu, 4)));
  EXPECT_EQ(LOWORD(inits[1].lParam), 4);
}

struct KeyCase {
  const char* name;
  std::vector<int> keys;
  UINT expected;  // 0: nothing chosen
};

class PopupKeys : public MenuFixture, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(PopupKeys, KeyboardNavigationSkipsSeparatorsAndGreyedItemsDoNothing) {
  HMENU menu = makePopup();
  inLoop([] {
    for (int vk : GetParam().keys) {
      platform::ui::injectKey(vk, true);
      platform::ui::injectKey(vk, false);
    }
    // Ends the loop if the keys did not.
    for (int i = 0; i < 3; ++i) {
      platform::ui::injectKey(VK_ESCAPE, true);
      platform::ui::injectKey(VK_ESCAPE, false);
    }
  });
  TrackPopupMenu(menu, 0, 150, 150, 0, window, nullptr);
  pump();
  auto commands = recorded(WM_COMMAND);
  if (GetParam().expected == 0) {
    EXPECT_TRUE(commands.empty());
  } else {
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(LOWORD(commands[0].wParam), GetParam().expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PopupKeys,
    ::testing::Values(KeyCase{"DownEnter", {VK_DOWN, VK_RETURN}, kOpen},
                      KeyCase{"DownDownSkipsSeparator", {VK_DOWN, VK_DOWN, VK_RETURN}, kSave},
                      KeyCase{"UpWrapsToLast", {VK_UP, VK_RIGHT, VK_RETURN}, kInner},
                      KeyCase{"AccessKey", {'S'}, kSave},
                      KeyCase{"GreyedAccessKey", {'G'}, 0u},
                      KeyCase{"SubmenuByAccessKeys", {'M', 'I'}, kInner},
                      KeyCase{"EscapeChoosesNothing", {VK_DOWN, VK_ESCAPE, VK_RETURN}, 0u}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PopupMenu, OwnerDrawnItemsAreMeasuredAndDrawnByTheOwner) {
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_OWNERDRAW, 301, reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(0xABC)));
  AppendMenuA(menu, MF_OWNERDRAW | MF_GRAYED, 302, reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(0xDEF)));
  inLoop([this] {
    MenuFixture::hoverItem(0, 0);
    // The click comes once the highlighted item has been drawn.
    inLoop([] {
      RECT r;
      platform::ui::trackedMenuItemRect(0, 0, &r);
      EXPECT_EQ(rectHeight(r), static_cast<int>(kOwnerItemHeight));
      EXPECT_GE(rectWidth(r), static_cast<int>(kOwnerItemWidth));
      platform::ui::injectClick(platform::ui::MouseButton::Left, r.left + 5, r.top + 5);
    });
  });
  EXPECT_EQ(TrackPopupMenu(menu, 0, 150, 150, 0, window, nullptr), TRUE);
  pump();
  auto measures = recorded(WM_MEASUREITEM);
  EXPECT_EQ(measures.size(), 2u);
  bool drewGreyed = false, drewSelected = false;
  for (const Recorded& draw : recorded(WM_DRAWITEM)) {
    if (draw.lParam == 0xDEF) drewGreyed |= (draw.wParam & ODS_GRAYED) != 0;
    if (draw.lParam == 0xABC) drewSelected |= (draw.wParam & ODS_SELECTED) != 0;
  }
  EXPECT_TRUE(drewGreyed);
  EXPECT_TRUE(drewSelected);
  for (const Recorded& geometry : recorded(WM_NULL)) {
    EXPECT_EQ(geometry.wParam, kOwnerItemHeight);
    EXPECT_TRUE(geometry.lParam) << "drawn through a device context";
  }
  EXPECT_TRUE(sawCommand(301));
}

// An owner-drawn item that opens a submenu shows the submenu's arrow over the owner's drawing, in
// room the menu adds to the width the owner asked for; an owner-drawn item without one shows none.
// (The owner here paints its items black; the highlighted item's arrow is white.)
TEST_F(PopupMenu, OwnerDrawnItemsThatOpenASubmenuShowItsArrow) {
  HMENU inner = CreatePopupMenu();
  AppendMenuA(inner, MF_STRING, kInner, "内側(&I)");
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_OWNERDRAW | MF_POPUP, reinterpret_cast<UINT_PTR>(inner), reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(0xABC)));
  AppendMenuA(menu, MF_OWNERDRAW, 301, reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(0xDEF)));
  int arrowPixels = -1, plainPixels = -1, width = 0;
  inLoop([&] {
    MenuFixture::hoverItem(0, 0);
    // Once the submenu is open, its item is highlighted and drawn.
    inLoop(
        [&] {
          RECT withSubmenu, plain;
          ASSERT_TRUE(platform::ui::trackedMenuItemRect(0, 0, &withSubmenu));
          ASSERT_TRUE(platform::ui::trackedMenuItemRect(0, 1, &plain));
          width = rectWidth(withSubmenu);
          platform::gfx::Surface desktop(1, 1, platform::gfx::PixelFormat::Xrgb32);
          platform::backend::composeDesktop(desktop);
          // Light pixels in the last 16 pixels of each item, where a submenu's arrow goes.
          auto light = [&desktop](const RECT& r) {
            int n = 0;
            for (int y = r.top; y < r.bottom; ++y)
              for (int x = r.right - 16; x < r.right; ++x) n += (desktop.getRgb(x, y) & 0xFF) > 128;
            return n;
          };
          arrowPixels = light(withSubmenu);
          plainPixels = light(plain);
          for (int i = 0; i < 2; ++i) {
            platform::ui::injectKey(VK_ESCAPE, true);
            platform::ui::injectKey(VK_ESCAPE, false);
          }
        },
        1);
  });
  TrackPopupMenu(menu, 0, 150, 150, 0, window, nullptr);
  pump();
  EXPECT_GE(width, static_cast<int>(kOwnerItemWidth) + 16);
  EXPECT_GT(arrowPixels, 4) << "no arrow on the item that opens a submenu";
  EXPECT_EQ(plainPixels, 0);
  DestroyMenu(menu);
}

// The menu bar -----------------------------------------------------------------------------------

class MenuBar : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    platform::ui::registerMenuTemplate(MAKEINTRESOURCEA(102), {
        {"ﾌｧｲﾙ(&F)", 0, 0, {{"新規(&N)", 201, 0, {}}, {}, {"終了(&X)", 202, 0, {}}}},
        {"表示(&V)", 0, 0, {{"拡大(&L)\tF5", 205, 0, {}}}},
    });
    HMENU bar = LoadMenuA(nullptr, MAKEINTRESOURCEA(102));
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(SetMenu(window, bar));
    pump();
    log.clear();
  }
  POINT barPoint(int item) {
    platform::ui::FrameLayout layout;
    platform::ui::frameLayoutOf(window, layout);
    // Items start at the left of the bar; the second one lies well past the first's width.
    return POINT{layout.menuBar.left + 10 + item * 70, (layout.menuBar.top + layout.menuBar.bottom) / 2};
  }
};

TEST_F(MenuBar, ClickOnTheBarOpensThePopupAndTheItemBecomesACommand) {
  POINT p = barPoint(0);
  clickItemInLoop(0, 2);
  platform::ui::injectMouseButton(platform::ui::MouseButton::Left, true, p.x, p.y);
  platform::ui::injectMouseButton(platform::ui::MouseButton::Left, false, p.x, p.y);
  pump();
  EXPECT_TRUE(sawCommand(202));
  EXPECT_EQ(recorded(WM_INITMENU).size(), 1u);
  EXPECT_EQ(recorded(WM_EXITMENULOOP).size(), 1u);
}

TEST_F(MenuBar, AltAndAccessKeysWalkTheBar) {
  platform::ui::injectKey(VK_MENU, true);
  platform::ui::injectKey(VK_MENU, false);
  for (int vk : {VK_RIGHT, VK_DOWN, VK_RETURN}) {
    platform::ui::injectKey(vk, true);
    platform::ui::injectKey(vk, false);
  }
  pump();
  EXPECT_TRUE(sawCommand(205));
}

// Opened by its access key, a bar's popup shows its first item chosen, so that Enter takes it and
// Down goes on to the next one (past the separator).
TEST_F(MenuBar, AnAccessKeyOpensThePopupWithItsFirstItemChosen) {
  struct Case {
    std::vector<int> keys;
    UINT command;
  } cases[] = {{{VK_RETURN}, 201}, {{VK_DOWN, VK_RETURN}, 202}, {{VK_UP, VK_RETURN}, 202}};
  for (const Case& c : cases) {
    log.clear();
    platform::ui::injectKey(VK_MENU, true);
    platform::ui::injectKey('F', true);
    platform::ui::injectKey('F', false);
    platform::ui::injectKey(VK_MENU, false);
    // Two Escapes close a menu that is still open, so that a failure cannot hang the loop.
    std::vector<int> keys = c.keys;
    keys.insert(keys.end(), {VK_ESCAPE, VK_ESCAPE});
    for (int vk : keys) {
      platform::ui::injectKey(vk, true);
      platform::ui::injectKey(vk, false);
    }
    pump();
    EXPECT_TRUE(sawCommand(c.command)) << c.keys.size() << " keys, wanted " << c.command;
    EXPECT_FALSE(sawCommand(c.command == 201 ? 202 : 201));
  }
}

TEST_F(MenuBar, ClientAreaShrinksByTheBar) {
  RECT client;
  GetClientRect(window, &client);
  RECT expected{0, 0, 400, 300};
  AdjustWindowRectEx(&expected, WS_OVERLAPPEDWINDOW, TRUE, 0);
  EXPECT_EQ(rectHeight(client), 300 - (rectHeight(expected) - 300));
  SetMenu(window, nullptr);
  RECT without;
  GetClientRect(window, &without);
  EXPECT_EQ(rectHeight(without) - rectHeight(client), GetSystemMetrics(SM_CYMENU));
}

// Closes a menu that should have closed by itself with a click away from everything, so that the
// fault fails the test rather than holding it.
class MenuWatchdog {
 public:
  MenuWatchdog()
      : m_thread([this] {
          for (int i = 0; i < 500 && !m_stopped; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
          if (m_stopped) return;
          m_fired = true;
          platform::ui::injectClick(platform::ui::MouseButton::Left, 1, GetSystemMetrics(SM_CYSCREEN) - 2);
        }) {}
  ~MenuWatchdog() { stop(); }
  // True when it had to close the menu.
  bool stop() {
    m_stopped = true;
    if (m_thread.joinable()) m_thread.join();
    return m_fired;
  }

 private:
  std::atomic<bool> m_stopped{false};
  std::atomic<bool> m_fired{false};
  std::thread m_thread;
};

// Runs this thread's messages (another thread's box sends to the windows here as it activates)
// until done() holds or five seconds have passed; false on the time-out.
template <class Done>
bool pumpUntil(MenuFixture& fixture, Done done) {
  for (int i = 0; i < 500; ++i) {
    if (done()) return true;
    fixture.pumpMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

// With the first menu open, the player goes to the second title (pointing at it first, as a hand
// does, or clicking straight away) and clicks it: its menu opens and stays open for a choice; a
// further click on that title closes the menu.
class BarSwitch : public MenuBar, public ::testing::WithParamInterface<bool> {};

TEST_P(BarSwitch, AClickOnAnotherTitleOpensItsMenu) {
  const bool pointFirst = GetParam();
  POINT first = barPoint(0), second = barPoint(1);
  inLoop([this, second, pointFirst] {
    if (pointFirst) platform::ui::injectMouseMove(second.x, second.y);
    platform::ui::injectClick(platform::ui::MouseButton::Left, second.x, second.y);
    inLoop([] {
      RECT r;
      ASSERT_TRUE(platform::ui::trackedMenuItemRect(0, 0, &r));
      // The open popup is the second title's (one item, no second row).
      RECT none;
      EXPECT_FALSE(platform::ui::trackedMenuItemRect(0, 1, &none));
      platform::ui::injectMouseMove(r.left + 5, r.top + rectHeight(r) / 2);
      platform::ui::injectClick(platform::ui::MouseButton::Left, r.left + 5, r.top + rectHeight(r) / 2);
    });
  });
  MenuWatchdog watchdog;
  platform::ui::injectClick(platform::ui::MouseButton::Left, first.x, first.y);
  pump();
  EXPECT_FALSE(watchdog.stop());
  EXPECT_TRUE(sawCommand(205));
  EXPECT_EQ(recorded(WM_EXITMENULOOP).size(), 1u);

  // Clicked again once open, the title closes its menu with nothing chosen.
  log.clear();
  inLoop([this, second] {
    platform::ui::injectMouseMove(second.x, second.y);
    platform::ui::injectClick(platform::ui::MouseButton::Left, second.x, second.y);
    inLoop([second] { platform::ui::injectClick(platform::ui::MouseButton::Left, second.x, second.y); });
  });
  MenuWatchdog secondWatchdog;
  platform::ui::injectClick(platform::ui::MouseButton::Left, first.x, first.y);
  pump();
  EXPECT_FALSE(secondWatchdog.stop()) << "the second click on the open title left the menu open";
  EXPECT_EQ(recorded(WM_EXITMENULOOP).size(), 1u);
  EXPECT_EQ(recorded(WM_COMMAND).size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, BarSwitch, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "PointedFirst" : "ClickedStraight"; });

constexpr const char* kNotice = "敵部隊を発見しました。";

TEST_F(MenuBar, ANoticeFromAnotherThreadClosesTheOpenMenuAndTakesTheKeys) {
  // The game thread raises its notices while the player may have a menu of the main window open.
  std::atomic<int> answer{0};
  std::thread gameThread;
  inLoop([&] {
    gameThread = std::thread([&] { answer = platform::ui::showMessageBoxWindow(nullptr, kNotice, "通知", MB_OK); });
  });
  MenuWatchdog watchdog;
  POINT p = barPoint(0);
  platform::ui::injectMouseButton(platform::ui::MouseButton::Left, true, p.x, p.y);
  platform::ui::injectMouseButton(platform::ui::MouseButton::Left, false, p.x, p.y);
  pump();  // the menu loop runs in here until it ends
  EXPECT_FALSE(watchdog.stop()) << "the menu stayed open under the notice";
  EXPECT_EQ(recorded(WM_EXITMENULOOP).size(), 1u);
  RECT item;
  EXPECT_FALSE(platform::ui::trackedMenuItemRect(0, 0, &item));
  EXPECT_EQ(GetCapture(), nullptr);

  // Enter answers the notice; the menu neither sees it nor chooses anything.
  const bool noticeHasKeys = pumpUntil(*this, [&] {
    HWND focus = GetFocus();
    return focus && GetAncestor(focus, GA_ROOT) != window;
  });
  EXPECT_TRUE(noticeHasKeys);
  if (noticeHasKeys) {
    platform::ui::injectKey(VK_RETURN, true);
    platform::ui::injectKey(VK_RETURN, false);
  } else {
    PostMessageA(GetActiveWindow(), WM_CLOSE, 0, 0);
  }
  EXPECT_TRUE(pumpUntil(*this, [&] { return answer != 0; }));
  gameThread.join();
  EXPECT_EQ(answer, IDOK);
  pump();
  EXPECT_TRUE(recorded(WM_COMMAND).empty());
}

// Runs the function once, from a timer, in whatever loop is running on this thread.
std::function<void()> g_fromTimer;
LRESULT timerProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_TIMER) {
    KillTimer(w, wp);
    if (auto f = std::move(g_fromTimer)) f();
    return 0;
  }
  return DefWindowProcA(w, m, wp, lp);
}

TEST_F(MenuBar, ANoticeOpenedByATimerInsideTheMenuLoopClosesTheMenuAtOnce) {
  WNDCLASSA timerClass;
  timerClass.lpfnWndProc = timerProc;
  timerClass.lpszClassName = "MenuNoticeTimer";
  RegisterClassA(&timerClass);
  HWND timerWindow = CreateWindowExA(0, "MenuNoticeTimer", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(timerWindow, nullptr);
  bool menuOpenUnderNotice = true;
  HWND captureUnderNotice = nullptr;
  int answer = 0;
  inLoop([&] {
    // Inside the notice's own loop: the menu has gone and the mouse is free; then Enter.
    g_fromTimer = [&] {
      RECT item;
      menuOpenUnderNotice = platform::ui::trackedMenuItemRect(0, 0, &item);
      captureUnderNotice = GetCapture();
      platform::ui::injectKey(VK_RETURN, true);
      platform::ui::injectKey(VK_RETURN, false);
    };
    SetTimer(timerWindow, 1, 1, nullptr);
    answer = platform::ui::showMessageBoxWindow(nullptr, kNotice, "通知", MB_OK);
  });
  MenuWatchdog watchdog;
  POINT p = barPoint(0);
  platform::ui::injectMouseButton(platform::ui::MouseButton::Left, true, p.x, p.y);
  platform::ui::injectMouseButton(platform::ui::MouseButton::Left, false, p.x, p.y);
  pump();
  EXPECT_FALSE(watchdog.stop()) << "the menu stayed open after the notice";
  EXPECT_FALSE(menuOpenUnderNotice);
  EXPECT_EQ(captureUnderNotice, nullptr);
  EXPECT_EQ(answer, IDOK);
  EXPECT_EQ(recorded(WM_EXITMENULOOP).size(), 1u);
  EXPECT_TRUE(recorded(WM_COMMAND).empty());
  DestroyWindow(timerWindow);
}

TEST_F(PopupMenu, ItsOwnWindowBecomingActiveKeepsThePopupOpen) {
  HWND other = CreateWindowExA(0, "MenuTestOwner", "他", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 520, 100, 200, 200, nullptr,
                               nullptr, nullptr, nullptr);
  SetActiveWindow(other);
  HMENU menu = makePopup();
  inLoop([&] {
    SetActiveWindow(window);
    clickItemInLoop(0, 2);  // runs once the loop has handled what the activation left behind
  });
  MenuWatchdog watchdog;
  EXPECT_EQ(TrackPopupMenu(menu, TPM_LEFTALIGN, 150, 150, 0, window, nullptr), TRUE);
  EXPECT_FALSE(watchdog.stop());
  pump();
  EXPECT_TRUE(sawCommand(kSave));
  DestroyWindow(other);
  DestroyMenu(menu);
}

struct AcceleratorCase {
  const char* name;
  bool greyBeforehand;
  bool greyOnInit;  // the owner greys it while the menu is brought up to date
  bool expectCommand;
};

class BarAccelerator : public MenuBar, public ::testing::WithParamInterface<AcceleratorCase> {};

TEST_P(BarAccelerator, GreyedItemsSwallowTheirAccelerator) {
  const AcceleratorCase& c = GetParam();
  if (c.greyBeforehand) EnableMenuItem(GetMenu(window), 205, MF_BYCOMMAND | MF_GRAYED);
  if (c.greyOnInit) onInitMenuPopup = [](HMENU popup) { EnableMenuItem(popup, 205, MF_BYCOMMAND | MF_GRAYED); };
  ACCEL entry{FVIRTKEY, static_cast<WORD>(VK_F5), 205};
  HACCEL table = CreateAcceleratorTableA(&entry, 1);
  MSG msg{window, WM_KEYDOWN, static_cast<WPARAM>(VK_F5), 0, 0, {}};
  EXPECT_EQ(TranslateAcceleratorA(window, table, &msg), 1) << "the key is used up either way";
  EXPECT_EQ(sawCommand(205), c.expectCommand);
  DestroyAcceleratorTable(table);
}

INSTANTIATE_TEST_SUITE_P(Cases, BarAccelerator,
                         ::testing::Values(AcceleratorCase{"Enabled", false, false, true},
                                           AcceleratorCase{"Greyed", true, false, false},
                                           AcceleratorCase{"GreyedByInitMenuPopup", false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
