/*
 * Shows the game's sides for editing and writes the entries back once OK has passed the checks.
 * Most entries live only in the controls until updateData reads them, but a participation choice
 * changes the side's control in the game at once, because the enabling of other controls depends
 * on it; cancel therefore puts the saved controls back. If a network port is installed at
 * construction, the same steps branch to the net methods. Controls must exist before showSide
 * fills them, and the cleanup for both OK and cancel hangs on WM_DESTROY.
 */
#include "windows/conditions/condition_setting_dialog.h"
#include "windows/conditions/condition_network.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/base/error.h"
#include "framework/sound/direct_music.h"
#include "framework/sound/mci.h"
#include "framework/sound/sound_manager.h"
#include "platform/controls/controls.h"
#include "platform/core/window.h"
#include "platform/ui/dialog.h"
#include "platform/ui/resources.h"
#include "platform/ui/window_manager.h"
#include "platform/win32.h"
#include "windows/common/map_preview_controls.h"
#include "windows/conditions/side_entry.h"
#include "windows/rules/rule_setting_dialog.h"
#include "world/data/data_path.h"
#include "world/data/names.h"
#include "world/model/game.h"
#include "world/model/small_services.h"
#include "windows/common/alliance_boxes.h"
#include "windows/common/picture_window.h"

namespace {

constexpr int kTimerId = 1;
constexpr int kUserSlots = 20;
// Production types share one number range: built-in ones count from 0 and user slots from here, so
// slot 3 is 203 and the last slot 219. That still fits the byte that holds a country's type
// number.
constexpr int kUserBase = 200;
constexpr const char* kCaption = "注意";
constexpr int kSideFrameWidth = 142;
constexpr int kAllianceLabelTop = 155;

// The frames stand in two rows of four: side 5 is in column 1 of the second row, at x 8 + 150 =
// 158 and y 166 + 223 = 389. With a height of 220 that row ends at 609, just above the buttons at
// 612.
int sideFrameX(int s) { return 8 + 150 * (s % 4); }
int sideFrameY(int s) { return 166 + 223 * (s / 4); }
// Row 2, column 3 is the base plus 19; onCommand gets the pair back as 19 / 8 and 19 % 8.
int allianceId(int row, int column) { return KRVC_COND_ALLIANCE + 8 * row + column; }

// The length search stops at the array's size, so a name that fills its field without a
// terminating zero is not read past its end.
std::string boundedText(const char* text, std::size_t size) { return std::string(text, strnlen(text, size)); }

void setNumberText(HWND dialog, int id, long long value) { SetDlgItemTextA(dialog, id, std::to_string(value).c_str()); }
bool isChecked(HWND dialog, int id) { return SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED; }
void setChecked(HWND dialog, int id, bool on) { SendDlgItemMessageA(dialog, id, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0); }

}  // namespace

void registerConditionDialogTemplate() {
  // The constructor calls this for each dialog, so the lookup keeps the template from being
  // registered again.
  if (platform::ui::findDialogTemplate(MAKEINTRESOURCEA(KRVC_DLG_CONDITION_SETTING))) return;
  platform::ui::DialogTemplate t;
  t.caption = "条件設定";
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
  t.cx = 187;
  t.cy = 94;
  platform::ui::registerDialogTemplate(MAKEINTRESOURCEA(KRVC_DLG_CONDITION_SETTING), t);
}

KRVCConditionSettingDialog::KRVCConditionSettingDialog(qkCWindow* parent, KRVCGame& game, bool resumed,
                                                       const KRVCSoundAccess* sound)
    : qkCModalDialog(KRVC_DLG_CONDITION_SETTING, parent, nullptr), m_game(game) {
  registerConditionDialogTemplate();
  m_counted.emplace();
  m_bResumed = resumed ? 1 : 0;
  // Without sound access m_sound keeps its defaults, and the playing code tests each member before
  // using it.
  if (sound) m_sound = *sound;
  m_game.collectUserBgmFiles();
  // The port is fetched once, so the dialog stays in the mode it was built in even if the port is
  // replaced later.
  m_pNet = conditionNetwork();
  // Taken before any list can change a control. The copy serves twice: cancel restores from it,
  // and isOffered judges by it.
  for (int s = 0; s < KRVCGame::kCountries; ++s) m_savedControl[s] = m_game.getCountry(s).m_control;
}

KRVCConditionSettingDialog::~KRVCConditionSettingDialog() = default;

void KRVCConditionSettingDialog::restoreSideControls() {
  for (int s = 0; s < KRVCGame::kCountries; ++s) m_game.getCountry(s).m_control = m_savedControl[s];
}

// A side withdrawn in its list still counts as offered, so the player can bring it back before
// pressing OK.
bool KRVCConditionSettingDialog::isOffered(int side) const {
  // Whether a side may be set is fixed when the dialog opens: the lists change its control.
  return m_savedControl[side] != KRVCCountry::NotTakingPart && m_game.getCountry(side).m_playState == KRVCCountry::InPlay;
}

// Returns the number attached to the chosen entry, or -1 when nothing is chosen. The position
// would not do, because lists may leave entries out: with two sides the withdrawal choice is
// missing and all positions shift by one.
int KRVCConditionSettingDialog::itemData(int id) const {
  const LRESULT selection = SendDlgItemMessageA(m_hWnd, id, CB_GETCURSEL, 0, 0);
  if (selection == CB_ERR) return -1;
  return static_cast<int>(SendDlgItemMessageA(m_hWnd, id, CB_GETITEMDATA, static_cast<WPARAM>(selection), 0));
}

// An empty box or one without leading digits yields 0. For the day and troop limits
// checkConditions refuses that value; for the funds it is accepted.
int KRVCConditionSettingDialog::readNumber(int id) const {
  char text[32] = {};
  GetDlgItemTextA(m_hWnd, id, text, sizeof text);
  return std::atoi(text);
}

int KRVCConditionSettingDialog::onInitDialog() {
  // The entry states live outside the dialog and can outlast it, so those of an earlier opening
  // are cleared before any choice is made.
  clearSideEntryStates();
  // Counted once and then left alone while the lists change controls. At 2, withdrawal is not
  // offered and showSide leaves the alliance boxes disabled.
  m_nSidesAtStart = 0;
  for (int s = 0; s < KRVCGame::kCountries; ++s)
    if (m_game.getCountry(s).m_control != KRVCCountry::NotTakingPart) ++m_nSidesAtStart;
  sizeClientInPlace(*this, 610, 640);
  settleDialogPlacement(*this);
  createControls();
  m_pMapPreview->m_bHasContent = 1;
  m_pMapPreview->m_bFromWorld = 1;
  m_pMapPreview->drawPreview();
  setChecked(m_hWnd, KRVC_COND_IMAGE_RADIO, true);
  setNumberText(m_hWnd, KRVC_COND_DAY_LIMIT, m_game.getMapInfo().m_dayLimit);
  // createControls keeps no pointer to this control, so it is found again by id; if the lookup
  // gives nothing or another type, the cast yields null and the step is skipped.
  if (auto* counts = dynamic_cast<KRVCBuildingCountControl*>(qkCWindow::fromHandle(GetDlgItem(m_hWnd, KRVC_COND_BUILDING_COUNT)))) {
    counts->m_bFromWorld = 1;
    counts->drawCounts();
  }
  // netOpen clears the arrival flag and must do so before the sides are drawn. Data that came
  // earlier is then shown by the drawing, and data that comes later raises the flag for the next
  // timer tick; clearing after the drawing could lose an arrival between the two.
  if (m_pNet) netOpen();
  showAllSides();
  // showSide judged the boxes by the number of sides at the start; this pass sets them by the
  // controls as they are now and has the last word.
  enableAllianceBoxes();
  SetFocus(GetDlgItem(m_hWnd, KRVC_COND_COMMENT));
  ShowWindow(m_hWnd, SW_SHOW);
  return 1;
}

void KRVCConditionSettingDialog::createControls() {
  HFONT font12 = getWindowContext().font12();
  HFONT font14 = getWindowContext().font14();
  auto add = [&](const char* cls, const char* text, DWORD style, DWORD exStyle, int id, int x, int y, int w, int h,
                 HFONT font) {
    // For a child window Win32 takes the control id in the menu argument, which is why the number
    // is cast to a handle.
    HWND control = CreateWindowExA(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, m_hWnd,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    // A control made by CreateWindowEx starts with the system font, so the font has to be sent to
    // each one.
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    return control;
  };
  const KRVCMapInfo& info = m_game.getMapInfo();
  char line[160];
  std::snprintf(line, sizeof line, "マップ名：%s", boundedText(info.m_name, sizeof info.m_name).c_str());
  add(WC_STATICA, line, SS_LEFT, 0, KRVC_COND_MAP_NAME, 8, 4, 300, 12, font12);
  std::snprintf(line, sizeof line, "サイズ：%dx%d", info.m_width, info.m_height);
  add(WC_STATICA, line, SS_LEFT, 0, KRVC_COND_SIZE, 318, 4, 96, 12, font12);
  // An owner-drawn button serves as a picture here; being disabled, it takes neither clicks nor
  // focus.
  m_pMapPreview = new KRVCMapPreviewControl(this, KRVC_COND_PREVIEW, 8, 20, WS_VISIBLE | BS_OWNERDRAW | WS_DISABLED);
  add(WC_STATICA, "表示切替：", SS_LEFT, 0, 1010, 160, 20, 60, 12, font12);
  // WS_GROUP on the first radio button opens a group that the next one joins by lacking it, so
  // checking one clears the other.
  add(WC_BUTTONA, "イメージ", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 0, KRVC_COND_IMAGE_RADIO, 220, 20, 72, 12, font12);
  add(WC_BUTTONA, "建物", BS_AUTORADIOBUTTON, 0, KRVC_COND_BUILDING_RADIO, 220, 35, 72, 12, font12);
  std::snprintf(line, sizeof line, "  難易度：%s", getDifficultyStars(info.m_difficulty));
  add(WC_STATICA, line, SS_LEFT, 0, KRVC_COND_DIFFICULTY, 160, 50, 120, 12, font12);
  add(WC_STATICA, "日数制限：", SS_LEFT, 0, 1005, 160, 68, 72, 12, font12);
  HWND days = add(WC_EDITA, "", WS_BORDER | ES_RIGHT | ES_NUMBER | WS_TABSTOP, WS_EX_CLIENTEDGE, KRVC_COND_DAY_LIMIT, 224, 64,
                  27, 20, font12);
  // Two typed digits allow at most 99, which is why checkConditions has to test the day limit only
  // for 0.
  SendMessageA(days, EM_LIMITTEXT, 2, 0);
  add(WC_STATICA, "日間", SS_LEFT, 0, 1007, 254, 68, 24, 12, font12);
  add(WC_STATICA, "コメント：", SS_LEFT, 0, 1011, 160, 86, 60, 12, font12);
  add(WC_EDITA, boundedText(info.m_message, sizeof info.m_message).c_str(),
      ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 0, KRVC_COND_COMMENT, 160, 100, 180, 64, font12);
  add(WC_STATICA, "建物数：", SS_LEFT, 0, 1012, 348, 20, 48, 12, font12);
  new KRVCBuildingCountControl(this, KRVC_COND_BUILDING_COUNT, 348, 34, WS_VISIBLE | BS_OWNERDRAW | WS_DISABLED);

  // The sixth row has no label because the BGM button stands in its place. A label sits 6 pixels
  // below the top of its box: row 3 is at 19 + 60 = 79, its box at 73. The alliance row has no
  // such box and uses its own height.
  static const char* const kRowNames[] = {"参戦", "陣営", "生産", "資金", "部隊", nullptr, "思考", "同盟"};
  const DWORD list = CBS_DROPDOWNLIST | WS_VSCROLL | WS_BORDER | WS_TABSTOP;
  const DWORD edit = WS_BORDER | WS_TABSTOP;
  for (int s = 0; s < KRVCGame::kCountries; ++s) {
    const int x = sideFrameX(s), y = sideFrameY(s);
    add(WC_BUTTONA, getCountryColorName(s), BS_GROUPBOX, 0, KRVC_COND_SIDE_FRAME + s, x, y, kSideFrameWidth, 220, font12);
    for (int r = 0; r < 8; ++r)
      if (kRowNames[r])
        add(WC_STATICA, kRowNames[r], SS_LEFT, 0, KRVC_COND_SIDE_LABEL + 8 * s + r, x + 4, y + (r == 7 ? kAllianceLabelTop : 19 + 20 * r),
            24, 12, font12);
    // The height given to a drop-down list includes its opened part, so 96 here is not the height
    // of the closed box.
    add(WC_COMBOBOXA, "", list, WS_EX_CLIENTEDGE, KRVC_COND_PARTICIPATION + s, x + 30, y + 13, 106, 96, font12);
    SendMessageA(add(WC_EDITA, "", edit, WS_EX_CLIENTEDGE, KRVC_COND_NAME + s, x + 30, y + 33, 106, 20, font12), EM_LIMITTEXT, 16, 0);
    add(WC_COMBOBOXA, "", list, WS_EX_CLIENTEDGE, KRVC_COND_PRODUCTION + s, x + 30, y + 53, 106, 128, font12);
    SendMessageA(add(WC_EDITA, "", edit | ES_RIGHT | ES_NUMBER, WS_EX_CLIENTEDGE, KRVC_COND_FUNDS + s, x + 30, y + 73, 106, 20, font12),
                 EM_LIMITTEXT, 8, 0);
    SendMessageA(add(WC_EDITA, "", edit | ES_RIGHT | ES_NUMBER, WS_EX_CLIENTEDGE, KRVC_COND_TROOP_LIMIT + s, x + 30, y + 93, 106, 20,
                     font12),
                 EM_LIMITTEXT, 3, 0);
    add(WC_BUTTONA, "BGM", BS_PUSHBUTTON | WS_TABSTOP, 0, KRVC_COND_ANTHEM_PLAY + s, x + 2, y + 113, 28, 20, font12);
    add(WC_COMBOBOXA, "", list, WS_EX_CLIENTEDGE, KRVC_COND_ANTHEM + s, x + 30, y + 113, 106, 128, font12);
    add(WC_COMBOBOXA, "", list, WS_EX_CLIENTEDGE, KRVC_COND_STANCE + s, x + 30, y + 133, 106, 128, font12);
    for (int k = 0; k < KRVCGame::kCountries; ++k) {
      const KRVCAllianceBoxPlace box = allianceBoxPlace(k, kAllianceLabelTop);
      add(WC_BUTTONA, getCountryColorName(k), BS_AUTOCHECKBOX | WS_TABSTOP, 0, allianceId(s, k), x + box.x, y + box.y, box.width,
          box.height, font12);
    }
  }
  add(WC_BUTTONA, "ルール設定", BS_PUSHBUTTON | WS_TABSTOP, 0, KRVC_COND_RULES, 8, 612, 96, 24, font14);
  add(WC_STATICA, "", SS_LEFT, 0, KRVC_COND_STATUS, 108, 612, 286, 24, font12);
  add(WC_BUTTONA, "OK", BS_PUSHBUTTON | WS_TABSTOP, 0, KRVC_COND_OK, 400, 612, 96, 24, font14);
  add(WC_BUTTONA, "ｷｬﾝｾﾙ", BS_PUSHBUTTON | WS_TABSTOP, 0, KRVC_COND_CANCEL, 504, 612, 96, 24, font14);
  // The result is remembered so that WM_DESTROY stops the timer only when one was started.
  m_nTimer = SetTimer(m_hWnd, kTimerId, 1000, nullptr) != 0 ? 1 : 0;
}

void KRVCConditionSettingDialog::showAllSides() {
  if (m_pNet) return netShowAllSides();
  for (int s = 0; s < KRVCGame::kCountries; ++s) showSide(s, true);
}

// Fills the side's controls from the game's record, so whatever was typed there and not yet
// written is lost. During a network session netRefreshOthersChoices therefore calls it only for
// the sides this machine does not edit.
void KRVCConditionSettingDialog::showSide(int side, bool enable) {
  // The caller can only narrow the choice: a side that is not offered stays disabled even when
  // enable is true.
  enable = enable && isOffered(side);
  // A resumed game keeps what the save holds of a side: only who plays it and its anthem change.
  const bool editable = enable && !m_bResumed;
  const KRVCCountry& country = m_game.getCountry(side);
  fillParticipation(side, enable);
  fillAnthems(side, enable);
  SetDlgItemTextA(m_hWnd, KRVC_COND_NAME + side, boundedText(country.m_name, sizeof country.m_name).c_str());
  EnableWindow(GetDlgItem(m_hWnd, KRVC_COND_NAME + side), editable);
  fillProductTypes(side, editable);
  setNumberText(m_hWnd, KRVC_COND_FUNDS + side, country.m_money);
  setNumberText(m_hWnd, KRVC_COND_TROOP_LIMIT + side, country.m_troopLimit);
  EnableWindow(GetDlgItem(m_hWnd, KRVC_COND_FUNDS + side), editable);
  EnableWindow(GetDlgItem(m_hWnd, KRVC_COND_TROOP_LIMIT + side), editable);
  HWND stance = GetDlgItem(m_hWnd, KRVC_COND_STANCE + side);
  // The method runs again on the same controls, so the list is emptied first or the stances would
  // pile up.
  SendMessageA(stance, CB_RESETCONTENT, 0, 0);
  for (int i = 0; i < 3; ++i) SendMessageA(stance, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(getCountryStanceName(i)));
  SendMessageA(stance, CB_SETCURSEL, country.m_aiLevel, 0);
  EnableWindow(stance, editable);
  for (int k = 0; k < KRVCGame::kCountries; ++k) {
    HWND box = GetDlgItem(m_hWnd, allianceId(side, k));
    // A side's own box is shown checked even if its record lacks the bit. The alliance code relies
    // on this: a row with one bit is a side alone, and more than one bit means allies.
    const bool checked = k == side || (country.m_alliance & (1u << k));
    SendMessageA(box, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    // An alliance needs a third side to fight against, and both sides of the pair must be taking
    // part. In network play the port's rules can still refuse the box.
    EnableWindow(box, k != side && m_nSidesAtStart > 2 && enable && m_game.getCountry(k).m_control != 0 &&
                          country.m_control != 0 && (!m_pNet || netAllianceBoxAllowed(side)));
  }
}

void KRVCConditionSettingDialog::fillParticipation(int side, bool enable) {
  HWND list = GetDlgItem(m_hWnd, KRVC_COND_PARTICIPATION + side);
  SendMessageA(list, CB_RESETCONTENT, 0, 0);
  const KRVCSideEntryChoice* choices = singleGameSideChoices();
  if (m_pNet && isOffered(side)) return netFillParticipation(side, enable);
  // A side that cannot be set shows one fixed entry, the first of the choices, in network play as
  // well as alone. The list was just emptied, so that entry is at position 0.
  if (!isOffered(side)) {
    SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(choices[0].name));
    SendMessageA(list, CB_SETITEMDATA, 0, choices[0].code);
    SendMessageA(list, CB_SETCURSEL, 0, 0);
    EnableWindow(list, FALSE);
    return;
  }
  // These are the kinds sideChoiceKind returns: 1 for a person, 2 for the computer. Withdrawal is
  // not preselected here for an offered side.
  const int wanted = m_game.getCountry(side).m_control == KRVCCountry::Human ? 1 : 2;
  for (const KRVCSideEntryChoice* c = choices; c->code != kSideEntryEnd; ++c) {
    if (sideChoiceKind(c->code) == 0 && m_nSidesAtStart == 2) continue;  // two sides must both play
    const LRESULT at = SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(c->name));
    SendMessageA(list, CB_SETITEMDATA, static_cast<WPARAM>(at), c->code);
    if (sideChoiceKind(c->code) == wanted) SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
  }
  EnableWindow(list, enable);
}

void KRVCConditionSettingDialog::fillAnthems(int side, bool enable) {
  HWND list = GetDlgItem(m_hWnd, KRVC_COND_ANTHEM + side);
  SendMessageA(list, CB_RESETCONTENT, 0, 0);
  const KRVCAnthemList& anthems = getWindowContext().tables().anthems;
  // Names and files are matched by index, so entries beyond the shorter list are left out.
  const std::size_t count = std::min(anthems.names().size(), anthems.files().size());
  const int current = m_game.getCountry(side).m_bgm;
  // A stored tune that matches no entry falls back to the first one. The list has no sorting
  // style, so a position noted here stays valid while further entries are added.
  int selection = 0;
  auto addEntry = [&](const std::string& name, int data) {
    const LRESULT at = SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    SendMessageA(list, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(data));
    if (data == current) selection = static_cast<int>(at);
  };
  for (std::size_t i = 0; i < count; ++i) addEntry(anthems.names()[i], static_cast<int>(i));
  const auto& user = m_game.getUserBgmNames();
  // User tunes are numbered from 1000 to keep them apart from the program's own: 1002 is the third
  // user file, and playAnthem subtracts 1000 again to find its path.
  for (std::size_t i = 0; i < user.size(); ++i) addEntry(user[i], 1000 + static_cast<int>(i));
  SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(selection), 0);
  EnableWindow(list, enable);
  EnableWindow(GetDlgItem(m_hWnd, KRVC_COND_ANTHEM_PLAY + side), enable);
}

void KRVCConditionSettingDialog::fillProductTypes(int side, bool enable) {
  HWND list = GetDlgItem(m_hWnd, KRVC_COND_PRODUCTION + side);
  SendMessageA(list, CB_RESETCONTENT, 0, 0);
  const KRVCProductLibrary& library = getWindowContext().tables().products;
  const int current = m_game.getCountry(side).m_productTypeId;
  const KRVCProductType& own = m_game.getCountryProductType(side);
  const std::string ownName = boundedText(own.name, sizeof own.name);
  int selection = -1;
  auto addEntry = [&](const KRVCProductType& type, int number, bool selects) {
    // Nameless types are left out, so an entry's position may differ from its number; the number
    // travels as item data.
    if (type.name[0] == 0) return;
    const LRESULT at = SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(boundedText(type.name, sizeof type.name).c_str()));
    SendMessageA(list, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(number));
    // The first match is kept and later ones do not replace it.
    if (selects && selection < 0) selection = static_cast<int>(at);
  };
  const auto& builtIn = library.builtIn();
  for (std::size_t i = 0; i < builtIn.size() && i < kUserBase; ++i)
    addEntry(builtIn[i], static_cast<int>(i), static_cast<int>(i) == current);
  for (int slot = 0; slot < kUserSlots; ++slot) {
    const KRVCProductType& type = library.getProductType(kUserBase + slot);
    // A user slot's number does not tell what the slot holds, so the name must also equal that of
    // the game's own copy. If the country has 203 but slot 3 now bears another name, the slot is
    // not selected and the game's type gets an entry of its own below.
    addEntry(type, kUserBase + slot, kUserBase + slot == current && boundedText(type.name, sizeof type.name) == ownName);
  }
  if (selection < 0) {
    // The map's own production type matches no entry: it is kept unless another one is chosen.
    SendMessageA(list, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(ownName.c_str()));
    // This special number tells updateData to leave the country's production type as it is.
    SendMessageA(list, CB_SETITEMDATA, 0, kKeepMapProductType);
    selection = 0;
  }
  SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(selection), 0);
  EnableWindow(list, enable);
}

// Follows the side's current control. The participation list itself is not touched, since it is
// the way back for a side that has withdrawn.
void KRVCConditionSettingDialog::enableSideControls(int side) {
  const bool taking = m_game.getCountry(side).m_control != KRVCCountry::NotTakingPart;
  const bool editable = taking && !m_bResumed;
  EnableWindow(GetDlgItem(m_hWnd, KRVC_COND_ANTHEM + side), taking);
  EnableWindow(GetDlgItem(m_hWnd, KRVC_COND_ANTHEM_PLAY + side), taking);
  for (int id : {KRVC_COND_NAME, KRVC_COND_PRODUCTION, KRVC_COND_FUNDS, KRVC_COND_TROOP_LIMIT, KRVC_COND_STANCE})
    EnableWindow(GetDlgItem(m_hWnd, id + side), editable);
}

// All 64 boxes are set again because one side's choice can affect the others: when a withdrawal
// brings three sides down to two, every box must be disabled.
void KRVCConditionSettingDialog::enableAllianceBoxes() {
  int taking = 0;
  for (int s = 0; s < KRVCGame::kCountries; ++s)
    if (m_game.getCountry(s).m_control != 0) ++taking;
  for (int i = 0; i < KRVCGame::kCountries; ++i)
    for (int j = 0; j < KRVCGame::kCountries; ++j)
      EnableWindow(GetDlgItem(m_hWnd, allianceId(i, j)),
                   i != j && taking > 2 && m_game.getCountry(i).m_control != 0 && m_game.getCountry(j).m_control != 0 &&
                       (!m_pNet || netAllianceBoxAllowed(i)));
}

// Until OK the boxes themselves are the record of the alliances. Disabled boxes are read as well,
// so each row keeps its side's own bit.
KRVCAllianceRows KRVCConditionSettingDialog::readAllianceRows() const {
  KRVCAllianceRows rows{};
  for (int i = 0; i < KRVCGame::kCountries; ++i)
    for (int j = 0; j < KRVCGame::kCountries; ++j)
      if (isChecked(m_hWnd, allianceId(i, j))) rows[i] |= static_cast<std::uint8_t>(1u << j);
  return rows;
}

// Setting a check mark by message sends no BN_CLICKED, so this does not lead back into
// onAllianceClicked.
void KRVCConditionSettingDialog::writeAllianceRows(const KRVCAllianceRows& rows) {
  for (int i = 0; i < KRVCGame::kCountries; ++i)
    for (int j = 0; j < KRVCGame::kCountries; ++j)
      setChecked(m_hWnd, allianceId(i, j), (rows[i] & (1u << j)) != 0);
}

// Writes the choice into the game at once, then enables the controls by the new state. Withdrawal
// is the hard case: it is refused while the side has allies, and when it goes through it may have
// to break an alliance among the others.
void KRVCConditionSettingDialog::onParticipationChanged(int side) {
  const int code = itemData(KRVC_COND_PARTICIPATION + side);
  if (code < 0) return;
  KRVCCountry& country = m_game.getCountry(side);
  const int kind = sideChoiceKind(static_cast<std::uint16_t>(code));
  if (kind == 1) {
    country.m_control = KRVCCountry::Human;
    sideEntryStates()[side] = SideEntryPerson;
    if (m_pNet) netReleaseOtherSides(side, code);
  } else if (kind == 2) {
    country.m_control = KRVCCountry::Computer;
    sideEntryStates()[side] = SideEntryComputer;
  } else {
    const KRVCAllianceRows rows = readAllianceRows();
    if (std::popcount(rows[side]) > 1) {
      getWindowContext().showMessageBox(m_hWnd, "同盟を結んでいる陣営は不参戦に設定できません。", kCaption, MB_OK);
      // The side's control has not been changed yet, so it still tells which entry to go back to.
      // In a list of three, a person returns to position 1 and the computer to 2. Selecting by
      // message raises no CBN_SELCHANGE, so the handler is not entered again.
      HWND list = GetDlgItem(m_hWnd, KRVC_COND_PARTICIPATION + side);
      const LRESULT count = SendMessageA(list, CB_GETCOUNT, 0, 0);
      // "COMP" is the last entry; a network list may hold no "USER" before it.
      const bool person = !m_pNet && country.m_control == KRVCCountry::Human;
      SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(person ? count - 2 : count - 1), 0);
      sideEntryStates()[side] = person ? SideEntryPerson : SideEntryComputer;
    } else {
      // Set before the sides are counted, so that the side leaving is no longer part of taking.
      country.m_control = KRVCCountry::NotTakingPart;
      sideEntryStates()[side] = SideEntryWithdrawn;
      std::uint8_t taking = 0;
      for (int s = 0; s < KRVCGame::kCountries; ++s)
        if (m_game.getCountry(s).m_control != 0) taking |= static_cast<std::uint8_t>(1u << s);
      // The leaving side may have been the last enemy. If 0, 1 and 2 were allied against 3 and 3
      // leaves, taking is 0b0111 and row 0 has three bits, so side 0 is separated while 1 and 2
      // stay allied.
      KRVCAllianceRows after = rows;
      breakFullAlliance(after, taking);
      writeAllianceRows(after);
    }
  }
  enableSideControls(side);
  enableAllianceBoxes();
}

// An automatic check box changes its mark before it reports the click, so the rows read here
// already hold the new state of the clicked box. Its mirror box does not; applyAllianceClick
// brings that into line.
void KRVCConditionSettingDialog::onAllianceClicked(int row, int column) {
  KRVCAllianceRows rows = readAllianceRows();
  applyAllianceClick(rows, row, column, (rows[row] & (1u << column)) != 0, m_nSidesAtStart);
  writeAllianceRows(rows);
}

// Ends whatever playAnthem started. The sequencer is tested on its own because MIDI goes to it
// whenever there is no music object, even if there is a sound manager. It is stopped and closed
// before it is released.
void KRVCConditionSettingDialog::stopAnthemPreview() {
  if (m_sound.music) {
    m_sound.music->unloadSegment(1);
  } else if (m_sound.sounds) {
    m_sound.sounds->remove(1);
  }
  if (m_pPreviewSequencer) {
    m_pPreviewSequencer->command(MCI_STOP, nullptr);
    m_pPreviewSequencer->close();
    m_pPreviewSequencer.reset();
  }
}

void KRVCConditionSettingDialog::playAnthem(int side) {
  // The background music is stopped at the first press only, and the flag later tells cancel to
  // start it again.
  if (!m_bMusicStopped) {
    if (m_sound.stopMusic) m_sound.stopMusic();
    m_bMusicStopped = 1;
  }
  // The previous tune ends before the new one is looked up, so a press that finds nothing to play
  // still silences it.
  stopAnthemPreview();
  const int number = itemData(KRVC_COND_ANTHEM + side);
  if (number < 0) return;
  std::string name;
  if (number < 1000) {
    getWindowContext().tables().getAnthemFile(number, name);
  } else if (static_cast<std::size_t>(number - 1000) < m_game.getUserBgmPaths().size()) {
    name = m_game.getUserBgmPaths()[static_cast<std::size_t>(number - 1000)];
  }
  // The name is still empty when the number lies beyond the user files.
  if (name.empty()) return;
  const std::string path = makeDataPath(name.c_str(), KRVCDataFolderProgram);
  // A tune missing from the folder stays silent, as the background music does.
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
  // With a music object, every kind of file goes to it; the MIDI test matters only without one.
  if (m_sound.music) {
    if (m_sound.music->loadSegment(1, path.c_str())) m_sound.music->playLoop(0, 1);
  } else if (isMidiFileName(name.c_str())) {
    try {
      // The member is assigned only after the constructor has succeeded, so a throw leaves it null
      // and stopAnthemPreview has nothing to close.
      m_pPreviewSequencer = std::make_unique<qkCMCI>("sequencer", path.c_str());
    } catch (qkCError* error) {
      // A tune the sequencer cannot open is reported; the dialog stays as it was.
      error->report(m_hWnd, nullptr);
      // Errors are thrown as pointers, so the handler that catches one has to delete it.
      delete error;
      return;
    }
    m_pPreviewSequencer->setTimeFormat(MCI_FORMAT_MILLISECONDS, nullptr);
    m_pPreviewSequencer->play(m_hWnd);
  } else if (m_sound.sounds) {
    try {
      m_sound.sounds->load(path.c_str(), 1);
    } catch (qkCError* error) {
      delete error;  // a file that is no sound stays silent
      return;
    }
    m_sound.sounds->setVolume(1, m_game.environment().WaveVolume);
    m_sound.sounds->play(1, 2);
  }
}

// Accepted rules enter the game here and not with OK; cancel restores only the sides' controls.
void KRVCConditionSettingDialog::openRuleSettings() {
  KRVCRuleSettingDialog rules(this, m_game, m_game.getRuleValues(), true);
  rules.create();
  if (rules.getResult() == 1) m_game.getRuleValues() = rules.m_rules;
}

// Works in two passes: everything is read and checked first, and the entries are written only if
// nothing was refused, so a refusal never leaves half of them in the game. Returns 0 on refusal,
// which keeps the dialog open. Direction 0 has nothing to do because showSide does the filling.
int KRVCConditionSettingDialog::updateData(int direction) {
  if (direction == 0) return 1;
  // Has to come before the boxes are read, so that the checks see the latest values from the other
  // players.
  if (m_pNet) netRefreshOthersChoices();
  std::array<KRVCConditionEntry, 8> entries{};
  for (int s = 0; s < KRVCGame::kCountries; ++s) {
    entries[s].offered = isOffered(s);
    // Both 0, the withdrawal code, and -1, no selection, count as not taking part.
    entries[s].participating = itemData(KRVC_COND_PARTICIPATION + s) > 0;
    // For other sides the limits stay 0, which does no harm because checkConditions skips sides
    // that are not offered.
    if (entries[s].offered) {
      entries[s].troopLimit = readNumber(KRVC_COND_TROOP_LIMIT + s);
      entries[s].troopsInUse = m_game.countLiveTroops(s);
    }
  }
  const KRVCAllianceRows rows = readAllianceRows();
  const int dayLimit = readNumber(KRVC_COND_DAY_LIMIT);
  int maxLimit = 0;
  const std::string refusal = checkConditions(entries, rows, dayLimit, maxLimit);
  if (!refusal.empty()) {
    getWindowContext().showMessageBox(m_hWnd, refusal.c_str(), kCaption, MB_OK);
    return 0;
  }
  m_game.getMapInfo().m_dayLimit = dayLimit;
  for (int s = 0; s < KRVCGame::kCountries; ++s) {
    KRVCCountry& country = m_game.getCountry(s);
    if (entries[s].offered && m_pNet && !netEditsSide(s)) {
      // Another machine sets this side, or has set it: its record stays as the network delivered
      // it. The alliances are the host's alone, written from its boxes for every side in the game.
      if (m_pNet->isHost() && country.m_control != KRVCCountry::NotTakingPart) country.m_alliance = rows[s];
      continue;
    }
    const std::uint16_t savedTroopLimit = country.m_troopLimit;
    // Gives the side the largest limit entered, as a value for sides without a box of their own:
    // with 50 and 80 entered, a side that is not offered gets 80. Offered sides that stay in the
    // game have this replaced further down.
    country.m_troopLimit = static_cast<std::uint16_t>(maxLimit);
    if (!entries[s].offered) continue;
    const int code = itemData(KRVC_COND_PARTICIPATION + s);
    // The control was already cleared when the choice was made. A new game also drops the rest of
    // the record, while a resumed one keeps it.
    if (code <= 0) {
      if (!m_bResumed) country = KRVCCountry{};  // the side leaves the game
      continue;
    }
    const bool person = sideChoiceKind(static_cast<std::uint16_t>(code)) == 1;
    country.m_control = person ? KRVCCountry::Human : KRVCCountry::Computer;
    sideEntryStates()[s] = person ? SideEntryPerson : SideEntryComputer;
    const int anthem = itemData(KRVC_COND_ANTHEM + s);
    country.m_bgm = static_cast<std::uint16_t>(anthem < 0 ? 0 : anthem);
    country.m_alliance = rows[s];
    if (m_bResumed) {
      // The save's own values stay: its name, funds, troop limit, production and stance are the
      // game's on every machine, whatever the boxes hold.
      country.m_troopLimit = savedTroopLimit;
      continue;
    }
    // The field is cleared first so that no tail of a longer old name remains behind the new one;
    // the text call then cuts the name to the field and ends it with a zero.
    std::memset(country.m_name, 0, sizeof country.m_name);
    GetDlgItemTextA(m_hWnd, KRVC_COND_NAME + s, country.m_name, sizeof country.m_name);
    const int product = itemData(KRVC_COND_PRODUCTION + s);
    // The type is copied only when a different number was chosen. With the same number the game
    // keeps its own copy, whatever the library holds under it.
    if (product >= 0 && product != kKeepMapProductType && product != country.m_productTypeId) {
      m_game.getCountryProductType(s) = m_game.getProductType(product);
      country.m_productTypeId = static_cast<std::uint8_t>(product);
    }
    country.m_money = readNumber(KRVC_COND_FUNDS + s);
    // The check above has already held this value to 1 to 999, so the cast to 16 bits loses
    // nothing.
    country.m_troopLimit = static_cast<std::uint16_t>(readNumber(KRVC_COND_TROOP_LIMIT + s));
    // The stance is stored as the position in the list, the same number showSide selects by, so
    // the order of the three names must not change.
    const LRESULT stance = SendDlgItemMessageA(m_hWnd, KRVC_COND_STANCE + s, CB_GETCURSEL, 0, 0);
    country.m_aiLevel = static_cast<std::uint8_t>(stance == CB_ERR ? 0 : stance);
  }
  return 1;
}

// The result is set first because destroying the window ends the dialog and runs the cleanup in
// onMessage.
void KRVCConditionSettingDialog::finish(int result) {
  setResult(result);
  destroy();
}

// Leaves the dialog with result 0. Only the controls need restoring among the side entries, since
// the others reach the game through updateData alone.
void KRVCConditionSettingDialog::cancel() {
  if (m_bMusicStopped && m_sound.restartMusic) m_sound.restartMusic();
  restoreSideControls();
  finish(0);
}

// Handles the controls that come once per side or per box by id range, before the single ones.
// Within these ranges other notifications, such as a list opening, are consumed without effect.
int KRVCConditionSettingDialog::onCommand(qkCMessage& msg, UINT id, UINT code) {
  const int n = static_cast<int>(id);
  if (n >= KRVC_COND_PARTICIPATION && n < KRVC_COND_PARTICIPATION + 8) {
    if (code == CBN_SELCHANGE) onParticipationChanged(n - KRVC_COND_PARTICIPATION);
    return 1;
  }
  if (n >= KRVC_COND_ALLIANCE && n < KRVC_COND_ALLIANCE + 64) {
    if (code == BN_CLICKED) onAllianceClicked((n - KRVC_COND_ALLIANCE) / 8, (n - KRVC_COND_ALLIANCE) % 8);
    return 1;
  }
  if (n >= KRVC_COND_ANTHEM_PLAY && n < KRVC_COND_ANTHEM_PLAY + 8) {
    if (code == BN_CLICKED) playAnthem(n - KRVC_COND_ANTHEM_PLAY);
    return 1;
  }
  switch (n) {
    case KRVC_COND_IMAGE_RADIO:
    case KRVC_COND_BUILDING_RADIO:
      // The radio buttons move the mark themselves before reporting, so reading one of them tells
      // which view is wanted.
      m_pMapPreview->m_terrainRow = isChecked(m_hWnd, KRVC_COND_IMAGE_RADIO) ? 0 : 1;
      m_pMapPreview->drawPreview();
      InvalidateRect(m_pMapPreview->getHandle(), nullptr, FALSE);
      return 1;
    // Enter and Escape (IDOK, IDCANCEL) are ignored with the rest: Enter in a name box would
    // otherwise start the game, or pass a network turn while the OK button stands disabled.
    case KRVC_COND_OK:
      if (!updateData(1)) return 1;
      // In network play OK may only pass the turn on or send settings, so netAfterOk decides
      // whether the dialog closes.
      if (m_pNet) netAfterOk();
      else finish(1);
      return 1;
    case KRVC_COND_CANCEL: cancel(); return 1;
    case KRVC_COND_RULES:
      if (m_pNet) netOpenRuleSettings();
      else openRuleSettings();
      return 1;
    default: return 1;  // everything else is ignored
  }
}

int KRVCConditionSettingDialog::onMessage(qkCMessage& msg) {
  switch (msg.message) {
    case WM_RBUTTONDOWN:
      // A right click leaves the dialog only in a single-player game; during a session it is
      // consumed.
      if (!m_pNet) cancel();
      return 1;
    // netOnEvent also posts this message when the session ends, so that way out restores the
    // controls too.
    case WM_CLOSE: cancel(); return 1;
    case WM_ACTIVATEAPP: return 1;
    case WM_TIMER:
      // The timer runs in both modes, but only network play has something to collect on a tick.
      if (m_pNet && msg.wParam == kTimerId) netOnTimer();
      return 1;
    case WM_NET_EVENT_FOR_CONDITIONS:
      if (m_pNet) netOnEvent(static_cast<int>(msg.wParam), static_cast<std::uint32_t>(msg.lParam));
      return 1;
    case WM_DESTROY:
      // Takes the window off the port as listener, so that no further session events are directed
      // to it once it is gone.
      if (m_pNet) netClosing();
      if (m_nTimer == 1) KillTimer(m_hWnd, kTimerId);
      m_nTimer = 0;
      stopAnthemPreview();
      // Leaves the switch instead of returning, so the base class also sees the message and can
      // finish its own closing.
      break;
    default: break;
  }
  return qkCModalDialog::onMessage(msg);
}
