#include "network/ui/net_connect_dialog.h"

#include <thread>

#include "framework/base/error.h"
#include "framework/net/direct_play.h"
#include "network/dplay.h"
#include "network/net_thread.h"
#include "network/ui/net_dialog_common.h"
#include "platform/controls/controls.h"
#include "platform/core/kernel.h"
#include "platform/core/message_queue.h"
#include "platform/core/timer.h"
#include "platform/ui/dialog.h"
#include "platform/ui/resources.h"
#include "platform/ui/window_manager.h"
#include "windows/common/text_cells.h"
#include "world/model/game.h"

namespace {


const char* const kStepTexts[] = {
    "",
    "通信プロトコルを選択してください。",
    "ホスト側になるかクライアント側になるかを選択してください。",
    "ホスト名、プレイヤー名を入力してください。",
    "ホストを選択し、プレイヤー名を入力してください。",
    "参加者が揃うまでしばらくお待ちください。",
};

void showError(HWND owner, qkCError* error, const char* action) {
  delete error;
  showNetBox(owner, action, "Error");
}

}  // namespace

void registerNetConnectTemplate() {
  using C = KRVCNetConnectDialog;
  const DWORD list = WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT;
  const DWORD label = WS_VISIBLE | SS_LEFT;
  registerSessionDialogTemplate(KRVC_DLG_NET_CONNECT, "ネットワーク接続", 196, {
      {WC_STATICA, "通信プロトコル", -1, label, 0, 6, 6, 130, 9},
      {WC_LISTBOXA, "", C::kProtocols, list, 0, 6, 16, 130, 26},
      {WC_BUTTONA, "ホスト側", C::kHostRole, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, 6, 46, 56, 11},
      {WC_BUTTONA, "クライアント側", C::kClientRole, WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 60, 46, 74, 11},
      {WC_STATICA, "ホスト名", -1, label, 0, 6, 62, 130, 9},
      {WC_EDITA, "", C::kHostName, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 6, 72, 130, 12},
      {WC_STATICA, "ホスト一覧", -1, label, 0, 6, 90, 130, 9},
      {WC_LISTBOXA, "", C::kHosts, list, 0, 6, 100, 130, 40},
      {WC_STATICA, "プレイヤー名", -1, label, 0, 6, 146, 130, 9},
      {WC_EDITA, "", C::kPlayerName, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 6, 156, 130, 12},
      {WC_STATICA, "参加者", -1, label, 0, 146, 6, 140, 9},
      {WC_LISTBOXA, "", C::kParticipants, list, 0, 146, 16, 140, 66},
      {WC_BUTTONA, "参加拒否", C::kRefuse, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 146, 86, 56, 14},
      {WC_BUTTONA, "チャットウィンドウ", C::kChatBox, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX | BS_PUSHLIKE, 0, 206, 86, 80, 14},
      {WC_STATICA, "説明", -1, label, 0, 146, 106, 140, 9},
      {WC_STATICA, "", C::kDescription, WS_VISIBLE | WS_BORDER | SS_LEFT, 0, 146, 116, 140, 30},
      {WC_STATICA, "情報", -1, label, 0, 146, 150, 140, 9},
      {WC_STATICA, "", C::kInformation, WS_VISIBLE | WS_BORDER | SS_LEFT, 0, 146, 160, 140, 12},
      {WC_BUTTONA, "OK", C::kOk, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 166, 178, 56, 14},
      {WC_BUTTONA, "CANCEL", C::kCancel, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 230, 178, 56, 14},
  });
}

KRVCNetConnectDialog::KRVCNetConnectDialog(qkCWindow* parent, DPlay& session)
    : KRVCNetSessionDialog(KRVC_DLG_NET_CONNECT, parent, session) {
  registerNetConnectTemplate();
  m_session.table().clear();
  m_session.table().networkOn = 0;
}

KRVCNetConnectDialog::~KRVCNetConnectDialog() = default;

int KRVCNetConnectDialog::onInitDialog() {
  m_session.setListener(m_hWnd);
  setCurrentNetDialog(m_hWnd, kChatBox);
  stepAction();
  SendMessageA(item(kHostName), EM_LIMITTEXT, 16, 0);
  SendMessageA(item(kPlayerName), EM_LIMITTEXT, 12, 0);
  startTimer();
  return 1;
}

std::string KRVCNetConnectDialog::fieldText(int id) const {
  char text[512] = {};
  GetDlgItemTextA(m_hWnd, id, text, sizeof text);
  return text;
}

void KRVCNetConnectDialog::showInformation(const std::string& text) {
  SetDlgItemTextA(m_hWnd, kInformation, text.c_str());
  m_nInfoHold = 5;
}

void KRVCNetConnectDialog::showChatBox(bool show) {
  SendMessageA(item(kChatBox), BM_SETCHECK, show ? BST_CHECKED : BST_UNCHECKED, 0);
  m_session.shell().showChat(show);
}

bool KRVCNetConnectDialog::OnCreateDirectPlay() {
  const LRESULT row = SendMessageA(item(kProtocols), LB_GETCURSEL, 0, 0);
  if (row < 0) return false;
  const auto index = static_cast<int>(SendMessageA(item(kProtocols), LB_GETITEMDATA, static_cast<WPARAM>(row), 0));
  const qkCDirectPlayConnection* connection = m_connections.get(index);
  if (connection == nullptr) return false;
  try {
    m_session.selectConnection(connection->getConnection());
  } catch (qkCError* error) {
    showError(m_hWnd, error, "OnCreateDirectPlay Error");
    return false;
  }
  m_lookedAt.clear();
  m_bDirectPlayReady = 1;
  return true;
}

bool KRVCNetConnectDialog::OnCreateSession() {
  qkCDirectPlay* play = m_session.getDirectPlay();
  if (play == nullptr) return false;
  try {
    play->closeSession();
    m_bSessionOpen = 0;
    if (m_bClient) {
      const LRESULT row = SendMessageA(item(kHosts), LB_GETCURSEL, 0, 0);
      const qkCDirectPlaySession* session = m_sessions.get(static_cast<int>(row));
      if (session == nullptr) {
        showNetBox(m_hWnd, "接続するホスト名を選択してください。");
        return false;
      }
      // A failed join shows up when the player is made.
      play->joinSession(session);
      writeJoinAddressSetting(m_lookedAt);
    } else {
      const std::string name = fieldText(kHostName);
      play->hostSession(name.c_str(), 8);
      writeHostNameSetting(name);
    }
  } catch (qkCError* error) {
    showError(m_hWnd, error, "OnCreateSession Error");
    return false;
  }
  m_bSessionOpen = 1;
  return true;
}

bool KRVCNetConnectDialog::OnCreatePlayer() {
  qkCDirectPlay* play = m_session.getDirectPlay();
  if (play == nullptr) return false;
  try {
    if (m_bPlayerCreated && play->isPlayerCreated()) play->destroyPlayer(play->getLocalPlayer());
    m_bPlayerCreated = 0;
    std::string name;
    trimTrailingSpaces(fieldText(kPlayerName), name);
    if (name.empty()) {
      showNetBox(m_hWnd, "プレイヤー名がありません");
      return false;
    }
    play->createPlayer(name.c_str());
    if (KRVCGame* game = m_session.getWorld()) {
      auto data = encodeNetPlayerData(game->getNetPlayerData());
      play->setPlayerData(data.data(), static_cast<DWORD>(data.size()), DPSET_GUARANTEED);
    }
    m_bPlayerCreated = 1;
    writePlayerNameSetting(name);
  } catch (qkCError* error) {
    showError(m_hWnd, error, "OnCreatePlayer Error");
    return false;
  }
  return true;
}

void KRVCNetConnectDialog::runOk() {
  EnableWindow(item(kOk), FALSE);
  stepAction();
  // Clicks made while the step ran do nothing.
  Sleep(500);
  MSG msg;
  while (PeekMessageA(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
  }
  while (PeekMessageA(&msg, m_hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
  }
}

void KRVCNetConnectDialog::stepAction() {
  KRVCNetPlayerTable& table = m_session.table();
  switch (m_nStep) {
    case 0: {
      try {
        m_session.start();
        qkCDirectPlay* play = m_session.getDirectPlay();
        play->initialize(nullptr);
        m_connections.clear();
        play->enumConnections(&m_connections);
        SendMessageA(item(kProtocols), LB_RESETCONTENT, 0, 0);
        for (int i = 0; i < m_connections.getCount(); ++i) {
          const qkCDirectPlayConnection* connection = m_connections.get(i);
          if (!play->initialize(connection->getConnection())) continue;
          const LRESULT row = SendMessageA(item(kProtocols), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(connection->getShortName().c_str()));
          SendMessageA(item(kProtocols), LB_SETITEMDATA, static_cast<WPARAM>(row), i);
        }
        SendMessageA(item(kProtocols), LB_SETCURSEL, 0, 0);
        play->initialize(nullptr);
      } catch (qkCError* error) {
        showError(m_hWnd, error, "OnCreateDirectPlay Error");
      }
      setStep(1);
      break;
    }
    case 1:
      m_bListHosts = m_bListParticipants = 0;
      OnCreateDirectPlay();
      setStep(2);
      break;
    case 2: {
      m_bClient = SendMessageA(item(kClientRole), BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
      if (m_bClient) {
        m_bListHosts = m_bListParticipants = 1;
        // A client types the addresses to look at (host[:port], several separated by commas).
        SendMessageA(item(kHostName), EM_LIMITTEXT, kAddressLimit, 0);
        SetDlgItemTextA(m_hWnd, kHostName, readJoinAddressSetting().c_str());
      } else {
        SendMessageA(item(kHostName), EM_LIMITTEXT, 16, 0);
        SetDlgItemTextA(m_hWnd, kHostName, readHostNameSetting().c_str());
        m_bListHosts = m_bListParticipants = 0;
      }
      SetDlgItemTextA(m_hWnd, kPlayerName, readPlayerNameSetting().c_str());
      table.clearSlots();
      setStep(m_bClient ? 4 : 3);
      if (m_bClient) refreshHosts();
      break;
    }
    case 3:
    case 4: {
      // A failed step stays where it is, with OK open again so that the corrected names are tried.
      if (!OnCreateSession()) {
        EnableWindow(item(kOk), TRUE);
        break;
      }
      if (!OnCreatePlayer()) {
        EnableWindow(item(kOk), TRUE);
        SetFocus(item(kPlayerName));
        break;
      }
      if (m_nStep == 3) {
        m_bListHosts = 0;
        m_bListParticipants = 1;
        const DPID own = m_session.getDirectPlay()->getLocalPlayer();
        KRVCNetPlayerSlot slot;
        slot.playerId = own;
        slot.name = fieldText(kPlayerName);
        std::string trimmed;
        trimTrailingSpaces(slot.name, trimmed);
        slot.name = trimmed;
        table.addPlayer(slot, own);
        table.setHost(own);
        table.isHost = 1;
      } else {
        table.isHost = 0;
        m_bListHosts = 0;
        m_bListParticipants = m_bAwaitData = 1;
      }
      showChatBox(true);
      setStep(5);
      break;
    }
    case 5:
      if (table.countPlayers() < 2) {
        showNetBox(m_hWnd, "参加者がいません。");
        EnableWindow(item(kOk), TRUE);
        break;
      }
      m_session.getDirectPlay()->closeToNewPlayers();
      if (std::shared_ptr<KRVCNetThread> thread = m_session.shareThread()) thread->sendEntryClosed();
      finish(1);
      break;
    default: break;
  }
}

void KRVCNetConnectDialog::cancel() {
  switch (m_nStep) {
    case 0:
    case 1:
      m_session.leave();
      finish(0);
      break;
    case 2: setStep(1); break;
    case 3:
      m_bListHosts = m_bListParticipants = 0;
      if (m_bSessionOpen && m_session.getDirectPlay()) m_session.getDirectPlay()->closeSession();
      m_bSessionOpen = 0;
      setStep(2);
      break;
    case 4:
      m_bListHosts = m_bListParticipants = 0;
      SendMessageA(item(kHosts), LB_RESETCONTENT, 0, 0);
      m_sessions.clear();
      setStep(2);
      break;
    case 5: {
      // The session is left as a whole: the network thread ends before the session objects go,
      // and a fresh one is ready for the next try.
      m_bListParticipants = m_bAwaitData = 0;
      m_bPlayerCreated = m_bSessionOpen = 0;
      m_sessions.clear();
      m_players.clear();
      SendMessageA(item(kHosts), LB_RESETCONTENT, 0, 0);
      SendMessageA(item(kParticipants), LB_RESETCONTENT, 0, 0);
      showChatBox(false);
      m_session.leave();
      m_session.setListener(m_hWnd);
      m_session.start();
      OnCreateDirectPlay();
      m_bListHosts = m_bClient;
      setStep(m_bClient ? 4 : 3);
      break;
    }
    default: break;
  }
}

void KRVCNetConnectDialog::setStep(int step) {
  m_nStep = step;
  const int all[] = {kProtocols, kHostRole, kClientRole, kHostName, kHosts, kPlayerName, kParticipants, kChatBox, kOk, kCancel};
  for (int id : all) EnableWindow(item(id), FALSE);
  auto enable = [this](std::initializer_list<int> ids) {
    for (int id : ids) EnableWindow(item(id), TRUE);
  };
  switch (step) {
    case 1: enable({kProtocols, kOk, kCancel}); break;
    case 2:
      enable({kHostRole, kClientRole, kOk, kCancel});
      SendMessageA(item(kHostRole), BM_SETCHECK, m_bClient ? BST_UNCHECKED : BST_CHECKED, 0);
      SendMessageA(item(kClientRole), BM_SETCHECK, m_bClient ? BST_CHECKED : BST_UNCHECKED, 0);
      break;
    case 3: enable({kHostName, kPlayerName, kOk, kCancel}); break;
    // The address field stays open to the client: sessions are found where the player points.
    case 4: enable({kHostName, kHosts, kPlayerName, kOk, kCancel}); break;
    case 5:
      enable({kParticipants, kChatBox, kCancel});
      EnableWindow(item(kOk), m_bClient ? FALSE : TRUE);
      EnableWindow(item(kRefuse), m_bClient ? FALSE : TRUE);
      break;
    default: break;
  }
  if (step >= 1 && step <= 5) SetDlgItemTextA(m_hWnd, kDescription, kStepTexts[step]);
}

void KRVCNetConnectDialog::refreshHosts() {
  qkCDirectPlay* play = m_session.getDirectPlay();
  if (play == nullptr) return;
  const std::string addresses = fieldText(kHostName);
  if (addresses != m_lookedAt) {
    try {
      const std::vector<BYTE> blob = DirectPlayCreateTcpAddress(addresses.c_str());
      play->initialize(blob.data());
    } catch (qkCError* error) {
      delete error;
      return;
    }
    m_lookedAt = addresses;
  }
  GUID remembered{};
  bool hadSelection = false;
  const LRESULT row = SendMessageA(item(kHosts), LB_GETCURSEL, 0, 0);
  if (const qkCDirectPlaySession* session = m_sessions.get(static_cast<int>(row))) {
    remembered = session->getInstance();
    hadSelection = true;
  }
  m_sessions.clear();
  play->enumSessions(&m_sessions, DPENUMSESSIONS_ASYNC);
  SendMessageA(item(kHosts), LB_RESETCONTENT, 0, 0);
  for (int i = 0; i < m_sessions.getCount(); ++i) {
    const qkCDirectPlaySession* session = m_sessions.get(i);
    SendMessageA(item(kHosts), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(session->getSessionName()));
    if (hadSelection && session->getInstance() == remembered) SendMessageA(item(kHosts), LB_SETCURSEL, static_cast<WPARAM>(i), 0);
  }
}

void KRVCNetConnectDialog::onTimer() {
  if (m_nInfoHold > 0) --m_nInfoHold;
  else SetDlgItemTextA(m_hWnd, kInformation, netVersionText().c_str());
  if (m_bListHosts) refreshHosts();
  KRVCNetPlayerTable& table = m_session.table();
  if (m_bListParticipants) fillParticipantList(item(kParticipants), table, false);
  if (m_bAwaitData) {
    if (table.dataReady.load()) {
      finish(1);
      return;
    }
    const int phase = table.phase.load();
    if (phase == NETPHASE_ENTRY_CLOSED) SetDlgItemTextA(m_hWnd, kDescription, "ホストがマップを選択していますので、しばらくお待ちください。");
    else if (phase == NETPHASE_RECEIVING) SetDlgItemTextA(m_hWnd, kDescription, "マップデータを受信中です。");
  }
}

void KRVCNetConnectDialog::onNetEvent(int event, DPID player) {
  KRVCNetPlayerTable& table = m_session.table();
  KRVCNetPlayerTable::Slot* slot = player ? table.findSlot(player) : nullptr;
  switch (event) {
    case NETEVENT_PLAYER_JOINED:
      if (slot) showInformation(slot->getName() + "さんが参加しました。");
      break;
    case NETEVENT_PLAYER_LEFT: {
      std::string name;
      table.getPlayerName(player, name);
      showInformation(name + "さんが切断しました。");
      if (player != 0 && player == table.hostId.load() && m_nStep == 5 && !m_bHostGone) {
        m_bHostGone = true;
        m_session.reportLineCut(player, "対戦を終了します。");
        m_bHostGone = false;
        cancel();
      }
      break;
    }
    case NETEVENT_SESSION_LOST:
      // Nobody could take the host's place: the wait is over. Told once, and only while this machine
      // still waits in the session: the host's departure may have told it and stepped back already.
      if (m_bHostGone || m_nStep != 5) break;
      showNetBox(m_hWnd, "ホストとの接続が失われました。");
      cancel();
      break;
    case NETEVENT_VERSION_MISMATCH:
    case NETEVENT_REFUSED: {
      const bool mismatch = event == NETEVENT_VERSION_MISMATCH;
      if (player == 0) {
        cancel();
        showNetBox(m_hWnd, mismatch ? "ゲームのバージョンが異なるため参加できませんでした。" : "ゲームの参加を拒否されました。");
        break;
      }
      if (slot == nullptr) break;
      turnAwayPlayer(m_session, m_hWnd, *slot, player, mismatch);
      break;
    }
    case NETEVENT_CANNOT_JOIN: {
      const qkCDirectPlay* play = m_session.getDirectPlay();
      showInformation("ホスト<" + (play ? play->getSessionName() : std::string()) + ">には、接続する事が出来ませんでした。");
      cancel();
      break;
    }
    default: break;
  }
}

void KRVCNetConnectDialog::finish(int result) {
  m_session.table().networkOn = result ? 1 : 0;
  setResult(result);
  stopTimer();
  clearCurrentNetDialog(m_hWnd);
  destroy();
}

int KRVCNetConnectDialog::onCommand(qkCMessage& msg, UINT id, UINT code) {
  switch (id) {
    case kOk: runOk(); return 1;
    case kProtocols:
    case kHosts:
      if (code == LBN_DBLCLK && IsWindowEnabled(item(kOk))) runOk();
      return 1;
    case kCancel: cancel(); return 1;
    case kChatBox: showChatBox(SendMessageA(item(kChatBox), BM_GETCHECK, 0, 0) == BST_CHECKED); return 1;
    case kRefuse:
      // Before the wait for participants the list is empty, and the player is told so.
      refuseSelectedParticipant(m_hWnd, item(kParticipants), m_session, false);
      return 1;
    case IDOK:
    case IDCANCEL:
      // Enter and Escape do not step the dialog; only its buttons do.
      return 1;
    default: return 0;
  }
}
