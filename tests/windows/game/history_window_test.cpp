// The history window in a running game of the sample map: opened from the information menu and the
// tool window, its rows by viewer, kind filter and day, and the texts of its rows.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "framework/app/application.h"
#include "platform/backend/compositor.h"
#include "platform/controls/controls.h"
#include "platform/ui/window_manager.h"
#include "shell/main/game_resources.h"
#include "shell/main/main_window.h"
#include "shell/main/window_messages.h"
#include "tests/shell/main/game_script.h"
#include "tests/shell/panel/game_program.h"
#include "tests/support/message_box_recorder.h"
#include "windows/history/history_option_window.h"
#include "windows/history/history_texts.h"
#include "windows/history/history_window.h"
#include "windows/tool/tool_window.h"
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
  struct Case {
    KRVCHistoryEvent e;
    int viewer;
    const char* event;
    const char* result;
  } cases[] = {
      {battle, 1, "戦闘発生 第1戦車隊 vs Unknwon", "10 →  9  6 →  2"},
      {battle, 2, "戦闘発生 第1戦車隊 vs 敵歩兵", "10 →  9  6 →  2"},  // the enemy's own side sees it
      {event(KRVCHistoryOutOfFuel, 0, 1, 0, "輸送機"), 1, "燃料切れ 輸送機", "ここに待機 燃料残 0"},
      {event(KRVCHistoryCrash, 0, 1, 0, "輸送機"), 1, "燃料切れ 輸送機", "墜落"},
      {repair, 1, "修復完了 工兵", "耐久度 20 → 30"},
      {merge, 1, "合流失敗 歩兵", ""},
      {arrival, 1, "目標到達 戦闘機", "要撃行動開始 燃料残 35"},
      {event(30, 0, 1, 0, "x"), 1, "", ""},  // an unknown kind from a damaged log says nothing
  };
  for (const Case& c : cases) {
    const KRVCHistoryRowTexts row = historyRowTexts(c.e, c.viewer);
    EXPECT_EQ(row.event, c.event);
    EXPECT_EQ(row.result, c.result) << c.event;
  }
  const KRVCHistoryRowTexts row = historyRowTexts(battle, 1);
  EXPECT_EQ(row.time, "02/01:01");
  EXPECT_EQ(row.position, "007,012");
  // A name that fills its whole block is cut at the block's end.
  KRVCHistoryEvent full = event(KRVCHistoryDisband, 0, 1, 0, "");
  std::memset(full.name0, 'N', sizeof full.name0);
  EXPECT_EQ(historyRowTexts(full, 1).event, "部隊解散 " + std::string(34, 'N'));
}

TEST(HistoryWindow, ListsTheDayForTheViewerAndFiltersByKind) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  bool menuOpened = false, optionShown = false, closedByTool = false, reopenedByTool = false, closedByBox = false;
  int ownRows = -1, withoutBattles = -1, battlesBack = -1, everyoneRows = -1, newDayRows = -1, newDayIndex = -1, days = -1,
      earlierRows = -1, snapped = -1, boxFrame = -1;
  std::string hiddenName, shownName;
  std::int32_t optionAfterClick = 0;
  std::string pictures[2];
  runGameProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    startSampleGame(main);
    runInLoop([window, game] {
      SendMessageA(window->getHandle(), WM_COMMAND, ID_PAUSE, 0);
      if (window->isChildOpen(KRVCChildHistory)) SendMessageA(window->getHandle(), WM_COMMAND, ID_HISTORY, 0);
    });
    runInLoop([game, window] {
      game->clearHistory();
      game->environment().HistoryOption = -1;
      game->getGameStatus().m_clock = 600;
      game->getGameStatus().m_localCountry = 0;
      KRVCActionHistory& log = game->getHistory();
      log.append(event(KRVCHistoryProductionDone, 10, 1, 0, "第1戦車隊"));
      log.append(event(KRVCHistoryBattle, 500, 3, 0, "第1戦車隊", 0x81, "敵歩兵"));
      log.append(event(KRVCHistoryOutOfFuel, 520, 2, 1, "敵輸送機"));
      SendMessageA(window->getHandle(), WM_COMMAND, ID_HISTORY, 0);
    });
    runInLoop([&, window, game] {
      auto* history = dynamic_cast<KRVCHistoryWindow*>(window->getChild(KRVCChildHistory));
      menuOpened = history != nullptr;
      ASSERT_NE(history, nullptr);
      ownRows = history->getRowCount();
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
      RECT h, o;
      GetWindowRect(history->getHandle(), &h);
      GetWindowRect(options, &o);
      boxFrame = o.left - h.right;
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
      snapped = r.bottom - history->snapHeight(0);
      pictures[1] = testPicturePath("history_window_everyone.png");
      platform::backend::writeDesktopPng(pictures[1]);
      // The tool window's button closes the window and opens it again.
      qkCWindow* tool = window->getChild(KRVCChildTool);
      ASSERT_NE(tool, nullptr);
      SendMessageA(tool->getHandle(), WM_COMMAND, KRVCToolWindow::kHistory, 0);
    });
    runInLoop([&, window] {
      closedByTool = !window->isChildOpen(KRVCChildHistory);
      SendMessageA(window->getChild(KRVCChildTool)->getHandle(), WM_COMMAND, KRVCToolWindow::kHistory, 0);
    });
    runInLoop([&, window] {
      reopenedByTool = window->isChildOpen(KRVCChildHistory);
      if (reopenedByTool) SendMessageA(window->getChild(KRVCChildHistory)->getHandle(), WM_CLOSE, 0, 0);
    });
    runInLoop([&, window] { closedByBox = !window->isChildOpen(KRVCChildHistory); });
    closeGameProgram(main);
  });
  EXPECT_TRUE(menuOpened);
  EXPECT_EQ(ownRows, 2);
  EXPECT_EQ(hiddenName, "戦闘発生 第1戦車隊 vs Unknwon");
  EXPECT_TRUE(optionShown);
  EXPECT_EQ(boxFrame, 0);
  EXPECT_EQ(optionAfterClick, ~0xc000);
  EXPECT_EQ(withoutBattles, 1);
  EXPECT_EQ(battlesBack, 2);
  EXPECT_EQ(everyoneRows, 3);
  EXPECT_EQ(shownName, "戦闘発生 第1戦車隊 vs 敵歩兵");
  EXPECT_EQ(newDayRows, 1);
  EXPECT_EQ(newDayIndex, 3);
  EXPECT_EQ(days, 2);
  EXPECT_EQ(earlierRows, 3);
  EXPECT_EQ(snapped % KRVCHistoryWindow::kRowHeight, 0);
  EXPECT_TRUE(closedByTool);
  EXPECT_TRUE(reopenedByTool);
  EXPECT_TRUE(closedByBox);
  for (const std::string& png : pictures) EXPECT_TRUE(std::filesystem::exists(png)) << png;
  for (const RecordedBox& box : boxes.boxes()) ADD_FAILURE() << box.text;
}
