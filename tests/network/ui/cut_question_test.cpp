// The host's questions about a player whose line was cut are asked on the clock's tick thread,
// which takes no messages once they are over. Another thread that asks the side question's window
// something (its caption, as a search for a window by its title does) just as the window closes
// must still get its answer: left waiting, the interface thread would stand for ever and with it
// the player's resume of the pause the questions set.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/app/application.h"
#include "framework/base/error.h"
#include "framework/net/direct_play.h"
#include "network/dplay.h"
#include "network/net_player_table.h"
#include "network/net_thread.h"
#include "network/ui/net_choice_dialogs.h"
#include "platform/core/kernel.h"
#include "platform/core/message_box.h"
#include "platform/core/message_queue.h"
#include "platform/core/window.h"
#include "platform/ui/window_manager.h"
#include "shell/main/main_window.h"
#include "tests/network/session_members.h"
#include "tests/network/ui/program_steps.h"
#include "tests/support/game_script.h"
#include "world/model/game.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr DPID kCutPlayer = 4242;
constexpr int kCutSide = 1;

// The player does not save and goes on.
int goOnWithoutSaving(HWND, const char* text, const char*, UINT) {
  return std::strstr(text, "保存しますか") != nullptr ? IDNO : IDYES;
}

// The side question's window, watched as it closes: while it is being destroyed, a thread of the
// test asks it for its caption and the close goes on once that call waits for the tick thread.
struct ClosingQuestion {
  static ClosingQuestion& instance() {
    static ClosingQuestion question;
    return question;
  }
  static LRESULT proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ClosingQuestion& q = instance();
    if (message == WM_DESTROY && !q.asker.joinable()) {
      q.asker = std::thread([window, &q] {
        q.asking = true;
        char caption[32] = {};
        GetWindowTextA(window, caption, sizeof caption);
        q.answered = true;
      });
      while (!q.asking.load()) std::this_thread::yield();
      // The call is under way: the window is still there to be asked.
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return CallWindowProcA(q.original, window, message, wParam, lParam);
  }
  WNDPROC original = nullptr;
  std::thread asker;
  std::atomic<bool> asking{false}, answered{false};
};

}  // namespace

TEST_F(NetDialogs, ACallToTheHostsSideQuestionAsItClosesIsAnsweredAfterTheQuestionsEnd) {
  qkCApplication app;
  const platform::MessageBoxHandler previous = platform::setMessageBoxHandler(&goOnWithoutSaving);
  ClosingQuestion& question = ClosingQuestion::instance();
  question.asking = false;
  question.answered = false;
  std::thread tick;
  std::atomic<bool> returned{false}, finish{false};
  std::atomic<int> dropped{-1};
  bool answeredInTime = false;
  runProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    runUntil(skipOpening(window));
    runUntil([window] { return window->getNetwork() != nullptr; });
    runInLoop([&, window] {
      // The host of a game in play whose participant of side 1 has been cut.
      KRVCNetPlayerTable& table = window->getNetwork()->table();
      table.networkOn = 1;
      table.isHost = 1;
      KRVCNetPlayerSlot cut;
      cut.playerId = kCutPlayer;
      cut.side = kCutSide;
      cut.cutMark = KRVCNetPlayerSlot::kCutInGame;
      cut.name = "子機";
      table.placePlayer(1, cut, 0);
      KRVCCountry& side = window->world().getCountry(kCutSide);
      side.m_control = KRVCCountry::Human;
      side.m_playState = KRVCCountry::InPlay;
      // The main window is already held by another window: the question, closing, then makes no
      // call to this thread, whose answer would let the waiting call through by chance.
      EnableWindow(window->getHandle(), FALSE);
      tick = std::thread([&, window] {
        bool end = false;
        dropped = window->handleDroppedPlayer(end);
        returned = true;
        while (!finish.load()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Frees a call left waiting, so that the test ends either way.
        MSG sent;
        PeekMessageA(&sent, nullptr, 0, 0, PM_NOREMOVE);
      });
    });
    runUntil([&] {
      HWND side = platform::findTopLevelWindow(
          [](HWND w) { return GetDlgItem(w, KRVCNetCutSideDialog::kComputer) != nullptr; });
      if (side == nullptr) return false;
      question.original = reinterpret_cast<WNDPROC>(
          SetWindowLongPtrA(side, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ClosingQuestion::proc)));
      PostMessageA(side, WM_COMMAND, KRVCNetCutSideDialog::kComputer, 0);
      return true;
    });
    runUntil([&] { return returned.load(); });
    // A hang is not a matter of speed: the bound only ends the wait for an answer that never comes.
    auto since = std::make_shared<Clock::time_point>(Clock::now());
    runUntil([&, since] {
      answeredInTime = question.answered.load();
      return answeredInTime || Clock::now() - *since > std::chrono::seconds(20);
    });
    runInLoop([&, window] {
      finish = true;
      tick.join();
      question.asker.join();
      EnableWindow(window->getHandle(), TRUE);
      KRVCNetPlayerTable& table = window->getNetwork()->table();
      table.clearSlots();
      table.isHost = 0;
      table.networkOn = 0;
    });
    runUntil([window] { return closeOnceComputerPlayersRest(window); });
  });
  platform::setMessageBoxHandler(previous);
  EXPECT_EQ(dropped.load(), kCutSide + 1);
  EXPECT_TRUE(answeredInTime) << "the call to the closing question still waits for the tick thread";
}

namespace {

// What the game's open-dialog count was while each question about the cut line was up.
KRVCGame* g_questionWorld = nullptr;
int g_countedWhileAsking[2] = {-1, -1};

int answerNoSaveAndGoOn(HWND, const char* text, const char*, UINT) {
  const bool save = std::strstr(text, "保存しますか") != nullptr;
  g_countedWhileAsking[save ? 0 : 1] = g_questionWorld ? g_questionWorld->getOpenDialogCount() : -1;
  return save ? IDNO : IDYES;
}

}  // namespace

// The questions about a cut line, asked on the tick thread, count as open boxes of the game while
// they are up, as every box of the game does: the game's own pop-ups wait for them.
TEST_F(NetDialogs, TheCutLineQuestionsCountAsOpenBoxesOfTheGame) {
  qkCApplication app;
  const platform::MessageBoxHandler previous = platform::setMessageBoxHandler(&answerNoSaveAndGoOn);
  g_countedWhileAsking[0] = g_countedWhileAsking[1] = -1;
  std::thread tick;
  std::atomic<bool> returned{false};
  std::atomic<int> dropped{-1};
  int countedAfter = -1;
  runProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    runUntil(skipOpening(window));
    runUntil([window] { return window->getNetwork() != nullptr; });
    runInLoop([&, window] {
      g_questionWorld = &window->world();
      // The host, whose participant of side 1 has been cut; the side is out already, so no side
      // question follows.
      KRVCNetPlayerTable& table = window->getNetwork()->table();
      table.networkOn = 1;
      table.isHost = 1;
      KRVCNetPlayerSlot cut;
      cut.playerId = kCutPlayer;
      cut.side = kCutSide;
      cut.cutMark = KRVCNetPlayerSlot::kCutInGame;
      cut.name = "子機";
      table.placePlayer(1, cut, 0);
      window->world().getCountry(kCutSide).m_control = KRVCCountry::NotTakingPart;
      tick = std::thread([&, window] {
        bool end = false;
        dropped = window->handleDroppedPlayer(end);
        returned = true;
      });
    });
    runUntil([&] { return returned.load(); });
    runInLoop([&, window] {
      tick.join();
      countedAfter = window->world().getOpenDialogCount();
      KRVCNetPlayerTable& table = window->getNetwork()->table();
      table.clearSlots();
      table.isHost = 0;
      table.networkOn = 0;
    });
    runUntil([window] { return closeOnceComputerPlayersRest(window); });
  });
  platform::setMessageBoxHandler(previous);
  g_questionWorld = nullptr;
  EXPECT_EQ(dropped.load(), kCutSide + 1);
  EXPECT_EQ(g_countedWhileAsking[0], 1) << "the save question";
  EXPECT_EQ(g_countedWhileAsking[1], 1) << "the question whether to go on";
  EXPECT_EQ(countedAfter, 0);
}

// The host's keep-alive watchdog puts out a participant silent for longer than the cut time. When
// the host's own link to the session is already gone, the removal fails with the session's error:
// the watchdog catches it where its time is up and leaves the loss to the session's own notice, so
// the program goes on and no box of the watchdog's, counted or not, stands over the game.
TEST_F(NetDialogs, TheHostsWatchdogCatchesARemovalThatFailsOverALostLinkAndShowsNoBox) {
  qkCApplication app;
  // The boxes shown while the watchdog's time is handled.
  std::vector<std::string> shown;
  bool watching = false;
  const platform::MessageBoxHandler previous = platform::setMessageBoxHandler([&](HWND, const char* text, const char*, UINT) {
    if (watching) shown.push_back(text);
    return IDOK;
  });
  KRVCNetPlayerTable clientTable;
  DPlay client{clientTable};
  bool joined = false, wentOn = false, removalThrows = false;
  int countedAfter = -1;
  runProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    runUntil(skipOpening(window));
    runUntil([window] { return window->getNetwork() != nullptr; });
    runInLoop([&, window] {
      DPlay& session = *window->getNetwork();
      session.setWorld(&window->world());
      client.setWorld(&window->world());
      const KRVCNetPlayerBytes data = encodeNetPlayerData(window->world().getNetPlayerData());
      hostTestSession(session, netPlayerTable(), data, "親機");
      joined = joinTestSession(client, clientTable, session.getDirectPlay()->getPlay()->GetHostPort(), data, "子機");
    });
    runUntil([&] { return !joined || netPlayerTable().countPlayers() == 2; });
    runInLoop([&, window] {
      if (!joined) return;
      KRVCNetPlayerTable::Slot* silent = netPlayerTable().findSlot(client.getDirectPlay()->getLocalPlayer());
      silent->lastKeepAlive = GetTickCount() - 1000u * (window->world().environment().NetworkCutSecond + 1);
      // The host's link is gone before its loss has reached the window.
      window->getNetwork()->getDirectPlay()->getPlay()->Close();
      watching = true;
      PostMessageA(window->getHandle(), WM_TIMER, KRVCMainWindow::kNetWatchdog, 0);
    });
    // Steps run after what was posted before them: the watchdog's time has been handled.
    runInLoop([&, window] {
      watching = false;
      wentOn = true;
      countedAfter = window->world().getOpenDialogCount();
      // The removal the watchdog made over the lost link throws: the watchdog had an error to catch.
      if (std::shared_ptr<KRVCNetThread> thread = window->getNetwork()->shareThread()) {
        try {
          thread->cutSilentPlayer(GetTickCount(), window->world().environment().NetworkCutSecond);
        } catch (qkCError* error) {
          removalThrows = true;
          delete error;
        }
      }
      client.stop();
      client.setWorld(nullptr);
      window->leaveNetworkSession();
    });
    runUntil([window] { return closeOnceComputerPlayersRest(window); });
  });
  platform::setMessageBoxHandler(previous);
  ASSERT_TRUE(joined);
  EXPECT_TRUE(removalThrows);
  EXPECT_TRUE(wentOn) << "the failed removal ended the program";
  EXPECT_TRUE(shown.empty()) << testing::PrintToString(shown);
  EXPECT_EQ(countedAfter, 0);
}
