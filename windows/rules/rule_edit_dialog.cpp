/*
 * Edits its own copy of a rule set's name and values, which the caller reads from m_name and
 * m_rules once the dialog has ended with result 1. updateData with 0 fills the controls, and with
 * another direction it reads them back, failing on a blank name. Confirming goes through that
 * second step; the cancel button, a right click and the close box end with 0.
 */
#include "windows/rules/rule_edit_dialog.h"

#include "platform/controls/controls.h"
#include "platform/ui/window_manager.h"
#include "windows/common/moving_rect.h"
#include "windows/common/picture_window.h"
#include "windows/common/text_cells.h"
#include "windows/rules/rule_panel.h"

KRVCRuleEditDialog::KRVCRuleEditDialog(qkCWindow* parent, const KRVCRuleSet& set, UINT templateId)
    : qkCModalDialog(templateId, parent, nullptr), m_name(set.name), m_date(set.date), m_time(set.time), m_rules(set.values), m_pParent(parent) {
  if (getWindowContext().isGameForm()) m_counted.emplace();
}

int KRVCRuleEditDialog::onInitDialog() {
  placeClientCentred(m_hWnd, 400, 600, m_pParent ? m_pParent->getHandle() : nullptr);
  settleDialogPlacement(*this);
  HFONT font14 = getWindowContext().font14();
  for (auto [id, text, x] : {std::tuple{KRVC_RULE_OK, "OK", 200}, std::tuple{KRVC_RULE_CANCEL, "ｷｬﾝｾﾙ", 300}}) {
    HWND button = CreateWindowExA(0, WC_BUTTONA, text, WS_CHILD | WS_VISIBLE | WS_TABSTOP, x, 566, 96, 24, m_hWnd,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    SendMessageA(button, WM_SETFONT, reinterpret_cast<WPARAM>(font14), 0);
  }
  buildRuleOptionControls(this, m_rules, true, true);
  ShowWindow(m_hWnd, SW_SHOW);
  return 1;
}

int KRVCRuleEditDialog::updateData(int direction) {
  if (direction == 0) {
    showRuleOptions(m_hWnd, m_rules, true, KRVCRuleLocks{});
    SetDlgItemTextA(m_hWnd, KRVC_RULE_NAME_BOX, m_name.c_str());
    return 1;
  }
  char text[64] = {};
  // At most 63 bytes of the name are read, as the last byte holds the terminator.
  GetDlgItemTextA(m_hWnd, KRVC_RULE_NAME_BOX, text, sizeof text);
  std::string name;
  trimTrailingSpaces(text, name);
  if (name.empty()) {
    getWindowContext().showMessageBox(m_hWnd, "ルール名を設定してください。", "注意", MB_OK);
    return 0;
  }
  // Both members change only after the name has passed, so a refused confirm leaves them as they
  // were.
  m_name = name;
  readRuleOptions(m_hWnd, m_rules);
  return 1;
}

void KRVCRuleEditDialog::confirm() {
  if (!updateData(1)) return;  // the dialog stays open for a name
  setResult(1);
  destroy();
}

// Enter and Esc arrive as IDOK and IDCANCEL and act like the two buttons. Other ids go to the
// shared handler of the rule options.
int KRVCRuleEditDialog::onCommand(qkCMessage& msg, UINT id, UINT code) {
  switch (id) {
    case IDOK:
    case KRVC_RULE_OK: confirm(); return 1;
    case IDCANCEL:
    case KRVC_RULE_CANCEL:
      setResult(0);
      destroy();
      return 1;
    default: return answerRuleRadioCommand(m_hWnd, id, code);
  }
}

// WM_MOVING carries a pointer to the drag rectangle, so clamping it in place changes where the
// window goes; the message then still reaches the base class.
int KRVCRuleEditDialog::onMessage(qkCMessage& msg) {
  // A dragged window stays within reach.
  if (msg.message == WM_MOVING) clampMovingRect(*reinterpret_cast<RECT*>(msg.lParam));
  if (isRightClickOrCloseBox(msg)) {
    setResult(0);
    destroy();
    return 1;
  }
  return qkCModalDialog::onMessage(msg);
}
