// A longer round as a player plays it, headless, with the notices left on: every drop-down menu of
// the main window opened by its access key before a game, while one stands and after it, each
// pictured with its greyed items read; the game let run for hours with every window it raises
// (building notices, income reports, the battle scene) pictured as it comes and answered as a player
// answers it; saved under a name and over itself on the way, and ended through the file menu.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "framework/app/application.h"
#include "framework/window/window.h"
#include "platform/backend/compositor.h"
#include "platform/core/window.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/input.h"
#include "platform/ui/menu.h"
#include "platform/win32.h"
#include "shell/main/game_resources.h"
#include "shell/main/main_window.h"
#include "shell/notices/notice_dialog.h"
#include "tests/shell/files/game_program_steps.h"
#include "tests/support/game_script.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/step_runner.h"
#include "tests/support/temp_dir.h"
#include "world/model/game.h"

namespace {

std::string picture(const std::string& name) { return std::string(KRV_BIN_DIR) + "/../tests/" + name; }
void shoot(const std::string& name) { platform::backend::writeDesktopPng(picture(name)); }

std::string captionOf(HWND window) {
  char text[256] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

void key(int k) {
  platform::ui::injectKey(k, true);
  platform::ui::injectKey(k, false);
}

// The access keys of the menu bar, left to right.
const char kMenuKeys[] = {'f', 'i', 's', 'w', 'v', 'g', 'h'};

// Steps: each drop-down menu opened by its access key, pictured, its greyed items noted (one line
// per menu: its position, then the greyed texts) and closed again.
void readEveryMenu(KRVCMainWindow* window, const std::string& prefix, std::vector<std::string>& greyed) {
  for (int m = 0; m < 7; ++m) {
    runInLoop([window, m] { PostMessageA(window->getHandle(), WM_SYSCOMMAND, SC_KEYMENU, kMenuKeys[m]); });
    auto waits = std::make_shared<int>(0);
    runUntil([waits] {
      RECT r;
      return platform::ui::trackedMenuItemRect(0, 0, &r) || ++*waits > 250;
    });
    runInLoop([window, m, prefix, &greyed] {
      shoot(prefix + "_menu_" + std::to_string(m) + ".png");
      HMENU menu = GetSubMenu(GetMenu(window->getHandle()), m);
      std::string line = std::to_string(m) + ":";
      for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        // A popup's state carries its item count in the high byte, not the separator flag.
        if (!GetSubMenu(menu, i) && (state & MF_SEPARATOR)) continue;
        if (!(state & MF_GRAYED)) continue;
        char text[128] = {};
        GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        line += std::string(" ") + text;
      }
      greyed.push_back(line);
      key(VK_ESCAPE);
      key(VK_ESCAPE);
    });
    runUntil([window] { return GetActiveWindow() == window->getHandle(); });
  }
}

}  // namespace

TEST(LongPlay, HoursOfAGameWithItsNoticesAndEveryMenu) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDYES);
  TempDir saves;
  useSaveFolder(saves);
  bool openingShown = false;
  std::vector<std::string> greyedBefore, greyedDuring, greyedAfter, saved;
  std::map<std::string, int> raised;
  std::set<HWND> pictured, standing;
  int clockAtEnd = -1, polls = 0, lastShot = -1;
  bool runningAtEnd = true;
  runProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    KRVCGame* game = &main.world();
    runUntil(skipOpening(window, openingShown));
    readEveryMenu(window, "long_nogame", greyedBefore);
    startSampleGameOfOnePersonAndTwoComputers(window);
    runUntil([game, window] { return game->isRunning() && game->isCommandPaused() && window->isWaitingForLocalCountry(); });
    readEveryMenu(window, "long_paused", greyedDuring);
    runInLoop([&, window] {
      standing = visibleTopLevelWindows();
      SendMessageA(window->getHandle(), WM_COMMAND, ID_SPEED_1, 0);
      SendMessageA(window->getHandle(), WM_COMMAND, ID_RESUME, 0);
    });
    // Every window the game raises is pictured the first two times of its kind; the one that waits
    // for the player is clicked, as a player clicks a notice away, and closed if a click leaves it.
    auto watch = [&, window, game](int until) {
      return [&, window, game, until] {
        for (HWND w : visibleTopLevelWindows()) {
          if (w == window->getHandle() || standing.count(w) || !pictured.insert(w).second) continue;
          qkCWindow* object = qkCWindow::fromHandle(w);
          char name[64] = {};
          GetClassNameA(w, name, sizeof name);
          const std::string kind = object ? typeid(*object).name() : name;
          if (raised[kind]++ < 2) {
            UpdateWindow(w);
            shoot("long_raised_" + std::to_string(pictured.size()) + ".png");
          }
          if (HWND a = GetActiveWindow(); a == w) PostMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, 0);
        }
        // The battle scene ends at a click; the game's own windows that stay close as their close box does.
        // A player does so within half a second: the game waits for each, dozens of times a round.
        if (HWND a = GetActiveWindow(); a && a != window->getHandle() && IsWindowVisible(a) && ++polls % 10 == 0)
          PostMessageA(a, qkCWindow::fromHandle(a) ? WM_CLOSE : WM_LBUTTONDOWN, 0, 0);
        const int clock = game->getGameStatus().m_clock;
        if (clock / 240 != lastShot) {
          lastShot = clock / 240;
          shoot("long_progress_" + std::to_string(lastShot) + ".png");
        }
        return clock >= until || !game->isRunning();
      };
    };
    auto buildingTaken = [&raised] {
      return raised[typeid(KRVCOccupationNotice).name()] + raised[typeid(KRVCDestructionNotice).name()] >= 1;
    };
    runUntil(watch(400), 50);
    // Saved under a name, then over itself, while the clock stands: unless the computer players
    // have won by then (how fast they play depends on the machine), when there is nothing to save.
    runInLoop([window] { SendMessageA(window->getHandle(), WM_COMMAND, ID_PAUSE, 0); });
    runUntil([game, window] { return !game->isRunning() || (game->isCommandPaused() && window->isWaitingForLocalCountry()); });
    runInLoop([window, game] {
      if (game->isRunning()) PostMessageA(window->getHandle(), WM_COMMAND, ID_SAVE_GAME_AS, 0);
    });
    runUntil([game] {
      if (!game->isRunning()) return true;
      if (!fileDialogUp()) return false;
      UpdateWindow(active());
      shoot("long_save_as.png");
      SetWindowTextA(item(kFileDialogNameEdit), "long");
      press(IDOK);
      return true;
    });
    runUntil([&, game, window] {
      if (!game->isRunning()) return true;
      if (game->getCurrentSavePath().empty() || !game->isSaved()) return false;
      saved.push_back(captionOf(window->getHandle()));
      game->setSaved(false);
      PostMessageA(window->getHandle(), WM_COMMAND, ID_SAVE_GAME, 0);
      return true;
    });
    runUntil([&, game, window] {
      if (!game->isRunning()) return true;
      if (!game->isSaved()) return false;
      shoot("long_saved_over.png");
      saved.push_back(captionOf(window->getHandle()));
      SendMessageA(window->getHandle(), WM_COMMAND, ID_RESUME, 0);
      return true;
    });
    // Past the first income and on until a building has changed hands (the computer players' pace
    // varies with how their thinking falls between minutes; a day is far more than they need), then
    // the game is ended through the file menu, if the computer players have not ended it.
    runUntil(watch(420), 50);
    runUntil([buildingTaken, untilADay = watch(24 * 60)] { return buildingTaken() || untilADay(); }, 50);
    runInLoop([window, game] {
      if (game->isRunning()) SendMessageA(window->getHandle(), WM_COMMAND, ID_PAUSE, 0);
    });
    runUntil([game, window] { return !game->isRunning() || (game->isCommandPaused() && window->isWaitingForLocalCountry()); });
    runUntil([window] { return markSavedOnceComputerPlayersRest(window); });
    runInLoop([&, window, game] {
      clockAtEnd = game->getGameStatus().m_clock;
      if (game->isRunning()) runPosted([window] { SendMessageA(window->getHandle(), WM_COMMAND, ID_END_GAME, 0); });
    });
    runUntil(watch(1 << 30), 50);
    runInLoop([&, game] {
      runningAtEnd = game->isRunning();
      shoot("long_after.png");
    });
    readEveryMenu(window, "long_after", greyedAfter);
    runUntil([window] { return closeOnceComputerPlayersRest(window); });
  });
  EXPECT_TRUE(openingShown);
  // Without a game only what needs none can be chosen; the same once the game has been ended.
  const std::vector<std::string> withoutGame = {
      "0: ｹﾞｰﾑ終了(&C) 上書きでｹﾞｰﾑ保存(&S) 名前を付けてｹﾞｰﾑ保存(&A)",
      "1: 部隊表(&T)\tF9 陣営情報(&C)\tF10 状況表(&O) 履歴(&H)\tF11 ﾙｰﾙ情報(&R)",
      "2: 次部隊(&T)\tF2 次建物(&B)\tF3",
      "3: ﾂｰﾙ(&T)\tF1",
      "4: 拡大表示(&L)\tF4 広域表示(&S)\tF4 索敵(&V) 部隊(&T) ﾍｯｸｽ枠(&F) 補給線(&H) 地形ﾗﾍﾞﾙ(&P)\tF6 勝敗条件ﾗﾍﾞﾙ(&W)\tF6 ﾁｬｯﾄ(&C)",
      "5: 再開(&R)\tF12 停止(&P)\tF12 同盟締結(&A) 同盟破棄 降伏(&S) ﾌﾟﾚｲﾔｰ変更(&C)",
      "6:"};
  EXPECT_EQ(greyedBefore, withoutGame);
  // A game of one person, its clock standing for orders, never saved: a new game, a resumed one or a
  // network game may replace it.
  const std::vector<std::string> paused = {"0: 上書きでｹﾞｰﾑ保存(&S) 生産タイプ(&P) ﾙｰﾙ作成(&R)",
                                           "1:",
                                           "2:",
                                           "3:",
                                           "4: ﾁｬｯﾄ(&C)",
                                           "5: 停止(&P)\tF12 同盟締結(&A) 同盟破棄",
                                           "6:"};
  EXPECT_EQ(greyedDuring, paused);
  const std::string path = saves.path() + "long.rkd";
  if (clockAtEnd >= 400) {
    // Saved while the game stands paused, which the caption shows too.
    const std::string caption = "RT蒼嵐記ヴェルミナ1.0 [サンプルマップ]-" + path + KRVCMainWindow::kPausedMark;
    EXPECT_EQ(saved, (std::vector<std::string>{caption, caption}));
  }
  // The income comes every six hours; the sides take buildings from the first hours on.
  if (clockAtEnd >= 360) { EXPECT_GE(raised[typeid(KRVCIncomeDialog).name()], 1); }
  EXPECT_GE(raised[typeid(KRVCOccupationNotice).name()] + raised[typeid(KRVCDestructionNotice).name()], 1)
      << "minute " << clockAtEnd;
  EXPECT_FALSE(runningAtEnd) << "minute " << clockAtEnd;
  EXPECT_EQ(greyedAfter, withoutGame);
  for (const RecordedBox& b : boxes.boxes()) ADD_FAILURE() << "message box: " << b.caption << " " << b.text;
}
