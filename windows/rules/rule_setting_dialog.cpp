/*
 * Runs a modal dialog in which a numbered rule set or a custom combination is chosen, with m_rules
 * as the working block and the result. Choosing a set replaces that block and redraws the radios;
 * OK reads the radios back and, if stacking differs from its value at opening, rearranges the
 * placed troops before closing with result 1. The troops are reached through KRVCRuleTroops, owned
 * or borrowed depending on the constructor. Cancelling gives result 0 and leaves the troops alone,
 * but m_rules may have changed by then, so callers must look at the result.
 */
#include "windows/rules/rule_setting_dialog.h"

#include <tuple>

#include "platform/controls/controls.h"
#include "platform/core/message_box.h"
#include "platform/ui/window_manager.h"
#include "windows/common/moving_rect.h"
#include "windows/common/picture_window.h"
#include "windows/common/window_templates.h"
#include "windows/rules/rule_panel.h"
#include "windows/rules/rule_troop_state.h"
#include "world/model/game.h"

namespace {

constexpr int kStorage = 6;
constexpr int kStacking = KRVCGame::kRuleStacking;
// Sets 0 to 2 are shown locked even in an editable dialog; from 3 on the radios can be changed.
constexpr int kLastBuiltInSet = 2;

}  // namespace

// Wraps the game in an adapter that the dialog owns. m_troops refers to that adapter, so
// m_pOwnedTroops must stay declared before it in the class: members are initialised in declaration
// order. The game itself is only referenced and must outlive the dialog.
KRVCRuleSettingDialog::KRVCRuleSettingDialog(qkCWindow* parent, KRVCGame& game, const KRVCRuleValues& rules, bool editable)
    : qkCModalDialog(KRVC_DLG_RULE_SETTING, parent, nullptr), m_rules(rules), m_bEditable(editable ? 1 : 0),
      m_nOriginalStack(rules.get(kStacking)), m_pOwnedTroops(std::make_unique<KRVCGameRuleTroops>(game)),
      m_troops(*m_pOwnedTroops) {
  if (getWindowContext().isGameForm()) m_counted.emplace();
}

KRVCRuleSettingDialog::KRVCRuleSettingDialog(qkCWindow* parent, KRVCRuleTroops& troops, const KRVCRuleValues& rules,
                                             bool editable)
    : qkCModalDialog(KRVC_DLG_RULE_SETTING, parent, nullptr), m_rules(rules), m_bEditable(editable ? 1 : 0),
      m_nOriginalStack(rules.get(kStacking)), m_troops(troops) {
  if (getWindowContext().isGameForm()) m_counted.emplace();
}

// Defined here because the header only forward-declares KRVCRuleTroops, and deleting it through
// the unique_ptr needs the full type.
KRVCRuleSettingDialog::~KRVCRuleSettingDialog() = default;

// Only builds the controls; the radios receive their values through updateData(0).
int KRVCRuleSettingDialog::onInitDialog() {
  sizeClientInPlace(*this, 400, 600);
  settleDialogPlacement(*this);
  HFONT font14 = getWindowContext().font14();
  for (auto [id, text, x] : {std::tuple{KRVC_RULE_OK, "OK", 200}, std::tuple{KRVC_RULE_CANCEL, "ｷｬﾝｾﾙ", 300}}) {
    HWND button = CreateWindowExA(0, WC_BUTTONA, text, WS_CHILD | WS_VISIBLE | WS_TABSTOP, x, 566, 96, 24, m_hWnd,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    SendMessageA(button, WM_SETFONT, reinterpret_cast<WPARAM>(font14), 0);
  }
  buildRuleOptionControls(this, m_rules, m_bEditable != 0, false);
  ShowWindow(m_hWnd, SW_SHOW);
  return 1;
}

void KRVCRuleSettingDialog::showOptions() {
  showRuleOptions(m_hWnd, m_rules, m_bEditable && m_rules.setNumber > kLastBuiltInSet, m_troops.locks());
}

// Direction 0 goes from the block to the controls, any other value from the controls to the block.
int KRVCRuleSettingDialog::updateData(int direction) {
  if (direction == 0) {
    showOptions();
    return 1;
  }
  readRuleOptions(m_hWnd, m_rules);
  return 1;
}

// Takes the list index as the set number. CB_ERR, which is -1 when nothing is selected, becomes
// set 0. Both checks run before anything is copied, so a refused set leaves the block as it was,
// and two messages can follow each other.
void KRVCRuleSettingDialog::chooseSet(int number) {
  if (number < 0) number = 0;
  if (number < KRVC_RULE_SET_COUNT) {
    const KRVCRuleValues& set = getWindowContext().ruleSets()[number].values;
    bool refused = false;
    if (set.get(kStorage) == 0 && m_rules.get(kStorage) == 1 && m_troops.hasStoredTroop()) {
      getWindowContext().showMessageBox(m_hWnd, "収納部隊が配置されているために、収納なしに設定できません。", "注意", MB_OK);
      refused = true;
    }
    if (set.get(kStacking) != m_rules.get(kStacking) && m_troops.locksStacking() && m_troops.hasTroopOnMap()) {
      getWindowContext().showMessageBox(m_hWnd, "部隊が配置されているために、スタックありなしの変更はできません。", "注意", MB_OK);
      refused = true;
    }
    if (refused) {
      // The list already shows the new entry when CBN_SELCHANGE arrives, so a refusal has to put
      // the old one back. The minimum maps any custom number to the last entry.
      SendDlgItemMessageA(m_hWnd, KRVC_RULE_NAME_LIST, CB_SETCURSEL, std::min<int>(m_rules.setNumber, KRVC_RULE_SET_COUNT), 0);
      return;
    }
    m_rules = set;
  } else {
    readRuleOptions(m_hWnd, m_rules);  // a custom combination starts from what is shown
  }
  // Set after the copy, which would otherwise overwrite it.
  m_rules.setNumber = static_cast<std::uint8_t>(number);
  showOptions();
}

void KRVCRuleSettingDialog::closeWithResult(int result) {
  setResult(result);
  destroy();
}

int KRVCRuleSettingDialog::onCommand(qkCMessage& msg, UINT id, UINT code) {
  switch (id) {
    case KRVC_RULE_NAME_LIST:
      if (code == CBN_SELCHANGE) chooseSet(static_cast<int>(SendDlgItemMessageA(m_hWnd, KRVC_RULE_NAME_LIST, CB_GETCURSEL, 0, 0)));
      return 1;
    case IDOK:
    case KRVC_RULE_OK: {
      updateData(1);
      int stacking = m_rules.get(kStacking);
      // Compared with the value the dialog was opened with, so switching stacking back and forth
      // before OK moves no troops.
      if (m_nOriginalStack == 1 && stacking == 0) {
        // The question appears only if troops are on the map. Any answer but yes keeps the dialog
        // open with the choices as they are.
        if (m_troops.hasTroopOnMap() &&
            getWindowContext().showMessageBox(m_hWnd, "スタックなしルールに切り替わるため、一部部隊が削除される可能性があります。\nルールを変更してよろしいですか？",
                        "確認", MB_YESNO) != IDYES)
          return 1;
        m_troops.collapseStacks();
      } else if (m_nOriginalStack == 0 && stacking == 1) {
        m_troops.spreadStacks();
      }
      closeWithResult(1);
      return 1;
    }
    case IDCANCEL:
    case KRVC_RULE_CANCEL: closeWithResult(0); return 1;
    default: return answerRuleRadioCommand(m_hWnd, id, code);
  }
}

int KRVCRuleSettingDialog::onMessage(qkCMessage& msg) {
  // A dragged window stays within reach.
  if (msg.message == WM_MOVING) clampMovingRect(*reinterpret_cast<RECT*>(msg.lParam));
  if (isRightClickOrCloseBox(msg)) {
    closeWithResult(0);
    return 1;
  }
  return qkCModalDialog::onMessage(msg);
}
