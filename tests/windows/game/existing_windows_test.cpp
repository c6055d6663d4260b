// The game's information menu opens every window this build has, each a second time closes it;
// a window closing itself from its own button is closed by a posted request, after its handler.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "framework/app/application.h"
#include "platform/backend/compositor.h"
#include "platform/ui/input.h"
#include "platform/ui/window_manager.h"
#include "shell/main/game_resources.h"
#include "shell/main/main_window.h"
#include "tests/shell/panel/game_program.h"
#include "tests/support/game_script.h"
#include "tests/support/message_box_recorder.h"
#include "windows/common/window_context.h"
#include "windows/rules/rule_panel.h"
#include "world/model/game.h"

TEST(GameMenus, EveryInformationItemOpensAndClosesItsWindow) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  struct Item {
    UINT command;
    KRVCGameChild child;
    const char* picture;
    bool opened = false, closed = false, onTop = false;
    int clientWidth = 0, tableWidth = 0;
  };
  std::vector<Item> items = {{ID_WEAPON_LIST, KRVCChildWeaponList, "menu_weapon_list.png"},
                             {ID_LAND_INFO, KRVCChildLandInfo, "menu_land_info.png"},
                             {ID_LAND_MOVE, KRVCChildLandMove, "menu_land_move.png"},
                             {ID_LAND_AVOID, KRVCChildLandAvoid, "menu_land_avoid.png"},
                             {ID_LAND_TRANSPORT, KRVCChildLandTransport, "menu_land_transport.png"},
                             {ID_RULE_INFO, KRVCChildRuleInfo, "menu_rule_info.png"}};
  bool openAfterOwnButton = false, closedAfterPost = false;
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    startSampleGame(main);
    for (Item& item : items) {
      Item* i = &item;
      runInLoop([window, i] {
        if (window->isChildOpen(i->child)) SendMessageA(window->getHandle(), WM_COMMAND, i->command, 0);
      });
      runInLoop([window, i] { SendMessageA(window->getHandle(), WM_COMMAND, i->command, 0); });
      runInLoop([window, i] {
        i->opened = window->isChildOpen(i->child);
        // It comes up above the map and the panel: the middle of its caption shows it.
        if (i->opened) {
          HWND opened = window->getChild(i->child)->getHandle();
          RECT r;
          GetWindowRect(opened, &r);
          HWND there = WindowFromPoint(POINT{(r.left + r.right) / 2, r.top + 8});
          while (there && there != opened) there = GetParent(there);
          i->onTop = there == opened;
          RECT client;
          GetClientRect(opened, &client);
          i->clientWidth = client.right;
          i->tableWidth = 64 + 20 * static_cast<int>(getWindowContext().lands().size());
        }
        platform::backend::writeDesktopPng(testPicturePath(i->picture));
        SendMessageA(window->getHandle(), WM_COMMAND, i->command, 0);
      });
      runInLoop([window, i] { i->closed = !window->isChildOpen(i->child); });
    }
    // The rule window's own OK: the window is still there when its handler returns.
    runInLoop([window] { SendMessageA(window->getHandle(), WM_COMMAND, ID_RULE_INFO, 0); });
    runInLoop([&, window] {
      qkCWindow* rules = window->getChild(KRVCChildRuleInfo);
      ASSERT_NE(rules, nullptr);
      SendMessageA(rules->getHandle(), WM_COMMAND, KRVC_RULE_OK, 0);
      openAfterOwnButton = window->isChildOpen(KRVCChildRuleInfo);
    });
    runInLoop([&, window] { closedAfterPost = !window->isChildOpen(KRVCChildRuleInfo); });
    closeGameProgram(main);
  });
  for (const Item& item : items) {
    EXPECT_TRUE(item.opened) << item.picture;
    EXPECT_TRUE(item.closed) << item.picture;
    EXPECT_TRUE(item.onTop) << item.picture;
    EXPECT_TRUE(std::filesystem::exists(testPicturePath(item.picture))) << item.picture;
    // The column tables open no wider than their terrain columns beside the row names: nothing
    // unpainted past the last column.
    if (item.child == KRVCChildLandMove || item.child == KRVCChildLandAvoid || item.child == KRVCChildLandTransport) {
      EXPECT_LE(item.clientWidth, item.tableWidth) << item.picture;
    }
  }
  EXPECT_TRUE(openAfterOwnButton);
  EXPECT_TRUE(closedAfterPost);
}

// The player drags the terrain information window's bottom border with the mouse: the window
// keeps whole 18-pixel rows below its 20-pixel header.
TEST(GameMenus, DraggingTheTerrainListBorderKeepsWholeRows) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  int before = -1, after = -1;
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    startSampleGame(main);
    openThroughMenu(main, KRVCChildLandInfo, ID_LAND_INFO);
    runInLoop([window, &before] {
      HWND land = window->getChild(KRVCChildLandInfo)->getHandle();
      RECT client, r;
      GetClientRect(land, &client);
      before = client.bottom;
      GetWindowRect(land, &r);
      const int x = (r.left + r.right) / 2, y = r.bottom - 2;
      platform::ui::injectMouseMove(x, y);
      platform::ui::injectMouseButton(platform::ui::MouseButton::Left, true, x, y);
      platform::ui::injectMouseMove(x, y + 20);
      platform::ui::injectMouseMove(x, y + 47);
      platform::ui::injectMouseButton(platform::ui::MouseButton::Left, false, x, y + 47);
    });
    auto tries = std::make_shared<int>(0);
    runUntil([window, before, tries] {
      RECT client;
      GetClientRect(window->getChild(KRVCChildLandInfo)->getHandle(), &client);
      return client.bottom != before || ++*tries > 250;
    });
    runInLoop([window, &after] {
      RECT client;
      GetClientRect(window->getChild(KRVCChildLandInfo)->getHandle(), &client);
      after = client.bottom;
      platform::backend::writeDesktopPng(testPicturePath("land_info_dragged.png"));
    });
    closeGameProgram(main);
  });
  EXPECT_GT(after, before);
  EXPECT_EQ((after - 20) % 18, 0) << after;
}
