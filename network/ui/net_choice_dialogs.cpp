/*
 * Asks two questions with two buttons each, and hands the answer back through the dialog result
 * and, for the game choice, through getChoice. Each constructor makes sure the templates are
 * registered and counts the dialog as open in the game; the destructor takes that count back. The
 * game choice also listens to the session while it is open and ends without a choice when a player
 * leaves or the session is lost.
 */
#include "network/ui/net_choice_dialogs.h"

#include "network/dplay.h"
#include "platform/controls/controls.h"
#include "platform/ui/desktop.h"
#include "platform/ui/dialog.h"
#include "platform/ui/resources.h"
#include "platform/ui/window_manager.h"
#include "world/model/game.h"

namespace {

// A question above two buttons, the first the default.
void registerTwoChoiceTemplate(int templateId, const char* caption, int questionId, const char* question, int firstId,
                               const char* first, int secondId, const char* second) {
  // Each dialog constructor comes through here, so a template that already exists is kept.
  if (platform::ui::findDialogTemplate(MAKEINTRESOURCEA(templateId))) return;
  const DWORD button = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
  platform::ui::DialogTemplate t;
  t.caption = caption;
  t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT;
  t.cx = 160;
  t.cy = 44;
  // The two buttons sit evenly in the width of 160: a margin of 14, a button of 60, a gap of 12, a
  // button of 60 and again 14.
  t.items = {
      {WC_STATICA, question, questionId, WS_VISIBLE | SS_CENTER, 0, 6, 6, 148, 10},
      {WC_BUTTONA, first, firstId, button | BS_DEFPUSHBUTTON, 0, 14, 24, 60, 14},
      {WC_BUTTONA, second, secondId, button, 0, 86, 24, 60, 14},
  };
  platform::ui::registerDialogTemplate(MAKEINTRESOURCEA(templateId), t);
}

void registerTemplates() {
  using S = KRVCNetGameSelectDialog;
  using X = KRVCNetCutSideDialog;
  registerTwoChoiceTemplate(KRVC_DLG_NET_GAME_SELECT, "ゲーム選択", S::kQuestion, "どちらのゲームを開始しますか？", S::kNewGame,
                            "新規ゲーム", S::kResume, "ゲーム再開");
  registerTwoChoiceTemplate(KRVC_DLG_NET_CUT_SIDE, "確認", X::kQuestion, "切断陣営の設定を選択してください。", X::kComputer,
                            "COMP担当", X::kGiveUp, "滅亡");
}

void countDialog(int delta) {
  // Calls must come in pairs of +1 and -1, which the constructors and destructors see to; without
  // a game nothing is counted.
  if (KRVCGame* game = getGame()) game->addOpenDialog(delta);
}

}  // namespace

KRVCNetGameSelectDialog::KRVCNetGameSelectDialog(qkCWindow* parent, DPlay& session)
    : qkCModalDialog(KRVC_DLG_NET_GAME_SELECT, parent, nullptr), m_session(session) {
  registerTemplates();
  countDialog(1);
}

KRVCNetGameSelectDialog::~KRVCNetGameSelectDialog() { countDialog(-1); }

int KRVCNetGameSelectDialog::onInitDialog() {
  // From here on the session's WM_NET_EVENT messages come to this dialog, which needs its window
  // handle and so cannot do this in the constructor.
  m_session.setListener(m_hWnd);
  return 1;
}

int KRVCNetGameSelectDialog::onMessage(qkCMessage& msg) {
  switch (msg.message) {
    case WM_NET_EVENT: {
      // Other network events are taken without effect while the question is open.
      if (msg.wParam != NETEVENT_PLAYER_LEFT && msg.wParam != NETEVENT_SESSION_LOST) return 1;
      const auto player = static_cast<DPID>(msg.lParam);
      // The line cut is reported only for a player still in the table; the dialog closes either
      // way, with result 0 and the choice left at kNone.
      if (msg.wParam == NETEVENT_PLAYER_LEFT && m_session.table().findSlot(player))
        m_session.reportLineCut(player, "対戦を終了します。");
      setResult(0);
      destroy();
      return 1;
    }
    case WM_DESTROY:
      // Lets go of the session only if this dialog is still its listener, so a window that has
      // taken over since keeps its events.
      if (m_session.getListener() == m_hWnd) m_session.setListener(nullptr);
      return 0;
    default: return qkCModalDialog::onMessage(msg);
  }
}

int KRVCNetGameSelectDialog::onCommand(qkCMessage& msg, UINT id, UINT code) {
  // IDOK and IDCANCEL are taken but do nothing, so the question stays open until one of its two
  // buttons is chosen.
  if (id != kNewGame && id != kResume) return id == IDOK || id == IDCANCEL ? 1 : 0;
  // Stored before destroy(), so the choice is in place when the caller asks for it.
  m_nChoice = id == kNewGame ? kNewGameChoice : kResumeChoice;
  setResult(1);
  destroy();
  return 1;
}

KRVCNetCutSideDialog::KRVCNetCutSideDialog(qkCWindow* parent) : qkCModalDialog(KRVC_DLG_NET_CUT_SIDE, parent, nullptr) {
  registerTemplates();
  countDialog(1);
}

KRVCNetCutSideDialog::~KRVCNetCutSideDialog() { countDialog(-1); }

int KRVCNetCutSideDialog::onInitDialog() {
  RECT own;
  GetWindowRect(m_hWnd, &own);
  const int w = own.right - own.left, h = own.bottom - own.top;
  // Centres on the primary screen: a dialog 300 wide on a screen of 1920 gets x = 810. SWP_NOSIZE
  // makes the two zeros for the size count for nothing.
  SetWindowPos(m_hWnd, nullptr, (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER);
  ShowWindow(m_hWnd, SW_SHOW);
  return 1;
}

int KRVCNetCutSideDialog::onMessage(qkCMessage& msg) { return qkCModalDialog::onMessage(msg); }

int KRVCNetCutSideDialog::onCommand(qkCMessage& msg, UINT id, UINT code) {
  if (id != kComputer && id != kGiveUp) return id == IDOK || id == IDCANCEL ? 1 : 0;
  // The result is 1 for kGiveUp and 0 for kComputer; IDOK and IDCANCEL leave the question open, so
  // neither yields a result here.
  setResult(id == kGiveUp ? 1 : 0);
  destroy();
  return 1;
}
