// The troop table in a running game of the sample map: opened from the information menu and the
// tool window, its rows and sorting, and the control column.
#include <gtest/gtest.h>

#include <filesystem>

#include "framework/app/application.h"
#include "platform/backend/compositor.h"
#include "platform/core/rect.h"
#include "platform/ui/input.h"
#include "platform/ui/window_manager.h"
#include "shell/main/game_resources.h"
#include "shell/main/main_window.h"
#include "shell/main/shell_hooks.h"
#include "tests/shell/panel/game_program.h"
#include "tests/support/game_script.h"
#include "tests/support/real_input.h"
#include "tests/support/message_box_recorder.h"
#include "tests/windows/game/recorded_orders.h"
#include "windows/tool/tool_window.h"
#include "windows/trooplist/troop_list_window.h"
#include "windows/troops/troop_info_dialog.h"
#include "windows/troops/troop_rename_dialog.h"
#include "world/model/game.h"

namespace {

// A row packs two numbers: the troop's number in the upper 16 bits and its side in the lower 16,
// which other code here reads with r & 0xFFFF. Row 0x00030001 is troop 3 of side 1.
int troopOf(KRVCTroopRow row) { return static_cast<int>(row >> 16); }

// The valid rows come first, then the empty slots.
bool validRowsFirst(const KRVCGame& game, const std::vector<KRVCTroopRow>& rows) {
  // Once an empty slot has been seen, a valid row after it breaks the order: valid, empty, valid
  // fails at the third row. A list without empty slots, or without rows, passes.
  bool seenEmpty = false;
  for (KRVCTroopRow row : rows) {
    if (!isTroopRowValid(game, row)) seenEmpty = true;
    else if (seenEmpty) return false;
  }
  return true;
}

}  // namespace

// The steps only record what they see, and the expectations run after the game program has
// returned. The flags start as false and the limit as -1, so a step that did not run shows up as a
// failure instead of a pass.
TEST(TroopList, OpensFromTheMenuAndTheToolAndSortsItsRows) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  bool openedByMenu = false, closedByMenu = false, openedByTool = false;
  std::size_t rowCount = 0;
  int limit = -1;
  bool unitsAscending = false, unitsReversed = false, unitsAgain = false, emptyLast = false, numbersInOrder = false;
  bool toggledManual = false, toggledBack = false;
  std::string picture;
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    startSampleGame(main);
    openThroughMenu(main, KRVCChildTroopList, ID_TROOP_LIST);
    runInLoop([&, window, game] {
      auto* list = dynamic_cast<KRVCTroopListWindow*>(window->getChild(KRVCChildTroopList));
      openedByMenu = list != nullptr;
      // A failed ASSERT inside a step returns from that lambda alone. The rest of the step is
      // skipped and its flags stay false, while the test goes on to the steps after it and to
      // closeGameProgram.
      ASSERT_NE(list, nullptr);
      rowCount = list->rows().size();
      limit = game->getCountry(list->getSide()).m_troopLimit;
      numbersInOrder = true;
      // As opened, row i must hold troop i, empty slots included. The later sorts change this
      // order, so it has to be checked before the first column command.
      for (std::size_t i = 0; i < list->rows().size(); ++i) numbersInOrder = numbersInOrder && troopOf(list->rows()[i]) == static_cast<int>(i);
      // Units ascending, then reversed, then ascending again.
      auto units = [game](KRVCTroopRow r) { return game->getTroop(static_cast<int>(r & 0xFFFF), troopOf(r)).getUnits(); };
      // Compares neighbouring rows and lets equal unit counts pass in both directions: 5, 5, 3 is
      // descending, but fails as ascending at 5 > 3. Pairs with an empty slot are skipped, which
      // alone would let an empty row hide a break between two troops. The closing validRowsFirst
      // rules that out, because the valid rows must then stand together.
      auto orderedBy = [&](bool descending) {
        const auto& rows = list->rows();
        for (std::size_t i = 1; i < rows.size(); ++i) {
          if (!isTroopRowValid(*game, rows[i]) || !isTroopRowValid(*game, rows[i - 1])) continue;
          if (descending ? units(rows[i - 1]) < units(rows[i]) : units(rows[i - 1]) > units(rows[i])) return false;
        }
        return validRowsFirst(*game, rows);
      };
      // SendMessageA returns after the list has handled the command, so the rows can be read on
      // the next line. The same command is sent three times because a repeat on the sorted column
      // turns the order round: ascending, descending, ascending.
      SendMessageA(list->getHandle(), WM_COMMAND, 1007, 0);
      unitsAscending = orderedBy(false);
      SendMessageA(list->getHandle(), WM_COMMAND, 1007, 0);
      unitsReversed = orderedBy(true);
      SendMessageA(list->getHandle(), WM_COMMAND, 1007, 0);
      unitsAgain = orderedBy(false);
      // A sort by a different column, where only the place of the empty slots is checked, not the
      // order of the troops.
      SendMessageA(list->getHandle(), WM_COMMAND, 1005, 0);
      emptyLast = validRowsFirst(*game, list->rows());
      // The control column switches the first troop to manual control and back.
      SendMessageA(list->getHandle(), WM_COMMAND, 1001, 0);
      // Read after the sort just sent, since row 0 may have held another troop before it. The
      // troop is then followed by its number and not by its row.
      const int troop = troopOf(list->rows()[0]);
      KRVCTroop& t = game->getTroop(list->getSide(), troop);
      const bool before = t.hasFlag(KRVCTroop::ManualControl);
      // The control column is the last one, so its cell is reached from the right: 20 pixels in
      // from the visible edge, whatever the widths of the columns before it.
      const int controlX = list->visibleWidth() - 20;
      // Each click is an order: the troop changes when the minute applies it.
      KRVCOrderRecorder hooks;
      // The recorder takes the place of the game's own hooks and keeps the orders until applyTo
      // carries them out. It is local to this step, so the window's hooks must be back before the
      // step ends, or the game would be left pointing at a destroyed object.
      game->setHooks(&hooks);
      list->clickRow(0, controlX);
      // Two things prove that the click is an order: the flag is still as it was, and exactly one
      // entry was recorded. Only after applyTo may the flag differ.
      const bool unchangedBeforeItsMinute = t.hasFlag(KRVCTroop::ManualControl) == before && hooks.entries.size() == 1;
      hooks.applyTo(*game);
      toggledManual = unchangedBeforeItsMinute && t.hasFlag(KRVCTroop::ManualControl) != before;
      list->clickRow(0, controlX);
      hooks.applyTo(*game);
      game->setHooks(&window->worldHooks());
      toggledBack = t.hasFlag(KRVCTroop::ManualControl) == before;
      picture = testPicturePath("troop_list.png");
      platform::backend::writeDesktopPng(picture);
      // The list is closed last, as the list pointer and the troop's row are used up to here.
      // Whether it has closed is looked at in the next step.
      SendMessageA(window->getHandle(), WM_COMMAND, ID_TROOP_LIST, 0);
    });
    runInLoop([&, window] {
      closedByMenu = !window->isChildOpen(KRVCChildTroopList);
      if (qkCWindow* tool = window->getChild(KRVCChildTool)) SendMessageA(tool->getHandle(), WM_COMMAND, KRVCToolWindow::kTroopList, 0);
    });
    runInLoop([&, window] { openedByTool = window->isChildOpen(KRVCChildTroopList); });
    closeGameProgram(main);
  });
  EXPECT_TRUE(openedByMenu);
  // The table has a row for every slot up to the side's troop limit, not just for the troops that
  // exist, so the row count equals the limit.
  EXPECT_EQ(static_cast<int>(rowCount), limit);
  EXPECT_TRUE(numbersInOrder);
  EXPECT_TRUE(unitsAscending);
  EXPECT_TRUE(unitsReversed);
  EXPECT_TRUE(unitsAgain);
  EXPECT_TRUE(emptyLast);
  EXPECT_TRUE(toggledManual);
  EXPECT_TRUE(toggledBack);
  EXPECT_TRUE(closedByMenu);
  EXPECT_TRUE(openedByTool);
  EXPECT_TRUE(std::filesystem::exists(picture));
}

TEST(TroopList, ItsOptionButtonShowsTheColumnBoxesAndItsRenameButtonRenamesWhileTheClockStands) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDOK);
  bool renameEnabled = false, renameGreyWhileRunning = false, optionShown = false, optionDocked = false, columnHidden = false;
  bool dialogShown = false, blankRefusedKeptOpen = false, renamed = false, keptUntilItsMinute = false;
  // Declared outside the steps because one step records the rename and a later one applies it. A
  // recorder local to the first step would be gone by then.
  KRVCOrderRecorder renameHooks;
  int side = -1, troop = -1;
  std::string oldName, newName;
  std::string pictures[2];
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    startSampleGame(main);
    runInLoop([window, game] {
      // The option is a set of bits, one per column box, and -1 sets them all, so the test starts
      // with every column shown whatever was kept before. The menu command toggles the list, so it
      // is sent here only if the list is open. The next step then surely opens it anew.
      game->environment().TroopListOption = -1;
      if (window->isChildOpen(KRVCChildTroopList)) SendMessageA(window->getHandle(), WM_COMMAND, ID_TROOP_LIST, 0);
    });
    runInLoop([window] { SendMessageA(window->getHandle(), WM_COMMAND, ID_TROOP_LIST, 0); });
    runInLoop([&, window, game] {
      auto* list = dynamic_cast<KRVCTroopListWindow*>(window->getChild(KRVCChildTroopList));
      ASSERT_NE(list, nullptr);
      side = list->getSide();
      // The first row of a troop on the map, chosen as a click does.
      HWND rows = GetDlgItem(list->getHandle(), KRVCTroopListWindow::kList);
      // Takes the first valid row whose troop has alive state 1. Setting troop ends the loop
      // through its condition, and if no row fits it stays -1 and the ASSERT below stops the step.
      for (std::size_t r = 0; r < list->rows().size() && troop < 0; ++r) {
        const int t = troopOf(list->rows()[r]);
        if (isTroopRowValid(*game, list->rows()[r]) && game->getTroop(side, t).getAliveState() == 1) {
          troop = t;
          SendMessageA(rows, LB_SETCURSEL, r, 0);
        }
      }
      ASSERT_GE(troop, 0);
      oldName = game->getTroop(side, troop).m_name;
      HWND rename = GetDlgItem(list->getHandle(), KRVCTroopListWindow::kRename);
      // While the clock runs the button is grey.
      game->setCommandPaused(false);
      // LB_SETCURSEL and a change of the pause state send no LBN_SELCHANGE, so the test sends the
      // notice itself, once for each pause state, before it reads whether the button is enabled.
      SendMessageA(list->getHandle(), WM_COMMAND, MAKEWPARAM(KRVCTroopListWindow::kList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(rows));
      renameGreyWhileRunning = !IsWindowEnabled(rename);
      game->setCommandPaused(true);
      SendMessageA(list->getHandle(), WM_COMMAND, MAKEWPARAM(KRVCTroopListWindow::kList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(rows));
      renameEnabled = IsWindowEnabled(rename) != FALSE;
      SendMessageA(list->getHandle(), WM_COMMAND, KRVCTroopListWindow::kOption, 0);
    });
    runInLoop([&, window, game] {
      optionShown = window->isTroopListOptionVisible();
      auto* list = dynamic_cast<KRVCTroopListWindow*>(window->getChild(KRVCChildTroopList));
      HWND options = window->findChildByClass("KRVC_TROOPLISTOPTIONWINDOW_CNAME");
      ASSERT_NE(options, nullptr);
      // Raising the list brings the option window back to its right edge.
      optionDocked = optionGapAfterRaising(list->getHandle(), options) == 0;
      pictures[0] = testPicturePath("troop_list_option.png");
      platform::backend::writeDesktopPng(pictures[0]);
      // Unticking "部隊名" (box 4) hides its column.
      HWND box = GetDlgItem(options, 1019 + 4);
      // BM_SETCHECK changes the tick without telling the parent, so the BN_CLICKED notice has to
      // follow by hand. Box n has the id 1019 + n: box 4 is 1023, and it belongs to bit 4 of the
      // option, value 16.
      SendMessageA(box, BM_SETCHECK, BST_UNCHECKED, 0);
      SendMessageA(options, WM_COMMAND, MAKEWPARAM(1019 + 4, BN_CLICKED), reinterpret_cast<LPARAM>(box));
    });
    runInLoop([&, window, game] {
      auto* list = dynamic_cast<KRVCTroopListWindow*>(window->getChild(KRVCChildTroopList));
      // Both sides of the change are checked: bit 4 is gone from the stored option and the
      // column's header, control 1005, is hidden. The option then goes back to -1, all columns.
      columnHidden = (game->environment().TroopListOption & (1 << 4)) == 0 && !IsWindowVisible(GetDlgItem(list->getHandle(), 1005));
      game->environment().TroopListOption = -1;
      // Posted and not sent: PostMessageA returns at once, so this step can end and the wait below
      // can look for the dialog. A sent command would hold the step for as long as its handler
      // runs.
      PostMessageA(list->getHandle(), WM_COMMAND, KRVCTroopListWindow::kRename, 0);
    });
    // Looks the dialog up anew from the active window at each call and gives null if there is none
    // or it is of another type. No pointer is kept, so the same lambda tells both that the dialog
    // has opened and that it is still there.
    auto renameDialog = [] {
      HWND active = GetActiveWindow();
      return active ? dynamic_cast<KRVCTroopRenameDialog*>(qkCWindow::fromHandle(active)) : nullptr;
    };
    runUntil([renameDialog] { return renameDialog() != nullptr; });
    runInLoop([&, game, renameDialog] {
      HWND dialog = renameDialog()->getHandle();
      dialogShown = true;
      pictures[1] = testPicturePath("troop_rename.png");
      platform::backend::writeDesktopPng(pictures[1]);
      // Blanks only, half- and full-width: refused, and the dialog stays.
      SetDlgItemTextA(dialog, KRVCTroopRenameDialog::kName, " 　 ");
      SendMessageA(dialog, WM_COMMAND, KRVCTroopRenameDialog::kOk, 0);
      blankRefusedKeptOpen = renameDialog() != nullptr && boxes.boxes().size() == 1;
      SetDlgItemTextA(dialog, KRVCTroopRenameDialog::kName, " 第9偵察隊　 ");
      // Emptied just before the hooks are set, so that the count of one rename order checked later
      // belongs to this press of OK alone.
      renameHooks.entries.clear();
      game->setHooks(&renameHooks);
      SendMessageA(dialog, WM_COMMAND, KRVCTroopRenameDialog::kOk, 0);
    });
    runInLoop([&, window, game] {
      // The name is an order: the troop keeps its old one until the minute applies it.
      game->setHooks(&window->worldHooks());
      keptUntilItsMinute = game->getTroop(side, troop).m_name == oldName && renameHooks.count(KRVCActionRename) == 1;
      renameHooks.applyTo(*game);
      newName = game->getTroop(side, troop).m_name;
      // Only the blanks at the end are cut, the full-width one as well as the half-width one. The
      // leading blank stays part of the name, so the expected text begins with a space.
      renamed = newName == " 第9偵察隊";
    });
    closeGameProgram(main);
  });
  EXPECT_TRUE(renameGreyWhileRunning);
  EXPECT_TRUE(renameEnabled);
  EXPECT_TRUE(optionShown);
  EXPECT_TRUE(optionDocked);
  EXPECT_TRUE(columnHidden);
  EXPECT_TRUE(dialogShown);
  EXPECT_TRUE(blankRefusedKeptOpen);
  // Guards the two lines below, which read the first recorded box and would go out of range if the
  // blank name had raised none.
  ASSERT_FALSE(boxes.boxes().empty());
  EXPECT_EQ(boxes.boxes()[0].text, "部隊名が空白です。\n部隊名を入力してください。");
  EXPECT_EQ(boxes.boxes()[0].caption, "注意");
  EXPECT_TRUE(keptUntilItsMinute);
  EXPECT_TRUE(renamed) << newName << " was " << oldName;
  for (const std::string& png : pictures) EXPECT_TRUE(std::filesystem::exists(png)) << png;
}

// The troop detail window is centred on the list, which may sit at the top of the main window: it
// still opens below the main window's menu bar, inside its client area.
TEST(TroopList, ItsDetailWindowOpensInsideTheMainWindowsClientArea) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDOK);
  bool dialogShown = false, closed = false;
  RECT detail{}, client{};
  std::string picture;
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    startSampleGame(main);
    runInLoop([window] {
      // The list's menu command is a toggle, so a list that is already open is closed first.
      // Otherwise the command meant to open it would close it.
      if (window->isChildOpen(KRVCChildTroopList)) SendMessageA(window->getHandle(), WM_COMMAND, ID_TROOP_LIST, 0);
    });
    openThroughMenu(main, KRVCChildTroopList, ID_TROOP_LIST);
    runInLoop([&, window, game] {
      auto* list = dynamic_cast<KRVCTroopListWindow*>(window->getChild(KRVCChildTroopList));
      ASSERT_NE(list, nullptr);
      // The list at the top left of the client area, as it first opens.
      SetWindowPos(list->getHandle(), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      HWND rows = GetDlgItem(list->getHandle(), KRVCTroopListWindow::kList);
      for (std::size_t r = 0; r < list->rows().size(); ++r)
        if (isTroopRowValid(*game, list->rows()[r])) {
          SendMessageA(rows, LB_SETCURSEL, r, 0);
          break;
        }
      // Posted, so that this step ends before the detail window is opened and the wait below gets
      // its turn.
      PostMessageA(list->getHandle(), WM_COMMAND, KRVCTroopListWindow::kDetail, 0);
    });
    auto detailDialog = [] {
      HWND active = GetActiveWindow();
      return active ? dynamic_cast<KRVCTroopInfoDialog*>(qkCWindow::fromHandle(active)) : nullptr;
    };
    runUntil([detailDialog] { return detailDialog() != nullptr; });
    runInLoop([&, window, detailDialog] {
      dialogShown = true;
      HWND dialog = detailDialog()->getHandle();
      GetWindowRect(dialog, &detail);
      GetClientRect(window->getHandle(), &client);
      POINT corner{0, 0};
      ClientToScreen(window->getHandle(), &corner);
      // GetWindowRect gives screen coordinates, but GetClientRect gives a rectangle that starts at
      // 0, 0. Moving it by the client area's screen origin makes the two comparable: 800 by 600 at
      // origin (4, 42) becomes 4 to 804 across and 42 to 642 down.
      OffsetRect(&client, corner.x, corner.y);
      picture = testPicturePath("troop_detail_from_list.png");
      platform::backend::writeDesktopPng(picture);
      // Closed only after the rectangle and the picture are taken, since both need the window
      // still open.
      SendMessageA(dialog, WM_COMMAND, KRVCTroopInfoDialog::kClose, 0);
    });
    runInLoop([&, detailDialog] { closed = detailDialog() == nullptr; });
    closeGameProgram(main);
  });
  // Must come before the edge checks: with no dialog both rectangles would still be all zero, and
  // the comparisons below would pass on nothing.
  ASSERT_TRUE(dialogShown);
  EXPECT_TRUE(closed);
  // The top and left edges are required whatever the sizes. A detail window larger than the client
  // area may run over at the bottom or right, but not under the menu bar.
  EXPECT_GE(detail.top, client.top) << "detail top " << detail.top << ", client top " << client.top;
  EXPECT_GE(detail.left, client.left);
  // Where the client area is large enough, the whole window is inside it.
  if (detail.bottom - detail.top <= client.bottom - client.top) {
    EXPECT_LE(detail.bottom, client.bottom);
  }
  if (detail.right - detail.left <= client.right - client.left) {
    EXPECT_LE(detail.right, client.right);
  }
  EXPECT_TRUE(std::filesystem::exists(picture));
}

// The buttons under the table put every own troop under the player's hand and back; handing back
// gives a troop that waits by the player's order to the computer with an empty order, as the
// control cell of its row does.
TEST(TroopList, ItsControlButtonsAndCellHandWaitingTroopsToTheComputer) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  bool allManual = false, noneManual = false, buttonReleased = false, cellReleased = false;
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    startSampleGame(main);
    openThroughMenu(main, KRVCChildTroopList, ID_TROOP_LIST);
    runInLoop([&, window, game] {
      auto* list = dynamic_cast<KRVCTroopListWindow*>(window->getChild(KRVCChildTroopList));
      ASSERT_NE(list, nullptr);
      const int side = list->getSide();
      // The troops counted below are taken from the list's side, while the buttons act on the
      // player's own. The two must be the same side for the counts to mean anything.
      ASSERT_EQ(side, game->getLocalCountry());
      std::vector<int> troops;
      for (int i = 0; i < game->getTroopCount(side); ++i)
        if (game->getTroop(side, i).m_inUse) troops.push_back(i);
      ASSERT_FALSE(troops.empty());
      auto countManual = [&] {
        int n = 0;
        for (int i : troops) n += game->getTroop(side, i).hasFlag(KRVCTroop::ManualControl) ? 1 : 0;
        return n;
      };
      // Puts a fresh command in place, so nothing of an earlier order is left, then marks it as
      // code 1, waiting, given by the player. This is the state that handing the troop back must
      // clear.
      auto waitByPlayer = [&](int troop) {
        KRVCTroop& t = game->getTroop(side, troop);
        t.m_command = KRVCTroopCommand();
        t.m_command.code = 1;
        t.m_command.flags = KRVCTroopCommand::Player;
      };
      const auto waitDropped = [&](int troop) {
        const KRVCTroopCommand& order = game->getTroop(side, troop).m_command;
        return order.code == 0 && (order.flags & KRVCTroopCommand::Player) == 0;
      };
      // Every button and cell is an order: nothing changes before the minute applies it.
      KRVCOrderRecorder hooks;
      game->setHooks(&hooks);
      // Cleared directly and not by orders, to start from a known count of zero whatever the
      // sample map set.
      for (int i : troops) game->getTroop(side, i).clearManualControl();
      SendMessageA(list->getHandle(), WM_COMMAND, KRVCTroopListWindow::kAllManual, 0);
      // With five troops in use, the button must leave zero under manual control and record five
      // orders. Applying them then makes the count five.
      const bool heldByOrders = countManual() == 0 && hooks.count(KRVCActionTroopControl) == static_cast<int>(troops.size());
      hooks.applyTo(*game);
      allManual = heldByOrders && countManual() == static_cast<int>(troops.size());
      waitByPlayer(troops[0]);
      SendMessageA(list->getHandle(), WM_COMMAND, KRVCTroopListWindow::kAllAutomatic, 0);
      // Until the orders are applied every troop is still manual and the first one still has its
      // waiting order. Both change together in the applyTo below.
      const bool releasedByOrders = countManual() == static_cast<int>(troops.size()) && !waitDropped(troops[0]);
      hooks.applyTo(*game);
      noneManual = releasedByOrders && countManual() == 0;
      buttonReleased = waitDropped(troops[0]);
      // The same troop under the player's hand again, released from its own row's control cell.
      game->getTroop(side, troops[0]).setManualControl();
      // The button's release has emptied the order and taken the flag away, so both are set again.
      // Without the flag, the click on the cell would take the troop over instead of handing it
      // back.
      waitByPlayer(troops[0]);
      SendMessageA(list->getHandle(), WM_COMMAND, 1001, 0);  // rows by number
      int row = -1;
      for (std::size_t r = 0; r < list->rows().size(); ++r)
        if (troopOf(list->rows()[r]) == troops[0]) row = static_cast<int>(r);
      ASSERT_GE(row, 0);
      list->clickRow(row, list->visibleWidth() - 20);
      // One entry in total, although the buttons recorded many before: the check relies on applyTo
      // having emptied the recorder.
      const bool cellByOrder = game->getTroop(side, troops[0]).hasFlag(KRVCTroop::ManualControl) && hooks.entries.size() == 1;
      hooks.applyTo(*game);
      cellReleased = cellByOrder && !game->getTroop(side, troops[0]).hasFlag(KRVCTroop::ManualControl) && waitDropped(troops[0]);
      game->setHooks(&window->worldHooks());
    });
    closeGameProgram(main);
  });
  EXPECT_TRUE(allManual);
  EXPECT_TRUE(noneManual);
  EXPECT_TRUE(buttonReleased);
  EXPECT_TRUE(cellReleased);
}

// A click on the order cell of a troop under the computer's hand opens the stance chooser over the
// cell; it stays open for the player's choice, and the stance he takes from its dropped list
// becomes the troop's stance.
TEST(TroopList, ItsOrderCellOpensTheStanceChooserForAnAutomaticTroop) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  bool shownAfterClick = false, dropped = false, hiddenAfterChoice = false, keptUntilItsMinute = false;
  KRVCOrderRecorder stanceHooks;
  int troop = -1, side = -1, wanted = -1, stance = -1;
  // Set by the first step and used by later ones. The chooser lambda holds it by reference, so it
  // sees the window once it is found, and must not be called before that. The chooser is a child
  // of the list box, not of the list window, hence the two nested lookups.
  KRVCTroopListWindow* list = nullptr;
  auto chooser = [&list] { return GetDlgItem(GetDlgItem(list->getHandle(), KRVCTroopListWindow::kList), KRVCTroopListWindow::kStanceBox); };
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    startSampleGame(main);
    openThroughMenu(main, KRVCChildTroopList, ID_TROOP_LIST);
    runInLoop([&, window, game] {
      list = dynamic_cast<KRVCTroopListWindow*>(window->getChild(KRVCChildTroopList));
      ASSERT_NE(list, nullptr);
      side = list->getSide();
      // A command group mask of 0 or 1 is passed over: above 1, a bit beyond bit 0 is set. The
      // test needs such a troop because it later takes the second entry of the chooser.
      for (int i = 0; i < game->getTroopCount(side) && troop < 0; ++i)
        if (game->getTroop(side, i).m_inUse && game->getCommandGroupMask(side, i) > 1) troop = i;
      ASSERT_GE(troop, 0);
      KRVCTroop& t = game->getTroop(side, troop);
      t.clearManualControl();
      t.m_strategy = 0;
      game->setHooks(&stanceHooks);
      int row = -1;
      for (std::size_t r = 0; r < list->rows().size(); ++r)
        if (troopOf(list->rows()[r]) == troop) row = static_cast<int>(r);
      ASSERT_GE(row, 0);
      RECT r;
      GetWindowRect(GetDlgItem(list->getHandle(), KRVCTroopListWindow::kList), &r);
      // Adding up the first ten widths gives the left edge of the column with index 10, the order
      // column.
      int orderX = 0;
      for (int k = 0; k < 10; ++k) orderX += kTroopListColumnWidths[k];
      // The extra 1 steps over the list's border, 30 goes into the cell, and rows are 18 high with
      // 9 as their middle. Row 2 is thus hit 1 + 36 + 9 = 46 pixels below the list's top, provided
      // the list is not scrolled.
      platform::ui::injectClick(platform::ui::MouseButton::Left, r.left + 1 + orderX + 30, r.top + 1 + row * 18 + 9);
    });
    // An empty step gives the loop a turn to deal with the injected click before the next step
    // looks for the chooser.
    runInLoop([] {});
    runInLoop([&] {
      ASSERT_NE(chooser(), nullptr);
      shownAfterClick = IsWindowVisible(chooser()) != 0;
      platform::backend::writeDesktopPng(testPicturePath("troop_list_stance.png"));
      ASSERT_GE(SendMessageA(chooser(), CB_GETCOUNT, 0, 0), 2);
      // The stance comes from the entry's item data, since the position in the chooser need not
      // equal the stance's number. It is compared with the troop's stance at the end.
      wanted = static_cast<int>(SendMessageA(chooser(), CB_GETITEMDATA, 1, 0));
      // The player drops the list, moves to the next stance and takes it.
    });
    // A click drops the list; a click on the next stance takes it.
    runInLoop([&] { clickWindow(chooser()); });
    runInLoop([&] {
      dropped = SendMessageA(chooser(), CB_GETDROPPEDSTATE, 0, 0) != 0;
      clickDroppedItem(chooser(), 1);
    });
    runInLoop([] {});
    runInLoop([&, window, game] {
      // The stance is an order: the troop keeps its own until the minute applies it.
      game->setHooks(&window->worldHooks());
      // The choice is recorded under the same action as a change of manual control, exactly once,
      // and the stance is still the 0 set at the start.
      keptUntilItsMinute = game->getTroop(side, troop).m_strategy == 0 && stanceHooks.count(KRVCActionTroopControl) == 1;
      stanceHooks.applyTo(*game);
      stance = game->getTroop(side, troop).m_strategy;
      hiddenAfterChoice = IsWindowVisible(chooser()) == 0;
    });
    closeGameProgram(main);
  });
  EXPECT_TRUE(shownAfterClick);
  EXPECT_TRUE(dropped);
  // The troop started with stance 0, so a wanted stance of 0 would let the comparison below pass
  // without any change.
  EXPECT_GT(wanted, 0);
  EXPECT_TRUE(keptUntilItsMinute);
  EXPECT_EQ(stance, wanted);
  EXPECT_TRUE(hiddenAfterChoice);
}

// The arrow keys move the selection wherever the pointer happens to rest: over the control or the
// order column they neither hand a troop over nor open the stance chooser.
TEST(TroopList, ArrowKeysUnderARestingPointerChangeNoTroop) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  struct Case {
    const char* column;
    int x;  // from the list's left edge
    std::vector<int> before, after;
    // Starts as true so that a case whose second step did not get to its checks fails, even though
    // its two empty lists would compare equal.
    bool chooserShown = true;
  };
  int orderX = 0;
  for (int k = 0; k < 10; ++k) orderX += kTroopListColumnWidths[k];
  std::vector<Case> cases = {{"control", -20, {}, {}}, {"order", orderX + 30, {}, {}}};
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    startSampleGame(main);
    openThroughMenu(main, KRVCChildTroopList, ID_TROOP_LIST);
    // Taken by reference, because the steps write their findings into the case itself and these
    // are compared after the program has ended.
    for (Case& c : cases) {
      runInLoop([&, window, game] {
        auto* list = dynamic_cast<KRVCTroopListWindow*>(window->getChild(KRVCChildTroopList));
        ASSERT_NE(list, nullptr);
        const int side = list->getSide();
        // Every troop under the computer's hand, so that the order cell would offer the stances.
        for (int i = 0; i < game->getTroopCount(side); ++i) {
          KRVCTroop& t = game->getTroop(side, i);
          if (t.m_inUse) t.clearManualControl();
          // Recorded after the clearing and for every slot, used or not, so that both lists have
          // the same length and match slot by slot.
          c.before.push_back(t.hasFlag(KRVCTroop::ManualControl));
        }
        HWND box = GetDlgItem(list->getHandle(), KRVCTroopListWindow::kList);
        RECT r;
        GetWindowRect(box, &r);
        // Key presses go to the window with the focus, so the list box needs it before the arrow
        // keys are injected.
        SetFocus(box);
        SendMessageA(box, LB_SETCURSEL, 0, 0);
        // A negative x counts from the right edge: with a visible width of 500, -20 becomes 480,
        // inside the control column.
        const int x = c.x < 0 ? list->visibleWidth() + c.x : c.x;
        // The pointer rests in the middle of the row with index 3, 1 + 54 + 9 = 64 pixels below
        // the list's top, while the two key presses move the selection from row 0 towards row 2.
        platform::ui::injectMouseMove(r.left + 1 + x, r.top + 1 + 18 * 3 + 9);
        for (int k = 0; k < 2; ++k) {
          platform::ui::injectKey(VK_DOWN, true);
          platform::ui::injectKey(VK_DOWN, false);
        }
      });
      runInLoop([] {});
      runInLoop([&, window, game] {
        auto* list = dynamic_cast<KRVCTroopListWindow*>(window->getChild(KRVCChildTroopList));
        ASSERT_NE(list, nullptr);
        const int side = list->getSide();
        for (int i = 0; i < game->getTroopCount(side); ++i) c.after.push_back(game->getTroop(side, i).hasFlag(KRVCTroop::ManualControl));
        HWND box = GetDlgItem(list->getHandle(), KRVCTroopListWindow::kList);
        c.chooserShown = IsWindowVisible(GetDlgItem(box, KRVCTroopListWindow::kStanceBox)) != 0;
      });
    }
    closeGameProgram(main);
  });
  for (const Case& c : cases) {
    EXPECT_EQ(c.before, c.after) << c.column;
    EXPECT_FALSE(c.chooserShown) << c.column;
  }
}
