// The game's function keys as a player presses them: they reach the main window's commands
// whichever game window has the focus, and also after the menu bar was left with Escape.
#include <gtest/gtest.h>

#include "framework/app/application.h"
#include "platform/core/window.h"
#include "platform/ui/input.h"
#include "platform/ui/window_manager.h"
#include "shell/main/game_resources.h"
#include "shell/main/main_window.h"
#include "tests/shell/panel/game_program.h"
#include "tests/support/game_script.h"
#include "tests/support/message_box_recorder.h"
#include "windows/history/history_window.h"
#include "windows/trooplist/troop_list_window.h"

namespace {

void press(int key) {
  platform::ui::injectKey(key, true);
  platform::ui::injectKey(key, false);
}

// A click on a window's caption, as a player brings it to the front.
void clickCaption(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  platform::ui::injectClick(platform::ui::MouseButton::Left, r.left + 40, r.top + 8);
}

// A click near the bottom of a window's control, as a player clicks into a list.
void clickInto(HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  platform::ui::injectClick(platform::ui::MouseButton::Left, r.left + 20, r.bottom - 6);
}

bool isInside(HWND window, HWND part) {
  for (HWND w = part; w; w = GetParent(w))
    if (w == window) return true;
  return false;
}

}  // namespace

TEST(GameKeys, FunctionKeysWorkWhicheverGameWindowHasTheFocus) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  bool historyFocused = false, troopListByKey = false, historyClosedByKey = false, troopListFocused = false,
       weaponListByKey = false;
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    startSampleGame(main);
    for (auto [child, command] : {std::pair{KRVCChildTroopList, ID_TROOP_LIST}, {KRVCChildWeaponList, ID_WEAPON_LIST}})
      runInLoop([window, child, command] {
        if (window->isChildOpen(child)) SendMessageA(window->getHandle(), WM_COMMAND, command, 0);
      });
    openThroughMenu(main, KRVCChildHistory, ID_HISTORY);
    runInLoop([window] {
      ASSERT_TRUE(window->isChildOpen(KRVCChildHistory));
      clickInto(GetDlgItem(window->getChild(KRVCChildHistory)->getHandle(), KRVCHistoryWindow::kList));
    });
    runInLoop([&, window] {
      historyFocused = isInside(window->getChild(KRVCChildHistory)->getHandle(), GetFocus());
      press(VK_F9);
    });
    runInLoop([&, window] {
      troopListByKey = window->isChildOpen(KRVCChildTroopList);
      // The troop list took the front; the history window gets the focus back, and closes by its key.
      clickInto(GetDlgItem(window->getChild(KRVCChildHistory)->getHandle(), KRVCHistoryWindow::kList));
    });
    runInLoop([] { press(VK_F11); });
    runInLoop([&, window] {
      historyClosedByKey = !window->isChildOpen(KRVCChildHistory);
      if (!window->isChildOpen(KRVCChildTroopList)) return;
      clickInto(GetDlgItem(window->getChild(KRVCChildTroopList)->getHandle(), KRVCTroopListWindow::kList));
    });
    runInLoop([&, window] {
      troopListFocused = window->isChildOpen(KRVCChildTroopList) && isInside(window->getChild(KRVCChildTroopList)->getHandle(), GetFocus());
      press(VK_F7);
    });
    runInLoop([&, window] { weaponListByKey = window->isChildOpen(KRVCChildWeaponList); });
    closeGameProgram(main);
  });
  EXPECT_TRUE(historyFocused);
  EXPECT_TRUE(troopListByKey);
  EXPECT_TRUE(historyClosedByKey);
  EXPECT_TRUE(troopListFocused);
  EXPECT_TRUE(weaponListByKey);
  for (const RecordedBox& box : boxes.boxes()) ADD_FAILURE() << box.text;
}

TEST(GameKeys, FunctionKeysWorkOnceEscapeHasClosedAMenuOfTheBar) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  bool weaponListByKey = false, landInfoByKey = false;
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    startSampleGame(main);
    for (auto [child, command] : {std::pair{KRVCChildWeaponList, ID_WEAPON_LIST}, {KRVCChildLandInfo, ID_LAND_INFO}})
      runInLoop([window, child, command] {
        if (window->isChildOpen(child)) SendMessageA(window->getHandle(), WM_COMMAND, command, 0);
      });
    runInLoop([window] { clickCaption(window->getHandle()); });
    // Alt selects the bar, Down opens its first menu, Escape closes that menu and leaves the bar
    // selected: a function key then ends the menu and does its command.
    runInLoop([] { press(VK_MENU); });
    runInLoop([] { press(VK_DOWN); });
    runInLoop([] { press(VK_ESCAPE); });
    runInLoop([] { press(VK_F7); });
    runInLoop([&, window] { weaponListByKey = window->isChildOpen(KRVCChildWeaponList); });
    // Alt and Escape: the bar is left at once, and the key after it works as well.
    runInLoop([window] { clickCaption(window->getHandle()); });
    runInLoop([] { press(VK_MENU); });
    runInLoop([] { press(VK_ESCAPE); });
    runInLoop([] { press(VK_F8); });
    runInLoop([&, window] { landInfoByKey = window->isChildOpen(KRVCChildLandInfo); });
    closeGameProgram(main);
  });
  EXPECT_TRUE(weaponListByKey);
  EXPECT_TRUE(landInfoByKey);
  for (const RecordedBox& box : boxes.boxes()) ADD_FAILURE() << box.text;
}
