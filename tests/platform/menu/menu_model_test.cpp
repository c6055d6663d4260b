/*
 * Tests the menu functions as a plain data model, with no window and no message loop. Menus are
 * built by appending items or from a registered template, then read back by position, by command
 * id and by handle. Many checks change an item through one route and read it through another, to
 * show that both reach the same item.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "platform/ui/menu.h"

namespace {

TEST(MenuModel, ItemsByPositionAndByCommandReachIntoPopups) {
  HMENU popup = CreatePopupMenu();
  AppendMenuA(popup, MF_STRING, 11, "一");
  AppendMenuA(popup, MF_STRING, 12, "二");
  HMENU bar = CreateMenu();
  // With MF_POPUP the id argument carries the submenu's handle, and the bar owns that submenu from
  // here on.
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), "数(&N)");
  AppendMenuA(bar, MF_STRING, 20, "単独");

  EXPECT_EQ(GetMenuItemCount(bar), 2);
  EXPECT_EQ(GetMenuItemID(bar, 0), 0xFFFFFFFFu) << "a popup has no command id";
  EXPECT_EQ(GetMenuItemID(bar, 1), 20u);
  EXPECT_EQ(GetMenuItemID(bar, 5), 0xFFFFFFFFu);
  EXPECT_EQ(GetSubMenu(bar, 0), popup);
  // For a popup item the high byte of the state is its item count: two items give 2 << 8, so the
  // whole value is 0x210.
  EXPECT_EQ(GetMenuState(bar, 0, MF_BYPOSITION), MF_POPUP | (2u << 8));

  // By command the search enters the popup; the previous state comes back.
  EXPECT_EQ(EnableMenuItem(bar, 12, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
  // The return value is the state before the call, so this one reports the grey set just above; an
  // unknown id gives -1.
  EXPECT_EQ(EnableMenuItem(bar, 12, MF_BYCOMMAND | MF_ENABLED), static_cast<BOOL>(MF_GRAYED));
  EXPECT_EQ(EnableMenuItem(bar, 99, MF_BYCOMMAND | MF_GRAYED), -1);
  EXPECT_EQ(EnableMenuItem(popup, 0, MF_BYPOSITION | MF_DISABLED), MF_ENABLED);
  EXPECT_EQ(GetMenuState(bar, 11, MF_BYCOMMAND) & (MF_DISABLED | MF_GRAYED), MF_DISABLED);

  // 15 goes in at position 1 and pushes 12 to position 2. Deleting 15 by command through the bar
  // brings 12 back to position 1.
  InsertMenuA(popup, 1, MF_BYPOSITION | MF_STRING, 15, "間");
  EXPECT_EQ(GetMenuItemID(popup, 1), 15u);
  EXPECT_TRUE(DeleteMenu(bar, 15, MF_BYCOMMAND));
  EXPECT_EQ(GetMenuItemID(popup, 1), 12u);
  EXPECT_TRUE(DeleteMenu(bar, 0, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(popup)) << "DeleteMenu destroys the popup it takes out";
  EXPECT_TRUE(DestroyMenu(bar));
  EXPECT_FALSE(IsMenu(bar));
  EXPECT_EQ(GetMenuItemCount(bar), -1);
}

TEST(MenuModel, CheckStateThroughItemInfoAndCheckMenuItem) {
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, 7, "速い");
  MENUITEMINFOA info;
  info.fMask = MIIM_STATE;
  info.fState = MFS_CHECKED;
  ASSERT_TRUE(SetMenuItemInfoA(menu, 7, FALSE, &info));
  // Returns the earlier state, which proves that the check set through SetMenuItemInfoA is the one
  // CheckMenuItem sees.
  EXPECT_EQ(CheckMenuItem(menu, 7, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
  MENUITEMINFOA read;
  read.fMask = MIIM_STATE | MIIM_ID | MIIM_STRING;
  char text[3];
  read.dwTypeData = text;
  // cch counts the terminating NUL, so 3 leaves two bytes for text.
  read.cch = sizeof text;
  ASSERT_TRUE(GetMenuItemInfoA(menu, 0, TRUE, &read));
  EXPECT_EQ(read.fState & MFS_CHECKED, 0u);
  EXPECT_EQ(read.wID, 7u);
  // A two-byte character is never cut in half: "速" does not fit with "い" in 2 bytes + NUL.
  EXPECT_EQ(std::strlen(text), 2u);
  EXPECT_FALSE(GetMenuItemInfoA(menu, 9, FALSE, &read));
  DestroyMenu(menu);
}

TEST(MenuModel, ResourcesBuildBarsAndUnknownNamesFail) {
  // The empty entry becomes a separator. The name is registered in capitals and loaded in small
  // letters, so the lookup has to ignore case.
  platform::ui::registerMenuTemplate("MAINMENU", {{"ファイル(&F)", 0, 0, {{"開く", 1, MF_GRAYED, {}}, {}, {"閉じる", 2, 0, {}}}}});
  HMENU bar = LoadMenuA(nullptr, "mainmenu");
  ASSERT_NE(bar, nullptr);
  HMENU file = GetSubMenu(bar, 0);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(GetMenuItemCount(file), 3);
  EXPECT_EQ(GetMenuState(file, 1, MF_BYPOSITION) & MF_SEPARATOR, MF_SEPARATOR);
  // The same number 1 means the separator by position but "開く" by command.
  EXPECT_EQ(GetMenuState(file, 1, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
  EXPECT_EQ(LoadMenuA(nullptr, MAKEINTRESOURCEA(4321)), nullptr);
  DestroyMenu(bar);
}

TEST(MenuModel, BadHandlesAreRefused) {
  HMENU bogus = reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(0x7777));
  EXPECT_FALSE(AppendMenuA(bogus, MF_STRING, 1, "x"));
  EXPECT_FALSE(AppendMenuA(CreatePopupMenu(), MF_POPUP, reinterpret_cast<UINT_PTR>(bogus), "x"));
  EXPECT_EQ(GetSubMenu(bogus, 0), nullptr);
  EXPECT_FALSE(DestroyMenu(bogus));
  // Has to fail before entering a menu loop, since nothing here would close the menu.
  EXPECT_FALSE(TrackPopupMenu(bogus, 0, 0, 0, 0, nullptr, nullptr));
}

}  // namespace
