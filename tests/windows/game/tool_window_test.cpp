// The tool window in a running game of the sample map: opened with the game, toggled from its menu
// item, its buttons following the main window's state, and the two control buttons.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <vector>

#include "framework/app/application.h"
#include "framework/base/ini_key.h"
#include "framework/control/skin/skin_button.h"
#include "platform/backend/compositor.h"
#include "platform/core/rect.h"
#include "platform/core/window.h"
#include "platform/gfx/surface.h"
#include "platform/ui/input.h"
#include "platform/ui/window_manager.h"
#include "shell/main/game_resources.h"
#include "shell/main/main_window.h"
#include "shell/main/shell_hooks.h"
#include "shell/panel/info_panel_window.h"
#include "tests/shell/panel/game_program.h"
#include "tests/support/game_script.h"
#include "tests/support/message_box_recorder.h"
#include "tests/windows/game/recorded_orders.h"
#include "windows/tool/tool_window.h"
#include "world/model/game.h"

namespace {

// Desktop colours at points given in a window's own coordinates, as the player sees them.
std::vector<std::uint32_t> desktopColours(HWND window, const std::vector<POINT>& points) {
  RECT r;
  GetWindowRect(window, &r);
  platform::gfx::Surface desktop(1, 1, platform::gfx::PixelFormat::Xrgb32);
  platform::backend::composeDesktop(desktop);
  std::vector<std::uint32_t> colours;
  for (POINT p : points) colours.push_back(desktop.getRgb(r.left + p.x, r.top + p.y));
  return colours;
}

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

// The drop shadow is a checker of black dots: between them, and in the corners beside the shadow's
// ends, the window beneath shows as it does with the palette hidden, over the panel where the
// player may drag the palette and over the map, also once the map has drawn itself anew under the
// shadow.
TEST(ToolWindow, ItsShadowIsDottedOverWhatLiesBeneath) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  // Window coordinates: dots of the right strip and of the bottom strip, and the gaps around them.
  const std::vector<POINT> dots{{128, 8}, {130, 8}, {129, 9}, {135, 167}, {8, 168}, {9, 169}, {134, 174}, {71, 171}};
  const std::vector<POINT> gaps{{129, 8}, {128, 9}, {131, 40}, {135, 166}, {9, 168}, {8, 169}, {101, 170},
                                {70, 171}, {130, 0}, {135, 7}, {0, 170}, {7, 175}};
  struct Look {
    std::vector<std::uint32_t> dots, gaps, gapsHidden;
  };
  Look overPanel, overMap, mapRedrawn;
  std::string picture;
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    startSampleGame(main);
    runUntil([window] { return window->isChildOpen(KRVCChildTool); });
    auto tool = [window] { return window->getChild(KRVCChildTool)->getHandle(); };
    // Each look takes two steps: the palette hidden lets the windows beneath repaint first.
    auto look = [&, tool](Look& into) {
      runInLoop([&into, &dots, &gaps, tool] {
        into.dots = desktopColours(tool(), dots);
        into.gaps = desktopColours(tool(), gaps);
        ShowWindow(tool(), SW_HIDE);
      });
      runInLoop([&into, &gaps, tool] {
        into.gapsHidden = desktopColours(tool(), gaps);
        ShowWindow(tool(), SW_SHOW);
      });
    };
    runInLoop([tool] { SetWindowPos(tool(), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER); });
    look(overPanel);
    runInLoop([window, tool] {
      RECT map;
      GetWindowRect(window->getMapWindow()->getHandle(), &map);
      // Centred on the map, where the wide view draws the land as well.
      POINT at{(map.left + map.right) / 2 - 68, (map.top + map.bottom) / 2 - 88};
      ScreenToClient(window->getHandle(), &at);
      SetWindowPos(tool(), nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    });
    look(overMap);
    // The wide view redraws the whole map, under the palette too.
    runInLoop([tool] { SendMessageA(tool(), WM_COMMAND, KRVCToolWindow::kWide, 0); });
    runInLoop([] {});
    look(mapRedrawn);
    runInLoop([&] {
      picture = testPicturePath("tool_window_shadow.png");
      platform::backend::writeDesktopPng(picture);
    });
    closeGameProgram(main);
  });
  for (const Look* seen : {&overPanel, &overMap, &mapRedrawn}) {
    ASSERT_EQ(seen->dots.size(), dots.size());
    EXPECT_EQ(seen->dots, std::vector<std::uint32_t>(dots.size(), 0u));
    EXPECT_EQ(seen->gaps, seen->gapsHidden);
    // Not black beneath: a solid band would not pass for a dotted one.
    for (std::uint32_t colour : seen->gapsHidden) EXPECT_NE(colour, 0u);
  }
  // What lies beneath changed, so the gaps show the map's new picture and not a kept one.
  EXPECT_NE(mapRedrawn.gapsHidden, overMap.gapsHidden);
  EXPECT_TRUE(std::filesystem::exists(picture));
  EXPECT_TRUE(boxes.boxes().empty());
}

// "All manual" and "all automatic" are orders: the troops change only when the minute applies them,
// as on every other machine. Handing a troop back drops its player's order to wait.
TEST(ToolWindow, ReleasingAllTroopsHandsWaitingTroopsToTheComputer) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  bool allManual = false, waitingReleased = false, movingKeepsOrder = false, noneManual = false;
  bool heldOnlyByOrders = false, releasedOnlyByOrders = false;
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    startSampleGame(main);
    runInLoop([&, window, game] {
      const int side = game->getLocalCountry();
      ASSERT_GE(side, 0);
      std::vector<int> troops;
      for (int i = 0; i < game->getTroopCount(side); ++i)
        if (game->getTroop(side, i).m_inUse) troops.push_back(i);
      ASSERT_GE(troops.size(), 2u);
      auto countManual = [&] {
        int n = 0;
        for (int i : troops) n += game->getTroop(side, i).hasFlag(KRVCTroop::ManualControl) ? 1 : 0;
        return n;
      };
      for (int i : troops) game->getTroop(side, i).clearManualControl();
      KRVCOrderRecorder hooks;
      game->setHooks(&hooks);
      KRVCToolWindow::holdAllTroops(*game);
      heldOnlyByOrders = countManual() == 0 && hooks.count(KRVCActionTroopControl) == static_cast<int>(troops.size());
      hooks.applyTo(*game);
      allManual = countManual() == static_cast<int>(troops.size());
      // One waits by the player's order, one moves by it.
      KRVCTroop& waiting = game->getTroop(side, troops[0]);
      waiting.m_command = KRVCTroopCommand();
      waiting.m_command.code = 1;
      waiting.m_command.flags = KRVCTroopCommand::Player;
      KRVCTroop& moving = game->getTroop(side, troops[1]);
      moving.m_command = KRVCTroopCommand();
      moving.m_command.code = 2;
      moving.m_command.flags = KRVCTroopCommand::Player;
      KRVCToolWindow::releaseAllTroops(*game);
      releasedOnlyByOrders = countManual() == static_cast<int>(troops.size()) && waiting.m_command.code == 1 &&
                             hooks.count(KRVCActionTroopControl) == static_cast<int>(troops.size()) &&
                             static_cast<int>(hooks.entries.size()) == static_cast<int>(troops.size());
      hooks.applyTo(*game);
      game->setHooks(&window->worldHooks());
      noneManual = countManual() == 0;
      waitingReleased = waiting.m_command.code == 0 && (waiting.m_command.flags & KRVCTroopCommand::Player) == 0;
      movingKeepsOrder = moving.m_command.code == 2;
    });
    closeGameProgram(main);
  });
  EXPECT_TRUE(heldOnlyByOrders);
  EXPECT_TRUE(allManual);
  EXPECT_TRUE(releasedOnlyByOrders);
  EXPECT_TRUE(noneManual);
  EXPECT_TRUE(waitingReleased);
  EXPECT_TRUE(movingKeepsOrder);
}

namespace {

// Hooks that count what the next-troop and next-building steps show.
class SelectionHooks : public KRVCWorldHooks {
 public:
  void showSelectedTroop(int, int, int, int) override { ++troops; }
  void showSelectedHex(int, int) override { ++hexes; }
  int troops = 0, hexes = 0;
};

}  // namespace

// A quick click on the next-troop or next-building button, released before the button has been
// painted pressed, still steps once to the next troop or building.
TEST(ToolWindow, AQuickClickOnTheNextButtonsStepsOnce) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  SelectionHooks hooks;
  int troops = -1, hexes = -1;
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    startSampleGame(main);
    runUntil([window] { return window->isChildOpen(KRVCChildTool); });
    for (int id : {KRVCToolWindow::kNextTroop, KRVCToolWindow::kNextBuilding})
      runInLoop([&, window, game, id] {
        game->setHooks(&hooks);
        RECT r;
        GetWindowRect(GetDlgItem(window->getChild(KRVCChildTool)->getHandle(), id), &r);
        platform::ui::injectClick(platform::ui::MouseButton::Left, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
      });
    runInLoop([] {});
    runInLoop([&, window, game] {
      troops = hooks.troops;
      hexes = hooks.hexes;
      game->setHooks(&window->worldHooks());
    });
    closeGameProgram(main);
  });
  EXPECT_EQ(troops, 1);
  EXPECT_EQ(hexes, 1);
}

namespace {

// The parts of the information panel, in screen coordinates: its mini-map box, each of its buttons
// (the mode, range and layer rows, the pause and side buttons) and its clock and status areas.
std::vector<RECT> panelParts(HWND panel) {
  std::vector<RECT> parts;
  auto onScreen = [panel](RECT r) {
    MapWindowPoints(panel, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  parts.push_back(onScreen(RECT{8, 8, 136, 136}));
  parts.push_back(onScreen(RECT{0, 196, KRVCGame::getPanelWidth(), 672}));
  for (HWND child = GetWindow(panel, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    RECT r;
    GetWindowRect(child, &r);
    parts.push_back(r);
  }
  return parts;
}

int overlappedParts(HWND tool, const std::vector<RECT>& parts) {
  RECT palette, common;
  GetWindowRect(tool, &palette);
  int overlapped = 0;
  for (const RECT& part : parts) overlapped += IntersectRect(&common, &palette, &part) ? 1 : 0;
  return overlapped;
}

}  // namespace

// The palette opens where it hides nothing of the information panel: beside it when it has no
// placement yet or its kept placement lies over the panel, where the player left it otherwise.
TEST(ToolWindow, OpensWhereItHidesNothingOfTheInformationPanel) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  struct Case {
    const char* name;
    POINT kept;       // the placement kept from an earlier opening (client coordinates); -1 none
    bool keptPlace;   // it opens there
  };
  const Case cases[] = {{"first opening", {-1, -1}, false},
                        {"kept over the mini-map", {0, 0}, false},
                        {"kept over the status areas", {100, 400}, false},
                        {"kept over the map", {500, 200}, true}};
  struct Seen {
    int overlapped = -1, parts = 0;
    POINT at{-1, -1};
  };
  std::vector<Seen> seen(std::size(cases));
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    startSampleGame(main);
    runUntil([window] { return window->isChildOpen(KRVCChildTool); });
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      const Case c = cases[i];
      if (c.kept.x >= 0) {
        runInLoop([window] { SendMessageA(window->getHandle(), WM_COMMAND, ID_TOOL, 0); });
        runInLoop([window, c] {
          // Closing kept where it stood; the kept placement is now the case's.
          qkCIniKey{"WindowInfo", "KRVC_TOOLWINDOW_CNAMEWindowPosLeft"}.writeInt(c.kept.x);
          qkCIniKey{"WindowInfo", "KRVC_TOOLWINDOW_CNAMEWindowPosTop"}.writeInt(c.kept.y);
          SendMessageA(window->getHandle(), WM_COMMAND, ID_TOOL, 0);
        });
      }
      runInLoop([&, window, i] {
        const HWND tool = window->getChild(KRVCChildTool)->getHandle();
        const std::vector<RECT> parts = panelParts(window->getPanel()->getHandle());
        seen[i].parts = static_cast<int>(parts.size());
        seen[i].overlapped = overlappedParts(tool, parts);
        RECT r;
        GetWindowRect(tool, &r);
        seen[i].at = POINT{r.left, r.top};
        ScreenToClient(window->getHandle(), &seen[i].at);
        if (i == 0) platform::backend::writeDesktopPng(testPicturePath("tool_window_beside_panel.png"));
      });
    }
    closeGameProgram(main);
  });
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    // The box, the two areas and at least the 28 buttons.
    EXPECT_GE(seen[i].parts, 2 + 28);
    EXPECT_EQ(seen[i].overlapped, 0);
    if (cases[i].keptPlace) {
      EXPECT_EQ(seen[i].at.x, cases[i].kept.x);
      EXPECT_EQ(seen[i].at.y, cases[i].kept.y);
    } else {
      EXPECT_EQ(seen[i].at.x, KRVCGame::getPanelWidth());
      if (cases[i].kept.y >= 0) {
        EXPECT_EQ(seen[i].at.y, cases[i].kept.y);
      }
    }
  }
  EXPECT_TRUE(boxes.boxes().empty());
}
