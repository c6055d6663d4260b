// The history window in a running game of the sample map: opened from the information menu and the
// tool window, its rows by viewer, kind filter and day, and the texts of its rows.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "framework/app/application.h"
#include "platform/backend/compositor.h"
#include "platform/controls/controls.h"
#include "platform/core/paint.h"
#include "platform/ui/input.h"
#include "platform/ui/window_manager.h"
#include "shell/main/game_resources.h"
#include "shell/main/main_window.h"
#include "shell/main/window_messages.h"
#include "tests/shell/panel/game_program.h"
#include "tests/support/game_script.h"
#include "tests/support/message_box_recorder.h"
#include "windows/history/history_option_window.h"
#include "windows/history/history_texts.h"
#include "windows/history/history_window.h"
#include "windows/tool/tool_window.h"
#include "world/data/environment.h"
#include "world/model/game.h"

namespace {

KRVCHistoryEvent event(int kind, int minute, int involved, int side0, const char* name0, int side1 = 0, const char* name1 = "") {
  KRVCHistoryEvent e;
  e.kind = static_cast<std::uint8_t>(kind);
  e.minute = static_cast<std::uint32_t>(minute);
  e.col = 7;
  e.row = 12;
  e.sidesInvolved = static_cast<std::uint8_t>(involved);
  e.side0 = static_cast<std::uint8_t>(side0);
  e.side1 = static_cast<std::uint8_t>(side1);
  std::strncpy(e.name0, name0, sizeof e.name0);
  std::strncpy(e.name1, name1, sizeof e.name1);
  return e;
}

}  // namespace

TEST(HistoryTexts, RowsSayWhatHappenedAndHideUnseenEnemies) {
  KRVCHistoryEvent battle = event(KRVCHistoryBattle, 1440 + 61, 3, 0, "第1戦車隊", 0x81, "敵歩兵");
  battle.valueA = 6u << 24 | 2u << 16 | 10u << 8 | 9u;
  KRVCHistoryEvent repair = event(KRVCHistoryRepair, 0, 1, 0, "工兵", 30);
  repair.valueA = 20u << 16 | 30u;
  KRVCHistoryEvent merge = event(KRVCHistoryMerge, 0, 1, 0, "歩兵");
  merge.valueA = 0xFFFFFFFFu;
  KRVCHistoryEvent arrival = event(KRVCHistoryArrival, 0, 1, 0, "戦闘機");
  arrival.valueA = 4;
  arrival.weapon1 = 35;
  KRVCHistoryEvent occupied = event(KRVCHistoryOccupy, 0, 1, 2, "歩兵");
  occupied.valueA = 5u << 16;
  occupied.weapon1 = 1u << 8 | 4u;
  KRVCHistoryEvent missile = event(KRVCHistoryMissileLaunch, 0, 1, KRVCActionHistory::kBuildingParty, "", 8);
  missile.weapon0 = 1u << 8 | 3u;
  missile.valueA = 2;
  KRVCHistoryEvent stored = event(KRVCHistoryStore, 0, 1, 0, "戦闘機");
  stored.valueA = 6u << 16 | 1u;
  // Widths are what is drawn: a party is its icon, a pixel and 6 pixels a byte of its name, a
  // hidden one 59; texts are 6 pixels a byte.
  struct Case {
    KRVCHistoryEvent e;
    int viewer;
    const char* event;
    const char* result;
    int eventWidth, resultWidth;
  } cases[] = {
      {battle, 1, "戦闘発生 第1戦車隊 vs Unknwon", "10 →  9 6 →  2", 71 + 59 + 73, 6 * 16 + 46},
      {battle, 2, "戦闘発生 第1戦車隊 vs 敵歩兵", "10 →  9 6 →  2", 71 + 53 + 73, 6 * 16 + 46},  // its own side sees it
      {event(KRVCHistoryOutOfFuel, 0, 1, 0, "輸送機"), 1, "燃料切れ 輸送機", "ここに待機 燃料残 0", 49 + 53, 114},
      {event(KRVCHistoryCrash, 0, 1, 0, "輸送機"), 1, "燃料切れ 輸送機", "墜落", 49 + 53, 24},
      {repair, 1, "修復完了 工兵", "耐久度 20 → 30", 49 + 41, 17 + 6 * 15},
      {merge, 1, "合流失敗 歩兵", "", 49 + 41, 0},
      {arrival, 1, "目標到達 戦闘機", "要撃行動開始 燃料残 35", 49 + 53, 78 + 6 * 9},
      {occupied, 1, "占領完了 歩兵", "→", 49 + 41, 57},
      {missile, 1, "ﾐｻｲﾙ発射 →", "残ミサイル数 2", 66 + 40, 6 * 14},
      {stored, 1, "収納完了 戦闘機", "へ収納", 49 + 53, 53},
      {event(30, 0, 1, 0, "x"), 1, "", "", 0, 0},  // an unknown kind from a damaged log says nothing
  };
  for (const Case& c : cases) {
    const KRVCHistoryRowLayout row = historyRowLayout(c.e, c.viewer);
    EXPECT_EQ(row.event.plainText(), c.event);
    EXPECT_EQ(row.result.plainText(), c.result) << c.event;
    EXPECT_EQ(row.event.width, c.eventWidth) << c.event;
    EXPECT_EQ(row.result.width, c.resultWidth) << c.event;
    EXPECT_EQ(historyPlaceholder(c.eventWidth).size(), static_cast<std::size_t>((c.eventWidth + 5) / 6));
  }
  // The battle's pieces: text, the first party at 49, the join at its end, the hidden enemy 24 on.
  const KRVCHistoryRowLayout row = historyRowLayout(battle, 1);
  ASSERT_EQ(row.event.pieces.size(), 4u);
  EXPECT_EQ(row.event.pieces[1].x, 49);
  EXPECT_EQ(row.event.pieces[2].x, 49 + 71);
  EXPECT_EQ(row.event.pieces[3].kind, KRVCHistoryPiece::HiddenParty);
  EXPECT_EQ(row.event.pieces[3].x, 49 + 71 + 24);
  // The result: attacker icon, its units, the defender's icon 12 pixels after, its units.
  ASSERT_EQ(row.result.pieces.size(), 4u);
  EXPECT_EQ(row.result.pieces[2].x, 17 + 48 + 12);
  EXPECT_EQ(row.result.pieces[2].kind, KRVCHistoryPiece::HiddenParty);
  EXPECT_TRUE(row.result.pieces[2].text.empty());
  // A completed occupation shows the building in the occupier's colour.
  const KRVCHistoryRowLayout taken = historyRowLayout(occupied, 1);
  ASSERT_EQ(taken.result.pieces.size(), 3u);
  EXPECT_EQ(taken.result.pieces[0].owner, 1);
  EXPECT_EQ(taken.result.pieces[2].owner, 3);
  EXPECT_EQ(taken.result.pieces[2].land, 4);
  EXPECT_EQ(taken.result.pieces[2].x, 41);
  EXPECT_EQ(row.time, "02/01:01");
  EXPECT_EQ(row.position, "007,012");
  // A name that fills its whole block is cut at the block's end.
  KRVCHistoryEvent full = event(KRVCHistoryDisband, 0, 1, 0, "");
  std::memset(full.name0, 'N', sizeof full.name0);
  EXPECT_EQ(historyRowLayout(full, 1).event.plainText(), "部隊解散 " + std::string(34, 'N'));
}

TEST(HistoryWindow, ListsTheDayForTheViewerAndFiltersByKind) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  bool menuOpened = false, optionShown = false, closedByTool = false, reopenedByTool = false, closedByBox = false;
  int ownRows = -1, withoutBattles = -1, battlesBack = -1, everyoneRows = -1, newDayRows = -1, newDayIndex = -1, days = -1,
      earlierRows = -1, snapped = -1, boxFrame = -1;
  std::string hiddenName, shownName;
  std::int32_t optionAfterClick = 0;
  int timeWidth = -1, actionWidth = -1, resultWidthKept = -1;
  std::string pictures[2];
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    startSampleGame(main);
    runInLoop([window, game] {
      SendMessageA(window->getHandle(), WM_COMMAND, ID_PAUSE, 0);
      if (window->isChildOpen(KRVCChildHistory)) SendMessageA(window->getHandle(), WM_COMMAND, ID_HISTORY, 0);
      if (window->isChildOpen(KRVCChildTroopList)) SendMessageA(window->getHandle(), WM_COMMAND, ID_TROOP_LIST, 0);
    });
    // The computer players may still be giving the first minute's orders, and their production
    // starts go into the log: the log is made only once they rest, or it holds their rows too.
    runUntil([window] { return computerPlayersRest(window); });
    runInLoop([game, window] {
      game->clearHistory();
      game->environment().HistoryOption = -1;
      game->getGameStatus().m_clock = 600;
      game->getGameStatus().m_localCountry = 0;
      KRVCActionHistory& log = game->getHistory();
      log.append(event(KRVCHistoryProductionDone, 10, 1, 0, "第1戦車隊"));
      log.append(event(KRVCHistoryBattle, 500, 3, 0, "第1戦車隊", 0x81, "敵歩兵"));
      log.append(event(KRVCHistoryOutOfFuel, 520, 2, 1, "敵輸送機"));
      // A building of side 0 under repair, drawn with its terrain icon.
      const auto& lands = game->getGameTables()->lands;
      int building = 0;
      while (building < static_cast<int>(lands.size()) && lands[static_cast<std::size_t>(building)].category < 10) ++building;
      KRVCHistoryEvent repair = event(KRVCHistoryRepair, 530, 1, 0, "工兵隊", 30);
      repair.valueA = 12u << 16 | 30u;
      repair.weapon1 = static_cast<std::uint16_t>(1 << 8 | building);
      log.append(repair);
      // The column widths come from the settings (which an earlier run may have left changed).
      for (auto [key, width] : {std::pair{"HistoryWinTimeWidth", 54}, {"HistoryWinPosWidth", 54}, {"HistoryWinActionWidth", 260},
                                {"HistoryWinResultWidth", 180}})
        initEnvironmentKey(key).writeInt(width);
      SendMessageA(window->getHandle(), WM_COMMAND, ID_HISTORY, 0);
    });
    runInLoop([&, window, game] {
      auto* history = dynamic_cast<KRVCHistoryWindow*>(window->getChild(KRVCChildHistory));
      menuOpened = history != nullptr;
      ASSERT_NE(history, nullptr);
      ownRows = history->getRowCount();
      actionWidth = history->getColumnWidth(2);
      hiddenName = history->getRowText(1, 2);
      SendMessageA(history->getHandle(), WM_COMMAND, KRVCHistoryWindow::kOptionButton, 0);
    });
    runInLoop([&, window, game] {
      auto* history = dynamic_cast<KRVCHistoryWindow*>(window->getChild(KRVCChildHistory));
      optionShown = window->isHistoryOptionVisible();
      pictures[0] = testPicturePath("history_window.png");
      platform::backend::writeDesktopPng(pictures[0]);
      // "戦闘" is box 3.
      HWND options = window->findChildByClass(KRVCHistoryOptionWindow::kClassName);
      ASSERT_NE(options, nullptr);
      // Raising the history window brings the option window back to its right edge.
      boxFrame = optionGapAfterRaising(history->getHandle(), options);
      SendDlgItemMessageA(options, KRVCHistoryOptionWindow::kFirstBox + 3, BM_SETCHECK, BST_UNCHECKED, 0);
      SendMessageA(options, WM_COMMAND, KRVCHistoryOptionWindow::kFirstBox + 3, 0);
      optionAfterClick = game->environment().HistoryOption;
    });
    runInLoop([&, window] {
      auto* history = dynamic_cast<KRVCHistoryWindow*>(window->getChild(KRVCChildHistory));
      withoutBattles = history->getRowCount();
      HWND options = window->findChildByClass(KRVCHistoryOptionWindow::kClassName);
      SendDlgItemMessageA(options, KRVCHistoryOptionWindow::kFirstBox + 3, BM_SETCHECK, BST_CHECKED, 0);
      SendMessageA(options, WM_COMMAND, KRVCHistoryOptionWindow::kFirstBox + 3, 0);
    });
    runInLoop([&, window, game] {
      auto* history = dynamic_cast<KRVCHistoryWindow*>(window->getChild(KRVCChildHistory));
      battlesBack = history->getRowCount();
      // No local side: everything is listed and nobody is hidden.
      game->getGameStatus().m_localCountry = -1;
      SendMessageA(history->getHandle(), WM_CHILD_REFRESH, 0, 0);
      everyoneRows = history->getRowCount();
      shownName = history->getRowText(1, 2);
      // Past midnight a new event moves the list to the new day.
      game->getGameStatus().m_clock = 1440 + 30;
      game->getHistory().append(event(KRVCHistoryProductionStart, 1440 + 20, 1, 0, "第2戦車隊"));
      SendMessageA(history->getHandle(), WM_CHILD_REFRESH, 0, 0);
      newDayRows = history->getRowCount();
      newDayIndex = history->getRowEntry(0);
      days = static_cast<int>(SendDlgItemMessageA(history->getHandle(), KRVCHistoryWindow::kDayBox, CB_GETCOUNT, 0, 0));
      SendDlgItemMessageA(history->getHandle(), KRVCHistoryWindow::kDayBox, CB_SETCURSEL, 0, 0);
      SendMessageA(history->getHandle(), WM_COMMAND, MAKEWPARAM(KRVCHistoryWindow::kDayBox, CBN_SELCHANGE), 0);
      earlierRows = history->getRowCount();
      RECT r{0, 0, 300, 100};
      SendMessageA(history->getHandle(), WM_SIZING, WMSZ_BOTTOM, reinterpret_cast<LPARAM>(&r));
      snapped = r.bottom - history->fixedHeight();
      UpdateWindow(history->getHandle());
      pictures[1] = testPicturePath("history_window_everyone.png");
      platform::backend::writeDesktopPng(pictures[1]);
      // The tool window's button closes the window and opens it again.
      qkCWindow* tool = window->getChild(KRVCChildTool);
      ASSERT_NE(tool, nullptr);
      SendMessageA(tool->getHandle(), WM_COMMAND, KRVCToolWindow::kHistory, 0);
    });
    runInLoop([&, window] {
      closedByTool = !window->isChildOpen(KRVCChildHistory);
      // None narrower than 10.
      initEnvironmentKey("HistoryWinTimeWidth").writeInt(3);
      SendMessageA(window->getChild(KRVCChildTool)->getHandle(), WM_COMMAND, KRVCToolWindow::kHistory, 0);
    });
    runInLoop([&, window] {
      reopenedByTool = window->isChildOpen(KRVCChildHistory);
      if (!reopenedByTool) return;
      auto* history = dynamic_cast<KRVCHistoryWindow*>(window->getChild(KRVCChildHistory));
      timeWidth = history->getColumnWidth(0);
      // The player widened the result column: the width is kept when the window closes.
      HWND list = GetDlgItem(history->getHandle(), KRVCHistoryWindow::kList);
      SendMessageA(list, LVM_SETCOLUMNWIDTH, 3, 150);
      SendMessageA(history->getHandle(), WM_CLOSE, 0, 0);
    });
    runInLoop([&, window] {
      closedByBox = !window->isChildOpen(KRVCChildHistory);
      resultWidthKept = initEnvironmentKey("HistoryWinResultWidth").readInt(0);
    });
    closeGameProgram(main);
  });
  EXPECT_TRUE(menuOpened);
  EXPECT_EQ(ownRows, 3);
  EXPECT_EQ(timeWidth, 10);
  EXPECT_EQ(actionWidth, 260);
  EXPECT_EQ(resultWidthKept, 150);
  EXPECT_EQ(hiddenName, "戦闘発生 第1戦車隊 vs Unknwon");
  EXPECT_TRUE(optionShown);
  EXPECT_EQ(boxFrame, 0);
  EXPECT_EQ(optionAfterClick, ~0xc000);
  EXPECT_EQ(withoutBattles, 2);
  EXPECT_EQ(battlesBack, 3);
  EXPECT_EQ(everyoneRows, 4);
  EXPECT_EQ(shownName, "戦闘発生 第1戦車隊 vs 敵歩兵");
  EXPECT_EQ(newDayRows, 1);
  EXPECT_EQ(newDayIndex, 4);
  EXPECT_EQ(days, 2);
  EXPECT_EQ(earlierRows, 4);
  EXPECT_EQ(snapped % KRVCHistoryWindow::kRowHeight, 0);
  EXPECT_TRUE(closedByTool);
  EXPECT_TRUE(reopenedByTool);
  EXPECT_TRUE(closedByBox);
  for (const std::string& png : pictures) EXPECT_TRUE(std::filesystem::exists(png)) << png;
  for (const RecordedBox& box : boxes.boxes()) ADD_FAILURE() << box.text;
}

// The day box and the option button sit on the window's bar: a click on either reaches it.
TEST(HistoryWindow, ItsBarControlsTakeTheMouse) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  bool optionShown = false, dayListDropped = false;
  auto clickMiddle = [](HWND control) {
    RECT r;
    GetWindowRect(control, &r);
    platform::ui::injectClick(platform::ui::MouseButton::Left, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  };
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    startSampleGame(main);
    runInLoop([window] {
      if (window->isHistoryOptionVisible()) SendMessageA(window->getHandle(), WM_MAIN_TOGGLE_HISTORY_OPTION, 0, 0);
    });
    openThroughMenu(main, KRVCChildHistory, ID_HISTORY);
    runInLoop([&, window] {
      ASSERT_TRUE(window->isChildOpen(KRVCChildHistory));
      clickMiddle(GetDlgItem(window->getChild(KRVCChildHistory)->getHandle(), KRVCHistoryWindow::kOptionButton));
    });
    runInLoop([&, window] {
      optionShown = window->isHistoryOptionVisible();
      clickMiddle(GetDlgItem(window->getChild(KRVCChildHistory)->getHandle(), KRVCHistoryWindow::kDayBox));
    });
    runInLoop([&, window] {
      HWND days = GetDlgItem(window->getChild(KRVCChildHistory)->getHandle(), KRVCHistoryWindow::kDayBox);
      dayListDropped = SendMessageA(days, CB_GETDROPPEDSTATE, 0, 0) != 0;
      SendMessageA(days, CB_SHOWDROPDOWN, FALSE, 0);
    });
    closeGameProgram(main);
  });
  EXPECT_TRUE(optionShown);
  EXPECT_TRUE(dayListDropped);
  for (const RecordedBox& box : boxes.boxes()) ADD_FAILURE() << box.text;
}
