// The information panel: its geometry and value colours, and the panel of a running game of the
// sample map driven through the program (reset, buttons, troop and hex status, the order line).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "framework/app/application.h"
#include "framework/control/skin/skin_button.h"
#include "platform/backend/compositor.h"
#include "platform/core/paint.h"
#include "platform/core/paths.h"
#include "platform/ui/window_manager.h"
#include "shell/main/game_resources.h"
#include "shell/main/main_window.h"
#include "shell/main/window_messages.h"
#include "shell/panel/info_panel_window.h"
#include "shell/panel/panel_texts.h"
#include "tests/shell/panel/game_program.h"
#include "tests/support/game_script.h"
#include "tests/support/message_box_recorder.h"
#include "windows/common/text_cells.h"
#include "windows/troops/troop_info_dialog.h"
#include "world/data/names.h"
#include "world/model/game.h"

namespace {

bool isPressed(HWND panel, int id) {
  auto* button = dynamic_cast<qkCSkinButton*>(qkCWindow::fromHandle(GetDlgItem(panel, id)));
  return button != nullptr && button->m_bLatched != 0;
}

// The first troop in use of a side's list that stands on the map.
int firstTroop(const KRVCGame& game, int side) {
  for (int i = 0; i < game.getTroopCount(side); ++i)
    if (game.getTroop(side, i).m_inUse && game.getTroop(side, i).getAliveState() == 1) return i;
  return -1;
}

}  // namespace

TEST(InfoPanelGeometry, TheMiniMapIsCentredInItsBoxAtOneOrTwoPixelsPerHex) {
  struct Case {
    int width, height, pixels, x, y;
  } cases[] = {{64, 64, 2, 8, 8}, {65, 40, 1, 39, 52}, {40, 64, 2, 32, 8}, {128, 128, 1, 8, 8}};
  for (const Case& c : cases) {
    int pixels, x, y;
    KRVCInfoPanelWindow::miniMapLayout(c.width, c.height, pixels, x, y);
    EXPECT_EQ(pixels, c.pixels) << c.width << "x" << c.height;
    EXPECT_EQ(x, c.x) << c.width << "x" << c.height;
    EXPECT_EQ(y, c.y) << c.width << "x" << c.height;
  }
}

TEST(InfoPanelGeometry, ADraggedFrameStaysInsideTheMap) {
  // A 64 x 64 map at 2 pixels per hex from (8, 8); a view of 20 x 15 hexes.
  struct Case {
    int x, y, col, row;
  } cases[] = {{8, 8, 0, 0}, {72, 72, 22, 25}, {135, 135, 44, 49}, {300, 300, 44, 49}, {-50, 40, 0, 9}};
  for (const Case& c : cases) {
    int col, row;
    KRVCInfoPanelWindow::proposeOrigin(c.x, c.y, 8, 8, 2, 20, 15, 64, 64, col, row);
    EXPECT_EQ(col, c.col) << c.x << "," << c.y;
    EXPECT_EQ(row, c.row) << c.x << "," << c.y;
  }
}

TEST(InfoPanelTexts, ValuesTurnOrangeAtHalfAndRedAtAQuarter) {
  struct Case {
    int value, maximum;
    COLORREF colour;
  } cases[] = {{2, 8, KRVC_RED}, {4, 8, KRVC_ORANGE}, {5, 8, KRVC_WHITE}, {50, 100, KRVC_ORANGE}, {25, 100, KRVC_RED}, {0, 0, KRVC_RED}};
  for (const Case& c : cases) EXPECT_EQ(statusColour(c.value, c.maximum), c.colour) << c.value << "/" << c.maximum;
}

TEST(InfoPanel, TheRunningGameOfTheSampleMapFillsThePanel) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  bool panelMade = false, buttonsBeforeGame = true;
  bool modesAfterReset = false, pausePressed = false, ownSideShown = false, resumed = false, pausedAgain = false;
  int shownList = -2, shownAfterHiddenEnemy = -2;
  std::string pictures[2];
  std::string planned, underWay;
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    runUntil(skipOpening(window));
    runInLoop([&, window] {
      auto* panel = dynamic_cast<KRVCInfoPanelWindow*>(window->getPanel());
      panelMade = panel != nullptr;
      if (!panel) return;
      // Before the first game every button is disabled and the side buttons are hidden.
      for (int id : {1000, 1004, 1014, 1028})
        if (IsWindowEnabled(GetDlgItem(panel->getHandle(), id))) buttonsBeforeGame = false;
      if (IsWindowVisible(GetDlgItem(panel->getHandle(), 1020))) buttonsBeforeGame = false;
    });
    startSampleGame(main);
    runInLoop([&, window, game] {
      auto* panel = dynamic_cast<KRVCInfoPanelWindow*>(window->getPanel());
      ASSERT_NE(panel, nullptr);
      HWND h = panel->getHandle();
      modesAfterReset = isPressed(h, 1000) && !isPressed(h, 1001) && IsWindowEnabled(GetDlgItem(h, 1002));
      pausePressed = isPressed(h, 1028);
      const int local = game->getLocalCountry();
      ownSideShown = local >= 0 && IsWindowVisible(GetDlgItem(h, 1020 + local)) && isPressed(h, 1020 + local);
      const int troop = firstTroop(*game, local);
      ASSERT_GE(troop, 0);
      const KRVCTroop& t = game->getTroop(local, troop);
      window->showPanelTroop(local, troop);
      window->showPanelHex(t.m_col, t.m_row);
      window->showPanelTerrainDefence(1);
      // Mode 1 of the mini-map.
      SendMessageA(h, WM_COMMAND, 1001, 0);
    });
    runInLoop([&, window, game] {
      auto* panel = dynamic_cast<KRVCInfoPanelWindow*>(window->getPanel());
      int troop;
      panel->getShownTroop(shownList, troop);
      pictures[0] = testPicturePath("panel_troop_and_hex.png");
      platform::backend::writeDesktopPng(pictures[0]);
      // The pause button resumes the clock that stands after the first minute, then pauses it.
      SendMessageA(panel->getHandle(), WM_COMMAND, 1028, 0);
    });
    runUntil([game] { return !game->isCommandPaused(); });
    runInLoop([&, window, game] {
      resumed = true;
      SendMessageA(window->getPanel()->getHandle(), WM_COMMAND, 1028, 0);
    });
    runUntil([game] { return game->isCommandPaused(); });
    // The step below gives a troop of the game an order for a moment: the computer players' pass
    // of the paused minute, which thinks for every side, must not meet it.
    runUntil([game, window] { return window->isWaitingForLocalCountry() && computerPlayersRest(window); });
    runInLoop([&, window, game] {
      pausedAgain = isPressed(window->getPanel()->getHandle(), 1028);
      // An enemy troop the local side cannot see leaves the troop area empty.
      const int local = game->getLocalCountry();
      const int viewer = game->getGameStatus().m_viewerMask;
      for (int side = 0; side < 8 && shownAfterHiddenEnemy == -2; ++side) {
        if (side == local || (viewer >> side & 1)) continue;
        for (int i = 0; i < game->getTroopCount(side); ++i)
          if (game->getTroop(side, i).m_inUse && !game->isTroopVisibleToMask(viewer, side, i)) {
            auto* panel = dynamic_cast<KRVCInfoPanelWindow*>(window->getPanel());
            panel->showTroop(side, i);
            int index;
            panel->getShownTroop(shownAfterHiddenEnemy, index);
            break;
          }
      }
      // The order line of a troop sent to occupy: the duration still needed on the way, the
      // countdown once it is there.
      const int troop = firstTroop(*game, local);
      KRVCTroop copy = game->getTroop(local, troop);
      const KRVCWeapon& weapon = game->getGameTables()->weapons[copy.m_weapon];
      copy.m_command = KRVCTroopCommand();
      copy.m_command.code = 10;
      copy.m_nextCol = 5;
      copy.m_countdown = 0;
      planned = describeTroopOrder(copy, weapon).text;
      copy.m_nextCol = 0;
      copy.m_countdown = 2;
      underWay = describeTroopOrder(copy, weapon).text;
      // The troop's order shown in the panel: the game's own troop, given the occupation order.
      KRVCTroop& real = game->getTroop(local, troop);
      const KRVCTroopCommand saved = real.m_command;
      real.m_command = copy.m_command;
      real.m_command.targetCol = real.m_col;
      real.m_command.targetRow = real.m_row;
      auto* panel = dynamic_cast<KRVCInfoPanelWindow*>(window->getPanel());
      panel->showTroop(local, troop);
      UpdateWindow(panel->getHandle());
      pictures[1] = testPicturePath("panel_order_line.png");
      platform::backend::writeWindowPng(panel->getHandle(), pictures[1]);
      real.m_command = saved;
    });
    closeGameProgram(main);
  });
  EXPECT_TRUE(panelMade);
  EXPECT_TRUE(buttonsBeforeGame);
  EXPECT_TRUE(modesAfterReset);
  EXPECT_TRUE(pausePressed);
  EXPECT_TRUE(ownSideShown);
  EXPECT_GE(shownList, 0);
  EXPECT_TRUE(resumed);
  EXPECT_TRUE(pausedAgain);
  if (shownAfterHiddenEnemy != -2) { EXPECT_EQ(shownAfterHiddenEnemy, -1); }
  const std::string name = getActionName(10);
  EXPECT_EQ(planned.rfind(name, 0), 0u) << planned;
  EXPECT_NE(planned.find("要:"), std::string::npos) << planned;
  EXPECT_EQ(underWay.rfind(name + "中", 0), 0u) << underWay;
  EXPECT_NE(underWay.find("残: 2カウント"), std::string::npos) << underWay;
  for (const std::string& png : pictures) EXPECT_TRUE(std::filesystem::exists(png)) << png;
  EXPECT_TRUE(boxes.boxes().empty());
}

namespace {

// What the screen shows of the panel's day and time.
std::vector<COLORREF> clockPixels(HWND panel) {
  HDC dc = GetDC(panel);
  std::vector<COLORREF> pixels;
  for (int y = 196; y < 208; ++y)
    for (int x = 48; x < 126; ++x) pixels.push_back(GetPixel(dc, x, y));
  ReleaseDC(panel, dc);
  return pixels;
}

}  // namespace

// A fuel of four digits (a ship's) shows whole in the troop area: in the cell sized for three it
// lost its last digit, and 2000 read 200.
TEST(InfoPanel, AFuelOfFourDigitsShowsWhole) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  int leadingDigit = -1, local = -1, troop = -1;
  std::uint16_t saved = 0;
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    startSampleGame(main);
    runInLoop([&, window, game] {
      local = game->getLocalCountry();
      troop = firstTroop(*game, local);
      ASSERT_GE(troop, 0);
      KRVCTroop& t = game->getTroop(local, troop);
      saved = t.m_fuel;
      t.m_fuel = 2000;
      window->showPanelTroop(local, troop);
    });
    runInLoop([&, window] {
      if (troop < 0) return;
      HWND panel = window->getPanel()->getHandle();
      UpdateWindow(panel);
      platform::backend::writeWindowPng(panel, testPicturePath("panel_fuel_four_digits.png"));
      // The fuel's cell is x 108-126 on the row 340-352; a fourth digit stands left of it.
      HDC dc = GetDC(panel);
      leadingDigit = 0;
      for (int y = 340; y < 352; ++y)
        for (int x = 101; x < 108; ++x) {
          const COLORREF c = GetPixel(dc, x, y);
          if (GetRValue(c) > 200 && GetGValue(c) > 200 && GetBValue(c) > 200) ++leadingDigit;
        }
      ReleaseDC(panel, dc);
    });
    runInLoop([&, window, game] {
      if (troop < 0) return;
      game->getTroop(local, troop).m_fuel = saved;
      window->showPanelTroop(local, troop);
    });
    closeGameProgram(main);
  });
  EXPECT_GT(leadingDigit, 0) << "the fuel's first digit is not shown";
  EXPECT_TRUE(boxes.boxes().empty());
}

// The clock on the screen follows the minutes the game plays, by the game's own refreshes alone.
TEST(InfoPanel, TheClockOnTheScreenFollowsTheGame) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  int minuteBefore = -1, minuteAfter = -1;
  std::vector<COLORREF> before, after;
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    startSampleGame(main);
    runInLoop([&, window, game] {
      HWND panel = window->getPanel()->getHandle();
      minuteBefore = game->getGameStatus().m_clock;
      before = clockPixels(panel);
      SendMessageA(panel, WM_COMMAND, 1028, 0);
    });
    runUntil([&, game] { return game->getGameStatus().m_clock >= minuteBefore + 2; });
    runInLoop([window] { SendMessageA(window->getPanel()->getHandle(), WM_COMMAND, 1028, 0); });
    runUntil([game, window] { return game->isCommandPaused() && window->isWaitingForLocalCountry(); });
    runInLoop([] {});
    runInLoop([&, window, game] {
      minuteAfter = game->getGameStatus().m_clock;
      after = clockPixels(window->getPanel()->getHandle());
    });
    closeGameProgram(main);
  });
  EXPECT_GT(minuteAfter, minuteBefore);
  ASSERT_FALSE(before.empty());
  EXPECT_NE(before, after) << "the clock shows minute " << minuteBefore << " still at minute " << minuteAfter;
  EXPECT_TRUE(boxes.boxes().empty());
}

namespace {

// Every pixel of a bitmap.
std::vector<COLORREF> bitmapPixels(HBITMAP bitmap) {
  std::vector<COLORREF> pixels;
  BITMAP info{};
  if (!bitmap || !GetObjectA(bitmap, sizeof info, &info)) return pixels;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  for (int y = 0; y < info.bmHeight; ++y)
    for (int x = 0; x < info.bmWidth; ++x) pixels.push_back(GetPixel(dc, x, y));
  SelectObject(dc, old);
  DeleteDC(dc);
  return pixels;
}

}  // namespace

// The mini-map's redraw copies only the hexes that changed: after one hex changes, in each mode,
// it shows exactly what a mini-map drawn afresh shows, and the change is in it.
TEST(InfoPanel, AChangedHexShowsInTheMiniMapAsAFreshDrawingShowsIt) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  struct Result {
    bool changed = false, sameAsFresh = false, restored = false;
  } results[3];
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    startSampleGame(main);
    runInLoop([&, window, game] {
      auto* panel = dynamic_cast<KRVCInfoPanelWindow*>(window->getPanel());
      ASSERT_NE(panel, nullptr);
      // A hex without troops or building: its terrain picture changes.
      int col = -1, row = -1;
      const KRVCMapSize size = game->getMapSize();
      std::vector<KRVCTroopRef> troops;
      for (int r = size.height / 2; r < size.height && col < 0; ++r)
        for (int c = size.width / 2; c < size.width && col < 0; ++c) {
          troops.clear();
          game->listHexTroops(c, r, troops);
          if (troops.empty() && game->getOccupancy(c, r).m_building == 0) col = c, row = r;
        }
      ASSERT_GE(col, 0);
      KRVCMapCell& cell = game->getCell(col, row);
      const std::uint16_t image = cell.m_image;
      for (int mode = 0; mode < 3; ++mode) {
        SendMessageA(panel->getHandle(), WM_COMMAND, 1000 + mode, 0);
        panel->drawMiniMap();
        const std::vector<COLORREF> before = bitmapPixels(panel->miniMapBase());
        // The first other terrain picture whose mini-map colour differs.
        std::vector<COLORREF> changed = before;
        for (int other = 0; other < 32 && changed == before; ++other) {
          if (other == image) continue;
          cell.m_image = static_cast<std::uint16_t>(other);
          panel->drawMiniMap();
          changed = bitmapPixels(panel->miniMapBase());
        }
        panel->resetForGame();  // a new mini-map, drawn whole
        const std::vector<COLORREF> fresh = bitmapPixels(panel->miniMapBase());
        cell.m_image = image;
        panel->drawMiniMap();
        results[mode].changed = !before.empty() && changed != before;
        results[mode].sameAsFresh = changed == fresh;
        results[mode].restored = bitmapPixels(panel->miniMapBase()) == before;
      }
      SendMessageA(panel->getHandle(), WM_COMMAND, 1000, 0);
    });
    closeGameProgram(main);
  });
  for (int mode = 0; mode < 3; ++mode) {
    EXPECT_TRUE(results[mode].changed) << "mode " << mode;
    EXPECT_TRUE(results[mode].sameAsFresh) << "mode " << mode;
    EXPECT_TRUE(results[mode].restored) << "mode " << mode;
  }
  EXPECT_TRUE(boxes.boxes().empty());
}

namespace {

// A bound in turns of the loop for what should come at once.
std::function<bool()> afterPollsOf(int polls) {
  auto left = std::make_shared<int>(polls);
  return [left] { return --*left < 0; };
}

KRVCTroopInfoDialog* activeTroopInfo() {
  HWND active = GetActiveWindow();
  return active ? dynamic_cast<KRVCTroopInfoDialog*>(qkCWindow::fromHandle(active)) : nullptr;
}

}  // namespace

// A click on the troop's picture in the panel opens its detail window. A running clock stands
// while the window is open and runs again when it closes; a clock the player had stopped stays
// stopped. A click beside the picture opens nothing.
TEST(InfoPanel, TheTroopPictureOpensTheTroopsDetailWindowHoldingTheClockMeanwhile) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  int troop = -1, shownRunning = -1, shownPaused = -1;
  bool besideOpened = true, pausedWhileOpen = false, runsAfter = false, stillPausedAfter = false;
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    startSampleGame(main);
    auto click = [window](int x, int y) { PostMessageA(window->getPanel()->getHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y)); };
    runInLoop([&, window, game, click] {
      troop = firstTroop(*game, game->getLocalCountry());
      ASSERT_GE(troop, 0);
      window->showPanelTroop(game->getLocalCountry(), troop);
      SendMessageA(window->getHandle(), WM_COMMAND, ID_RESUME, 0);
      click(44, 310);  // beside the picture
    });
    runUntil([game] { return !game->isCommandPaused(); });
    runInLoop([&] { besideOpened = activeTroopInfo() != nullptr; });
    runInLoop([click] { click(20, 310); });
    runUntil([&, game, late = afterPollsOf(1500)] {
      if (KRVCTroopInfoDialog* info = activeTroopInfo()) {
        shownRunning = info->troop();
        pausedWhileOpen = game->isCommandPaused();
        PostMessageA(info->getHandle(), WM_CLOSE, 0, 0);
        return true;
      }
      return late();
    });
    runUntil([&, game, late = afterPollsOf(1500)] {
      runsAfter = activeTroopInfo() == nullptr && !game->isCommandPaused();
      return runsAfter || late();
    });
    runInLoop([window] { SendMessageA(window->getHandle(), WM_COMMAND, ID_PAUSE, 0); });
    runUntil([game, window] { return game->isCommandPaused() && window->isWaitingForLocalCountry(); });
    runInLoop([click] { click(39, 327); });  // the picture's far corner
    runUntil([&, late = afterPollsOf(1500)] {
      if (KRVCTroopInfoDialog* info = activeTroopInfo()) {
        shownPaused = info->troop();
        PostMessageA(info->getHandle(), WM_CLOSE, 0, 0);
        return true;
      }
      return late();
    });
    runUntil([] { return activeTroopInfo() == nullptr; });
    runInLoop([&, game] { stillPausedAfter = game->isCommandPaused(); });
    closeGameProgram(main);
  });
  EXPECT_FALSE(besideOpened);
  EXPECT_EQ(shownRunning, troop);
  EXPECT_TRUE(pausedWhileOpen);
  EXPECT_TRUE(runsAfter);
  EXPECT_EQ(shownPaused, troop);
  EXPECT_TRUE(stillPausedAfter);
  EXPECT_TRUE(boxes.boxes().empty());
}

// Two sides played at this machine: the panel's side buttons of both are enabled and the pressed
// one is the side commanded now. A press of the other side's button hands the panel, the money and
// the viewer's eyes to that side; while a route is being entered a press changes nothing.
TEST(InfoPanel, TheSideButtonsSwitchBetweenTheSidesPlayedHere) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  bool bothEnabled = false, firstPressed = false, computerButtonWrong = true;
  int localAfter = -1, viewerAfter = -1, localWhileEntering = -1;
  bool secondPressed = false, firstReleased = false, refusedReleased = false;
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    startSampleGame(main, [](KRVCGame* game) { game->getCountry(1).m_control = KRVCCountry::Human; });
    runInLoop([&, window, game] {
      HWND panel = window->getPanel()->getHandle();
      ASSERT_EQ(game->getLocalCountry(), 0);
      bothEnabled = IsWindowEnabled(GetDlgItem(panel, 1020)) && IsWindowEnabled(GetDlgItem(panel, 1021));
      firstPressed = isPressed(panel, 1020) && !isPressed(panel, 1021);
      // GREEN is the computer's: its button is shown, greyed and never pressed.
      computerButtonWrong = !IsWindowVisible(GetDlgItem(panel, 1022)) || IsWindowEnabled(GetDlgItem(panel, 1022));
      SendMessageA(panel, WM_COMMAND, 1021, 0);
      localAfter = game->getLocalCountry();
      secondPressed = isPressed(panel, 1021);
      firstReleased = !isPressed(panel, 1020);
    });
    // The main window follows the change once the panel's message reaches it.
    runInLoop([&, window, game] {
      HWND panel = window->getPanel()->getHandle();
      viewerAfter = game->getGameStatus().m_viewerMask;
      // A route being entered holds the side.
      game->setRouteEntryActive(true);
      auto* first = dynamic_cast<qkCSkinButton*>(qkCWindow::fromHandle(GetDlgItem(panel, 1020)));
      if (first) first->m_bLatched = 1;  // as the button's own press leaves it
      SendMessageA(panel, WM_COMMAND, 1020, 0);
      localWhileEntering = game->getLocalCountry();
      refusedReleased = !isPressed(panel, 1020);
      game->setRouteEntryActive(false);
    });
    closeGameProgram(main);
  });
  EXPECT_TRUE(bothEnabled);
  EXPECT_TRUE(firstPressed);
  EXPECT_FALSE(computerButtonWrong);
  EXPECT_EQ(localAfter, 1);
  EXPECT_NE(viewerAfter & 2, 0);
  EXPECT_TRUE(secondPressed);
  EXPECT_TRUE(firstReleased);
  EXPECT_EQ(localWhileEntering, 1);
  EXPECT_TRUE(refusedReleased);
  EXPECT_TRUE(boxes.boxes().empty());
}

// The player asked a side for an alliance and waits for the answer: the clock stands, and the
// panel's pause button leaves it standing until the request is answered.
TEST(InfoPanel, ThePauseButtonLeavesTheClockStandingWhileAnOwnAllianceRequestWaits) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  bool heldByRequest = false, resumedAfterAnswer = false;
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    startSampleGame(main);
    runInLoop([&, window, game] {
      game->localRequests() = 1u << 2;  // a request to GREEN awaits its answer
      SendMessageA(window->getPanel()->getHandle(), WM_COMMAND, 1028, 0);
    });
    // A resume would be seen within these turns of the loop.
    runUntil([&, game, late = afterPollsOf(50)] {
      heldByRequest = game->isCommandPaused();
      return !heldByRequest || late();
    });
    runInLoop([&, window, game] {
      game->localRequests() = 0;  // answered
      SendMessageA(window->getPanel()->getHandle(), WM_COMMAND, 1028, 0);
    });
    runUntil([&, game, late = afterPollsOf(1500)] {
      resumedAfterAnswer = !game->isCommandPaused();
      return resumedAfterAnswer || late();
    });
    closeGameProgram(main);
  });
  EXPECT_TRUE(heldByRequest);
  EXPECT_TRUE(resumedAfterAnswer);
  EXPECT_TRUE(boxes.boxes().empty());
}
