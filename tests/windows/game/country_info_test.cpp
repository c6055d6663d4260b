// The side information window and the change-player dialog in a running game of the sample map,
// opened from the information and game menus.
#include <gtest/gtest.h>

#include <filesystem>

#include "framework/app/application.h"
#include "platform/backend/compositor.h"
#include "platform/controls/controls.h"
#include "platform/ui/input.h"
#include "platform/ui/window_manager.h"
#include "shell/main/game_resources.h"
#include "shell/main/main_window.h"
#include "tests/shell/panel/game_program.h"
#include "tests/support/game_script.h"
#include "tests/support/real_input.h"
#include "tests/support/message_box_recorder.h"
#include "windows/countryinfo/change_player_dialog.h"
#include "windows/countryinfo/country_info_window.h"
#include "world/model/game.h"

// The points probe the edges of a grid of four columns, 124 pixels apart, and two rows, 236 apart.
// Side 0's zone covers x 107 to 228 and y 193 to 211; side 7, in column 3 of row 1, starts at 107
// + 3 * 124 = 479 and 193 + 236 = 429. Gaps between cells and points outside the grid give -1.
TEST(CountryInfo, AnthemCellsAreHitByTheirClickZone) {
  struct Case {
    int x, y, side;
  } cases[] = {{107, 193, 0}, {228, 211, 0}, {228, 212, -1}, {229, 200, -1}, {231, 200, 1}, {479, 429, 7}, {479, 447, 7},
               {479, 448, -1}, {106, 200, -1}, {603, 200, -1}};
  for (const Case& c : cases) EXPECT_EQ(KRVCCountryInfoWindow::anthemCellAt(c.x, c.y), c.side) << c.x << "," << c.y;
}

TEST(CountryInfo, OpensFromTheMenuAndTheChangePlayerDialogSwitchesASide) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  bool opened = false, closed = false, dialogShown = false, switched = false;
  int computerSide = -1;
  std::string pictures[2];
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    startSampleGame(main);
    openThroughMenu(main, KRVCChildCountryInfo, ID_COUNTRY_INFO);
    // `window` and `game` are locals of the enclosing lambda and are captured by value; the
    // results captured by reference belong to the test body, which outlives the program run.
    runInLoop([&, window] {
      opened = dynamic_cast<KRVCCountryInfoWindow*>(window->getChild(KRVCChildCountryInfo)) != nullptr;
      pictures[0] = testPicturePath("country_info.png");
      platform::backend::writeDesktopPng(pictures[0]);
      // The command that opened the window also closes it when sent again, which the next step
      // checks.
      SendMessageA(window->getHandle(), WM_COMMAND, ID_COUNTRY_INFO, 0);
    });
    runInLoop([&, window, game] {
      closed = !window->isChildOpen(KRVCChildCountryInfo);
      // Later matches overwrite earlier ones, so with computer sides 1 and 3 alive the side taken
      // is 3.
      for (int s = 0; s < KRVCGame::kCountries; ++s)
        if (game->isCountryAlive(s) && game->getCountry(s).m_control == KRVCCountry::Computer) computerSide = s;
      // Posted, because a sent command would not return until the modal dialog had closed and this
      // step would hang in it.
      PostMessageA(window->getHandle(), WM_COMMAND, ID_CHANGE_PLAYER, 0);
    });
    // Inside the dialog's loop: the computer side is given to the player, then OK.
    runUntil([] { return GetActiveWindow() != nullptr && qkCWindow::fromHandle(GetActiveWindow()) != nullptr &&
                         dynamic_cast<KRVCChangePlayerDialog*>(qkCWindow::fromHandle(GetActiveWindow())) != nullptr; });
    runInLoop([&] {
      HWND dialog = GetActiveWindow();
      dialogShown = true;
      pictures[1] = testPicturePath("change_player.png");
      platform::backend::writeDesktopPng(pictures[1]);
      // Item 0 of a side's box hands that side to the player. CB_SETCURSEL sends no change
      // notification, so the choice takes effect through the OK that follows.
      if (computerSide >= 0) SendDlgItemMessageA(dialog, static_cast<int>(KRVCChangePlayerDialog::kFirstBox + computerSide), CB_SETCURSEL, 0, 0);
      SendMessageA(dialog, WM_COMMAND, KRVCChangePlayerDialog::kOk, 0);
    });
    // Looked at in a step of its own, after the one that pressed OK has finished.
    runInLoop([&, game] { switched = computerSide >= 0 && game->getCountry(computerSide).m_control == KRVCCountry::Human; });
    closeGameProgram(main);
  });
  EXPECT_TRUE(opened);
  EXPECT_TRUE(closed);
  EXPECT_TRUE(dialogShown);
  ASSERT_GE(computerSide, 0);
  EXPECT_TRUE(switched);
  for (const std::string& png : pictures) EXPECT_TRUE(std::filesystem::exists(png)) << png;
}

// A click on the own side's anthem cell opens the anthem chooser there; the anthem the player
// takes from its dropped list becomes the side's.
TEST(CountryInfo, AClickOnTheOwnAnthemCellChoosesTheAnthem) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  bool shown = false, dropped = false, hidden = false;
  int side = -1, wanted = -1, anthem = -1;
  HWND info = nullptr;
  // Looks the box up at each call, since `info` is filled in only by a later step.
  auto chooser = [&info] { return GetDlgItem(info, KRVCCountryInfoWindow::kAnthemBox); };
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    startSampleGame(main);
    openThroughMenu(main, KRVCChildCountryInfo, ID_COUNTRY_INFO);
    runInLoop([&, window, game] {
      qkCWindow* child = window->getChild(KRVCChildCountryInfo);
      ASSERT_NE(child, nullptr);
      info = child->getHandle();
      side = game->getLocalCountry();
      ASSERT_GE(side, 0);
      // Aims 40 pixels right and 8 down inside the local side's cell. Side 5 sits in column 1 of
      // row 1, giving x = 107 + 124 + 40 = 271 and y = 193 + 236 + 8 = 437.
      POINT cell{107 + 124 * (side % 4) + 40, 193 + 236 * (side / 4) + 8};
      ClientToScreen(info, &cell);
      platform::ui::injectClick(platform::ui::MouseButton::Left, cell.x, cell.y);
    });
    // An empty step gives the loop another turn to handle the injected click before its effect is
    // checked.
    runInLoop([] {});
    runInLoop([&, game] {
      ASSERT_NE(chooser(), nullptr);
      shown = IsWindowVisible(chooser()) != 0;
      ASSERT_GE(SendMessageA(chooser(), CB_GETCOUNT, 0, 0), 2);
      const int current = game->getCountry(side).m_bgm;
      // Looks for an item whose anthem differs from the current one, so that the change can be
      // seen: if item 0 is the side's present anthem, item 1 is taken.
      for (int item = 0; item < 2 && wanted < 0; ++item) {
        const int data = static_cast<int>(SendMessageA(chooser(), CB_GETITEMDATA, static_cast<WPARAM>(item), 0));
        if (data != current) wanted = item;
      }
      clickWindow(chooser());
    });
    runInLoop([&] {
      dropped = SendMessageA(chooser(), CB_GETDROPPEDSTATE, 0, 0) != 0;
      clickDroppedItem(chooser(), wanted);
      // From here `wanted` holds the item's anthem number instead of its position in the list, so
      // this must follow the click, which needs the position.
      wanted = static_cast<int>(SendMessageA(chooser(), CB_GETITEMDATA, static_cast<WPARAM>(wanted), 0));
    });
    runInLoop([] {});
    runInLoop([&, game] {
      anthem = game->getCountry(side).m_bgm;
      // The chooser is expected to disappear once an anthem has been taken.
      hidden = IsWindowVisible(chooser()) == 0;
    });
    closeGameProgram(main);
  });
  EXPECT_TRUE(shown);
  EXPECT_TRUE(dropped);
  EXPECT_GE(wanted, 0);
  EXPECT_EQ(anthem, wanted);
  EXPECT_TRUE(hidden);
}
