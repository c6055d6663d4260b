#include "network/ui/net_choice_dialogs.h"

#include "network/dplay.h"
#include "platform/controls/controls.h"
#include "platform/ui/desktop.h"
#include "platform/ui/dialog.h"
#include "platform/ui/resources.h"
#include "platform/ui/window_manager.h"
#include "world/model/game.h"

namespace {

void registerTemplates() {
  using S = KRVCNetGameSelectDialog;
  using X = KRVCNetCutSideDialog;
  const DWORD style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT;
  const DWORD button = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
  if (!platform::ui::findDialogTemplate(MAKEINTRESOURCEA(KRVC_DLG_NET_GAME_SELECT))) {
    platform::ui::DialogTemplate t;
    t.caption = "ゲーム選択";
    t.style = style;
    t.cx = 160;
    t.cy = 44;
    t.items = {
        {WC_STATICA, "どちらのゲームを開始しますか？", S::kQuestion, WS_VISIBLE | SS_CENTER, 0, 6, 6, 148, 10},
        {WC_BUTTONA, "新規ゲーム", S::kNewGame, button | BS_DEFPUSHBUTTON, 0, 14, 24, 60, 14},
        {WC_BUTTONA, "ゲーム再開", S::kResume, button, 0, 86, 24, 60, 14},
    };
    platform::ui::registerDialogTemplate(MAKEINTRESOURCEA(KRVC_DLG_NET_GAME_SELECT), t);
  }
  if (!platform::ui::findDialogTemplate(MAKEINTRESOURCEA(KRVC_DLG_NET_CUT_SIDE))) {
    platform::ui::DialogTemplate t;
    t.caption = "確認";
    t.style = style;
    t.cx = 160;
    t.cy = 44;
    t.items = {
        {WC_STATICA, "切断陣営の設定を選択してください。", X::kQuestion, WS_VISIBLE | SS_CENTER, 0, 6, 6, 148, 10},
        {WC_BUTTONA, "COMP担当", X::kComputer, button | BS_DEFPUSHBUTTON, 0, 14, 24, 60, 14},
        {WC_BUTTONA, "滅亡", X::kGiveUp, button, 0, 86, 24, 60, 14},
    };
    platform::ui::registerDialogTemplate(MAKEINTRESOURCEA(KRVC_DLG_NET_CUT_SIDE), t);
  }
}

void countDialog(int delta) {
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
  m_session.setListener(m_hWnd);
  return 1;
}

int KRVCNetGameSelectDialog::onMessage(qkCMessage& msg) {
  switch (msg.message) {
    case WM_NET_EVENT: {
      if (msg.wParam != NETEVENT_PLAYER_LEFT && msg.wParam != NETEVENT_SESSION_LOST) return 1;
      const auto player = static_cast<DPID>(msg.lParam);
      if (msg.wParam == NETEVENT_PLAYER_LEFT && m_session.table().findSlot(player))
        m_session.reportLineCut(player, "対戦を終了します。");
      setResult(0);
      destroy();
      return 1;
    }
    case WM_DESTROY:
      if (m_session.getListener() == m_hWnd) m_session.setListener(nullptr);
      return 0;
    default: return qkCModalDialog::onMessage(msg);
  }
}

int KRVCNetGameSelectDialog::onCommand(qkCMessage& msg, UINT id, UINT code) {
  if (id != kNewGame && id != kResume) return id == IDOK || id == IDCANCEL ? 1 : 0;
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
  SetWindowPos(m_hWnd, nullptr, (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER);
  ShowWindow(m_hWnd, SW_SHOW);
  return 1;
}

int KRVCNetCutSideDialog::onMessage(qkCMessage& msg) { return qkCModalDialog::onMessage(msg); }

int KRVCNetCutSideDialog::onCommand(qkCMessage& msg, UINT id, UINT code) {
  if (id != kComputer && id != kGiveUp) return id == IDOK || id == IDCANCEL ? 1 : 0;
  setResult(id == kGiveUp ? 1 : 0);
  destroy();
  return 1;
}
