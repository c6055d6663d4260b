/*
 * Shows the rules of the running game in a modeless window. onInitDialog builds the controls once,
 * and refresh then copies the rules from the game and fills them in, so the building has to come
 * first. The window does not destroy itself: the OK button, the close box and a right click ask
 * the window context to close it.
 */
#include "windows/common/floating_windows.h"
#include "windows/rules/rule_info_window.h"

#include "platform/controls/controls.h"
#include "platform/core/paint.h"
#include "platform/ui/window_manager.h"
#include "windows/common/moving_rect.h"
#include "windows/common/window_context.h"
#include "windows/common/window_templates.h"
#include "windows/rules/rule_panel.h"
#include "windows/rules/rule_troop_state.h"
#include "world/model/game.h"
#include "windows/common/picture_window.h"

namespace {

// The placement keys carry the window class name, as for the other game windows.
constexpr const char* kPlacement = "KRVC_RULEWINDOW_CNAME";

}  // namespace

// Keeps a reference to the game, which must outlive the window.
KRVCRuleWindow::KRVCRuleWindow(qkCWindow* parent, const KRVCGame& game)
    : qkCModelessDialog(KRVC_DLG_RULE_INFO, parent, nullptr), m_rules(game.getRuleValues()), m_game(game) {}

int KRVCRuleWindow::onInitDialog() {
  // Read again because the rules may have changed since the constructor copied them.
  m_rules = m_game.getRuleValues();
  const SIZE size = windowSizeForClient(m_hWnd, 400, 600);
  MoveWindow(m_hWnd, 0, 0, size.cx, size.cy, FALSE);
  restorePlacement(kPlacement, false, false);
  settleDialogPlacement(*this);
  buildRuleOptionControls(this, m_rules, false, true);
  HWND ok = CreateWindowExA(0, WC_BUTTONA, "OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 300, 566, 96, 24, m_hWnd,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(KRVC_RULE_OK)), nullptr, nullptr);
  SendMessageA(ok, WM_SETFONT, reinterpret_cast<WPARAM>(getWindowContext().font14()), 0);
  refresh();
  ShowWindow(m_hWnd, SW_SHOW);
  // Raises the window while the two flags keep its position and size, so the zeros are ignored.
  SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  UpdateWindow(m_hWnd);
  return 1;
}

void KRVCRuleWindow::refresh() {
  m_rules = m_game.getRuleValues();
  // A set number of KRVC_RULE_SET_COUNT or more has no entry in the table and is shown under the
  // custom label; the test also keeps such a number from indexing the table.
  const char* name = m_rules.setNumber < KRVC_RULE_SET_COUNT ? getWindowContext().ruleSets()[m_rules.setNumber].name.c_str() : "カスタム";
  SetDlgItemTextA(m_hWnd, KRVC_RULE_NAME_BOX, name);
  showRuleOptions(m_hWnd, m_rules, false, ruleLocksOf(m_game));
}

// Only the OK button closes the window. Enter and Esc arrive as IDOK and IDCANCEL and are answered
// without effect.
int KRVCRuleWindow::onCommand(qkCMessage& msg, UINT id, UINT code) {
  switch (id) {
    case KRVC_RULE_OK: getWindowContext().closeRuleInfo(); return 1;
    case IDOK:
    case IDCANCEL: return 1;
  }
  return 0;
}

int KRVCRuleWindow::onMessage(qkCMessage& msg) {
  switch (msg.message) {
    // A dragged window stays within reach.
    case WM_MOVING: clampMovingRect(*reinterpret_cast<RECT*>(msg.lParam)); break;
    case WM_LBUTTONDOWN: SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); break;
    case WM_CLOSE:
    // Closing can destroy this window, so no member is used afterwards, and returning 1 keeps the
    // message from the base class.
    case WM_RBUTTONDOWN: getWindowContext().closeRuleInfo(); return 1;
    case WM_CHILD_REFRESH: refresh(); return 1;  // the rules in force changed
    // Uses the same key as restorePlacement in onInitDialog.
    case WM_DESTROY: savePlacement(kPlacement); return 0;
  }
  return qkCModelessDialog::onMessage(msg);
}
