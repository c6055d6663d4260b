/*
 * Builds a grid of rule options from one table of rows, as native child windows with a label and
 * two radio buttons per option. The radios themselves hold the state while the panel is open:
 * showRuleOptions writes a rules block into them and readRuleOptions collects it again. Clicks
 * come in through answerRuleRadioCommand, which turns the control id into an option and lets a
 * parent option switch its dependent rows. buildRuleOptionControls must run first, because the
 * other functions find the controls by id.
 */
#include "windows/rules/rule_panel.h"

#include <cstring>

#include "platform/controls/controls.h"
#include "platform/ui/window_manager.h"
#include "windows/common/window_context.h"

namespace {

// x and y are the corner of the label. Both radios hang off it, 13 pixels lower and 16 or 112
// pixels to the right, so moving a row means changing only these two numbers.
struct RuleRow {
  int option;
  const char* label;
  const char* first;
  const char* second;
  int x, y;
};

// The controls are created in this order, so it is also the tab order. The option number serves
// both for the control ids and as the index into the options array, so it must be unique.
const RuleRow kRows[] = {
    {32, "●陣営情報", "非公開", "公開", 8, 36},
    {33, "●生産", "なし", "あり", 8, 66},
    {13, "・生産可能建物は首都から", "８HEX以内", "無制限", 8, 96},
    {37, "・初期生産", "なし", "あり", 8, 126},
    {17, "●スタック", "なし", "あり", 8, 156},
    {1, "●ZOC(支配地域)", "なし", "あり", 8, 186},
    {2, "・ZOC発生に攻撃可能武器が", "不要", "必要", 8, 216},
    {3, "●索敵", "なし", "あり", 8, 246},
    {35, "・昼夜の区別", "なし", "あり", 8, 276},
    {4, "・索敵の階層化", "なし", "あり", 8, 306},
    {10, "・隠蔽", "なし", "あり", 8, 336},
    {6, "●収納", "なし", "あり", 8, 366},
    {14, "・首都隣接ﾍｯｸｽでの生産", "なし", "あり", 8, 396},
    {26, "・搭載及び発進可能な建物", "味方建物", "全建物", 8, 426},
    {27, "●搭載機数制限", "なし", "あり", 8, 456},
    {29, "●補充/修理", "なし", "あり", 8, 486},
    {8, "●補給で軍資金を消費", "しない", "する", 8, 516},
    {38, "●補給線", "なし", "あり", 8, 546},
    {9, "●相場", "なし", "あり", 200, 6},
    {11, "●疲労度", "なし", "あり", 200, 36},
    {12, "●経験値", "なし", "あり", 200, 66},
    {5, "●占領耐久度", "なし", "あり", 200, 96},
    {15, "●建物の破壊", "なし", "あり", 200, 126},
    {34, "・首都の破壊", "なし", "あり", 200, 156},
    {24, "・破壊された建物の所有国", "そのまま", "中立国", 200, 186},
    {31, "●迎撃", "なし", "あり", 200, 216},
    {22, "●クリティカルヒット", "なし", "あり", 200, 246},
    {20, "●誤射", "なし", "あり", 200, 276},
    {30, "●味方命中時の損害", "なし", "あり", 200, 306},
    {18, "●合流", "なし", "あり", 200, 336},
    {28, "●分散", "なし", "あり", 200, 366},
    {19, "●高速移動", "なし", "あり", 200, 396},
    {21, "●包囲効果", "なし", "あり", 200, 426},
    {23, "●同盟国への占領、攻撃", "なし", "あり", 200, 456},
    {25, "●勝利条件達成時の敗北陣営建物", "達成国", "中立国", 200, 486},
    {36, "●指示中のゲーム時間", "停止", "進行", 200, 516},
};
// Two columns of 18 rows, options 1 to 38 without 7 and 16. A new row also has to pass
// hasRuleOptionButtons, or clicks on it are not recognised.
static_assert(std::size(kRows) == 36);

// Option 36's first radio stands for 1; every other first radio for 0.
constexpr int kReversedOption = 36;

// For a child window the menu parameter of CreateWindowExA carries the control id, which is what
// GetDlgItem and WM_COMMAND use later.
HWND makeChild(HWND dialog, const char* cls, const char* text, DWORD style, int id, int x, int y, int w, int h, HFONT font) {
  HWND child = CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, dialog,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  if (child) SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  return child;
}

// Six pixels per byte fits the 12 pixel font: a full-width CP932 character has two bytes and takes
// 12 pixels, so "なし" gives 24.
int textWidth(const char* text) { return 6 * static_cast<int>(std::strlen(text)); }

// A control that does not exist reads as unchecked, since a message to a null window returns 0.
bool isChecked(HWND dialog, int id) { return SendMessageA(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

// BM_SETCHECK neither sends BN_CLICKED nor clears the other radio of the group. Setting values
// from code therefore starts no dependency, and the caller has to write both radios.
void check(HWND dialog, int id, bool on) { SendMessageA(GetDlgItem(dialog, id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0); }

// While neither radio is checked the value is 0, for the reversed option as well.
int valueOf(HWND dialog, int option) {
  bool second = isChecked(dialog, ruleSecondRadioId(option));
  if (option == kReversedOption) return isChecked(dialog, ruleFirstRadioId(option)) ? 1 : 0;
  return second ? 1 : 0;
}

// Anything but 0 and 1 falls to the first radio. A stored 2 would therefore read back as 0, or as
// 1 for the reversed option.
void setValue(HWND dialog, int option, int value) {
  bool second = option == kReversedOption ? value == 0 : value == 1;
  check(dialog, ruleFirstRadioId(option), !second);
  check(dialog, ruleSecondRadioId(option), second);
}

void enable(HWND dialog, int option, bool on) {
  EnableWindow(GetDlgItem(dialog, ruleFirstRadioId(option)), on);
  EnableWindow(GetDlgItem(dialog, ruleSecondRadioId(option)), on);
}

// The value is reset before the row is locked because readRuleOptions also reads disabled radios.
// A locked dependent option is thus saved as 0 and not with its former choice.
void forceOff(HWND dialog, int option) {
  setValue(dialog, option, 0);
  enable(dialog, option, false);
}

// Applies what a parent's value means for its dependent rows. Switching a parent off and on again
// does not bring the old choices back: the rows are enabled, but stay at 0 until they are clicked.
void applyRow(HWND dialog, int option, int value) {
  switch (option) {
    case 3:
      for (int o : {35, 4, 10}) value == 0 ? forceOff(dialog, o) : enable(dialog, o, true);
      break;
    case 1: value == 0 ? forceOff(dialog, 2) : enable(dialog, 2, true); break;
    case 15:
      for (int o : {24, 34}) value == 0 ? forceOff(dialog, o) : enable(dialog, o, true);
      break;
    case 33:
      if (value == 0) {
        for (int o : {13, 37, 14}) forceOff(dialog, o);
      } else {
        enable(dialog, 13, true);
        enable(dialog, 37, true);
        // Option 14 depends on two parents and is open only with 33 at 1 and 6 at 0. The other
        // parent is read from the radios, so these must already hold their values.
        valueOf(dialog, 6) == 0 ? enable(dialog, 14, true) : forceOff(dialog, 14);
      }
      break;
    // Option 6 works the other way round from the other parents: its value 1 is what switches the
    // dependent rows off.
    case 6:
      if (value == 1) {
        forceOff(dialog, 14);
        forceOff(dialog, 26);
      } else {
        enable(dialog, 26, true);
        // The same two-parent condition for option 14, seen from option 6.
        valueOf(dialog, 33) == 1 ? enable(dialog, 14, true) : forceOff(dialog, 14);
      }
      break;
    default: break;
  }
}

}  // namespace

// Option 39 could not be added under the present id scheme: its row would take ids 1119 to 1121,
// which belong to OK, Cancel and the name box.
bool hasRuleOptionButtons(int option) { return option > 0 && option < KRVC_RULE_OPTION_COUNT && option != 7 && option != 16; }

// Ids run in threes from 1003: remainder 0 is a first radio, 1 a second radio and 2 the label of
// the next option. Id 1103 has offset 100, so it is the second radio of option 33. On -1 the flag
// second is left unchanged.
int ruleOptionOfRadio(int id, bool& second) {
  int offset = id - 1003;
  if (offset < 0 || offset % 3 == 2) return -1;
  int option = offset / 3;
  if (!hasRuleOptionButtons(option)) return -1;
  second = offset % 3 == 1;
  return option;
}

// Creates the controls without checking a radio; showRuleOptions must follow to give them values.
// The rules block is used only for the selected entry of the set list.
void buildRuleOptionControls(qkCWindow* owner, const KRVCRuleValues& rules, bool editable, bool withNameBox) {
  platform::controls::registerAll();
  HWND dialog = owner->getHandle();
  KRVCWindowContext& context = getWindowContext();
  HFONT font12 = context.font12(), font14 = context.font14();
  makeChild(dialog, WC_STATICA, "ルール：", 0, KRVC_RULE_HEAD_LABEL, 8, 11, 56, 12, font14);
  if (withNameBox) {
    HWND box = makeChild(dialog, WC_EDITA, "", WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, KRVC_RULE_NAME_BOX, 68, 8, 96, 24, font14);
    SendMessageA(box, EM_LIMITTEXT, 12, 0);
    EnableWindow(box, editable);
  } else {
    // The height of 224 covers the dropped-down list; the closed box takes its height from the
    // font.
    HWND list = makeChild(dialog, WC_COMBOBOXA, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_BORDER | WS_TABSTOP, KRVC_RULE_NAME_LIST, 68, 8,
                          112, 224, font14);
    fillRuleSetList(dialog, context.ruleSets(), rules.setNumber);
    EnableWindow(list, editable);
  }
  for (const RuleRow& row : kRows) {
    makeChild(dialog, WC_STATICA, row.label, SS_NOPREFIX, ruleLabelId(row.option), row.x, row.y, textWidth(row.label), 12, font12);
    // Only the first radio has WS_GROUP, so each pair forms its own group. Without it a click
    // would clear radios in other rows.
    makeChild(dialog, WC_BUTTONA, row.first, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, ruleFirstRadioId(row.option), row.x + 16,
              row.y + 13, textWidth(row.first) + 18, 12, font12);
    makeChild(dialog, WC_BUTTONA, row.second, BS_AUTORADIOBUTTON, ruleSecondRadioId(row.option), row.x + 112, row.y + 13,
              textWidth(row.second) + 18, 12, font12);
  }
}

// The list is unsorted, so an entry's index is its set number. It is emptied first and can
// therefore be refilled at any time.
void fillRuleSetList(HWND dialog, const KRVCRuleSets& sets, int setNumber) {
  HWND list = GetDlgItem(dialog, KRVC_RULE_NAME_LIST);
  SendMessageA(list, CB_RESETCONTENT, 0, 0);
  for (int i = 0; i < KRVC_RULE_SET_COUNT; ++i)
    SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(sets[i].name.c_str()));
  SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("カスタム"));
  // Every number from KRVC_RULE_SET_COUNT up selects the custom entry at the end. CB_SETCURSEL
  // sends no CBN_SELCHANGE, so this does not count as a choice by the user.
  SendMessageA(list, CB_SETCURSEL, setNumber < KRVC_RULE_SET_COUNT ? setNumber : KRVC_RULE_SET_COUNT, 0);
}

// Works in three passes whose order matters: plain values, then dependencies, then the locks from
// placed troops.
void showRuleOptions(HWND dialog, const KRVCRuleValues& rules, bool editable, const KRVCRuleLocks& locks) {
  for (const RuleRow& row : kRows) {
    setValue(dialog, row.option, rules.get(row.option));
    enable(dialog, row.option, editable);
  }
  // Skipped for a read-only panel, since applyRow would enable rows there and could reset stored
  // values to 0.
  if (editable) {
    // The loop has enabled all rows, so these four parents matter only at the value that switches
    // rows off. Option 33 is applied for either value, after option 6 is settled, because option
    // 14 needs both.
    if (rules.get(3) == 0) applyRow(dialog, 3, 0);
    if (rules.get(1) == 0) applyRow(dialog, 1, 0);
    if (rules.get(6) == 1) applyRow(dialog, 6, 1);
    if (rules.get(15) == 0) applyRow(dialog, 15, 0);
    applyRow(dialog, 33, rules.get(33));
  }
  // Comes last, as the dependency pass may have enabled 14 and 26 again. The rows keep their
  // values and are only greyed.
  if (locks.storedTroop)
    for (int o : {6, 14, 26}) enable(dialog, o, false);
  if (locks.troopOnMap) enable(dialog, 17, false);
}

// Writes just the options that have a row; the set number and options 0, 7 and 16 keep what the
// block held.
void readRuleOptions(HWND dialog, KRVCRuleValues& rules) {
  for (const RuleRow& row : kRows) rules.options[row.option] = static_cast<std::uint8_t>(valueOf(dialog, row.option));
}

void applyRuleDependency(HWND dialog, int option) {
  if (option == 1 || option == 3 || option == 6 || option == 15 || option == 33) applyRow(dialog, option, valueOf(dialog, option));
}

int answerRuleRadioCommand(HWND dialog, UINT id, UINT code) {
  bool second = false;
  const int option = ruleOptionOfRadio(static_cast<int>(id), second);
  // An automatic radio has already changed its check marks when BN_CLICKED arrives, so the
  // dependency sees the new value. Other notifications of a radio are claimed as handled but
  // change nothing.
  if (option >= 0 && code == BN_CLICKED) applyRuleDependency(dialog, option);
  return option >= 0 ? 1 : 0;
}
