// A weapon table naming a unit picture sheet the munit folder lacks: the panel shows the troop with
// an empty picture and the game goes on, where the file error used to end the message loop and
// lose the game unsaved.
#include <gtest/gtest.h>

#include "framework/app/application.h"
#include "platform/backend/compositor.h"
#include "platform/core/paint.h"
#include "shell/main/game_resources.h"
#include "shell/main/main_window.h"
#include "shell/panel/info_panel_window.h"
#include "tests/shell/panel/game_program.h"
#include "tests/support/game_script.h"
#include "tests/support/message_box_recorder.h"
#include "world/model/game.h"

TEST(InfoPanel, ATroopWhosePictureSheetIsMissingShowsAndTheGameGoesOn) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  int local = -1, troop = -1, weapon = -1, minuteBefore = -1;
  std::uint16_t savedIcon = 0;
  bool panelDrawn = false, gameGoesOn = false;
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    startSampleGame(main);
    runInLoop([&, window, game] {
      local = game->getLocalCountry();
      for (int i = 0; i < game->getTroopCount(local) && troop < 0; ++i)
        if (game->getTroop(local, i).m_inUse && game->getTroop(local, i).getAliveState() == 1) troop = i;
      ASSERT_GE(troop, 0);
      weapon = game->getTroop(local, troop).m_weapon;
      // Sheet 55 is not in the sample data: only sheet 1 is.
      KRVCWeapon& record = game->getGameTables()->weapons[weapon];
      savedIcon = record.unitIcon;
      record.unitIcon = 5501;
      game->environment().ShowUnitIcon = 1;
      window->showPanelTroop(local, troop);
    });
    runInLoop([&, window, game] {
      if (troop < 0) return;
      HWND panel = window->getPanel()->getHandle();
      UpdateWindow(panel);
      platform::backend::writeWindowPng(panel, testPicturePath("panel_missing_unit_sheet.png"));
      // The troop's name stands in its row of the panel: the troop was drawn, its picture left empty.
      HDC dc = GetDC(panel);
      int light = 0;
      for (int y = 260; y < 272; ++y)
        for (int x = 12; x < 204; ++x) {
          const COLORREF c = GetPixel(dc, x, y);
          if (GetRValue(c) > 200 && GetGValue(c) > 200 && GetBValue(c) > 200) ++light;
        }
      ReleaseDC(panel, dc);
      panelDrawn = light > 0;
      minuteBefore = game->getGameStatus().m_clock;
      showNoNoticesOfTheRun(game);
      SendMessageA(window->getHandle(), WM_COMMAND, ID_PAUSE_KEY, 0);  // the clock runs again
    });
    // The program still answers, and its game plays on.
    runUntil([game, minuteBefore = &minuteBefore] { return game->getGameStatus().m_clock > *minuteBefore; });
    runInLoop([&, window, game] {
      gameGoesOn = game->isRunning();
      SendMessageA(window->getHandle(), WM_COMMAND, ID_PAUSE_KEY, 0);
      if (weapon >= 0) game->getGameTables()->weapons[weapon].unitIcon = savedIcon;
    });
    closeGameProgram(main);
  });
  EXPECT_TRUE(panelDrawn);
  EXPECT_TRUE(gameGoesOn);
  EXPECT_TRUE(boxes.boxes().empty());
}
