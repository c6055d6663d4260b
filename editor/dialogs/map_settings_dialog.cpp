/*
 * Fills the dialog from the document's map and writes the values back when the user confirms.
 * Participation is the exception: a change in its list goes straight into the map, because the
 * enabling of controls and the alliance rules ask the document who takes part, and a copy taken in
 * the constructor undoes this on cancel. Alliances live in a grid of check boxes until OK; a click
 * reads them as bit masks, changes these and writes the whole grid back. updateData checks the day
 * and troop limits before it stores anything, and a refused value leaves the dialog open.
 */
#include "editor/dialogs/map_settings_dialog.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "editor/dialogs/controls.h"
#include "editor/dialogs/dialog_templates.h"
#include "editor/dialogs/editor_ui.h"
#include "framework/base/error.h"
#include "platform/core/cp932.h"
#include "world/data/data_path.h"
#include "world/data/names.h"
#include "world/model/small_services.h"
#include "windows/common/alliance_boxes.h"

namespace {

constexpr int kSides = kEditorSides;
// The dialog's tune is held under this one id, so a new tune has to take the place of the old one.
constexpr int kSoundId = 1;
// Item data of the row for the map's own production type. It lies above the 8-bit range
// productTypeId is written with, so it cannot be mistaken for a stored id.
constexpr LPARAM kMapOwnType = 65535;

// Control ids: one range per kind, eight apart, so a side's controls are found from any of them.
constexpr int kGroupBase = 1009;
// Eight labels per side take 64 ids, 1017 to 1080, which ends right before the participation
// lists.
constexpr int kRowLabelBase = 1017;
constexpr int kParticipationBase = 1081;
constexpr int kNameBase = 1089;
constexpr int kProductionBase = 1097;
constexpr int kFundsBase = 1105;
constexpr int kTroopLimitBase = 1113;
constexpr int kAnthemBase = 1121;
constexpr int kStanceBase = 1129;
constexpr int kAllianceBase = 1137;
// 1137 + 64 - 1 = 1200, the last id before kOk; one more row of boxes would run into the buttons.
constexpr int kAllianceLast = kAllianceBase + 8 * kSides - 1;
constexpr int kAnthemButtonBase = 1203;
constexpr int kOk = 1201;
constexpr int kCancel = 1202;
constexpr int kRules = 1211;

// The groups grow from 230 to 236 pixels to hold the fourth row of alliance boxes, 2 pixels above
// the bottom buttons.
constexpr int kGroupHeight = 236;
constexpr int kAllianceLabelTop = 170;

// Four groups stand in a row. Side 5 is second in the lower row: x = 8 + 150 = 158, y = 108 + 238
// = 346.
int groupX(int side) { return 8 + 150 * (side % 4); }
// 238 is kGroupHeight plus a gap of 2 pixels, so a change of one needs a change of the other.
int groupY(int side) { return 108 + 238 * (side / 4); }
// Row 2, partner 3 gives 1137 + 16 + 3 = 1156. onAllianceClicked gets both back by dividing by 8.
int allianceId(int row, int partner) { return kAllianceBase + 8 * row + partner; }

// Handing out a reference lets registerRuleSettingsRunner set the static and the dialog read it.
// It is null until something is registered.
KRVMECRuleSettingsRunner& ruleSettingsRunner() {
  static KRVMECRuleSettingsRunner runner = nullptr;
  return runner;
}

// At most maxBytes bytes of the text, never splitting a double-byte character; the rest zeroed.
void copyCut(char* to, std::size_t size, const std::string& text, std::size_t maxBytes) {
  // The field may hold a longer old text, so it is cleared whole before the new one goes in. The
  // cut at size - 1 keeps at least one zero at the end; size must not be 0.
  std::memset(to, 0, size);
  std::string cut = cp932::truncate(text, std::min(maxBytes, size - 1));
  std::memcpy(to, cut.data(), cut.size());
}

// A missing control counts as 0, a value updateData refuses for the day limit and for the troop
// limit of a side taking part.
int textNumberOf(HWND dialog, int id) {
  qkCWindow* control = qkCWindow::fromHandle(GetDlgItem(dialog, id));
  return control ? control->getTextNumber(1) : 0;
}

// The data is attached to the row number the list returned, so it belongs to the text just added
// wherever the list placed it.
void addRow(HWND list, const char* text, LPARAM data) {
  LRESULT row = SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  SendMessageA(list, CB_SETITEMDATA, static_cast<WPARAM>(row), data);
}

}  // namespace

void registerRuleSettingsRunner(KRVMECRuleSettingsRunner runner) { ruleSettingsRunner() = runner; }

// The document may be null here. Participation is saved before any list exists that could change
// it.
KRVMECMapSettingsDialog::KRVMECMapSettingsDialog(qkCWindow* parent)
    : qkCModalDialog(KRVMECTemplateMapSettings, parent, nullptr), m_pDocument(getEditorDocument()) {
  registerEditorDialogTemplates();
  saveParticipation();
}

KRVMECMapSettingsDialog::~KRVMECMapSettingsDialog() = default;

void KRVMECMapSettingsDialog::saveParticipation() {
  if (!m_pDocument) return;
  for (int s = 0; s < kSides; ++s) m_savedParticipation[s] = m_pDocument->map().countries[s].control;
}

void KRVMECMapSettingsDialog::restoreParticipation() {
  if (!m_pDocument) return;
  for (int s = 0; s < kSides; ++s) m_pDocument->map().countries[s].control = m_savedParticipation[s];
}

// Builds the controls from the map's present values. The sound manager is made here and not in the
// constructor because it needs the window handle.
int KRVMECMapSettingsDialog::onInitDialog() {
  if (!m_pSoundManager) m_pSoundManager = std::make_unique<qkCSoundManager>(m_hWnd);
  SetWindowTextA(m_hWnd, "マップ設定");
  fitClientArea(*this, 616, 616, 80, 40);
  // Without a document the dialog stays without controls; onMessage and onCommand still let it
  // close.
  if (!m_pDocument) return 1;
  const KRVMECMapState& map = m_pDocument->map();

  placeControl(new KRVMECButton(this, kCancel), "ｷｬﾝｾﾙ", 512, 584, 96, 24, KRVMECFont14);
  placeControl(new KRVMECStatic(this, 1000), "マップ名：", 8, 12, 60, 12, KRVMECFont12);
  // The field can be full to its last byte with no zero after it, so the length is bounded by the
  // field's size.
  std::string name(map.info.m_name, strnlen(map.info.m_name, sizeof map.info.m_name));
  auto* nameEdit = placeControl(new qkCEdit(this, 1001, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE),
                                name.c_str(), 68, 8, 248, 20, KRVMECFont12);
  SendMessageA(nameEdit->getHandle(), EM_LIMITTEXT, 40, 0);
  placeControl(new KRVMECStatic(this, 1002), "難 易 度：", 8, 38, 60, 12, KRVMECFont12);
  auto* difficulty = placeControl(new KRVMECDropDownList(this, 1003), "", 68, 34, 88, 256, KRVMECFont12);
  // Row number and level are the same, 0 to 5. updateData stores the row number, so the order of
  // the rows must stay.
  for (int level = 0; level <= 5; ++level) addRow(difficulty->getHandle(), getDifficultyStars(level), level);
  // A stored level above 5 is shown as 5, and OK then stores 5.
  SendMessageA(difficulty->getHandle(), CB_SETCURSEL, std::min<int>(map.info.m_difficulty, 5), 0);
  placeControl(new KRVMECStatic(this, 1004), "日数制限：", 8, 64, 60, 12, KRVMECFont12);
  auto* days = placeControl(new KRVMECEdit(this, 1005, WS_BORDER | ES_RIGHT | WS_TABSTOP, WS_EX_CLIENTEDGE), "", 68, 60, 22,
                            20, KRVMECFont12);
  days->setAllowedChars("0123456789");
  SendMessageA(days->getHandle(), EM_LIMITTEXT, 2, 0);
  days->setTextNumber(map.info.m_dayLimit, 1);
  placeControl(new KRVMECStatic(this, 1006), "日間", 92, 64, 24, 12, KRVMECFont12);

  placeControl(new KRVMECStatic(this, 1008), "メッセージ：", 330, 12, 72, 12, KRVMECFont12);
  std::string message(map.info.m_message, strnlen(map.info.m_message, 512));
  auto* messageEdit =
      placeControl(new KRVMECMapCheckEdit(this, 1007, ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL | ES_AUTOVSCROLL | WS_BORDER | WS_TABSTOP,
                                          WS_EX_CLIENTEDGE),
                   message.c_str(), 402, 8, 186, 90, KRVMECFont12);
  SendMessageA(messageEdit->getHandle(), EM_LIMITTEXT, 512, 0);

  for (int s = 0; s < kSides; ++s) {
    createSideControls(s);
    enableSideControls(s);
  }
  // Has to follow the loop: it goes over the boxes of every side, and the last side's boxes exist
  // only now.
  enableAllianceBoxes();
  placeControl(new KRVMECButton(this, kRules), "ルール設定", 8, 584, 96, 24, KRVMECFont14);
  EnableWindow(GetDlgItem(m_hWnd, kRules), ruleSettingsRunner() != nullptr);
  placeControl(new KRVMECButton(this, kOk), "OK", 408, 584, 96, 24, KRVMECFont14);
  return 1;
}

void KRVMECMapSettingsDialog::createSideControls(int s) {
  const KRVCMapCountry& country = m_pDocument->map().countries[s];
  const int x = groupX(s);
  const int y = groupY(s);
  placeControl(new KRVMECButton(this, kGroupBase + s, BS_GROUPBOX), getCountryColorName(s), x, y, 142, kGroupHeight, KRVMECFont12);
  static const char* const kRowLabels[] = {"参戦", "陣営", "生産", "資金", "部隊", nullptr, "思考", "同盟"};
  // Row 5 has no label because the BGM button stands there. Rows are 22 pixels apart, so row 6 is
  // at 20 + 132 = 152; the alliance label would come to 174 but takes the top that
  // allianceBoxPlace is also given, 170.
  for (int r = 0; r < 8; ++r) {
    if (kRowLabels[r])
      placeControl(new KRVMECStatic(this, kRowLabelBase + 8 * s + r), kRowLabels[r], x + 4, y + (r == 7 ? kAllianceLabelTop : 20 + 22 * r),
                   24, 12, KRVMECFont12);
  }
  placeControl(new KRVMECButton(this, kAnthemButtonBase + s), "BGM", x + 2, y + 126, 28, 20, KRVMECFont12);

  auto* participation = placeControl(new KRVMECDropDownList(this, kParticipationBase + s), "", x + 30, y + 16, 106, 96, KRVMECFont12);
  // Here the row number is the stored value, with 0 for a side that stays out; the item data is
  // not used.
  for (const char* text : {"不参戦", "USER", "COMP"}) addRow(participation->getHandle(), text, 0);
  SendMessageA(participation->getHandle(), CB_SETCURSEL, country.control == 1 || country.control == 2 ? country.control : 0, 0);

  std::string name(country.name, strnlen(country.name, sizeof country.name));
  auto* nameEdit = placeControl(new qkCEdit(this, kNameBase + s, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE),
                                name.c_str(), x + 30, y + 38, 106, 20, KRVMECFont12);
  SendMessageA(nameEdit->getHandle(), EM_LIMITTEXT, 16, 0);

  placeControl(new KRVMECDropDownList(this, kProductionBase + s), "", x + 30, y + 60, 106, 128, KRVMECFont12);
  fillProductionList(s);

  struct NumberField {
    int base;
    int value;
    int limit;
    int dy;
  };
  // The digit limits bound what can be typed: 8 digits give at most 99,999,999, which fits an int,
  // and 3 digits give at most 999, the highest troop limit updateData accepts.
  for (const NumberField& field : {NumberField{kFundsBase, country.money, 8, 82}, NumberField{kTroopLimitBase, country.troopLimit, 3, 104}}) {
    auto* edit = placeControl(new KRVMECEdit(this, field.base + s, WS_BORDER | ES_RIGHT | WS_TABSTOP, WS_EX_CLIENTEDGE), "", x + 30,
                              y + field.dy, 106, 20, KRVMECFont12);
    edit->setAllowedChars("0123456789");
    SendMessageA(edit->getHandle(), EM_LIMITTEXT, static_cast<WPARAM>(field.limit), 0);
    edit->setTextNumber(field.value, 1);
  }

  placeControl(new KRVMECDropDownList(this, kAnthemBase + s), "", x + 30, y + 126, 106, 128, KRVMECFont12);
  fillAnthemList(s);

  auto* stance = placeControl(new KRVMECDropDownList(this, kStanceBase + s), "", x + 30, y + 148, 106, 128, KRVMECFont12);
  for (int k = 0; k < 3; ++k) addRow(stance->getHandle(), getCountryStanceName(k), k);
  // A stance outside the three rows is shown as the first one.
  SendMessageA(stance->getHandle(), CB_SETCURSEL, country.aiLevel < 3 ? country.aiLevel : 0, 0);

  for (int j = 0; j < kSides; ++j) {
    const KRVCAllianceBoxPlace box = allianceBoxPlace(j, kAllianceLabelTop);
    placeControl(new KRVMECAllianceCheckBox(this, allianceId(s, j)), getCountryColorName(j), x + box.x, y + box.y, box.width,
                 box.height, KRVMECFont12);
    // The box of a side for itself is checked too, so a mask holds the side's own bit and its bit
    // count is the size of the group.
    setChecked(m_hWnd, allianceId(s, j), j == s || m_pDocument->isAllied(s, j));
  }
}

// Lists the built-in types, then the user types, and selects the one the map uses. The item data
// carries the type's id, which updateData reads back.
void KRVMECMapSettingsDialog::fillProductionList(int s) {
  HWND list = GetDlgItem(m_hWnd, kProductionBase + s);
  const int id = m_pDocument->map().countries[s].productTypeId;
  const KRVCProductType& own = m_pDocument->getMapProductType(s);
  const KRVCProductLibrary& products = m_pDocument->tables().products;
  LRESULT remembered = -1;
  auto add = [&](int k, bool matches) {
    const KRVCProductType& type = m_pDocument->getProductType(k);
    // Unnamed entries are left out, so row numbers and ids can drift apart.
    if (type.name[0] == 0) return;
    std::string name(type.name, strnlen(type.name, sizeof type.name));
    LRESULT row = SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    SendMessageA(list, CB_SETITEMDATA, static_cast<WPARAM>(row), k);
    if (k == id && matches) remembered = row;
  };
  for (int k = 0; k < static_cast<int>(products.builtIn().size()); ++k) add(k, true);
  for (int k = KRVC_USER_PRODUCT_ID_BASE; k < KRVC_USER_PRODUCT_ID_BASE + 20; ++k) {
    const KRVCProductType& type = m_pDocument->getProductType(k);
    // For a user type the id alone does not decide: the name must equal that of the definition in
    // the map, since the table can hold another type under the same id.
    add(k, strncmp(type.name, own.name, sizeof type.name) == 0);
  }
  if (remembered < 0) {
    // The map carries a definition no table row matches: it is kept as the map's own.
    std::string name(own.name, strnlen(own.name, sizeof own.name));
    // Row 0 is free to take because no other row was remembered; the rows moved down keep their
    // ids as item data.
    SendMessageA(list, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    SendMessageA(list, CB_SETITEMDATA, 0, kMapOwnType);
    remembered = 0;
  }
  SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(remembered), 0);
}

void KRVMECMapSettingsDialog::fillAnthemList(int s) {
  HWND list = GetDlgItem(m_hWnd, kAnthemBase + s);
  const KRVCAnthemList& anthems = m_pDocument->tables().anthems;
  // The shorter of the two lists decides, so that a row has both a name and a file to play: 5
  // names with 4 files give 4 rows.
  const int count = static_cast<int>(std::min(anthems.names().size(), anthems.files().size()));
  for (int k = 0; k < count; ++k) addRow(list, anthems.names()[static_cast<std::size_t>(k)].c_str(), k);
  const int bgm = m_pDocument->map().countries[s].bgm;
  // The map stores the row number itself. One past the end of the list falls back to row 0.
  SendMessageA(list, CB_SETCURSEL, bgm < count ? bgm : 0, 0);
}

// The participation list is not among these controls, so a side that stays out can be brought back
// in.
void KRVMECMapSettingsDialog::enableSideControls(int s) {
  const bool on = m_pDocument && m_pDocument->takesPart(s);
  for (int base : {kNameBase, kProductionBase, kFundsBase, kTroopLimitBase, kAnthemBase, kAnthemButtonBase, kStanceBase})
    EnableWindow(GetDlgItem(m_hWnd, base + s), on);
}

int KRVMECMapSettingsDialog::countTakingPart() const {
  int n = 0;
  for (int s = 0; s < kSides; ++s) n += m_pDocument && m_pDocument->takesPart(s) ? 1 : 0;
  return n;
}

// A box can be used only between two different sides that both take part, and only with three or
// more of them: with two, an alliance would leave no opponent. The callers have checked the
// document before.
void KRVMECMapSettingsDialog::enableAllianceBoxes() {
  const int n = countTakingPart();
  for (int s = 0; s < kSides; ++s)
    for (int j = 0; j < kSides; ++j)
      EnableWindow(GetDlgItem(m_hWnd, allianceId(s, j)),
                   s != j && m_pDocument->takesPart(s) && m_pDocument->takesPart(j) && n >= 3);
}

// Bit j of masks[i] is the box in row i, column j. With just sides 0 and 2 allied, masks[0] and
// masks[2] are both 1 | 4 = 5. Greyed boxes are read as well.
std::array<std::uint8_t, 8> KRVMECMapSettingsDialog::readAllianceMasks() const {
  std::array<std::uint8_t, 8> masks{};
  for (int i = 0; i < kSides; ++i)
    for (int j = 0; j < kSides; ++j)
      if (isChecked(m_hWnd, allianceId(i, j))) masks[i] = static_cast<std::uint8_t>(masks[i] | 1 << j);
  return masks;
}

// A click changes one box; writing the whole grid brings its mirror box and those of the other
// members into line.
void KRVMECMapSettingsDialog::writeAllianceMasks(const std::array<std::uint8_t, 8>& masks) {
  for (int i = 0; i < kSides; ++i)
    for (int j = 0; j < kSides; ++j) setChecked(m_hWnd, allianceId(i, j), (masks[i] >> j) & 1);
}

// Takes side s out of its group in both directions: its own mask shrinks to itself and the others
// lose its bit. The caller must have stored the new participation first, or s would still count
// below.
void KRVMECMapSettingsDialog::dropSideAlliances(int s) {
  std::array<std::uint8_t, 8> masks = readAllianceMasks();
  masks[s] = static_cast<std::uint8_t>(1 << s);
  for (int r = 0; r < kSides; ++r)
    if (r != s) masks[r] = static_cast<std::uint8_t>(masks[r] & ~(1 << s));
  int n = 0, first = -1;
  for (int r = 0; r < kSides; ++r) {
    if (!m_pDocument->takesPart(r)) continue;
    ++n;
    if (first < 0) first = r;
  }
  // What is left must not be one group of every side still taking part.
  if (n >= 2 && std::popcount(static_cast<unsigned>(masks[first])) == n) {
    masks[first] = static_cast<std::uint8_t>(1 << first);
    for (int r = 0; r < kSides; ++r)
      if (r != first) masks[r] = static_cast<std::uint8_t>(masks[r] & ~(1 << first));
  }
  writeAllianceMasks(masks);
}

// Keeps the boxes in closed groups whose members share one mask, with no group holding every side
// that takes part. The masks are read after the click, so they already contain the changed box.
void KRVMECMapSettingsDialog::onAllianceClicked(int id) {
  const int r = (id - kAllianceBase) / 8;
  const int c = (id - kAllianceBase) % 8;
  std::array<std::uint8_t, 8> m = readAllianceMasks();
  const int n = countTakingPart();
  if (isChecked(m_hWnd, id)) {
    // Checking joins the two groups. With three sides and 0 allied to 1, a click on row 1, column
    // 2 gives u = 2 | 1 | 4 = 7, all three; side 0 is dropped, u becomes 6, and sides 1 and 2 both
    // get 6.
    unsigned u = m[r] | m[c];
    if (std::popcount(u) == n) {
      // The lowest member other than the two clicked has to go. Boxes are enabled from three sides
      // up, so a full group has such a member.
      for (int k = 0; k < kSides; ++k) {
        if (k == r || k == c || !((u >> k) & 1)) continue;
        m[k] = static_cast<std::uint8_t>(1 << k);
        u &= ~(1u << k);
        break;
      }
    }
    for (int k = 0; k < kSides; ++k)
      if ((u >> k) & 1) m[k] = static_cast<std::uint8_t>(u);
  } else {
    // Unchecking puts c out of the group. The click already took its bit from m[r], so the
    // remaining members copy that mask. In the group 0, 1, 2, clearing row 0, column 2 leaves the
    // masks 3, 3 and 4.
    m[c] = static_cast<std::uint8_t>(1 << c);
    for (int k = 0; k < kSides; ++k)
      if (k != r && ((m[r] >> k) & 1)) m[k] = m[r];
  }
  writeAllianceMasks(m);
}

void KRVMECMapSettingsDialog::playAnthem(int s) {
  if (!m_pSoundManager) return;
  // The old tune is removed first since the new one is loaded under the same id. With no row
  // selected, the button therefore just ends the sound.
  m_pSoundManager->remove(kSoundId);
  const int row = getSelectedRow(m_hWnd, kAnthemBase + s);
  if (row < 0) return;
  std::string file;
  m_pDocument->tables().getAnthemFile(row, file);
  std::string path = makeDataPath(file.c_str());
  try {
    m_pSoundManager->load(path.c_str(), kSoundId);
  } catch (qkCError* error) {
    // A tune that cannot be opened is reported; the dialog and its edits stay as they were.
    error->report(m_hWnd, nullptr);
    // Errors are thrown as pointers, so the handler that catches one has to delete it.
    delete error;
    return;
  }
  m_pSoundManager->play(kSoundId, 2);
}

void KRVMECMapSettingsDialog::runRuleSettings() {
  if (!ruleSettingsRunner()) return;
  // The runner works on a copy, so the map keeps its rules when the user does not confirm.
  KRVCRuleValues rules = m_pDocument->map().rules;
  if (!ruleSettingsRunner()(*this, *m_pDocument, rules)) return;
  // Confirmed rules stay even when this dialog is then cancelled.
  m_pDocument->map().rules = rules;
  m_pDocument->saved = 0;
}

int KRVMECMapSettingsDialog::onCommand(qkCMessage& msg, UINT id, UINT code) {
  const int control = static_cast<int>(id);
  // With no document there is nothing to store or restore, so OK and cancel both just close with
  // result 0.
  if (!m_pDocument) {
    if (control == kOk || control == kCancel || control == IDCANCEL) {
      setResult(0);
      destroy();
      return 1;
    }
    return 0;
  }
  if (control >= kParticipationBase && control < kParticipationBase + kSides) {
    if (code != CBN_SELCHANGE) return 0;
    const int s = control - kParticipationBase;
    const int row = getSelectedRow(m_hWnd, control);
    // Stored at once, before the calls below, because they all ask the document who takes part.
    m_pDocument->map().countries[s].control = static_cast<std::uint8_t>(row == 1 || row == 2 ? row : 0);
    if (row != 1 && row != 2) dropSideAlliances(s);
    enableSideControls(s);
    enableAllianceBoxes();
    return 0;
  }
  if (control >= kAllianceBase && control <= kAllianceLast) {
    if (code == BN_CLICKED) onAllianceClicked(control);
    return 1;
  }
  if (control >= kAnthemButtonBase && control < kAnthemButtonBase + kSides) {
    playAnthem(control - kAnthemButtonBase);
    return 0;
  }
  switch (control) {
    case kOk:
    // updateData closes the dialog itself once the values are accepted; after a refusal it stays
    // open.
    case IDOK: updateData(1); return 1;
    case kCancel:
    case IDCANCEL:
      // Undoes the participation changes that went into the map while the dialog was open.
      restoreParticipation();
      setResult(0);
      destroy();
      return 1;
    case kRules: runRuleSettings(); return 1;
    default: return 0;
  }
}

int KRVMECMapSettingsDialog::onMessage(qkCMessage& msg) {
  // OK and cancel both destroy the window, so this is the one place that has to end the tune.
  if (msg.message == WM_DESTROY) {
    if (m_pSoundManager) m_pSoundManager->remove(kSoundId);
    return 0;
  }
  if (msg.message == WM_CLOSE) {
    restoreParticipation();
    setResult(0);
    destroy();
    return 1;
  }
  return 0;
}

// Works in one direction, from the controls to the map. It returns 1 after storing and closing, 0
// when a value was refused or there was nothing to do.
int KRVMECMapSettingsDialog::updateData(int direction) {
  if (direction != 1 || !m_pDocument) return 0;
  KRVMECMapState& map = m_pDocument->map();
  const int days = textNumberOf(m_hWnd, 1005);
  // The start values pass the checks below by themselves, so a map with no side taking part is not
  // refused for its troop limits. Limits of 0 and 50 give least = 0 and are refused.
  int most = 0, least = 1000;
  for (int s = 0; s < kSides; ++s) {
    if (getSelectedRow(m_hWnd, kParticipationBase + s) != 1 && getSelectedRow(m_hWnd, kParticipationBase + s) != 2) continue;
    const int limit = textNumberOf(m_hWnd, kTroopLimitBase + s);
    most = std::max(most, limit);
    least = std::min(least, limit);
  }
  if (days == 0) {
    showCaution(m_hWnd, "日数制限に０が設定されています。");
    return 0;
  }
  if (days > 99) {
    showCaution(m_hWnd, "日数制限には1～99までを指定してください。");
    return 0;
  }
  if (most > 999 || least == 0) {
    showCaution(m_hWnd, "部隊数制限には1～999までを指定してください。");
    return 0;
  }
  // From here on the map is changed; every check that can refuse stands above this line.
  copyCut(map.info.m_name, sizeof map.info.m_name, getItemText(m_hWnd, 1001), 41);
  const int difficulty = getSelectedRow(m_hWnd, 1003);
  map.info.m_difficulty = static_cast<std::uint8_t>(difficulty >= 0 ? difficulty : 0);
  map.info.m_dayLimit = days;
  copyCut(map.info.m_message, sizeof map.info.m_message, getItemText(m_hWnd, 1007), 512);
  for (int s = 0; s < kSides; ++s) {
    KRVCMapCountry& country = map.countries[s];
    const int row = getSelectedRow(m_hWnd, kParticipationBase + s);
    country.control = static_cast<std::uint8_t>(row == 1 || row == 2 ? row : 0);
    copyCut(country.name, sizeof country.name, getItemText(m_hWnd, kNameBase + s), 41);
    if (getSelectedRow(m_hWnd, kProductionBase + s) >= 0) {
      LPARAM type = getSelectedData(m_hWnd, kProductionBase + s, kMapOwnType);
      // The map's own type has no table row to copy from, so id and definition stay as they are.
      if (type != kMapOwnType) {
        country.productTypeId = static_cast<std::uint8_t>(type);
        // The map carries a definition besides the id, so both are set together;
        // fillProductionList compares the two when the dialog opens next.
        m_pDocument->setMapProductType(s, m_pDocument->getProductType(static_cast<int>(type)));
      }
    }
    country.money = textNumberOf(m_hWnd, kFundsBase + s);
    country.troopLimit = static_cast<std::uint16_t>(textNumberOf(m_hWnd, kTroopLimitBase + s));
    // No selection is reported as -1, which becomes row 0.
    country.bgm = static_cast<std::uint8_t>(std::max(0, getSelectedRow(m_hWnd, kAnthemBase + s)));
    country.aiLevel = static_cast<std::uint8_t>(std::max(0, getSelectedRow(m_hWnd, kStanceBase + s)));
    // Cleared first, so a side that stays out ends with 0, without even its own bit. Side 2 allied
    // to side 0 gets 4 | 1 = 5.
    country.alliance = 0;
    if (country.control != 0)
      for (int j = 0; j < kSides; ++j)
        if (isChecked(m_hWnd, allianceId(s, j))) country.alliance = static_cast<std::uint8_t>(country.alliance | 1 << j);
  }
  setResult(1);
  destroy();
  return 1;
}
