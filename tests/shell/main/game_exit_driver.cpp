// The game built as its program is, in the sample data's program folder, with a scripted player
// who starts a new game on the sample map (unsaved from then on) and lets its clock run. Then
// SIGTERM comes to the process as from outside, at the moment the first argument names:
//   "running"  while the game runs;
//   "question" while the save question that a click on the close box brought up waits;
//   "dialog"   while the environment settings run their loop over the main window;
//   "battle"   while the battle scene of a fight plays;
//   "result"   while the simple result window of a fight holds the game thread;
//   "weapons"  while the choice of weapons before a fight holds the game thread;
//   "income"   while the income report holds the clock;
//   "menu"     while a menu of the main window is open;
//   "conditions" before any game, while the condition settings of a new game are up;
//   "anthem"   the same with a side's anthem playing from them, and a close that goes ahead with them
//              still up (as when they outlast the rounds the close waits for modal windows);
//   "anthem_rules" the same with the rule settings opened over the condition settings.
// For the last two the close takes the signal's place: the run ends without one.
// The exit code is the program's; 3 when the moment never came (for "question": the close box did
// not ask), 4 when a save question came up after the signal (answered "no" here, so the run ends).
// Standard error tells when the signal went and how long the end took after it: a run that the test
// had to kill shows there whether the moment never came or the program did not end.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "battle/skirmex_scene.h"
#include "engine/clock/game_thread.h"
#include "windows/battle/attack_forecast_dialog.h"
#include "windows/battle/easy_battle_dialog.h"

#include "framework/app/application.h"
#include "platform/backend/program.h"
#include "platform/core/paths.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/frame_layout.h"
#include "platform/ui/input.h"
#include "platform/ui/menu.h"
#include "platform/controls/controls.h"
#include "platform/win32.h"
#include "shell/app/game_start.h"
#include "shell/main/game_resources.h"
#include "shell/main/main_window.h"
#include "shell/notices/notice_dialog.h"
#include "tests/support/game_script.h"
#include "tests/support/process_program.h"
#include "windows/conditions/condition_setting_dialog.h"
#include "world/model/game.h"
#include "world/model/hex_geometry.h"

qkCApplication g_application;

namespace {

std::string g_moment;
bool g_signalled = false;
const auto g_started = std::chrono::steady_clock::now();
std::chrono::steady_clock::time_point g_signalledAt;
bool g_askedAfterSignal = false;
HWND g_questionAtSignal = nullptr;
bool g_openingSeen = false;

HWND active() { return GetActiveWindow(); }
HWND item(int id) { return GetDlgItem(active(), id); }
void press(HWND dialog, int id) {
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}
void choose(int id, const char* text) {
  HWND list = item(id);
  const LRESULT at = SendMessageA(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
  SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
  SendMessageA(active(), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

// The game's save question ("このゲームを保存しますか？"), when it is up.
HWND saveQuestion() {
  HWND dialog = findDialog("確認");
  return dialog && GetDlgItem(dialog, IDYES) && GetDlgItem(dialog, IDNO) && GetDlgItem(dialog, IDCANCEL) ? dialog : nullptr;
}

double secondsSince(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

void signalNow() {
  g_signalled = true;
  g_signalledAt = std::chrono::steady_clock::now();
  std::fprintf(stderr, "game_exit_driver %s: SIGTERM %.1f s after the start\n", g_moment.c_str(), secondsSince(g_started));
  g_questionAtSignal = saveQuestion();
  kill(getpid(), SIGTERM);  // to the process, as from outside
  // Until the program has ended: a question after the signal is noted and answered "no".
  runUntil([] {
    HWND question = saveQuestion();
    if (question && question != g_questionAtSignal) {
      g_askedAfterSignal = true;
      press(question, IDNO);
    }
    return false;
  });
}

// A close of the main window that goes ahead although a modal window stays up: the state a close is
// in once the modal windows have had all their rounds to end.
void closeAheadOfModals(HWND main) {
  g_signalled = true;
  g_signalledAt = std::chrono::steady_clock::now();
  std::fprintf(stderr, "game_exit_driver %s: close %.1f s after the start\n", g_moment.c_str(), secondsSince(g_started));
  PostMessageA(main, WM_CLOSE, 0, platform::backend::kModalCloseRounds);
  runUntil([] { return false; });
}

// The condition settings of a new game on the sample map, before any game.
void openNewGameConditions(KRVCMainWindow* window) {
  runUntil(skipOpening(window, g_openingSeen));
  runInLoop([window] { PostMessageA(window->getHandle(), WM_COMMAND, ID_NEW_GAME, 0); });
  runUntil([] {
    if (!item(kFileDialogNameEdit)) return false;
    SetWindowTextA(item(kFileDialogNameEdit), "sample.krm");
    press(active(), IDOK);
    return true;
  });
  runUntil([] { return item(KRVC_COND_OK) != nullptr; });
}

void startUnsavedGame(KRVCMainWindow* window) {
  KRVCGame* game = &window->world();
  openNewGameConditions(window);
  runUntil([] {
    if (!item(KRVC_COND_OK)) return false;
    choose(KRVC_COND_PARTICIPATION + 0, "USER");
    choose(KRVC_COND_PARTICIPATION + 1, "COMP");
    choose(KRVC_COND_PARTICIPATION + 2, "COMP");
    press(active(), KRVC_COND_OK);
    return true;
  });
  runUntil([game] { return game->isRunning() && game->isCommandPaused(); });
  runInLoop([window] {
    SendMessageA(window->getHandle(), WM_COMMAND, ID_SPEED_1, 0);
    SendMessageA(window->getHandle(), WM_COMMAND, ID_RESUME, 0);
  });
  runUntil([game] { return game->getGameStatus().m_clock >= 1 && !game->isSaved(); });
}

// A fight shown as the player sees it: an enemy tank placed next to the player's first troop, which
// is ordered to attack it; the clock, let run, fights it on the game thread. The fight shows its
// battle scene, its simple result window, or first the choice of weapons.
enum class FightShown { Scene, Result, WeaponChoice };
void startFight(KRVCMainWindow* window, FightShown shown) {
  KRVCGame& game = window->world();
  runInLoop([&game, window, shown] {
    auto& env = game.environment();
    env.ShowFight = 1;
    env.FightOnSkirmex = shown == FightShown::Scene ? 1 : 0;
    env.FightOfAll = 1;
    env.MapOnBombAnim = 0;
    env.MovingFight = 0;
    env.SelArms = shown == FightShown::WeaponChoice ? 1 : 0;
    env.SelArmsKind = 1;
    game.getGameStatus().m_viewerMask = 0xFF;
    SendMessageA(window->getHandle(), WM_COMMAND, ID_PAUSE, 0);
  });
  // The minute under way and the computer players' pass end before the troops below change.
  runUntil([&game, window] { return game.isCommandPaused() && window->isWaitingForLocalCountry() && computerPlayersRest(window); });
  runInLoop([&game, window] {
    const int own = game.getLocalCountry();
    for (int i = 0; i < game.getTroopCount(own); ++i) {
      const KRVCTroop* t = game.findTroop(own, i);
      if (t == nullptr || t->getAliveState() != 1) continue;
      for (int d = 0; d < 6; ++d) {
        const KRVCPoint n = stepHex(t->m_col, t->m_row, d);
        std::vector<KRVCTroopRef> there;
        if (!game.isOnMap(n.x, n.y) || game.findBuildingAt(n.x, n.y) || game.listHexTroops(n.x, n.y, there) != 0) continue;
        if (!game.deployTroop(n.x, n.y, 1, t->m_weapon)) continue;
        const int enemy = game.getTroopCount(1) - 1;
        game.issueTroopCommand(own, i, t->m_col, t->m_row, 5, KRVCTroopCommand::Player, enemy << 16 | 1, 0, false, nullptr);
        SendMessageA(window->getHandle(), WM_COMMAND, ID_RESUME, 0);
        return;
      }
    }
  });
}

template <class Dialog>
bool activeDialogIs() {
  HWND dialog = active();
  return dialog && dynamic_cast<Dialog*>(qkCWindow::fromHandle(dialog)) != nullptr && IsWindowVisible(dialog);
}

// The income report comes every six game hours. Played up to it from the start, a run on a loaded
// machine spent minutes in the clock and the fights it shows before the moment came, and the test
// took that for a program that did not end. So the clock is moved on to the minute before the next
// report, on its own thread between two minutes. The move is asked for from a thread of the driver's
// own, which owns no window: the minute it waits for may wait on the main window meanwhile.
std::thread g_clockMover;
std::atomic<bool> g_clockMoved{false};

void moveClockBeforeNextIncome(KRVCGame* game) {
  game->environment().ShowIncome = 1;
  g_clockMover = std::thread([game] {
    game->getGameThread()->runBetweenMinutes(
        [game] {
          int& clock = game->getGameStatus().m_clock;
          clock += 359 - clock % 360;  // the next minute is a multiple of 360
          return true;
        },
        [] { Sleep(1); });
    g_clockMoved = true;
  });
}

// Before the clock has moved, a report the clock reached by itself is read as a player does, and
// the clock goes on to where the move waits for it.
bool incomeReportAfterClockMoved() {
  if (!activeDialogIs<KRVCIncomeDialog>()) return false;
  if (!g_clockMoved) {
    press(active(), IDOK);
    return false;
  }
  g_clockMover.join();
  return true;
}

void clickCloseBox(HWND main) {
  platform::ui::FrameLayout frame;
  platform::ui::frameLayoutOf(main, frame);
  platform::ui::injectClick(platform::ui::MouseButton::Left, (frame.closeBox.left + frame.closeBox.right) / 2,
                            (frame.closeBox.top + frame.closeBox.bottom) / 2);
}

}  // namespace

void qkCApplication::run() {
  KRVCGameStartOptions options;
  options.dataFolder = KRV_BIN_DIR;
  options.afterStart = [](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    if (g_moment == "conditions") {
      // Before any game: the condition settings of a new game, over the loaded map.
      openNewGameConditions(window);
      runInLoop(signalNow);
      return;
    }
    if (g_moment == "anthem" || g_moment == "anthem_rules") {
      openNewGameConditions(window);
      HWND conditions = active();
      runInLoop([conditions] {
        choose(KRVC_COND_PARTICIPATION + 0, "USER");
        press(conditions, KRVC_COND_ANTHEM_PLAY + 0);
      });
      if (g_moment == "anthem_rules") {
        runInLoop([conditions] { PostMessageA(conditions, WM_COMMAND, MAKEWPARAM(KRVC_COND_RULES, BN_CLICKED), 0); });
        runUntil([conditions] { return active() != nullptr && active() != conditions; });
      }
      runInLoop([window] { closeAheadOfModals(window->getHandle()); });
      return;
    }
    startUnsavedGame(window);
    if (g_moment == "running") {
      runInLoop(signalNow);
    } else if (g_moment == "question") {
      runInLoop([window] { clickCloseBox(window->getHandle()); });
      runUntil([] {
        if (!saveQuestion()) return false;
        signalNow();
        return true;
      });
    } else if (g_moment == "dialog") {
      runInLoop([window] { PostMessageA(window->getHandle(), WM_COMMAND, ID_ENVIRONMENT, 0); });
      runUntil([] {
        if (!item(1049)) return false;  // the settings' display-method box
        signalNow();
        return true;
      });
    } else if (g_moment == "battle") {
      startFight(window, FightShown::Scene);
      runUntil([] {
        if (getSkirmexCurrentFrame() < 5) return false;
        signalNow();
        return true;
      });
    } else if (g_moment == "result") {
      startFight(window, FightShown::Result);
      runUntil([] {
        if (!activeDialogIs<KRVCEasyBattleDialog>()) return false;
        signalNow();
        return true;
      });
    } else if (g_moment == "weapons") {
      startFight(window, FightShown::WeaponChoice);
      runUntil([] {
        if (!activeDialogIs<KRVCSelAttackArmsDialog>()) return false;
        signalNow();
        return true;
      });
    } else if (g_moment == "income") {
      runInLoop([window] { moveClockBeforeNextIncome(&window->world()); });
      runUntil([] {
        if (!incomeReportAfterClockMoved()) return false;
        signalNow();
        return true;
      });
    } else if (g_moment == "menu") {
      runInLoop([window] { PostMessageA(window->getHandle(), WM_SYSCOMMAND, SC_KEYMENU, 'f'); });
      runUntil([] {
        RECT item;
        if (!platform::ui::trackedMenuItemRect(0, 0, &item)) return false;
        signalNow();
        return true;
      });
    }
  };
  runGame(options);
}

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  g_moment = argv[1];
  platform::setModuleFileNameForTesting(platform::storedPath(processProgramPath(KRV_BIN_DIR, "game_exit_driver")));
  // The game itself sees the other arguments only.
  std::vector<char*> arguments{argv[0]};
  for (int i = 2; i <= argc; ++i) arguments.push_back(argv[i]);
  // The game's one-copy lock lies in the runtime folder, which private_runtime_dir makes this run's
  // own, so that other runs of the game on this machine neither stop this one nor are stopped by it.
  const int status = platform::backend::runProgram(argc - 1, arguments.data(), qkCMain);
  // A move still asked for when the game ended was answered as the clock stopped.
  if (g_clockMover.joinable()) g_clockMover.join();
  if (!g_signalled) return 3;
  std::fprintf(stderr, "game_exit_driver %s: ended with %d %.1f s after the signal (or the close)\n", g_moment.c_str(), status,
               secondsSince(g_signalledAt));
  return g_askedAfterSignal ? 4 : status;
}
