// Where the game's dialogs open: a dialog centred over the window that opens it never covers the
// main window's caption or menu bar, however the player has moved that window, each reached as a
// player reaches it in the running game of the sample map.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "framework/app/application.h"
#include "platform/backend/compositor.h"
#include "platform/core/rect.h"
#include "platform/ui/desktop.h"
#include "platform/ui/window_manager.h"
#include "shell/main/game_resources.h"
#include "shell/main/main_window.h"
#include "tests/shell/panel/game_program.h"
#include "tests/support/game_script.h"
#include "tests/support/message_box_recorder.h"
#include "windows/common/picture_window.h"
#include "windows/products/product_edit_dialog.h"
#include "windows/products/product_list_dialog.h"
#include "windows/rules/rule_edit_dialog.h"
#include "windows/rules/rule_list_dialog.h"

namespace {

template <class Dialog>
bool isActive() {
  HWND active = GetActiveWindow();
  return active && dynamic_cast<Dialog*>(qkCWindow::fromHandle(active)) != nullptr;
}

// A list dialog of the file menu and the dialog its button opens over it.
struct ListAndEditor {
  const char* name;
  UINT menuCommand;
  std::function<bool()> listIsActive;
  int listButton;
  int listClose;
  std::function<bool()> editorIsActive;
};

struct Placement {
  std::string name;
  RECT editor{};
  RECT mainClient{};
  RECT list{};
};

RECT mainClientOnScreen(HWND main) {
  RECT client;
  GetClientRect(main, &client);
  POINT corner{0, 0};
  ClientToScreen(main, &corner);
  OffsetRect(&client, corner.x, corner.y);
  return client;
}

// The list dialogs of the file menu and the dialogs of their buttons.
std::vector<ListAndEditor> listsAndEditors() {
  return {{"rule_edit", ID_RULE_LIST, isActive<KRVCRuleListDialog>, KRVCRuleListDialog::kEdit, KRVCRuleListDialog::kClose,
           isActive<KRVCRuleEditDialog>},
          {"product_edit", ID_PRODUCT_EDIT, isActive<KRVCProductListDialog>, KRVCProductListDialog::kAction,
           KRVCProductListDialog::kClose, isActive<KRVCProductEditDialog>}};
}

// Runs the game on a desktop of that size; the player drags each list up to the top of the main
// window's client area (or leaves it where it opened) and opens the dialog of its button, which is
// seen and closed again.
std::vector<Placement> openEditorsOverLists(int desktopWidth, int desktopHeight, const char* picturePrefix, bool dragToTop) {
  const std::vector<ListAndEditor> cases = listsAndEditors();
  std::vector<Placement> seen;
  platform::ui::setDesktopSize(desktopWidth, desktopHeight);
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    startSampleGame(main);
    for (const ListAndEditor& c : cases) {
      runInLoop([window, &c] { PostMessageA(window->getHandle(), WM_COMMAND, c.menuCommand, 0); });
      runUntil(c.listIsActive);
      runInLoop([window, &c, dragToTop] {
        HWND list = GetActiveWindow();
        const RECT client = mainClientOnScreen(window->getHandle());
        if (dragToTop) SetWindowPos(list, nullptr, client.left, client.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        PostMessageA(list, WM_COMMAND, c.listButton, 0);
      });
      runUntil(c.editorIsActive);
      runInLoop([window, &c, &seen, picturePrefix] {
        HWND editor = GetActiveWindow();
        Placement p{c.name};
        GetWindowRect(editor, &p.editor);
        GetWindowRect(GetWindow(editor, GW_OWNER), &p.list);
        p.mainClient = mainClientOnScreen(window->getHandle());
        seen.push_back(p);
        platform::backend::writeDesktopPng(testPicturePath(std::string(picturePrefix) + c.name + ".png"));
        PostMessageA(editor, WM_CLOSE, 0, 0);
      });
      runUntil(c.listIsActive);
      runInLoop([&c] { PostMessageA(GetActiveWindow(), WM_COMMAND, c.listClose, 0); });
      runUntil([window] { return GetActiveWindow() == window->getHandle(); });
    }
    closeGameProgram(main);
  });
  platform::ui::setDesktopSize(1024, 768);
  return seen;
}

}  // namespace

// The dialog, larger than the list and centred on it, stays below the menu bar.
TEST(DialogPlacement, ADialogOpenedFromAListAtTheTopStaysBelowTheMenuBar) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDOK);
  const std::vector<Placement> seen = openEditorsOverLists(1024, 768, "placement_", true);
  ASSERT_EQ(seen.size(), listsAndEditors().size());
  for (const Placement& p : seen) {
    EXPECT_GE(p.editor.top, p.mainClient.top) << p.name << ": over the caption or menu bar";
    EXPECT_GE(p.editor.left, p.mainClient.left) << p.name;
    EXPECT_LE(p.editor.bottom, p.mainClient.bottom) << p.name << ": cut off at the bottom";
    EXPECT_LE(p.editor.right, p.mainClient.right) << p.name;
  }
  for (const RecordedBox& box : boxes.boxes()) ADD_FAILURE() << box.text;
}

// Where the main window's client area has room for it, the dialog opens centred over the list that
// opens it, wider and taller though it is than the list: it is not pushed into the list's corner.
TEST(DialogPlacement, ADialogLargerThanItsListOpensCentredOverIt) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDOK);
  const std::vector<Placement> seen = openEditorsOverLists(1024, 768, "placement_centred_", false);
  ASSERT_EQ(seen.size(), listsAndEditors().size());
  for (const Placement& p : seen) {
    ASSERT_GT(p.editor.right - p.editor.left, p.list.right - p.list.left) << p.name;
    ASSERT_GT(p.editor.bottom - p.editor.top, p.list.bottom - p.list.top) << p.name;
    // Centred over the list's client area: within the few pixels its frame and caption make.
    EXPECT_NEAR((p.editor.left + p.editor.right) / 2, (p.list.left + p.list.right) / 2, 4) << p.name;
    EXPECT_NEAR((p.editor.top + p.editor.bottom) / 2, (p.list.top + p.list.bottom) / 2, 16) << p.name;
    EXPECT_GE(p.editor.top, p.mainClient.top) << p.name;
    EXPECT_LE(p.editor.bottom, p.mainClient.bottom) << p.name;
  }
  for (const RecordedBox& box : boxes.boxes()) ADD_FAILURE() << box.text;
}

// On a small desktop a dialog taller than the main window's client area, though not than the
// desktop, keeps its OK and cancel buttons on the screen, reaching up over the menu bar only as far
// as its height needs.
TEST(DialogPlacement, OnASmallDesktopADialogKeepsItsButtonsOnTheScreen) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDOK);
  constexpr int kWidth = 800, kHeight = 640;
  const std::vector<Placement> seen = openEditorsOverLists(kWidth, kHeight, "placement_small_", true);
  ASSERT_EQ(seen.size(), listsAndEditors().size());
  for (const Placement& p : seen) {
    const int height = p.editor.bottom - p.editor.top;
    ASSERT_LE(height, kHeight) << p.name;
    EXPECT_LE(p.editor.bottom, kHeight) << p.name << ": its buttons are off the screen";
    EXPECT_GE(p.editor.top, std::min(p.mainClient.top, kHeight - height)) << p.name;
    EXPECT_GE(p.editor.left, p.mainClient.left) << p.name;
  }
  for (const RecordedBox& box : boxes.boxes()) ADD_FAILURE() << box.text;
}

// The floating windows of the menu open inside the main window's client area the first time, when
// no position of theirs is saved yet.
TEST(DialogPlacement, MenuWindowsFirstOpenInsideTheMainClientArea) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDOK);
  struct MenuWindow {
    const char* name;
    int child;
    UINT command;
  };
  const std::vector<MenuWindow> cases = {{"rule_info", KRVCChildRuleInfo, ID_RULE_INFO}};
  std::vector<Placement> seen;
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    startSampleGame(main);
    for (const MenuWindow& c : cases) {
      openThroughMenu(main, c.child, c.command);
      runUntil([window, &c] { return window->isChildOpen(static_cast<KRVCGameChild>(c.child)); });
      runInLoop([window, &c, &seen] {
        Placement p{c.name};
        GetWindowRect(window->getChild(static_cast<KRVCGameChild>(c.child))->getHandle(), &p.editor);
        p.mainClient = mainClientOnScreen(window->getHandle());
        seen.push_back(p);
        platform::backend::writeDesktopPng(testPicturePath(std::string("placement_") + c.name + ".png"));
        SendMessageA(window->getHandle(), WM_COMMAND, c.command, 0);
      });
    }
    closeGameProgram(main);
  });
  ASSERT_EQ(seen.size(), cases.size());
  for (const Placement& p : seen) {
    EXPECT_GE(p.editor.top, p.mainClient.top) << p.name << ": over the caption or menu bar";
    EXPECT_GE(p.editor.left, p.mainClient.left) << p.name;
  }
  for (const RecordedBox& box : boxes.boxes()) ADD_FAILURE() << box.text;
}

// The player drags a dialog of the menus up over the caption (a drag keeps only its bottom edge on
// the screen) and closes it; opened again, it comes back where it was left but below the menu bar.
TEST(DialogPlacement, ADialogLeftOverTheCaptionReopensBelowTheMenuBar) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDOK);
  struct MenuDialog {
    const char* name;
    UINT command;
  };
  const std::vector<MenuDialog> cases = {
      {"change_player", ID_CHANGE_PLAYER}, {"rule_list", ID_RULE_LIST}, {"product_read", ID_PRODUCT_READ}};
  std::vector<Placement> seen;
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    startSampleGame(main);
    auto dialogUp = [window] { return windowUpOverMain(window); };
    for (const MenuDialog& c : cases) {
      runInLoop([window, &c] { PostMessageA(window->getHandle(), WM_COMMAND, c.command, 0); });
      runUntil(dialogUp);
      runInLoop([window] {
        HWND dialog = GetActiveWindow();
        SetWindowPos(dialog, nullptr, mainClientOnScreen(window->getHandle()).left + 40, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        PostMessageA(dialog, WM_CLOSE, 0, 0);
      });
      runUntil([window] { return GetActiveWindow() == window->getHandle(); });
      runInLoop([window, &c] { PostMessageA(window->getHandle(), WM_COMMAND, c.command, 0); });
      runUntil(dialogUp);
      runInLoop([window, &c, &seen] {
        HWND dialog = GetActiveWindow();
        Placement p{c.name};
        GetWindowRect(dialog, &p.editor);
        p.mainClient = mainClientOnScreen(window->getHandle());
        seen.push_back(p);
        platform::backend::writeDesktopPng(testPicturePath(std::string("placement_reopened_") + c.name + ".png"));
        PostMessageA(dialog, WM_CLOSE, 0, 0);
      });
      runUntil([window] { return GetActiveWindow() == window->getHandle(); });
    }
    closeGameProgram(main);
  });
  ASSERT_EQ(seen.size(), cases.size());
  for (const Placement& p : seen) {
    EXPECT_GE(p.editor.top, p.mainClient.top) << p.name << ": over the caption or menu bar";
    // Only as far down as the menu bar asks: the rest of where it was left stands.
    EXPECT_EQ(p.editor.top, p.mainClient.top) << p.name;
    EXPECT_EQ(p.editor.left, p.mainClient.left + 40) << p.name;
  }
  for (const RecordedBox& box : boxes.boxes()) ADD_FAILURE() << box.text;
}
