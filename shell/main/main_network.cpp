// The main window's part of network play: the network game command that leads through the
// connection, choice and condition dialogs into play, the session's requests of the windows, the
// keep-alive watchdog and the end of a network game whose session was lost.
#include <cstring>
#include <memory>

#include "engine/clock/game_thread.h"
#include "framework/base/error.h"
#include "framework/net/direct_play.h"
#include "network/dplay.h"
#include "network/net_lockstep.h"
#include "network/net_thread.h"
#include "network/ui/chat_window.h"
#include "network/ui/net_choice_dialogs.h"
#include "network/ui/net_condition_port.h"
#include "network/ui/net_connect_dialog.h"
#include "network/ui/net_dialog_common.h"
#include "network/ui/net_wait_dialog.h"
#include "platform/backend/program.h"
#include "platform/core/kernel.h"
#include "platform/core/message_box.h"
#include "platform/core/timer.h"
#include "platform/ui/window_manager.h"
#include "shell/main/main_window.h"
#include "shell/main/shell_hooks.h"
#include "shell/main/window_messages.h"
#include "windows/conditions/condition_network.h"
#include "windows/conditions/side_entry.h"
#include "world/model/game.h"

namespace {

// Answers what other threads sent to this thread's windows, and takes nothing posted. A thread that
// pumps no messages of its own must do so once its windows are gone: a call made to one of them as
// it closed waits for this thread, not for the window.
void answerCallsSentMeanwhile() {
  MSG sent;
  PeekMessageA(&sent, nullptr, 0, 0, PM_NOREMOVE);
}

// What the session asks of the windows, carried out by the main window. The network thread calls
// the chat relays and the hooks; they only post. The rest comes from the UI thread.
class KRVCMainNetShell : public KRVCNetShell {
 public:
  explicit KRVCMainNetShell(KRVCMainWindow& main) : m_main(main) {}

  void sessionStopping() override {
    setConditionNetwork(nullptr);
    if (HWND main = m_main.getHandle()) {
      PostMessageA(main, WM_MAIN_CLOSE_CHAT, 0, 0);
      PostMessageA(main, WM_MAIN_STOP_NET_WATCHDOG, 0, 0);
    }
  }
  void sessionLost() override {
    // The listener hears it too; the main window ends a game that runs without one of its dialogs.
    // Between games the dialog that listens tells the player and leaves the session itself: told by
    // the main window as well, the player would hear of the one loss twice.
    HWND main = m_main.getHandle();
    DPlay* session = m_main.getNetwork();
    if (main == nullptr || session == nullptr) return;
    const HWND listener = session->getListener();
    if (listener != main && (listener == nullptr || m_main.world().isRunning()))
      PostMessageA(main, WM_NET_EVENT, NETEVENT_SESSION_LOST, 0);
  }
  void loadArrivedData(KRVCNetThread&) override {
    if (HWND main = m_main.getHandle()) PostMessageA(main, WM_NET_EVENT, NETEVENT_DATA_ARRIVED, 0);
  }
  void applyWorldUpdates(KRVCNetThread& thread) override {
    // Without the window nobody draws or plays the world: the change is made at once.
    if (HWND main = m_main.getHandle()) PostMessageA(main, WM_NET_EVENT, NETEVENT_WORLD_UPDATES, 0);
    else thread.applyWorldUpdates();
  }
  void showLineCut(HWND owner, const std::string& text) override {
    if (owner == nullptr) owner = GetActiveWindow();
    showNetBox(owner ? owner : m_main.getHandle(), text.c_str(), "報告");
  }
  void showChat(bool show) override {
    if (HWND main = m_main.getHandle()) SendMessageA(main, show ? WM_MAIN_SHOW_CHAT : WM_MAIN_HIDE_CHAT, 0, 0);
  }
  void postChatText(DPID from, const std::string& text, std::uint8_t flags) override {
    m_main.postChatText(static_cast<WPARAM>(from), text.c_str(), flags);
  }
  void addChatLine(DPID from, const std::string& text) override {
    const DPID player = from;
    m_main.addChatLine(from ? &player : nullptr, text.c_str());
  }
  void updateChatMembers() override { m_main.updateChatMembers(); }
  void removeChatMember(int member) override { m_main.removeChatMember(member); }
  void showChatSideMarks() override { m_main.showChatSideMarks(); }
  void showChatPlayerMarks() override { m_main.showChatPlayerMarks(); }
  void notifyConditionsReceived() override { ::notifyConditionsReceived(); }
  void getSideEntryStates(std::uint8_t states[8]) override {
    std::memcpy(states, sideEntryStates().data(), 8);
  }
  void setSideEntryStates(const std::uint8_t states[8]) override {
    std::memcpy(sideEntryStates().data(), states, 8);
  }

 private:
  KRVCMainWindow& m_main;
};

// The clock's port: the game thread is made before the session is known, so the port forwards to
// the session's lockstep once network play binds it.
class KRVCMainLockstepPort : public KRVCLockstepExchange {
 public:
  // Called on the UI thread between games, while the clock does not use the port.
  void bind(DPlay* session) {
    if (session == m_bound) return;
    m_net = session ? std::make_unique<KRVCNetLockstep>(*session) : nullptr;
    m_bound = session;
  }
  bool isHost() const override { return m_net ? m_net->isHost() : true; }
  int getLocalSide() const override { return m_net ? m_net->getLocalSide() : -1; }
  bool isSideJoined(int side) const override { return m_net && m_net->isSideJoined(side); }
  void sendTickAck(int bits, int minute) override { if (m_net) m_net->sendTickAck(bits, minute); }
  void sendHold(int bits) override { if (m_net) m_net->sendHold(bits); }
  void sendRelease(int bits) override { if (m_net) m_net->sendRelease(bits); }
  void broadcastHold(int bits) override { if (m_net) m_net->broadcastHold(bits); }
  void broadcastRelease(int bits) override { if (m_net) m_net->broadcastRelease(bits); }
  void sendTickBatch(const std::vector<std::uint8_t>& batch) override { if (m_net) m_net->sendTickBatch(batch); }
  void sendTroopCommand(int side, int troop, const KRVCTroopCommand& order) override {
    if (m_net) m_net->sendTroopCommand(side, troop, order);
  }
  void broadcastSideGiveUp(int side) override { if (m_net) m_net->broadcastSideGiveUp(side); }
  void sendSurrender(int side) override { if (m_net) m_net->sendSurrender(side); }
  void sendGameEnd(int value1, int value2) override { if (m_net) m_net->sendGameEnd(value1, value2); }
  void endSession() override { if (m_net) m_net->endSession(); }

 private:
  std::unique_ptr<KRVCNetLockstep> m_net;
  DPlay* m_bound = nullptr;
};

KRVCMainLockstepPort& lockstepPort() {
  static KRVCMainLockstepPort port;
  return port;
}

std::unique_ptr<KRVCNetConditionPort>& conditionPort() {
  static std::unique_ptr<KRVCNetConditionPort> port;
  return port;
}

std::unique_ptr<KRVCMainNetShell>& mainNetShell() {
  static std::unique_ptr<KRVCMainNetShell> shell;
  return shell;
}

// The call of the condition settings ("call00.wav") and the chat's ring: the same sound.
constexpr int kCallSound = 15;

qkCWindow* makeChatWindow(KRVCMainWindow& main) {
  DPlay* session = main.getNetwork();
  if (session == nullptr) return nullptr;
  KRVCGameSound* sound = main.soundEngines();
  return new KRVCChatWindow(&main, *session, [sound] {
    if (sound) sound->playSoundEffect(kCallSound);
  });
}

}  // namespace

KRVCLockstepExchange& mainLockstepPort() { return lockstepPort(); }

bool KRVCShellHooks::isHost() const {
  const KRVCNetPlayerTable& table = netPlayerTable();
  return table.networkOn.load() == 0 || table.isHost.load() != 0;
}

int KRVCShellHooks::getLocalParticipantCountry() const {
  const KRVCNetPlayerTable::Slot* local = netPlayerTable().findSlot(netPlayerTable().localId.load());
  if (local == nullptr || !local->isUsed() || local->side.load() >= KRVCGame::kCountries) return -1;
  return local->side.load();
}

void KRVCShellHooks::sendToHost(int message, const KRVCAllianceMessage& body) { sendToAll(message, body); }

void KRVCShellHooks::sendToAll(int message, const KRVCAllianceMessage& body) {
  // The message's type says whether it goes to the host or to everyone.
  DPlay* session = m_main.getNetwork();
  if (std::shared_ptr<KRVCNetThread> thread = session ? session->shareThread() : nullptr)
    thread->sendWorldAllianceMessage(message, body.kind, body.proposer, body.target, body.accepted);
}

bool KRVCMainWindow::decidesDiplomacy() const {
  return !m_world.isNetworkGame() || m_pNetwork == nullptr || m_pNetwork->table().isHost.load() != 0;
}

void KRVCMainWindow::requestAlliance(int kind, int proposer, int target) {
  // The host decides every request; another machine's player asks the host.
  if (decidesDiplomacy()) return m_world.requestAlliance(kind, proposer, target);
  if (std::shared_ptr<KRVCNetThread> thread = m_pNetwork->shareThread()) thread->sendAllianceRequest(kind != 0, proposer, target);
}

void KRVCMainWindow::answerAlliance(int kind, int proposer, int target, bool accepted) {
  if (decidesDiplomacy()) return m_world.answerAllianceRequest(kind, proposer, target, accepted);
  if (std::shared_ptr<KRVCNetThread> thread = m_pNetwork->shareThread())
    thread->sendAllianceAnswer(kind != 0, proposer, target, accepted ? 1 : 0);
}

void KRVCMainWindow::leaveNetworkSession() {
  if (m_pNetwork == nullptr) return;
  m_pNetwork->setListener(nullptr);
  m_pNetwork->setGameThread(nullptr);
  if (m_pNetwork->getDirectPlay() || m_pNetwork->getThread()) m_pNetwork->leave();
  m_pNetwork->setShell(nullptr);
  // Nothing of the session may call on this window any more.
  setConditionNetwork(nullptr);
  conditionPort().reset();
  mainNetShell().reset();
  lockstepPort().bind(nullptr);
}

void KRVCMainWindow::runNetworkGame(bool further) {
  if (m_pNetwork == nullptr) return;
  DPlay& session = *m_pNetwork;
  // A further game is played by the same session: when it ended meanwhile (the host was lost
  // while the end report was up), there is nobody to wait for.
  if (further && session.getDirectPlay() == nullptr) return;
  if (!mainNetShell()) mainNetShell() = std::make_unique<KRVCMainNetShell>(*this);
  session.setShell(mainNetShell().get());
  session.setWorld(&m_world);
  lockstepPort().bind(&session);
  m_pFiles->setNetwork(&session);
  registerChatFactory(makeChatWindow);
  KRVCGameSound* sound = m_pSound.get();
  conditionPort() = std::make_unique<KRVCNetConditionPort>(session, [sound] {
    if (sound) sound->playSoundEffect(kCallSound);
  });
  setConditionNetwork(conditionPort().get());
  KRVCNetPlayerTable& table = session.table();
  int result = 0;
  if (further || m_bLaunchedByLobby) {
    KRVCNetMapWaitDialog waiting(this, session, further);
    waiting.create();
    result = waiting.getResult();
  } else {
    KRVCNetConnectDialog connect(this, session);
    connect.create();
    result = connect.getResult();
  }
  auto leave = [&session] {
    session.setListener(nullptr);
    session.leave();
    setConditionNetwork(nullptr);
  };
  if (result != 1) return leave();
  table.dataReady = 0;
  SendMessageA(m_hWnd, WM_MAIN_START_NET_WATCHDOG, 0, 0);
  if (table.isHost.load()) {
    KRVCNetGameSelectDialog choice(this, session);
    choice.create();
    if (choice.getResult() != 1) return leave();
    const bool resume = choice.getChoice() == KRVCNetGameSelectDialog::kResumeChoice;
    if ((resume ? m_pFiles->openSavedGame(true) : m_pFiles->startNewGame(true)) != 1) return leave();
  } else if (m_pFiles->joinNetworkGame() != 1) {
    return leave();
  }
  session.setListener(m_hWnd);
}

void KRVCMainWindow::loadNetworkData() {
  // The world is loaded here, on the thread that shows the world's message about a bad file.
  if (m_pNetwork == nullptr) return;
  if (std::shared_ptr<KRVCNetThread> thread = m_pNetwork->shareThread())
    if (thread->isLoading()) thread->loadArrivedData();
}

void KRVCMainWindow::applyNetworkUpdates() {
  if (m_pNetwork == nullptr) return;
  if (std::shared_ptr<KRVCNetThread> thread = m_pNetwork->shareThread()) thread->applyWorldUpdates();
}

void KRVCMainWindow::onNetWatchdog() {
  if (m_pNetwork == nullptr) return;
  KRVCNetPlayerTable& table = m_pNetwork->table();
  if (!table.networkOn.load()) return;
  std::shared_ptr<KRVCNetThread> thread = m_pNetwork->shareThread();
  if (thread == nullptr) return;
  if (!table.isHost.load()) {
    thread->sendKeepAlive();
    return;
  }
  // A removal that fails (the link is already lost) is left to the session's own loss notice.
  try {
    thread->cutSilentPlayer(GetTickCount(), m_world.environment().NetworkCutSecond);
  } catch (qkCError* error) {
    delete error;
  }
}

void KRVCMainWindow::endLostNetworkGame() {
  if (m_pNetwork == nullptr || !m_pNetwork->table().networkOn.load()) return;
  // Nobody could take the host's place: the game cannot go on, and nothing waits for it.
  if (m_world.isRunning()) {
    m_world.resetGame();
    closeGameWindows(true);
  }
  m_pNetwork->setListener(nullptr);
  m_pNetwork->stop();
  // A close that waited for the clock's pause goes on now that the game is over.
  if (!m_bAskingClose && closeAtRunEnd()) return;
  showNetBox(m_hWnd, "ホストとの接続が失われました。\nネットワーク対戦を終了します。", "注意");
  setTitleText();
}

void KRVCMainWindow::networkRunEnded() {
  // Back to the network set-up: the run ends, then the participants wait for a further game.
  if (m_hWnd == nullptr) return;
  PostMessageA(m_hWnd, WM_MAIN_END_GAME, 0, 0);
  PostMessageA(m_hWnd, WM_MAIN_NETWORK_GAME, 1, 0);
}

void KRVCMainWindow::markEndReport(bool showing) {
  if (m_pNetwork) m_pNetwork->table().phase = showing ? NETPHASE_END_REPORT : NETPHASE_GAME_OVER;
}

int KRVCMainWindow::handleDroppedPlayer(bool& end) {
  end = false;
  if (m_pNetwork == nullptr) return 0;
  KRVCNetPlayerTable& table = m_pNetwork->table();
  if (!table.networkOn.load() || m_world.getOpenDialogCount() > 0) return 0;
  KRVCNetPlayerTable::Slot* cut = nullptr;
  for (int i = 0; i < KRVCNetPlayerTable::kSlots && cut == nullptr; ++i)
    if (table.slotAt(i)->cutMark.load() == KRVCNetPlayerSlot::kCutInGame) cut = table.slotAt(i);
  if (cut == nullptr) return 0;
  if (KRVCGameThread* thread = m_world.getGameThread()) thread->pauseClock(true);
  std::string name;
  table.getPlayerName(cut->playerId.load(), name);
  // Asked on the tick thread, which waits for the answer while the others stand.
  const std::string question = name + m_pNetwork->departureText(cut->playerId.load()) + "保存しますか？";
  if (showMessageBox(m_hWnd, question.c_str(), "確認", MB_YESNO) == IDYES) m_pFiles->saveNetworkGame();
  const int side = cut->side.load();
  const bool hadSide = side >= 0 && side < KRVCGame::kCountries;
  if (showMessageBox(m_hWnd, "ゲームを続けますか？", "確認", MB_YESNO) != IDYES) {
    PostMessageA(m_hWnd, WM_MAIN_END_GAME, 0, 0);
    end = true;
  } else if (hadSide) {
    // The side goes to the computer here as well as on the player-left event: that event may reach
    // the window only after the slot below is emptied, and then finds no side to hand over. Made
    // twice, the change is the same one.
    if (KRVCGameThread* thread = m_world.getGameThread()) thread->changeCountryControl(side, KRVCCountry::Computer);
    if (m_world.isCountryAlive(side) && table.isHost.load()) {
      KRVCNetCutSideDialog question(this);
      question.create();
      // The side gives up at the minute the host's next batch names, on every machine.
      if (question.getResult() == 1) {
        if (KRVCGameThread* thread = m_world.getGameThread()) thread->requestSurrender(side);
      }
    }
  }
  cut->slotNumber = -1;
  cut->playerId = 0;
  cut->setName("");
  cut->side = KRVCNetPlayerSlot::kNoSide;
  cut->state = 0;
  cut->cutMark = 0;
  // The tick thread goes back to its wait, where it takes no messages: the interface thread may
  // have asked the closing side question for its caption, and would wait for ever.
  answerCallsSentMeanwhile();
  return hadSide ? side + 1 : 0;
}

void KRVCMainWindow::endDroppedPlayerQuestions(std::uint32_t threadId) {
  EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        if (GetWindowThreadProcessId(window, nullptr) != static_cast<DWORD>(param)) return TRUE;
        // The side question has no cancel: its side goes to the computer, as when the player stays.
        if (GetDlgItem(window, KRVCNetCutSideDialog::kComputer)) {
          PostMessageA(window, WM_COMMAND, KRVCNetCutSideDialog::kComputer, 0);
          return TRUE;
        }
        // A yes/no box gets its second answer, no: nothing saved, the game ends.
        platform::backend::endUnansweredQuestion(window);
        return TRUE;
      },
      static_cast<LPARAM>(threadId));
  // A question that ends gives this window back its input by a call to this thread, which waits
  // for the stop: the call is taken here.
  answerCallsSentMeanwhile();
}

void KRVCMainWindow::retireWithdrawnSides() {
  if (m_pNetwork == nullptr || !m_pNetwork->table().networkOn.load()) return;
  for (int side = 0; side < KRVCGame::kCountries; ++side) {
    if (sideEntryStates()[side] != SideEntryWithdrawn) continue;
    m_world.surrenderCountry(side);
    sideEntryStates()[side] = SideEntryNone;
  }
}
