// The game's dialogs reached from its file menu and from the buttons of its windows, each on a
// running game of the sample map: the rule list and its rule editor, the production-type list in
// its three modes and the production-type editor, the weapon detail from the weapon list, the troop
// detail from the troop table.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/app/application.h"
#include "platform/backend/compositor.h"
#include "platform/controls/controls.h"
#include "platform/core/paint.h"
#include "platform/ui/input.h"
#include "platform/ui/window_manager.h"
#include "shell/main/game_resources.h"
#include "shell/main/main_window.h"
#include "tests/support/game_script.h"
#include "tests/shell/panel/game_program.h"
#include "tests/support/message_box_recorder.h"
#include "windows/environment/environment_dialog.h"
#include "windows/products/product_edit_dialog.h"
#include "windows/products/product_list_dialog.h"
#include "windows/rules/rule_edit_dialog.h"
#include "windows/rules/rule_list_dialog.h"
#include "windows/troops/troop_info_dialog.h"
#include "windows/trooplist/troop_list_window.h"
#include "windows/weapons/weapon_list_window.h"
#include "world/model/game.h"

namespace {

// The modal dialog of that class that has the focus of the program, or null.
template <class Dialog>
Dialog* activeDialog() {
  HWND active = GetActiveWindow();
  return active ? dynamic_cast<Dialog*>(qkCWindow::fromHandle(active)) : nullptr;
}

// Steps: wait for the dialog, take its picture, note it, then run the action on it.
template <class Dialog>
void atDialog(const char* picture, std::vector<std::string>& shown, std::function<void(HWND)> action) {
  runUntil([] { return activeDialog<Dialog>() != nullptr; });
  runInLoop([picture, &shown, action] {
    HWND dialog = activeDialog<Dialog>()->getHandle();
    platform::backend::writeDesktopPng(testPicturePath(picture));
    shown.push_back(picture);
    action(dialog);
  });
}

}  // namespace

TEST(GameDialogs, FileMenuDialogsAndDetailButtonsOpenTheirDialogs) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDOK);
  std::vector<std::string> shown;
  bool weaponInfoOpened = false;
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    startSampleGame(main);
    runInLoop([window] {
      for (auto [child, command] : {std::pair{KRVCChildTroopList, ID_TROOP_LIST}, {KRVCChildWeaponList, ID_WEAPON_LIST}})
        if (window->isChildOpen(child)) SendMessageA(window->getHandle(), WM_COMMAND, command, 0);
      PostMessageA(window->getHandle(), WM_COMMAND, ID_RULE_LIST, 0);
    });
    // The rule list and, from its edit button, the rule editor.
    atDialog<KRVCRuleListDialog>("menu_rule_list.png", shown, [](HWND d) { PostMessageA(d, WM_COMMAND, KRVCRuleListDialog::kEdit, 0); });
    atDialog<KRVCRuleEditDialog>("menu_rule_edit.png", shown, [](HWND d) { SendMessageA(d, WM_CLOSE, 0, 0); });
    atDialog<KRVCRuleListDialog>("menu_rule_list_again.png", shown, [window](HWND d) {
      SendMessageA(d, WM_COMMAND, KRVCRuleListDialog::kClose, 0);
      PostMessageA(window->getHandle(), WM_COMMAND, ID_PRODUCT_EDIT, 0);
    });
    // The production-type list: editing (with the editor behind its edit button), reading, writing.
    atDialog<KRVCProductListDialog>("menu_product_edit.png", shown, [](HWND d) { PostMessageA(d, WM_COMMAND, KRVCProductListDialog::kAction, 0); });
    atDialog<KRVCProductEditDialog>("menu_product_editor.png", shown, [](HWND d) { SendMessageA(d, WM_CLOSE, 0, 0); });
    atDialog<KRVCProductListDialog>("menu_product_edit_again.png", shown, [window](HWND d) {
      SendMessageA(d, WM_COMMAND, KRVCProductListDialog::kClose, 0);
      PostMessageA(window->getHandle(), WM_COMMAND, ID_PRODUCT_READ, 0);
    });
    atDialog<KRVCProductListDialog>("menu_product_read.png", shown, [window](HWND d) {
      SendMessageA(d, WM_COMMAND, KRVCProductListDialog::kClose, 0);
      PostMessageA(window->getHandle(), WM_COMMAND, ID_PRODUCT_WRITE, 0);
    });
    atDialog<KRVCProductListDialog>("menu_product_write.png", shown, [window](HWND d) {
      SendMessageA(d, WM_COMMAND, KRVCProductListDialog::kClose, 0);
      PostMessageA(window->getHandle(), WM_COMMAND, ID_WEAPON_LIST, 0);
    });
    // A double click on the weapon list's first row opens that weapon's detail window.
    runUntil([window] { return window->isChildOpen(KRVCChildWeaponList); });
    runInLoop([window] {
      HWND list = window->getChild(KRVCChildWeaponList)->getHandle();
      HWND rows = GetDlgItem(list, KRVCWeaponListWindow::kList);
      SendMessageA(rows, LB_SETCURSEL, 0, 0);
      SendMessageA(list, WM_COMMAND, MAKEWPARAM(KRVCWeaponListWindow::kList, LBN_DBLCLK), reinterpret_cast<LPARAM>(rows));
    });
    runInLoop([&, window] {
      weaponInfoOpened = window->getWeaponInfos().size() == 1;
      platform::backend::writeDesktopPng(testPicturePath("weapon_list_detail.png"));
      SendMessageA(window->getHandle(), WM_COMMAND, ID_WEAPON_LIST, 0);
      SendMessageA(window->getHandle(), WM_COMMAND, ID_TROOP_LIST, 0);
    });
    // The troop table's detail button on its first row.
    runInLoop([window, game] {
      auto* list = dynamic_cast<KRVCTroopListWindow*>(window->getChild(KRVCChildTroopList));
      ASSERT_NE(list, nullptr);
      HWND rows = GetDlgItem(list->getHandle(), KRVCTroopListWindow::kList);
      SendMessageA(rows, LB_SETCURSEL, 0, 0);
      PostMessageA(list->getHandle(), WM_COMMAND, KRVCTroopListWindow::kDetail, 0);
    });
    atDialog<KRVCTroopInfoDialog>("troop_list_detail.png", shown, [](HWND d) { SendMessageA(d, WM_CLOSE, 0, 0); });
    closeGameProgram(main);
  });
  const std::vector<std::string> expected = {"menu_rule_list.png",      "menu_rule_edit.png",         "menu_rule_list_again.png",
                                             "menu_product_edit.png",   "menu_product_editor.png",    "menu_product_edit_again.png",
                                             "menu_product_read.png",   "menu_product_write.png",     "troop_list_detail.png"};
  EXPECT_EQ(shown, expected);
  EXPECT_TRUE(weaponInfoOpened);
  for (const std::string& png : expected) EXPECT_TRUE(std::filesystem::exists(testPicturePath(png))) << png;
  for (const RecordedBox& box : boxes.boxes()) ADD_FAILURE() << box.text;
}

// The dialogs drawn on a picture move by any point of their face; a right click on that face closes
// them, as a right click on one of their controls does.
TEST(GameDialogs, ARightClickOnThePictureDialogsFaceClosesThem) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDOK);
  struct Case {
    const char* name;
    UINT command;
    POINT face;  // a point of the face, clear of the controls
  };
  const std::vector<Case> cases = {{"rule_list_slot", ID_RULE_LIST, {20, 45}}, {"rule_list", ID_RULE_LIST, {120, 12}},
                                   {"product_list", ID_PRODUCT_EDIT, {120, 12}},
                                   {"change_player", ID_CHANGE_PLAYER, {300, 150}},
                                   {"environment", ID_ENVIRONMENT, {440, 10}}};
  std::vector<std::string> closed;
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    startSampleGame(main);
    auto dialogUp = [window] { return windowUpOverMain(window); };
    for (const Case& c : cases) {
      runInLoop([window, &c] { PostMessageA(window->getHandle(), WM_COMMAND, c.command, 0); });
      runUntil(dialogUp);
      runInLoop([&c] {
        RECT r;
        GetWindowRect(GetActiveWindow(), &r);
        platform::ui::injectMouseMove(r.left + c.face.x, r.top + c.face.y);
        platform::ui::injectClick(platform::ui::MouseButton::Right, r.left + c.face.x, r.top + c.face.y);
      });
      auto tries = std::make_shared<int>(0);
      runUntil([window, tries] { return GetActiveWindow() == window->getHandle() || ++*tries > 250; });
      runInLoop([window, &c, &closed] {
        if (GetActiveWindow() == window->getHandle()) {
          closed.push_back(c.name);
          return;
        }
        PostMessageA(GetActiveWindow(), WM_CLOSE, 0, 0);  // still open: the test goes on
      });
      runUntil([window] { return GetActiveWindow() == window->getHandle(); });
    }
    // The production-type editor, opened from the list's edit button.
    runInLoop([window] { PostMessageA(window->getHandle(), WM_COMMAND, ID_PRODUCT_EDIT, 0); });
    runUntil([] { return activeDialog<KRVCProductListDialog>() != nullptr; });
    runInLoop([] { PostMessageA(GetActiveWindow(), WM_COMMAND, KRVCProductListDialog::kAction, 0); });
    runUntil([] { return activeDialog<KRVCProductEditDialog>() != nullptr; });
    runInLoop([] {
      RECT r;
      GetWindowRect(GetActiveWindow(), &r);
      platform::ui::injectMouseMove(r.left + 600, r.top + 8);
      platform::ui::injectClick(platform::ui::MouseButton::Right, r.left + 600, r.top + 8);
    });
    auto tries = std::make_shared<int>(0);
    runUntil([tries] { return activeDialog<KRVCProductListDialog>() != nullptr || ++*tries > 250; });
    runInLoop([&closed] {
      if (activeDialog<KRVCProductListDialog>()) closed.push_back("product_edit");
      else PostMessageA(GetActiveWindow(), WM_CLOSE, 0, 0);
    });
    runUntil([] { return activeDialog<KRVCProductListDialog>() != nullptr; });
    runInLoop([] { PostMessageA(GetActiveWindow(), WM_CLOSE, 0, 0); });
    runUntil([window] { return GetActiveWindow() == window->getHandle(); });
    closeGameProgram(main);
  });
  std::vector<std::string> all;
  for (const Case& c : cases) all.push_back(c.name);
  all.push_back("product_edit");
  EXPECT_EQ(closed, all);
}

// The list's selected row, after the production-type editor opened from it has closed by its own
// close button, shows its row as before (the list's skin and the row's text), not the list's
// background that the list paints where the editor stood.
TEST(GameDialogs, TheProductListRowShowsAgainWhenTheEditorCloses) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDOK);
  // The light pixels of the text in the name column of the selected row.
  auto nameInk = [](HWND list) {
    HWND row = GetDlgItem(list, KRVCProductListDialog::kSlot0);
    HDC dc = GetDC(row);
    int ink = 0;
    for (int y = 4; y < 16; ++y)
      for (int x = 8; x < 92; ++x) {
        const COLORREF c = GetPixel(dc, x, y);
        ink += GetRValue(c) + GetGValue(c) + GetBValue(c) > 600 ? 1 : 0;
      }
    ReleaseDC(row, dc);
    return ink;
  };
  int inkBefore = -1, inkAfter = -1;
  std::vector<std::string> shown;
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    runUntil(skipOpening(window));
    runInLoop([window] { PostMessageA(window->getHandle(), WM_COMMAND, ID_PRODUCT_EDIT, 0); });
    atDialog<KRVCProductListDialog>("product_list_before_editor.png", shown, [&](HWND list) {
      UpdateWindow(list);
      inkBefore = nameInk(list);
      PostMessageA(list, WM_COMMAND, KRVCProductListDialog::kAction, 0);
    });
    atDialog<KRVCProductEditDialog>("product_editor_to_close.png", shown,
                                    [](HWND edit) { PostMessageA(edit, WM_COMMAND, KRVCProductEditDialog::kClose, 0); });
    atDialog<KRVCProductListDialog>("product_list_after_editor.png", shown, [&](HWND list) {
      UpdateWindow(list);
      inkAfter = nameInk(list);
      platform::backend::writeDesktopPng(testPicturePath("product_list_after_editor.png"));
      SendMessageA(list, WM_COMMAND, KRVCProductListDialog::kClose, 0);
    });
    runUntil([window] { return GetActiveWindow() == window->getHandle(); });
    closeGameProgram(main);
  });
  EXPECT_EQ(shown.size(), 3u);
  EXPECT_GT(inkBefore, 0);
  EXPECT_EQ(inkAfter, inkBefore);
  for (const RecordedBox& box : boxes.boxes()) ADD_FAILURE() << box.text;
}

// Two small windows over the environment settings, apart from each other, close (as notices that
// popped up over it do): every check box looks as before, those the windows covered in part and
// one that lies between them included, not left partly or wholly under the dialog's picture.
TEST(GameDialogs, EnvironmentCheckBoxesLookTheSameAfterWindowsOverThemClose) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDOK);
  const std::vector<int> checkBoxes = {1007, 1008, 1009, 1012, 1013, 1014};
  // Each check box's pixels.
  auto pixelsOf = [&](HWND dialog) {
    std::vector<std::vector<COLORREF>> all;
    for (int id : checkBoxes) {
      HWND box = GetDlgItem(dialog, id);
      RECT r;
      GetClientRect(box, &r);
      HDC dc = GetDC(box);
      std::vector<COLORREF> pixels;
      for (int y = 0; y < r.bottom; ++y)
        for (int x = 0; x < r.right; ++x) pixels.push_back(GetPixel(dc, x, y));
      ReleaseDC(box, dc);
      all.push_back(std::move(pixels));
    }
    return all;
  };
  std::vector<std::vector<COLORREF>> before, after;
  std::vector<HWND> covers;
  std::vector<std::string> shown;
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    runUntil(skipOpening(window));
    runInLoop([window] { PostMessageA(window->getHandle(), WM_COMMAND, ID_ENVIRONMENT, 0); });
    atDialog<KRVCEnvironmentDialog>("environment_before_covers.png", shown, [&](HWND dialog) {
      UpdateWindow(dialog);
      before = pixelsOf(dialog);
      RECT r;
      GetWindowRect(dialog, &r);
      // One over the left end of the first check boxes, one over the sound column's.
      for (POINT at : {POINT{20, 62}, POINT{226, 98}})
        covers.push_back(CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, WC_STATICA, "", WS_POPUP | WS_VISIBLE, r.left + at.x,
                                         r.top + at.y, 40, 12, dialog, nullptr, nullptr, nullptr));
    });
    runInLoop([&] {
      for (HWND cover : covers) DestroyWindow(cover);
    });
    runInLoop([&] {
      HWND dialog = GetActiveWindow();
      UpdateWindow(dialog);
      after = pixelsOf(dialog);
      platform::backend::writeDesktopPng(testPicturePath("environment_after_covers.png"));
      PostMessageA(dialog, WM_CLOSE, 0, 0);
    });
    runUntil([window] { return GetActiveWindow() == window->getHandle(); });
    closeGameProgram(main);
  });
  ASSERT_EQ(covers.size(), 2u);
  ASSERT_EQ(before.size(), checkBoxes.size());
  ASSERT_EQ(after.size(), checkBoxes.size());
  for (std::size_t i = 0; i < checkBoxes.size(); ++i) EXPECT_TRUE(after[i] == before[i]) << "check box " << checkBoxes[i];
  for (const RecordedBox& box : boxes.boxes()) ADD_FAILURE() << box.text;
}
