/*
 * Runs the editor's small modal dialogs, from resizing the map to the question about saving. Those
 * that show or edit map data take the document from getEditorDocument when they need it and do
 * without when it is null. In the editing dialogs OK leads to updateData(1), which checks the
 * values, then changes the document, sets result 1 and closes; a refused value leaves the dialog
 * open. The two dialogs about a hex share a base class that places the window, looks up the
 * document and answers the buttons. The save question passes on the id of the pressed button.
 */
#include "editor/dialogs/small_dialogs.h"

#include <cstdio>
#include <cstring>

#include "editor/dialogs/controls.h"
#include "editor/dialogs/dialog_templates.h"
#include "editor/dialogs/editor_ui.h"
#include "editor/windows/tools/picture_buttons.h"
#include "framework/base/error.h"
#include "framework/gdi/bitmap.h"
#include "framework/gdi/dc.h"
#include "platform/core/cp932.h"
#include "platform/core/paint.h"
#include "world/data/data_path.h"
#include "world/data/names.h"

namespace {

// The weapon class the missile dialog offers; weapons of other classes are left out of its list.
constexpr int kUnitClassWarhead = 34;


}  // namespace

// --- Map size

KRVMECMapSizeDialog::KRVMECMapSizeDialog(qkCWindow* parent) : qkCModalDialog(KRVMECTemplateMapSize, parent, nullptr) {
  registerEditorDialogTemplates();
}

// Offers the sizes 48, 64 and 128 for both directions. A map of another size opens with nothing
// selected, and updateData then refuses OK until a size is chosen.
int KRVMECMapSizeDialog::onInitDialog() {
  fitClientArea(*this, 208, 164, 80, 40);
  KRVMECDocument* document = getEditorDocument();
  placeControl(new KRVMECStatic(this, 1002), "横幅：", 8, 11, 70, 14, KRVMECFont14);
  placeControl(new KRVMECDropDownList(this, 1003), "", 80, 8, 60, 100, KRVMECFont14);
  placeControl(new KRVMECStatic(this, 1004), "縦幅：", 8, 39, 70, 14, KRVMECFont14);
  placeControl(new KRVMECDropDownList(this, 1005), "", 80, 36, 60, 100, KRVMECFont14);
  placeControl(new KRVMECStatic(this, 1006), "アンカー：", 8, 64, 70, 14, KRVMECFont14);
  const int current[2] = {document ? document->getWidth() : 0, document ? document->getHeight() : 0};
  // In the same order as current, width first, so that one index serves both arrays.
  const int lists[2] = {1003, 1005};
  for (int l = 0; l < 2; ++l) {
    for (int size : {48, 64, 128}) {
      LRESULT row = SendDlgItemMessageA(m_hWnd, lists[l], CB_ADDSTRING, 0,
                                        reinterpret_cast<LPARAM>(std::to_string(size).c_str()));
      // The size itself is the item data, so updateData need not read the text back as a number.
      SendDlgItemMessageA(m_hWnd, lists[l], CB_SETITEMDATA, static_cast<WPARAM>(row), size);
      if (size == current[l]) SendDlgItemMessageA(m_hWnd, lists[l], CB_SETCURSEL, static_cast<WPARAM>(row), 0);
    }
  }
  for (int k = 0; k < 9; ++k) {
    // WS_GROUP on the first button makes the nine one group, in which pressing one releases the
    // others.
    DWORD style = BS_AUTORADIOBUTTON | BS_PUSHLIKE | WS_TABSTOP | (k == 0 ? WS_GROUP : 0);
    // The buttons form a square of three by three, numbered row by row: k = 5 is at x = 80 + 40 =
    // 120, y = 64 + 20 = 84.
    placeControl(new KRVMECRadioButton(this, 1007 + k, style), "", 80 + 20 * (k % 3), 64 + 20 * (k / 3), 20, 20,
                 KRVMECFont14);
  }
  // The upper left button is pressed from the start, which is anchor 0.
  setChecked(m_hWnd, 1007, true);
  placeControl(new KRVMECButton(this, 1000), "OK", 4, 132, 96, 24, KRVMECFont14);
  placeControl(new KRVMECButton(this, 1001), "ｷｬﾝｾﾙ", 108, 132, 96, 24, KRVMECFont14);
  return 1;
}

int KRVMECMapSizeDialog::onMessage(qkCMessage& msg) {
  if (msg.message != WM_CLOSE) return 0;
  setResult(0);
  destroy();
  return 1;
}

int KRVMECMapSizeDialog::onCommand(qkCMessage& msg, UINT id, UINT code) {
  if (id == 1000) {
    updateData(1);
    return 1;
  }
  if (id == 1001) {
    setResult(0);
    destroy();
    return 1;
  }
  return 0;
}

int KRVMECMapSizeDialog::updateData(int direction) {
  if (direction != 1) return 0;
  KRVMECDocument* document = getEditorDocument();
  if (!document) return 0;
  // No selection gives 0, which the range checks below refuse.
  int width = static_cast<int>(getSelectedData(m_hWnd, 1003, 0));
  int height = static_cast<int>(getSelectedData(m_hWnd, 1005, 0));
  if (width < 1 || width > KRVMECDocument::kMaxSize) {
    showCaution(m_hWnd, "マップの横幅が範囲外です。(1～128)");
    return 0;
  }
  if (height < 1 || height > KRVMECDocument::kMaxSize) {
    showCaution(m_hWnd, "マップの縦幅が範囲外です。(1～128)");
    return 0;
  }
  // The question comes as soon as one direction shrinks, even if the other grows: from 64 x 64 to
  // 48 x 128 it is asked. Any answer but yes keeps the dialog open and the map unchanged.
  if ((width < document->getWidth() || height < document->getHeight()) &&
      MessageBoxA(m_hWnd, "マップサイズが小さくなるため、一部地形が削除されます。\nサイズを変更してよろしいですか？", "確認",
                  MB_YESNO) != IDYES)
    return 0;
  // The anchor is the number of the pressed button, so 4 is the centre and 8 the lower right.
  int anchor = 0;
  for (int k = 0; k < 9; ++k) {
    if (isChecked(m_hWnd, 1007 + k)) {
      anchor = k;
      break;
    }
  }
  document->resizeMap(width, height, anchor);
  setResult(1);
  destroy();
  return 1;
}

// --- Version box

KRVMECAboutDialog::KRVMECAboutDialog(qkCWindow* parent) : qkCModalDialog(KRVMECTemplateAbout, parent, nullptr) {
  registerEditorDialogTemplates();
}

// The texts start at x = 48 to leave room for the picture, which onMessage paints from 8 to 40.
int KRVMECAboutDialog::onInitDialog() {
  fitClientArea(*this, 308, 98, 220, 40);
  placeControl(new KRVMECStatic(this, 1000), "RT蒼嵐記ヴェルミナ マップエディタ", 48, 8, 252, 14, KRVMECFont14);
  placeControl(new KRVMECStatic(this, 1001), "Version 1.01", 48, 26, 252, 14, KRVMECFont14);
  placeControl(new KRVMECStatic(this, 1002), "KRV project team", 48, 44, 252, 14, KRVMECFont14);
  placeControl(new KRVMECButton(this, 1003), "OK", 204, 66, 96, 24, KRVMECFont14);
  return 1;
}

int KRVMECAboutDialog::onMessage(qkCMessage& msg) {
  if (msg.message == WM_PAINT) {
    // The program's icon; the layer draws no program icons, so it is the picture of the bitmap folder.
    PAINTSTRUCT ps;
    // BeginPaint and EndPaint must come in pairs, or Windows would keep sending WM_PAINT. The
    // errors are therefore caught between the two, and EndPaint is reached after a failed load
    // too.
    HDC dc = BeginPaint(m_hWnd, &ps);
    try {
      qkCBitmap icon;
      icon.loadFile(makeDataPath("mapeditor_icon.bmp", KRVCDataFolderBitmap).c_str());
      qkCDC(dc).drawBitmap(8, 8, icon.getHandle(), RECT{0, 0, 32, 32});
    } catch (qkCError* error) {
      delete error;  // a missing picture leaves the corner empty
    }
    EndPaint(m_hWnd, &ps);
    return 1;
  }
  if (msg.message != WM_CLOSE) return 0;
  // The box asks nothing, so the close box and the button give the same result.
  setResult(0);
  destroy();
  return 1;
}

int KRVMECAboutDialog::onCommand(qkCMessage& msg, UINT id, UINT code) {
  if (id != 1003) return 0;
  setResult(0);
  destroy();
  return 1;
}

// --- Map check

std::string formatMapCheckText(const KRVMECDocument& document, const std::vector<KRVMECMapCheckItem>& items) {
  // Turns the findings into text, one line each, for the edit control of the map check dialog.
  if (items.empty()) return "エラーは発見されませんでした。";
  std::string text;
  for (const KRVMECMapCheckItem& item : items) {
    // A multi-line edit control breaks lines at CR and LF together. The break goes before a line,
    // so the text does not end with an empty one.
    if (!text.empty()) text += "\r\n";
    // Cleared for each item, so an unknown code adds no words and cannot repeat the line before.
    // Longer texts are cut to 255 bytes.
    char line[256] = {};
    // For most codes item.first is a side. For the neutral capitals and the day limit it is a
    // number, and the mask keeps the lookup within eight sides: 12 gives 4, a name those lines do
    // not use.
    const char* side = getCountryColorName(item.first & 7);
    // For the troop codes item.second is a slot. The position stays (0,0) if side or slot is out
    // of range, so no troop is read from outside the table.
    auto troopLine = [&](const char* format) {
      int col = 0, row = 0;
      int slot = item.second;
      if (item.first >= 0 && item.first < kEditorSides && slot >= 0 && slot < KRVMECDocument::kTroopSlots) {
        col = document.troop(item.first, slot).m_col;
        row = document.troop(item.first, slot).m_row;
      }
      // Slots count from 0 but are shown from 1. A format given to troopLine must take a string
      // and three numbers, in this order.
      std::snprintf(line, sizeof line, format, side, slot + 1, col, row);
    };
    // The code decides what the two numbers mean: the count is in first for neutral capitals, but
    // in second where first names the side.
    switch (item.code) {
      case KRVMECCheckNoSide: std::snprintf(line, sizeof line, "参戦陣営がありません。"); break;
      case KRVMECCheckOneSide: std::snprintf(line, sizeof line, "参戦陣営が１陣営しか存在していません。"); break;
      case KRVMECCheckNeutralCapital: std::snprintf(line, sizeof line, "中立の首都が存在しています(%d個存在)。", item.first); break;
      case KRVMECCheckNoCapital: std::snprintf(line, sizeof line, "%s の首都が存在しません。", side); break;
      case KRVMECCheckTooManyCapitals: std::snprintf(line, sizeof line, "%s の首都の数が多すぎます(%d個存在)。", side, item.second); break;
      case KRVMECCheckAbsentSideCapital: std::snprintf(line, sizeof line, "不参戦陣営 %s の首都が存在しています(%d個存在)。", side, item.second); break;
      case KRVMECCheckAbsentSideBuildings: std::snprintf(line, sizeof line, "不参戦陣営 %s の建物が存在しています(%d個存在)。", side, item.second); break;
      case KRVMECCheckAbsentSideTroops: std::snprintf(line, sizeof line, "不参戦陣営 %s の部隊が存在しています(%d部隊存在)。", side, item.second); break;
      case KRVMECCheckImpassableTerrain: troopLine("移動不可能な地形に部隊がいます。%s No.%d (%d,%d)"); break;
      case KRVMECCheckNotOnMap: troopLine("マップに配置されていない部隊がいます。%s No.%d (%d,%d)"); break;
      case KRVMECCheckNotStorable: troopLine("収納不可能な地形に部隊がいます。%s No.%d (%d,%d)"); break;
      case KRVMECCheckNoCarrier: troopLine("搭載元部隊が存在していません。%s No.%d (%d,%d)"); break;
      case KRVMECCheckDayLimit: std::snprintf(line, sizeof line, "日数制限には1～99日を指定してください(%d日)。", item.first); break;
      case KRVMECCheckNoProductType: std::snprintf(line, sizeof line, "%s の生産タイプが設定されていません。", side); break;
      case KRVMECCheckTroopLimit: std::snprintf(line, sizeof line, "%s 陣営の配置部隊数がオーバーしています(%d部隊存在)。", side, item.second); break;
      default: break;
    }
    text += line;
  }
  return text;
}

KRVMECMapCheckDialog::KRVMECMapCheckDialog(qkCWindow* parent) : qkCModalDialog(KRVMECTemplateMapCheck, parent, nullptr) {
  registerEditorDialogTemplates();
}

// Creates the edit control empty; its text comes from updateData(0).
int KRVMECMapCheckDialog::onInitDialog() {
  fitClientArea(*this, 500, 288, 80, 40);
  placeControl(new KRVMECMapCheckEdit(this, 1000,
                                      ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_HSCROLL | ES_AUTOVSCROLL | ES_AUTOHSCROLL,
                                      WS_EX_CLIENTEDGE),
               "", 8, 8, 484, 240, KRVMECFont12);
  placeControl(new KRVMECButton(this, 1001), "OK", 396, 256, 96, 24, KRVMECFont14);
  // The focus is set by hand, and Windows leaves it there when the answer to WM_INITDIALOG is 0,
  // hence the return value that differs from the other dialogs here.
  SetFocus(GetDlgItem(m_hWnd, 1001));
  return 0;
}

// Only direction 0, filling the controls, has work to do here, as the dialog stores nothing. The
// check is run anew on each such call.
int KRVMECMapCheckDialog::updateData(int direction) {
  if (direction != 0) return 0;
  KRVMECDocument* document = getEditorDocument();
  if (!document) return 0;
  std::vector<KRVMECMapCheckItem> items;
  document->checkMap(items);
  SetDlgItemTextA(m_hWnd, 1000, formatMapCheckText(*document, items).c_str());
  return 1;
}

int KRVMECMapCheckDialog::onCommand(qkCMessage& msg, UINT id, UINT code) {
  if (id != 1001) return qkCModalDialog::onCommand(msg, id, code);
  setResult(0);
  destroy();
  return 1;
}

// --- The dialogs about one hex

KRVMECHexDialog::KRVMECHexDialog(int templateId, qkCWindow* parent, int col, int row)
    : qkCModalDialog(templateId, parent, nullptr), m_col(col), m_row(row) {
  // The hex is kept as column and row, not as a pointer, and is looked up again when it is needed.
  registerEditorDialogTemplates();
}

// Sizes the window and places it at the mouse. This happens even when null is returned, so a
// caller without a document still has a placed window.
KRVMECDocument* KRVMECHexDialog::openAtCursor(int width, int height) {
  POINT cursor;
  GetCursorPos(&cursor);
  placeClientAreaAt(*this, width, height, cursor);
  return documentOfHex();
}

// Gives null both without a document and for a position off the map, so a caller that gets a
// document may read the hex without a check of its own.
KRVMECDocument* KRVMECHexDialog::documentOfHex() const {
  KRVMECDocument* document = getEditorDocument();
  return document && document->isOnMap(m_col, m_row) ? document : nullptr;
}

// Serves the derived dialogs, which must give OK the id 1006 and cancel 1007. True means the id
// was handled, not that the dialog closed: updateData may have refused the values.
bool KRVMECHexDialog::answerOkOrCancel(UINT id) {
  if (id == IDOK || id == 1006) {
    updateData(1);
    return true;
  }
  if (id == IDCANCEL || id == 1007) {
    setResult(0);
    destroy();
    return true;
  }
  return false;
}

// --- Label

KRVMECLabelDialog::KRVMECLabelDialog(qkCWindow* parent, int col, int row) : KRVMECHexDialog(KRVMECTemplateLabel, parent, col, row) {}

// Fills the dialog from the hex and from its label, if it has one. Off the map no controls are
// created.
int KRVMECLabelDialog::onInitDialog() {
  KRVMECDocument* document = openAtCursor(208, 128);
  if (!document) return 1;
  const KRVCMapHex& hex = document->hex(m_col, m_row);
  // The hex's terrain picture, so the user sees which hex the label goes on.
  auto* picture = new KRVMECTerrainPreview(this, *document, 1000, 4, 4);
  picture->setTerrain(hex.owner, hex.land, hex.image);
  char position[32];
  std::snprintf(position, sizeof position, "[%d,%d]", m_col, m_row);
  placeControl(new KRVMECStatic(this, 1001), position, 40, 6, 54, 12, KRVMECFont12);
  placeControl(new KRVMECStatic(this, 1002), document->land(hex.land).name, 40, 20, 72, 12, KRVMECFont12);
  placeControl(new KRVMECStatic(this, 1003), "ラベル名", 4, 40, 48, 12, KRVMECFont12);
  // A negative slot means that the hex has no label yet; the edit control then starts empty.
  int slot = document->findLabel(m_col, m_row);
  std::string text = slot >= 0 ? std::string(document->label(slot).m_text, strnlen(document->label(slot).m_text, 34)) : "";
  auto* edit = placeControl(new KRVMECEdit(this, 1004, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE),
                            text.c_str(), 4, 54, 200, 20, KRVMECFont12);
  SendMessageA(edit->getHandle(), EM_LIMITTEXT, 32, 0);
  placeControl(new KRVMECCheckBox(this, 1005), "勝敗条件ラベルとする", 4, 78, 200, 12, KRVMECFont12);
  int category = document->landCategory(hex.land);
  // The victory mark is open to structures other than a capital. Elsewhere the box is greyed and
  // stays unchecked, so OK stores the label there without the mark.
  if (category < KRVCLandStructure || category == KRVCLandCapital) {
    EnableWindow(GetDlgItem(m_hWnd, 1005), FALSE);
  } else if (slot >= 0 && document->label(slot).m_kind == KRVCMapLabel::VictoryCondition) {
    setChecked(m_hWnd, 1005, true);
  }
  placeControl(new KRVMECButton(this, 1006), "OK", 4, 100, 96, 24, KRVMECFont14);
  placeControl(new KRVMECButton(this, 1007), "ｷｬﾝｾﾙ", 108, 100, 96, 24, KRVMECFont14);
  return 1;
}

int KRVMECLabelDialog::onCommand(qkCMessage& msg, UINT id, UINT code) {
  // A click on the check box needs no action, since its state is read when OK is pressed.
  if (answerOkOrCancel(id) || id == 1005) return 1;
  return qkCModalDialog::onCommand(msg, id, code);
}

int KRVMECLabelDialog::updateData(int direction) {
  if (direction != 1) return 0;
  KRVMECDocument* document = documentOfHex();
  if (!document) return 0;
  // Trailing spaces go first, so a name made of spaces alone counts as empty.
  std::string name = cp932::trimTrailingSpaces(getItemText(m_hWnd, 1004));
  bool victory = isChecked(m_hWnd, 1005);
  // Must come before the test for an empty name: a victory label left unnamed takes the name of
  // the land instead of being deleted.
  if (victory && name.empty()) name = document->land(document->hex(m_col, m_row).land).name;
  // Emptying the name is how the user removes a label.
  if (name.empty()) document->deleteLabel(m_col, m_row);
  else document->setLabel(m_col, m_row, name.c_str(), victory ? KRVCMapLabel::VictoryCondition : 0);
  setResult(1);
  destroy();
  return 1;
}

// --- Ballistic missile

KRVMECMissileDialog::KRVMECMissileDialog(qkCWindow* parent, int col, int row)
    : KRVMECHexDialog(KRVMECTemplateMissile, parent, col, row) {}

// Lists the missiles and shows the hex's present kind, number and interval. The first row, with
// data 0, stands for no missile.
int KRVMECMissileDialog::onInitDialog() {
  KRVMECDocument* document = openAtCursor(228, 118);
  if (!document) return 1;
  const KRVCMapHex& hex = document->hex(m_col, m_row);
  placeControl(new KRVMECStatic(this, 1011), "ミサイル種類：", 4, 4, 84, 12, KRVMECFont12);
  auto* list = new KRVMECDropDownList(this, 1008);
  // Set before placeControl, which creates the window; the style has to be there by then.
  list->m_dwExStyle = WS_EX_CLIENTEDGE;
  placeControl(list, "", 4, 18, 216, 256, KRVMECFont12);
  HWND listHandle = list->getHandle();
  SendMessageA(listHandle, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("なし"));
  SendMessageA(listHandle, CB_SETITEMDATA, 0, 0);
  // Selected in advance, so a hex whose kind is not in the list shows this row.
  SendMessageA(listHandle, CB_SETCURSEL, 0, 0);
  const auto& weapons = document->tables().weapons;
  for (std::size_t w = 0; w < weapons.size(); ++w) {
    if (!weapons[w].isIncluded() || weapons[w].unitClass != kUnitClassWarhead) continue;
    LRESULT row = SendMessageA(listHandle, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(weapons[w].name));
    // The kind is the table index plus one, since 0 means none: the weapon at index 6 is kind 7.
    SendMessageA(listHandle, CB_SETITEMDATA, static_cast<WPARAM>(row), static_cast<LPARAM>(w + 1));
    if (hex.missileKind == w + 1) SendMessageA(listHandle, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
  }
  const char* kNumberChars = "0123456789.-";
  placeControl(new KRVMECStatic(this, 1012), "ミサイル数：", 4, 42, 72, 12, KRVMECFont12);
  auto* count = placeControl(new KRVMECEdit(this, 1009, WS_BORDER | WS_TABSTOP, WS_EX_CLIENTEDGE), "", 80, 38, 30, 20, KRVMECFont12);
  // Minus and point can be typed as well, so updateData also has to test for values below the
  // range.
  count->setAllowedChars(kNumberChars);
  count->setTextNumber(hex.missileCount, 1);
  SendMessageA(count->getHandle(), EM_LIMITTEXT, 2, 0);
  placeControl(new KRVMECStatic(this, 1013), "　発射間隔：", 4, 62, 72, 12, KRVMECFont12);
  auto* interval = placeControl(new KRVMECEdit(this, 1010, WS_BORDER | WS_TABSTOP, WS_EX_CLIENTEDGE), "", 80, 58, 30, 20, KRVMECFont12);
  interval->setAllowedChars(kNumberChars);
  interval->setTextNumber(hex.missileInterval, 1);
  SendMessageA(interval->getHandle(), EM_LIMITTEXT, 3, 0);
  placeControl(new KRVMECButton(this, 1006), "OK", 14, 86, 96, 24, KRVMECFont14);
  placeControl(new KRVMECButton(this, 1007), "ｷｬﾝｾﾙ", 118, 86, 96, 24, KRVMECFont14);
  return 1;
}

int KRVMECMissileDialog::onCommand(qkCMessage&, UINT id, UINT) { return answerOkOrCancel(id) ? 1 : 0; }

// Stores the missile of the hex. With no row selected, the kind the hex has now is kept.
int KRVMECMissileDialog::updateData(int direction) {
  if (direction != 1) return 0;
  KRVMECDocument* document = documentOfHex();
  if (!document) return 0;
  KRVCMapHex& hex = document->hex(m_col, m_row);
  // Weapon tables hold up to 2,000 rows: the kind keeps its whole index. Nothing is stored until
  // every value is valid.
  const int kind = static_cast<int>(getSelectedData(m_hWnd, 1008, hex.missileKind));
  // Without a missile both stay 0 whatever the fields contain, and what was typed there is not
  // checked.
  int count = 0, interval = 0;
  if (kind != 0) {
    count = qkCWindow::fromHandle(GetDlgItem(m_hWnd, 1009))->getTextNumber(1);
    interval = qkCWindow::fromHandle(GetDlgItem(m_hWnd, 1010))->getTextNumber(1);
    // The return is put off until the interval is checked as well, so one press of OK reports
    // both: a number of 0 with an interval of 300 shows two boxes.
    const bool countWrong = count < 1 || count > 10;
    if (countWrong) showCaution(m_hWnd, "ミサイル数は1～10の値を設定してください。");
    if (interval < 0 || interval > 255) {
      showCaution(m_hWnd, "ミサイル発射間隔は0～255の値を設定してください。");
      return 0;
    }
    if (countWrong) return 0;
  }
  // Compared first, so OK without a change leaves the document's saved mark alone.
  if (hex.missileKind != kind || hex.missileCount != count || hex.missileInterval != interval) {
    hex.missileKind = static_cast<std::uint16_t>(kind);
    // The ranges checked above, up to 10 and up to 255, fit the 8 bits of these two fields.
    hex.missileCount = static_cast<std::uint8_t>(count);
    hex.missileInterval = static_cast<std::uint8_t>(interval);
    document->saved = 0;
  }
  setResult(1);
  destroy();
  return 1;
}

// --- Save question

KRVMECSaveConfirmDialog::KRVMECSaveConfirmDialog(qkCWindow* parent)
    : qkCModalDialog(KRVMECTemplateSaveConfirm, parent, nullptr) {
  registerEditorDialogTemplates();
}

// The id of the button is the result, so the caller can tell yes, no and cancel apart. Other ids
// are left unhandled.
int KRVMECSaveConfirmDialog::onCommand(qkCMessage& msg, UINT id, UINT code) {
  if (id != IDYES && id != IDNO && id != IDCANCEL) return 0;
  setResult(static_cast<int>(id));
  destroy();
  return 1;
}

int KRVMECSaveConfirmDialog::onMessage(qkCMessage& msg) {
  if (msg.message != WM_CLOSE) return 0;
  // The close box counts as cancel and not as no, so the caller does not take it for a decision to
  // go on without saving.
  setResult(IDCANCEL);
  destroy();
  return 1;
}
