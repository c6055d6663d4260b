// The tool window in a running game of the sample map: opened with the game, toggled from its menu
// item, its buttons following the main window's state, and the two control buttons.
#include <gtest/gtest.h>

#include <filesystem>

#include "framework/app/application.h"
#include "framework/control/skin/skin_button.h"
#include "platform/backend/compositor.h"
#include "platform/ui/window_manager.h"
#include "shell/main/game_resources.h"
#include "shell/main/main_window.h"
#include "shell/main/shell_hooks.h"
#include "tests/shell/panel/game_program.h"
#include "tests/support/game_script.h"
#include "tests/support/message_box_recorder.h"
#include "windows/tool/tool_window.h"
#include "world/model/game.h"

namespace {

// Hooks that record the orders handed to the engine instead of passing them on.
class RecordingHooks : public KRVCWorldHooks {
 public:
  bool submitTroopCommand(int side, int troop, const KRVCTroopCommand& order) override {
    orders.push_back({side, troop, order.code, (order.flags & KRVCTroopCommand::Player) != 0});
    return true;
  }
  struct Order {
    int side, troop, code;
    bool player;
  };
  std::vector<Order> orders;
};

bool isLatched(qkCWindow* window, int id) {
  auto* button = dynamic_cast<qkCSkinButton*>(qkCWindow::fromHandle(GetDlgItem(window->getHandle(), id)));
  return button != nullptr && button->m_bLatched != 0;
}

}  // namespace

TEST(ToolWindow, OpensWithTheGameFollowsTheViewAndTogglesItsWindows) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  bool openAtStart = false, zoomLatched = false, wideAfterToggle = false, wideDisabled = false, hexFrameFollows = false;
  bool weaponListLatched = false, weaponListOpen = false, closedByMenu = false, reopenedByMenu = false;
  bool historyEnabled = false;
  std::string picture;
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    startSampleGame(main);
    runUntil([window] { return window->isChildOpen(KRVCChildTool); });
    runInLoop([&, window, game] {
      qkCWindow* tool = window->getChild(KRVCChildTool);
      openAtStart = dynamic_cast<KRVCToolWindow*>(tool) != nullptr;
      zoomLatched = isLatched(tool, KRVCToolWindow::kZoom) && !isLatched(tool, KRVCToolWindow::kWide);
      // The history button is there to be used (the history window's own test presses it).
      historyEnabled = IsWindowEnabled(GetDlgItem(tool->getHandle(), KRVCToolWindow::kHistory)) != FALSE;
      picture = testPicturePath("tool_window.png");
      platform::backend::writeDesktopPng(picture);
      SendMessageA(tool->getHandle(), WM_COMMAND, KRVCToolWindow::kWide, 0);
      SendMessageA(tool->getHandle(), WM_COMMAND, KRVCToolWindow::kHexFrame, 0);
      SendMessageA(tool->getHandle(), WM_COMMAND, KRVCToolWindow::kWeaponList, 0);
    });
    runInLoop([&, window, game] {
      qkCWindow* tool = window->getChild(KRVCChildTool);
      wideAfterToggle = game->getZoom() != 0 && isLatched(tool, KRVCToolWindow::kWide);
      wideDisabled = !IsWindowEnabled(GetDlgItem(tool->getHandle(), KRVCToolWindow::kWide));
      hexFrameFollows = isLatched(tool, KRVCToolWindow::kHexFrame) == (game->getViewSwitch(KRVCGame::ViewHexFrame) == 1);
      weaponListOpen = window->isChildOpen(KRVCChildWeaponList);
      weaponListLatched = isLatched(tool, KRVCToolWindow::kWeaponList);
      // The window menu's tool item closes it and opens it again.
      SendMessageA(window->getHandle(), WM_COMMAND, ID_TOOL, 0);
    });
    runInLoop([&, window] {
      closedByMenu = !window->isChildOpen(KRVCChildTool);
      SendMessageA(window->getHandle(), WM_COMMAND, ID_TOOL, 0);
    });
    runInLoop([&, window] { reopenedByMenu = window->isChildOpen(KRVCChildTool); });
    closeGameProgram(main);
  });
  EXPECT_TRUE(openAtStart);
  EXPECT_TRUE(zoomLatched);
  EXPECT_TRUE(historyEnabled);
  EXPECT_TRUE(wideAfterToggle);
  EXPECT_TRUE(wideDisabled);
  EXPECT_TRUE(hexFrameFollows);
  EXPECT_TRUE(weaponListOpen);
  EXPECT_TRUE(weaponListLatched);
  EXPECT_TRUE(closedByMenu);
  EXPECT_TRUE(reopenedByMenu);
  EXPECT_TRUE(std::filesystem::exists(picture));
  EXPECT_TRUE(boxes.boxes().empty());
}

TEST(ToolWindow, ReleasingAllTroopsHandsWaitingTroopsToTheComputer) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  bool allManual = false, waitingReleased = false, movingKeepsOrder = false, noneManual = false;
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCGame* game = &main.world();
    startSampleGame(main);
    runInLoop([&, game] {
      const int side = game->getLocalCountry();
      ASSERT_GE(side, 0);
      KRVCToolWindow::holdAllTroops(*game);
      allManual = true;
      std::vector<int> troops;
      for (int i = 0; i < game->getTroopCount(side); ++i)
        if (game->getTroop(side, i).m_inUse) {
          allManual = allManual && game->getTroop(side, i).hasFlag(KRVCTroop::ManualControl);
          troops.push_back(i);
        }
      ASSERT_GE(troops.size(), 2u);
      // One waits by the player's order, one moves by it.
      KRVCTroop& waiting = game->getTroop(side, troops[0]);
      waiting.m_command = KRVCTroopCommand();
      waiting.m_command.code = 1;
      waiting.m_command.flags = KRVCTroopCommand::Player;
      KRVCTroop& moving = game->getTroop(side, troops[1]);
      moving.m_command = KRVCTroopCommand();
      moving.m_command.code = 2;
      moving.m_command.flags = KRVCTroopCommand::Player;
      RecordingHooks hooks;
      game->setHooks(&hooks);
      KRVCToolWindow::releaseAllTroops(*game);
      game->setHooks(&main.worldHooks());
      noneManual = true;
      for (int i : troops) noneManual = noneManual && !game->getTroop(side, i).hasFlag(KRVCTroop::ManualControl);
      waitingReleased = hooks.orders.size() == 1 && hooks.orders[0].troop == troops[0] && hooks.orders[0].code == 0 &&
                        !hooks.orders[0].player;
      movingKeepsOrder = moving.m_command.code == 2;
    });
    closeGameProgram(main);
  });
  EXPECT_TRUE(allManual);
  EXPECT_TRUE(noneManual);
  EXPECT_TRUE(waitingReleased);
  EXPECT_TRUE(movingKeepsOrder);
}
