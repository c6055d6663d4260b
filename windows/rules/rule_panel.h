// The panel of rule option rows that the rule info window and the rule settings and rule edit
// dialogs share: a name box or rule-set list, then one label and two radios per option.
#pragma once

#include "framework/window/window.h"
#include "world/data/rule_set.h"

constexpr int KRVC_RULE_NAME_LIST = 1000;
constexpr int KRVC_RULE_HEAD_LABEL = 1001;
constexpr int KRVC_RULE_NAME_BOX = 1121;
constexpr int KRVC_RULE_OK = 1119;
constexpr int KRVC_RULE_CANCEL = 1120;

// Options 0, 7 and 16 have no row.
bool hasRuleOptionButtons(int option);
// The ids of an option's row: label, first radio, second radio.
inline int ruleLabelId(int option) { return 1002 + 3 * option; }
inline int ruleFirstRadioId(int option) { return 1003 + 3 * option; }
inline int ruleSecondRadioId(int option) { return 1004 + 3 * option; }
// The option of a radio id and whether it is the second one; -1 for any other id.
int ruleOptionOfRadio(int id, bool& second);

void buildRuleOptionControls(qkCWindow* dialog, const KRVCRuleValues& rules, bool editable, bool withNameBox);

// What placed troops forbid: storage-dependent rows while a troop is stored in a building, the
// stacking row while a troop stands on the map.
struct KRVCRuleLocks {
  bool storedTroop = false;
  bool troopOnMap = false;
};
void showRuleOptions(HWND dialog, const KRVCRuleValues& rules, bool editable, const KRVCRuleLocks& locks);
// The option values as the radios show them; byte 0 is left as it is.
void readRuleOptions(HWND dialog, KRVCRuleValues& rules);
// A parent option's radio was clicked: its dependent rows follow at once.
void applyRuleDependency(HWND dialog, int option);
// A command from the dialog's controls: a click on an option's radio applies its dependency. 1 when
// the control is one of the option radios, 0 for any other.
int answerRuleRadioCommand(HWND dialog, UINT id, UINT code);
// Fills the rule-set list: the 23 names, then "カスタム", with the block's set selected.
void fillRuleSetList(HWND dialog, const KRVCRuleSets& sets, int setNumber);
