/*
 * Holds the players of a network session together until the next game can start. Two inputs drive
 * it: onTimer polls the session's shared player table for arrived data, a missing host and the
 * current phase, while onNetEvent reacts to joins, departures and refusals as they are reported.
 * Both of them and onCommand end the dialog through finish(), with 1 to go on and 0 to leave.
 * m_bEnding is set before a lost host is reported, so the other paths do not report the same loss
 * again.
 */
#include "network/ui/net_wait_dialog.h"

#include <string>

#include "framework/base/error.h"
#include "framework/net/direct_play.h"
#include "network/dplay.h"
#include "network/net_thread.h"
#include "network/ui/net_dialog_common.h"
#include "platform/controls/controls.h"
#include "platform/core/message_queue.h"
#include "platform/core/timer.h"
#include "platform/ui/dialog.h"
#include "platform/ui/resources.h"
#include "platform/ui/window_manager.h"
#include "world/model/game.h"

namespace {


// The constructor calls this each time, so the template is registered before the dialog is
// created.
void registerTemplate() {
  using C = KRVCNetMapWaitDialog;
  const DWORD label = WS_VISIBLE | SS_LEFT;
  registerSessionDialogTemplate(KRVC_DLG_NET_MAP_WAIT, "マップ選択待ち", 132, {
      {WC_BUTTONA, "ホスト側", C::kHostRole, WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON, 0, 6, 6, 56, 11},
      {WC_BUTTONA, "クライアント側", C::kClientRole, WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 60, 6, 74, 11},
      {WC_STATICA, "説明", -1, label, 0, 6, 22, 134, 9},
      {WC_STATICA, "", C::kDescription, WS_VISIBLE | WS_BORDER | SS_LEFT, 0, 6, 32, 134, 56},
      {WC_STATICA, "情報", -1, label, 0, 6, 92, 134, 9},
      {WC_STATICA, "", C::kInformation, WS_VISIBLE | WS_BORDER | SS_LEFT, 0, 6, 102, 134, 12},
      {WC_STATICA, "参加者", -1, label, 0, 146, 6, 140, 9},
      {WC_LISTBOXA, "", C::kParticipants,
       WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT, 0, 146, 16, 140, 62},
      {WC_BUTTONA, "参加拒否", C::kRefuse, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 146, 82, 56, 14},
      {WC_BUTTONA, "チャットウィンドウ", C::kChatBox, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX | BS_PUSHLIKE, 0, 206, 82, 80, 14},
      {WC_BUTTONA, "OK", C::kOk, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 166, 112, 56, 14},
      {WC_BUTTONA, "CANCEL", C::kCancel, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 230, 112, 56, 14},
  });
}

}  // namespace

KRVCNetMapWaitDialog::KRVCNetMapWaitDialog(qkCWindow* parent, DPlay& session, bool reopened)
    : KRVCNetSessionDialog(KRVC_DLG_NET_MAP_WAIT, parent, session), m_bReopened(reopened) {
  registerTemplate();
}

KRVCNetMapWaitDialog::~KRVCNetMapWaitDialog() = default;

int KRVCNetMapWaitDialog::onInitDialog() {
  KRVCNetPlayerTable& table = m_session.table();
  // From here on the session's events come to this window and reach onNetEvent.
  m_session.setListener(m_hWnd);
  // After a finished game the table still holds that game's values. They are reset before the chat
  // marks are redrawn and before this player is announced as ready, so both start from a clean
  // table.
  if (m_bReopened) {
    for (int i = 0; i < KRVCNetPlayerTable::kSlots; ++i) {
      KRVCNetPlayerTable::Slot* slot = table.slotAt(i);
      // A line cut as the game before ended, before its clock could ask about it, belongs to that
      // game: left, the next game's clock would ask about a player long gone.
      slot->cutMark = 0;
      if (!slot->isUsed()) continue;
      slot->state = 0;
      slot->side = KRVCNetPlayerSlot::kNoSide;
    }
    m_session.shell().showChatPlayerMarks();
    if (std::shared_ptr<KRVCNetThread> thread = m_session.shareThread()) thread->sendPlayerReady();
    // A flag left set by the last game would make the first onTimer call finish with 1 at once.
    table.dataReady = 0;
  }
  // No lobby launches this program, so a first game always comes through the connection dialog.
  setCurrentNetDialog(m_hWnd, kChatBox);
  const bool host = table.isHost.load() != 0;
  // The two role buttons only show which side this program is on; neither can be changed here.
  EnableWindow(item(kHostRole), FALSE);
  EnableWindow(item(kClientRole), FALSE);
  SendMessageA(item(host ? kHostRole : kClientRole), BM_SETCHECK, BST_CHECKED, 0);
  // Closing the entry and refusing players are the host's business. onCommand checks the role
  // again, so these disabled buttons are not the only guard.
  if (!host) {
    EnableWindow(item(kOk), FALSE);
    EnableWindow(item(kRefuse), FALSE);
  }
  SendMessageA(item(kChatBox), BM_SETCHECK, BST_CHECKED, 0);
  startTimer();
  return 1;
}

// Shows a passing notice and keeps it for five timer ticks. Ticks one to five count m_nInfoHold
// down from 5 to 0, and the sixth puts the version text back. A newer notice replaces the text and
// starts the count again.
void KRVCNetMapWaitDialog::showInformation(const char* text) {
  SetDlgItemTextA(m_hWnd, kInformation, text);
  m_nInfoHold = 5;
}

void KRVCNetMapWaitDialog::onTimer() {
  KRVCNetPlayerTable& table = m_session.table();
  if (m_nInfoHold > 0) --m_nInfoHold;
  else SetDlgItemTextA(m_hWnd, kInformation, netVersionText().c_str());
  fillParticipantList(item(kParticipants), table, true);
  // Tested before the missing host: once the data is here the game goes on, whatever else the
  // table says. finish() destroys the window, so nothing below may run after it.
  if (table.dataReady.load()) {
    finish(1);
    return;
  }
  if (m_bReopened && !m_bEnding && table.isHost.load() == 0) {
    // The host went between games (told then by the main window) and the session went on without
    // one: only a host starts the next game, so nobody is left to wait for.
    const KRVCNetPlayerTable::Slot* host = table.findHostSlot();
    if (host == nullptr || !host->isUsed()) {
      // Set before the box is shown, so a tick or event that arrives while the box is open does
      // not report the loss again.
      m_bEnding = true;
      showNetBox(m_hWnd, "ホストとの接続が失われました。");
      finish(0);
      return;
    }
  }
  // The text is written again on every tick, so a phase changed elsewhere shows at the next one. A
  // closed entry or a running reception takes precedence over the reopened text, and the plain
  // waiting text is left for a first game.
  const int phase = table.phase.load();
  const char* text = "参加者が揃うまでしばらくお待ちください。";
  if (phase == NETPHASE_ENTRY_CLOSED) text = "ホストがマップを選択していますので、しばらくお待ちください。";
  else if (phase == NETPHASE_RECEIVING) text = "マップデータを受信中です。";
  else if (m_bReopened) text = "再度ゲームを開始する場合は「OK」、切断する場合は「CANCEL」を押してください。\n※「OK」はホストのみ選択が可能です。";
  SetDlgItemTextA(m_hWnd, kDescription, text);
}

// Player 0 stands for no particular player. In the refusal events it means that this program
// itself was turned away. slot is null for player 0 and for an id the table does not know, so each
// case that uses it checks it first.
void KRVCNetMapWaitDialog::onNetEvent(int event, DPID player) {
  KRVCNetPlayerTable& table = m_session.table();
  KRVCNetPlayerTable::Slot* slot = player ? table.findSlot(player) : nullptr;
  switch (event) {
    case NETEVENT_PLAYER_JOINED:
      if (slot) showInformation((slot->getName() + "さんが参加しました。").c_str());
      break;
    case NETEVENT_PLAYER_LEFT: {
      std::string name;
      table.getPlayerName(player, name);
      showInformation((name + "さんが切断しました。").c_str());
      // The test for 0 matters while hostId is still 0: without it, an event naming no player
      // would pass for the host's departure.
      if (player != 0 && player == table.hostId.load() && !m_bEnding) {
        m_bEnding = true;
        m_session.reportLineCut(player, "対戦を終了します。");
        finish(0);
      }
      break;
    }
    case NETEVENT_SESSION_LOST:
      if (m_bEnding) break;
      m_bEnding = true;
      showNetBox(m_hWnd, "ホストとの接続が失われました。");
      finish(0);
      break;
    case NETEVENT_VERSION_MISMATCH:
    case NETEVENT_REFUSED: {
      const bool mismatch = event == NETEVENT_VERSION_MISMATCH;
      // The session is stopped before the box, so it does not run on while the user reads why
      // joining failed.
      if (player == 0) {
        m_session.stop();
        showNetBox(m_hWnd, mismatch ? "ゲームのバージョンが異なるため参加できませんでした。" : "ゲームの参加を拒否されました。");
        finish(0);
        break;
      }
      // Otherwise another player is meant: turnAwayPlayer deals with that one, and this dialog
      // stays open.
      if (slot == nullptr) break;
      turnAwayPlayer(m_session, m_hWnd, *slot, player, mismatch);
      break;
    }
    case NETEVENT_CANNOT_JOIN: {
      // The session name is read before stop() is called. Without a DirectPlay object the brackets
      // in the notice stay empty.
      const qkCDirectPlay* play = m_session.getDirectPlay();
      showInformation(("ホスト<" + (play ? play->getSessionName() : std::string()) + ">には、接続する事が出来ませんでした。").c_str());
      m_session.stop();
      finish(0);
      break;
    }
    default: break;
  }
}

// The flag goes up before the window is destroyed, so events arriving during the teardown find the
// dialog already ending. Callers return straight afterwards.
void KRVCNetMapWaitDialog::finish(int result) {
  m_bEnding = true;
  setResult(result);
  destroy();
}

// The table belongs to the session and outlives this dialog, and onInitDialog does not reset
// readyMask, so it is cleared here for the next wait.
void KRVCNetMapWaitDialog::onDestroyed() { m_session.table().readyMask = 0; }

int KRVCNetMapWaitDialog::onCommand(qkCMessage& msg, UINT id, UINT code) {
  KRVCNetPlayerTable& table = m_session.table();
  switch (id) {
    case kOk:
      // The disabled button does not stop a command that comes another way, such as Enter, so a
      // client's OK is dropped here.
      if (!table.isHost.load()) return 1;
      // Only a reopened dialog waits for everyone to be ready: with three players and two ready
      // the host is told to wait. A first game needs just more than one player.
      if (m_bReopened && table.countReady() < table.countPlayers()) {
        showNetBox(m_hWnd, "まだ参加者が揃っていません。");
      } else if (table.countPlayers() > 1) {
        // The session is closed before the participants are told, so nobody can join after the
        // notice and miss it.
        if (qkCDirectPlay* play = m_session.getDirectPlay()) play->closeToNewPlayers();
        if (std::shared_ptr<KRVCNetThread> thread = m_session.shareThread()) thread->sendEntryClosed();
        finish(1);
      } else {
        showNetBox(m_hWnd, "参加者がいません。");
      }
      return 1;
    case kCancel:
      // The local player is removed before leaving, so the others see the departure. finish(0)
      // follows even when there is no DirectPlay object or the removal throws.
      if (qkCDirectPlay* play = m_session.getDirectPlay()) {
        // A link already lost cannot take the player away; the player leaves all the same.
        try {
          if (play->isPlayerCreated()) play->destroyPlayer(play->getLocalPlayer());
        } catch (qkCError* error) {
          delete error;
        }
      }
      finish(0);
      return 1;
    case kChatBox:
      // The auto checkbox has already changed its own state when the command arrives, so the state
      // read here is the new one.
      m_session.shell().showChat(SendMessageA(item(kChatBox), BM_GETCHECK, 0, 0) == BST_CHECKED);
      return 1;
    case kRefuse:
      if (table.isHost.load()) refuseSelectedParticipant(m_hWnd, item(kParticipants), m_session, true);
      return 1;
    default: return 0;
  }
}
