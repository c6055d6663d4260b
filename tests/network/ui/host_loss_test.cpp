// A client waits in the connection dialog and the host goes away. The machine hears it twice: the
// host's player leaves, and the session is lost with him, while the first box is still being read.
// The player is told once, and the dialog steps back once, to the choice of a host.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "framework/app/application.h"
#include "framework/net/direct_play.h"
#include "network/dplay.h"
#include "network/net_thread.h"
#include "network/ui/net_connect_dialog.h"
#include "network/ui/net_wait_dialog.h"
#include "platform/controls/controls.h"
#include "platform/core/message_box.h"
#include "platform/core/message_queue.h"
#include "shell/main/game_resources.h"
#include "shell/main/main_window.h"
#include "shell/main/window_messages.h"
#include "tests/network/session_members.h"
#include "tests/network/ui/program_steps.h"
#include "tests/support/game_script.h"
#include "tests/support/message_box_recorder.h"
#include "world/model/game.h"

namespace {

using C = KRVCNetConnectDialog;

// The host's machine, on its own table and session manager.
struct HostMachine {
  explicit HostMachine(KRVCGame& world) {
    dplay.setWorld(&world);
    data = encodeNetPlayerData(world.getNetPlayerData());
    hostTestSession(dplay, table, data, "親機");
  }
  ~HostMachine() { dplay.stop(); }
  WORD port() const { return dplay.getDirectPlay()->getPlay()->GetHostPort(); }

  KRVCNetPlayerTable table;
  DPlay dplay{table};
  KRVCNetPlayerBytes data{};
};

class NetHostLoss : public NetDialogs {
 protected:
  // From the connection dialog the menu opened: joins the host's session as the client "子機" (the
  // host is made on the program's thread, so it is looked for when the steps run).
  void joinAsClient(const std::unique_ptr<HostMachine>& host) {
    runUntil([] { return findWindowTitled("ネットワーク接続") != nullptr; });
    runInLoop([&] {
      HWND d = findWindowTitled("ネットワーク接続");
      press(d, C::kOk);
      SendMessageA(GetDlgItem(d, C::kHostRole), BM_SETCHECK, BST_UNCHECKED, 0);
      SendMessageA(GetDlgItem(d, C::kClientRole), BM_SETCHECK, BST_CHECKED, 0);
      press(d, C::kOk);
      SetDlgItemTextA(d, C::kHostName, ("127.0.0.1:" + std::to_string(host->port())).c_str());
      SetDlgItemTextA(d, C::kPlayerName, "子機");
    });
    runUntil([] { return listCount(findWindowTitled("ネットワーク接続"), C::kHosts) == 1; }, 200);
    runInLoop([] {
      HWND d = findWindowTitled("ネットワーク接続");
      SendMessageA(GetDlgItem(d, C::kHosts), LB_SETCURSEL, 0, 0);
      press(d, C::kOk);
    });
    runUntil([&] { return host->table.countPlayers() == 2; });
  }

  // From the program's start, without the dialogs: a host's machine is made and this machine's
  // session joins it as the participant "子機", as a finished game leaves them.
  void joinWithoutDialogs(KRVCMainWindow* window, std::unique_ptr<HostMachine>& host) {
    runUntil(skipOpening(window));
    runInLoop([&, window] {
      host = std::make_unique<HostMachine>(window->world());
      DPlay& session = *window->getNetwork();
      session.setWorld(&window->world());
      const KRVCNetPlayerBytes data = encodeNetPlayerData(window->world().getNetPlayerData());
      ASSERT_TRUE(joinTestSession(session, netPlayerTable(), host->port(), data, "子機"));
    });
    runUntil([&] { return host->table.countPlayers() == 2 && netPlayerTable().countPlayers() == 2; });
  }

  // From the program's start: a host's machine is made, this machine joins it as a client, and the
  // host closes the entry and sends the map, so the condition settings open.
  void openConditionSettings(KRVCMainWindow* window, std::unique_ptr<HostMachine>& host) {
    runUntil(skipOpening(window));
    runInLoop([&, window] {
      host = std::make_unique<HostMachine>(window->world());
      PostMessageA(window->getHandle(), WM_COMMAND, ID_NETWORK_GAME, 0);
    });
    joinAsClient(host);
    runInLoop([&] {
      host->dplay.getThread()->sendEntryClosed();
      host->dplay.getThread()->sendMapFile(sampleMap().c_str());
    });
    runUntil([] { return findWindowTitled("条件設定") != nullptr; });
  }
};

// The boxes shown. The host's line cut is read until the session's loss has reached this machine's
// windows (or for long at most), as a player reads it: the box's own loop takes what arrives
// meanwhile, as a real box's does, so a window that would tell of the loss again does so while the
// box is up. Other boxes are answered at once.
class ReadBoxes {
 public:
  ReadBoxes() {
    m_previous = platform::setMessageBoxHandler([this](HWND, const char* text, const char*, UINT) {
      m_texts.push_back(text);
      if (m_texts.back() != kHostLineCut) {
        m_lossArrived = m_lossArrived || isHostLossNotice(text);
        return IDOK;
      }
      if (m_whileLineCutIsRead) std::exchange(m_whileLineCutIsRead, nullptr)();
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (!m_lossArrived && std::chrono::steady_clock::now() < until) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
          if (msg.message == WM_NET_EVENT && msg.wParam == NETEVENT_SESSION_LOST) m_lossArrived = true;
          TranslateMessage(&msg);
          DispatchMessageA(&msg);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      return IDOK;
    });
  }
  ~ReadBoxes() { platform::setMessageBoxHandler(m_previous); }
  // Done once the host's line cut is up, before it is read.
  void whileLineCutIsRead(std::function<void()> action) { m_whileLineCutIsRead = std::move(action); }
  static constexpr const char* kHostLineCut = "★親機さんの回線が切断されました。対戦を終了します。";
  // The boxes that told of the host's going: the line cut of his player, the dialog's lost session,
  // the main window's lost session.
  static bool isHostLossNotice(const std::string& t) {
    return t == kHostLineCut || t == "ホストとの接続が失われました。" ||
           t == "ホストとの接続が失われました。\nネットワーク対戦を終了します。";
  }
  int hostLossNotices() const {
    int count = 0;
    for (const std::string& t : m_texts) count += isHostLossNotice(t) ? 1 : 0;
    return count;
  }
  const std::vector<std::string>& texts() const { return m_texts; }

 private:
  std::vector<std::string> m_texts;
  bool m_lossArrived = false;
  std::function<void()> m_whileLineCutIsRead;
  platform::MessageBoxHandler m_previous;
};

}  // namespace

TEST_F(NetHostLoss, AClientWaitingForTheHostIsToldOnceThatHeLeftAndStepsBackToTheHostList) {
  qkCApplication app;
  ReadBoxes boxes;
  std::unique_ptr<HostMachine> host;
  std::string afterLoss, laterStill;
  int quietLooks = 0;
  runProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    runUntil(skipOpening(window));
    runInLoop([&, window] {
      host = std::make_unique<HostMachine>(window->world());
      PostMessageA(window->getHandle(), WM_COMMAND, ID_NETWORK_GAME, 0);
    });
    joinAsClient(host);
    runInLoop([&] { host->dplay.stop(); });  // the host's machine leaves
    runUntil([] {
      return itemText(findWindowTitled("ネットワーク接続"), C::kDescription) != "参加者が揃うまでしばらくお待ちください。";
    });
    runInLoop([&] { afterLoss = itemText(findWindowTitled("ネットワーク接続"), C::kDescription); });
    // Whatever else the session's end sent is handled meanwhile.
    runUntil([&] { return ++quietLooks >= 25; });
    runInLoop([&, window] {
      laterStill = itemText(findWindowTitled("ネットワーク接続"), C::kDescription);
      PostMessageA(findWindowTitled("ネットワーク接続"), WM_CLOSE, 0, 0);
    });
    runUntil([window] { return window->getNetwork()->getThread() == nullptr; });
    runInLoop([&, window] {
      host.reset();  // the host's machine goes before the world it was made on
      PostMessageA(window->getHandle(), WM_CLOSE, 0, 0);
    });
  });
  EXPECT_EQ(afterLoss, "ホストを選択し、プレイヤー名を入力してください。");
  EXPECT_EQ(laterStill, afterLoss);
  EXPECT_EQ(boxes.hostLossNotices(), 1) << testing::PrintToString(boxes.texts());
}

// The same between games: a participant waits for the host's next game, and the host goes away.
TEST_F(NetHostLoss, AParticipantWaitingForTheNextGameIsToldOnceThatTheHostLeft) {
  qkCApplication app;
  ReadBoxes boxes;
  std::unique_ptr<HostMachine> host;
  bool waited = false, sessionStopped = false;
  runProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    // The session a finished game leaves behind: this machine takes part, the other hosts.
    joinWithoutDialogs(window, host);
    runInLoop([window] { PostMessageA(window->getHandle(), WM_MAIN_NETWORK_GAME, 1, 0); });
    runUntil([] { return findWindowTitled("マップ選択待ち") != nullptr; });
    runInLoop([&] {
      waited = true;
      host->dplay.stop();  // the host's machine leaves
    });
    runUntil([window] { return findWindowTitled("マップ選択待ち") == nullptr && window->getNetwork()->getThread() == nullptr; });
    runInLoop([&, window] {
      sessionStopped = true;
      host.reset();
      PostMessageA(window->getHandle(), WM_CLOSE, 0, 0);
    });
  });
  EXPECT_TRUE(waited);
  EXPECT_TRUE(sessionStopped);
  EXPECT_EQ(boxes.hostLossNotices(), 1) << testing::PrintToString(boxes.texts());
}

// The host's machine went while the end report was up: the session went on without a host (the
// main window told of his line at once). Waiting for the next game would wait for ever: nobody
// else may start it. The player is told, and the waiting ends with the session.
TEST_F(NetHostLoss, AFurtherGameAfterTheHostWentIsNotWaitedFor) {
  qkCApplication app;
  ReadBoxes boxes;
  std::unique_ptr<HostMachine> host;
  bool hostGone = false, sessionStopped = false;
  runProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    joinWithoutDialogs(window, host);
    runInLoop([&] {
      netPlayerTable().phase = NETPHASE_END_REPORT;
      host->dplay.getDirectPlay()->getPlay()->HandOverOnClose();  // as when its machine goes
      host->dplay.stop();
    });
    runUntil([] { return netPlayerTable().countPlayers() == 1; });
    runInLoop([&, window] {
      hostGone = true;
      netPlayerTable().phase = NETPHASE_GAME_OVER;
      PostMessageA(window->getHandle(), WM_MAIN_NETWORK_GAME, 1, 0);
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    runUntil([window, deadline] {
      return (findWindowTitled("マップ選択待ち") == nullptr && window->getNetwork()->getThread() == nullptr) ||
             std::chrono::steady_clock::now() > deadline;
    });
    runInLoop([&, window] {
      sessionStopped = window->getNetwork()->getThread() == nullptr;
      if (HWND waiting = findWindowTitled("マップ選択待ち")) press(waiting, KRVCNetMapWaitDialog::kCancel);
    });
    runUntil([window] { return findWindowTitled("マップ選択待ち") == nullptr && window->getNetwork()->getThread() == nullptr; });
    runInLoop([&, window] {
      host.reset();
      PostMessageA(window->getHandle(), WM_CLOSE, 0, 0);
    });
  });
  EXPECT_TRUE(hostGone);
  EXPECT_TRUE(sessionStopped) << "the waiting dialog waited for a host that had gone";
  const auto& texts = boxes.texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "ホストとの接続が失われました。"), texts.end()) << testing::PrintToString(texts);
}

// And while the participants choose their sides: the condition settings tell the player, the main
// window does not tell him again.
TEST_F(NetHostLoss, AParticipantChoosingHisSideIsToldOnceThatTheHostLeft) {
  qkCApplication app;
  ReadBoxes boxes;
  std::unique_ptr<HostMachine> host;
  bool choosing = false, sessionStopped = false;
  runProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    openConditionSettings(window, host);
    runInLoop([&] {
      choosing = true;
      host->dplay.stop();  // the host's machine leaves
    });
    runUntil([window] { return findWindowTitled("条件設定") == nullptr && window->getNetwork()->getThread() == nullptr; });
    runInLoop([&, window] {
      sessionStopped = true;
      host.reset();
      PostMessageA(window->getHandle(), WM_CLOSE, 0, 0);
    });
  });
  EXPECT_TRUE(choosing);
  EXPECT_TRUE(sessionStopped);
  EXPECT_EQ(boxes.hostLossNotices(), 1) << testing::PrintToString(boxes.texts());
}

// The host ends the match on purpose while the participant chooses his side: he is told once that
// the host left, and not that the host's line was cut.
TEST_F(NetHostLoss, AParticipantChoosingHisSideIsToldThatTheHostEndedTheMatchNotThatHisLineWasCut) {
  qkCApplication app;
  MessageBoxRecorder boxes(IDOK);
  std::unique_ptr<HostMachine> host;
  runProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    openConditionSettings(window, host);
    runInLoop([&] { host->dplay.leave(); });
    runUntil([window] { return findWindowTitled("条件設定") == nullptr && window->getNetwork()->getThread() == nullptr; });
    runInLoop([&, window] {
      host.reset();
      PostMessageA(window->getHandle(), WM_CLOSE, 0, 0);
    });
  });
  EXPECT_TRUE(recorded(boxes, "★親機さんが退出しました。対戦を終了します。"));
  for (const auto& box : boxes.boxes()) EXPECT_EQ(box.text.find("回線が切断されました"), std::string::npos) << box.text;
}

// The same when the host's player is heard to leave first and the session is lost only while the
// player reads of it: the condition settings still listen, so the main window does not tell him
// again.
TEST_F(NetHostLoss, AParticipantReadingThatTheHostLeftIsNotToldAgainWhenTheSessionIsLost) {
  qkCApplication app;
  ReadBoxes boxes;
  std::unique_ptr<HostMachine> host;
  bool sessionStopped = false;
  runProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    openConditionSettings(window, host);
    runInLoop([&, window] {
      // The host's player leaves as his machine would tell it; the machine itself goes while the box
      // about it is read.
      boxes.whileLineCutIsRead([&] { host->dplay.stop(); });
      const DPID hostPlayer = window->getNetwork()->table().hostId.load();
      PostMessageA(findWindowTitled("条件設定"), WM_NET_EVENT, NETEVENT_PLAYER_LEFT, static_cast<LPARAM>(hostPlayer));
    });
    runUntil([window] { return findWindowTitled("条件設定") == nullptr && window->getNetwork()->getThread() == nullptr; });
    runInLoop([&, window] {
      sessionStopped = true;
      host.reset();
      PostMessageA(window->getHandle(), WM_CLOSE, 0, 0);
    });
  });
  EXPECT_TRUE(sessionStopped);
  // The host's machine went while the line cut was read: it is the one box told.
  EXPECT_EQ(std::count(boxes.texts().begin(), boxes.texts().end(), ReadBoxes::kHostLineCut), 1);
  EXPECT_EQ(boxes.hostLossNotices(), 1) << testing::PrintToString(boxes.texts());
}

// The host's machine goes while this participant waits for the next game, and the player cancels
// the wait before the window has heard of the loss: the player cannot be taken out of a link that
// is lost, and the program goes on all the same, the waiting over and the session stopped.
TEST_F(NetHostLoss, CancellingTheWaitOverALostLinkLeavesTheProgramRunning) {
  qkCApplication app;
  ReadBoxes boxes;
  std::unique_ptr<HostMachine> host;
  bool lossQueued = false, cancelled = false, wentOn = false;
  runProgram([&](KRVCMainWindow& main) {
    KRVCMainWindow* window = &main;
    joinWithoutDialogs(window, host);
    runInLoop([window] { PostMessageA(window->getHandle(), WM_MAIN_NETWORK_GAME, 1, 0); });
    runUntil([] { return findWindowTitled("マップ選択待ち") != nullptr; });
    runInLoop([&] {
      host->dplay.stop();  // the host's machine leaves
      // The loss is kept from the windows until it has reached this thread: the link is lost then.
      std::vector<MSG> held;
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (!lossQueued && std::chrono::steady_clock::now() < until) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, WM_NET_EVENT, WM_NET_EVENT, PM_REMOVE)) {
          held.push_back(msg);
          lossQueued = lossQueued || msg.wParam == NETEVENT_SESSION_LOST;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      press(findWindowTitled("マップ選択待ち"), KRVCNetMapWaitDialog::kCancel);
      cancelled = true;
      for (const MSG& msg : held) PostMessageA(msg.hwnd, msg.message, msg.wParam, msg.lParam);
    });
    runUntil([window] { return findWindowTitled("マップ選択待ち") == nullptr && window->getNetwork()->getThread() == nullptr; });
    runInLoop([&, window] {
      wentOn = true;
      host.reset();
      PostMessageA(window->getHandle(), WM_CLOSE, 0, 0);
    });
  });
  EXPECT_TRUE(lossQueued);
  EXPECT_TRUE(cancelled);
  EXPECT_TRUE(wentOn) << "the failed removal ended the program: " << testing::PrintToString(boxes.texts());
}
