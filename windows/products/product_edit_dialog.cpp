/*
 * Lets the user edit one user-defined production type by moving weapons between two lists, the
 * left holding what the type contains and the right what it lacks. The dialog works on its own
 * copy, m_type; a move flips the weapon's flag there, and the shared product table and the saved
 * data change only when Save runs updateData(1). m_modified tracks that gap and enables Save. List
 * rows carry the weapon index plus one as item data, so code reading a row subtracts one. m_active
 * is the list last clicked, or -1, and refilling or moving resets it.
 */
#include "windows/products/product_edit_dialog.h"

#include <algorithm>
#include <cstdio>

#include "framework/control/skin/skin_button.h"
#include "platform/controls/controls.h"
#include "platform/core/paint.h"
#include "platform/ui/desktop.h"
#include "platform/ui/window_manager.h"
#include "windows/common/moving_rect.h"
#include "windows/common/text_cells.h"
#include "windows/sort/sort_routines.h"
#include "windows/weapons/weapon_list_state.h"
#include "world/data/names.h"
#include "windows/common/picture_window.h"

namespace {

constexpr int kDomains = 5;
constexpr int kItemHeight = 18;
// Rows visible at once: (488 - 128) / 18 = 20, so this must change together with the list's top,
// bottom and item height.
constexpr int kRows = 20;
constexpr int kListTop = 128;
constexpr int kListBottom = 488;
constexpr RECT kSummaryArea{444, 38, 772, 74};
// Where each list lies over the dialog picture, and the width of its selected strip.
constexpr int kListPictureX[2] = {8, 364};
// These are right edges in the picture, not widths: 326 - 8 = 318 and 756 - 364 = 392, the same
// widths drawItem copies for the selected strips.
constexpr int kListPictureRight[2] = {326, 756};
constexpr int kSelectedStripY[2] = {144, 162};
constexpr int kMaxMoved = 1000;

const KRVCProductType& userType(int slot) { return getWindowContext().products().getProductType(KRVC_USER_PRODUCT_ID_BASE + slot); }

// Returns the selected rows in ascending order, which moveSelected depends on. LB_GETSELITEMS
// fills at most kMaxMoved entries, and an error result of -1 gives an empty vector.
std::vector<int> selectedPositions(HWND list) {
  std::vector<int> positions(kMaxMoved);
  LRESULT n = SendMessageA(list, LB_GETSELITEMS, kMaxMoved, reinterpret_cast<LPARAM>(positions.data()));
  positions.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  std::sort(positions.begin(), positions.end());
  return positions;
}

// Does nothing when the id has no skin button, and repaints only on a real change, so callers may
// set the same state repeatedly without flicker.
void setLatched(HWND dialog, int id, bool on) {
  if (auto* button = dynamic_cast<qkCSkinButton*>(qkCWindow::fromHandle(GetDlgItem(dialog, id)))) {
    if (button->m_bLatched != (on ? 1 : 0)) {
      button->m_bLatched = on ? 1 : 0;
      InvalidateRect(button->getHandle(), nullptr, FALSE);
    }
  }
}

}  // namespace

// Both the lists and the totals use this test, so a weapon refused here is neither shown nor
// counted.
bool isOfferedProductWeapon(const KRVCWeapon& weapon) { return isListedWeapon(weapon); }

// The style has no LBS_HASSTRINGS, so the lParam of LB_ADDSTRING is kept as the row's item data
// instead of being read as text. Adding LBS_HASSTRINGS would make Windows treat the weapon numbers
// as string pointers.
KRVCProductWeaponListBox::KRVCProductWeaponListBox(qkCWindow* parent, UINT id, int side, HBITMAP background, HBITMAP skin)
    : qkCControl(WC_LISTBOXA, parent, id,
                 LBS_OWNERDRAWFIXED | LBS_EXTENDEDSEL | WS_VSCROLL | LBS_NOTIFY | WS_TABSTOP | LBS_NOINTEGRALHEIGHT),
      m_side(side), m_background(background), m_skin(skin) {}

int KRVCProductWeaponListBox::onMessage(qkCMessage& msg) {
  // Item backgrounds come from fixed places of the dialog picture, so a scroll repaints the whole list.
  bool scrolls = false;
  switch (msg.message) {
    case WM_MOUSEWHEEL:
    case LB_SETTOPINDEX: scrolls = true; break;
    case WM_KEYDOWN:
      scrolls = msg.wParam == VK_PRIOR || msg.wParam == VK_NEXT || msg.wParam == VK_END || msg.wParam == VK_HOME ||
                msg.wParam == VK_LEFT || msg.wParam == VK_RIGHT || msg.wParam == VK_UP || msg.wParam == VK_DOWN;
      break;
    case WM_HSCROLL:
    case WM_VSCROLL: scrolls = LOWORD(msg.wParam) != SB_ENDSCROLL; break;
  }
  // This only marks the list invalid; the paint comes later, once the base class has handled the
  // scroll and the rows have their new places.
  if (scrolls) InvalidateRect(m_hWnd, nullptr, TRUE);
  return qkCControl::onMessage(msg);
}

void KRVCProductWeaponListBox::drawItem(DRAWITEMSTRUCT* item) {
  // An empty list box that gets the focus sends itemID -1, with no row to draw.
  if (static_cast<int>(item->itemID) < 0) return;
  const auto& weapons = getWindowContext().weapons();
  int w = static_cast<int>(item->itemData) - 1;
  if (w < 0 || w >= static_cast<int>(weapons.size())) return;
  HDC dc = item->hDC;
  int left = item->rcItem.left, top = item->rcItem.top;
  int width = kListPictureRight[m_side] - kListPictureX[m_side];
  // A selected row takes its strip from the skin, any other row the piece of dialog picture lying
  // under it. A row at top 36 in the left list copies from y 36 + 128 = 164, so the background
  // joins up with the dialog around it.
  if (item->itemState & ODS_SELECTED)
    copyPiece(dc, m_skin, 0, kSelectedStripY[m_side], m_side == 0 ? 318 : 392, kItemHeight, left, top);
  else
    copyPiece(dc, m_background, left + kListPictureX[m_side], top + kListTop, width, kItemHeight, left, top);
  const KRVCWeapon& weapon = weapons[static_cast<std::size_t>(w)];
  int icon = weapon.getIconCode(weapons);
  getWindowContext().categorySheet().copyPiece(dc, 16 * icon, 16, 16, 16, left + 2, top + 1);
  HGDIOBJ oldFont = SelectObject(dc, getWindowContext().font12());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, KRVC_WHITE);
  drawCellText(dc, getUnitClassName(weapon.unitClass), left + 20, top + 3, left + 116, top + 15);
  drawCellText(dc, weapon.name, left + 122, top + 3, left + 314, top + 15);
  if (m_side == 1) {
    char text[24];
    std::snprintf(text, sizeof text, "%6d", weapon.price * 10);
    drawCellText(dc, text, left + 322, top + 3, left + 358, top + 15);
  }
  SelectObject(dc, oldFont);
}

// The slot is clamped before it is used to look up the type. m_type is initialised from m_slot, so
// m_slot has to stay declared ahead of m_type in the class.
KRVCProductEditDialog::KRVCProductEditDialog(qkCWindow* parent, int slot)
    : qkCModalDialog(101, parent, nullptr), m_pParent(parent), m_slot(std::clamp(slot, 0, KRVC_USER_PRODUCT_SLOTS - 1)),
      m_type(userType(m_slot)), m_canvas("edit_bg.bmp") {
  if (getWindowContext().isGameForm()) m_counted.emplace();
  m_pSkin = loadWindowPicture("edit_btn.bmp");
}

KRVCProductEditDialog::~KRVCProductEditDialog() = default;

HWND KRVCProductEditDialog::list(int side) const { return GetDlgItem(m_hWnd, side == 0 ? kLeftList : kRightList); }

int KRVCProductEditDialog::onInitDialog() {
  placeClientCentred(m_hWnd, 784, 544, m_pParent ? m_pParent->getHandle() : nullptr);
  // The key must match the one given to savePlacement on WM_DESTROY.
  settleDialogPlacement(*this, "ProductEdit");

  auto* name = new qkCEdit(this, kName, ES_AUTOHSCROLL | WS_TABSTOP);
  name->createInRect(113, 16, 110, 18);
  SendMessageA(name->getHandle(), WM_SETFONT, reinterpret_cast<WPARAM>(getWindowContext().font12()), 0);
  SendMessageA(name->getHandle(), EM_LIMITTEXT, 14, 0);
  name->setForbiddenChars(".\\/:;*?\"<>|");

  for (int d = 0; d < kDomains; ++d) {
    auto* toggle = new qkCSkinEditToggleBtn(this, d, static_cast<UINT>(kDomain0 + d), 8 + 64 * d, 48);
    toggle->m_bLatchEnabled = 0;  // the pressed look follows the filter bit
    toggle->m_bLatched = 1;
  }
  new qkCSkinEditToggleBtn(this, 10, kLeftHeader0, 8, 108);
  new qkCSkinEditToggleBtn(this, 11, kLeftHeader0 + 1, 126, 108);
  new qkCSkinEditToggleBtn(this, 12, kRightHeader0, 364, 108);
  new qkCSkinEditToggleBtn(this, 13, kRightHeader0 + 1, 482, 108);
  new qkCSkinEditToggleBtn(this, 14, kRightHeader0 + 2, 682, 108);
  // The loop covers both header groups in one run of ids, so the left ids must come before the
  // right ones. With latching off, a click does not change the look by itself; sortList sets it
  // from the sort column.
  for (int id = kLeftHeader0; id <= kRightHeader0 + 2; ++id)
    if (auto* header = dynamic_cast<qkCSkinToggleButton*>(fromHandle(GetDlgItem(m_hWnd, id)))) header->m_bLatchEnabled = 0;

  int scrollWidth = GetSystemMetrics(SM_CXVSCROLL);
  auto* left = new KRVCProductWeaponListBox(this, kLeftList, 0, m_canvas.handle(), m_pSkin ? m_pSkin->getHandle() : nullptr);
  left->createInRect(8, kListTop, 318 + scrollWidth, kListBottom - kListTop);
  auto* right = new KRVCProductTypeListBox(this, kRightList, m_canvas.handle(), m_pSkin ? m_pSkin->getHandle() : nullptr);
  right->createInRect(365, kListTop, 362 + scrollWidth, kListBottom - kListTop);
  for (HWND box : {left->getHandle(), right->getHandle()}) SendMessageA(box, LB_SETITEMHEIGHT, 0, kItemHeight);

  new qkCSkinEditBtn(this, 5, kAdd, 128, 502);
  new qkCSkinEditBtn(this, 6, kRemove, 248, 502);
  EnableWindow(GetDlgItem(m_hWnd, kAdd), FALSE);
  EnableWindow(GetDlgItem(m_hWnd, kRemove), FALSE);
  new qkCSkinEditBtn(this, 7, kInfo, 408, 502);
  new qkCSkinEditBtn(this, 8, kSave, 568, 502);
  new qkCSkinEditBtn(this, 9, kClose, 680, 502);
  return 1;
}

// Returns the weapon indices in row order, undoing the plus one of the item data.
std::vector<int> KRVCProductEditDialog::listedWeapons(int side) const {
  std::vector<int> out;
  HWND box = list(side);
  LRESULT n = SendMessageA(box, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) out.push_back(static_cast<int>(SendMessageA(box, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)) - 1);
  return out;
}

// Rebuilds one list from m_type and the domain filter. Emptying the box drops its selection, hence
// the reset of m_active. Rows are added in weapon order and then arranged by sortList.
void KRVCProductEditDialog::fillList(int side) {
  HWND box = list(side);
  SendMessageA(box, LB_RESETCONTENT, 0, 0);
  m_active = -1;
  const auto& weapons = getWindowContext().weapons();
  for (std::size_t w = 0; w < weapons.size(); ++w) {
    const KRVCWeapon& weapon = weapons[w];
    if (!isOfferedProductWeapon(weapon) || weapon.domain >= kDomains || !(m_domainFilter & (1u << weapon.domain))) continue;
    // Side 0 keeps weapons the type has, side 1 those it lacks, so a weapon never appears in both
    // lists.
    if (m_type.hasWeapon(static_cast<int>(w)) != (side == 0)) continue;
    SendMessageA(box, LB_ADDSTRING, 0, static_cast<LPARAM>(w + 1));
  }
  sortList(side);
}

// Sorts the weapon indices outside the box and writes them back over the existing rows, so the row
// count stays the same. The sort is stable, so weapons that compare equal keep their previous
// relative order, until a descending sort reverses the whole result, ties included.
void KRVCProductEditDialog::sortList(int side) {
  std::vector<int> order = listedWeapons(side);
  const auto& weapons = getWindowContext().weapons();
  switch (m_sortColumn[side]) {
    case kByName: std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compareWeaponByName(weapons, a, b); }); break;
    case kByPrice: std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compareWeaponByPrice(weapons, a, b); }); break;
    default: std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compareWeaponByClass(weapons, a, b); });
  }
  if (m_descending[side]) std::reverse(order.begin(), order.end());
  int first = side == 0 ? kLeftHeader0 : kRightHeader0;
  int columns = side == 0 ? 2 : 3;
  // Sort column numbers double as offsets from the list's first header id, so the column constants
  // must follow the order of the headers.
  for (int c = 0; c < columns; ++c) setLatched(m_hWnd, first + c, c == m_sortColumn[side]);
  HWND box = list(side);
  for (std::size_t i = 0; i < order.size(); ++i) SendMessageA(box, LB_SETITEMDATA, i, static_cast<LPARAM>(order[i] + 1));
  InvalidateRect(box, nullptr, TRUE);
}

// A click on the current column flips the direction; another column starts undescended.
void KRVCProductEditDialog::onHeader(int side, int column) {
  if (m_sortColumn[side] == column) {
    m_descending[side] = m_descending[side] ? 0 : 1;
  } else {
    m_sortColumn[side] = column;
    m_descending[side] = 0;
  }
  sortList(side);
}

// Entry 0 is the total and entry 1 + domain the share of that domain. The domain filter is not
// consulted, so hiding a domain leaves the figures unchanged. A weapon whose domain is outside the
// five counts in the total alone.
void KRVCProductEditDialog::summarize(int counts[6], int prices[6]) const {
  std::fill(counts, counts + 6, 0);
  std::fill(prices, prices + 6, 0);
  const auto& weapons = getWindowContext().weapons();
  for (std::size_t w = 0; w < weapons.size() && w < static_cast<std::size_t>(KRVC_MAX_WEAPONS); ++w) {
    const KRVCWeapon& weapon = weapons[w];
    if (!isOfferedProductWeapon(weapon) || !m_type.hasWeapon(static_cast<int>(w))) continue;
    ++counts[0];
    prices[0] += weapon.price * 10;
    if (weapon.domain < kDomains) {
      ++counts[1 + weapon.domain];
      prices[1 + weapon.domain] += weapon.price * 10;
    }
  }
}

void KRVCProductEditDialog::drawSummary() {
  if (!m_canvas.exists()) return;
  int counts[6], prices[6];
  summarize(counts, prices);
  // The clean picture is put back first, because the text is drawn without a background and would
  // otherwise pile up on the old figures.
  m_canvas.restore(&kSummaryArea);
  {
    KRVCCanvas::Painter painter(m_canvas);
    for (int k = 0; k < 6; ++k) {
      // x is the right edge of a column: 492 for the total up to 492 + 56 * 5 = 772 for the last
      // domain. The widest text starts 48 to the left, so the columns span 444 to 772, exactly
      // kSummaryArea.
      int x = 492 + 56 * k;
      char text[24];
      std::snprintf(text, sizeof text, "%3d", counts[k]);
      drawCellText(painter.dc(), text, x - 18, 38, x, 50);
      std::snprintf(text, sizeof text, "%8d", prices[k]);
      drawCellText(painter.dc(), text, x - 48, 62, x, 74);
    }
  }
  InvalidateRect(m_hWnd, &kSummaryArea, FALSE);
}

void KRVCProductEditDialog::updateSaveButton() { EnableWindow(GetDlgItem(m_hWnd, kSave), m_modified ? TRUE : FALSE); }

// Add depends on a selection in the right list and Remove on one in the left. Call this after any
// change to a selection or to m_active.
void KRVCProductEditDialog::updateButtons() {
  EnableWindow(GetDlgItem(m_hWnd, kInfo), m_active >= 0 ? TRUE : FALSE);
  EnableWindow(GetDlgItem(m_hWnd, kAdd), SendMessageA(list(1), LB_GETSELCOUNT, 0, 0) > 0 ? TRUE : FALSE);
  EnableWindow(GetDlgItem(m_hWnd, kRemove), SendMessageA(list(0), LB_GETSELCOUNT, 0, 0) > 0 ? TRUE : FALSE);
}

// Direction 0 loads the controls from m_type; any other value stores the name and saves the type.
// Returns 0 when the name is blank or the save fails, and m_modified then stays as it was.
int KRVCProductEditDialog::updateData(int direction) {
  if (direction == 0) {
    // Setting the text makes the edit box send EN_UPDATE at once; the flag keeps onCommand from
    // taking that for a change by the user.
    m_filling = 1;
    SetDlgItemTextA(m_hWnd, kName, m_type.name);
    m_filling = 0;
    fillList(0);
    fillList(1);
    updateButtons();
    updateSaveButton();
    drawSummary();
    return 1;
  }
  char text[64] = {};
  GetDlgItemTextA(m_hWnd, kName, text, sizeof text);
  std::string name;
  trimTrailingSpaces(text, name);
  if (name.empty()) {
    getWindowContext().showMessageBox(m_hWnd, "生産タイプ名を入力してください。", "注意", MB_OK);
    return 0;
  }
  // std::string::copy writes no terminator, so the field is zeroed first; this also removes the
  // tail of a longer old name.
  std::fill(std::begin(m_type.name), std::end(m_type.name), '\0');
  // The box holds at most 14 characters, well inside the record's name field.
  name.copy(m_type.name, KRVC_PRODUCT_NAME_SIZE - 1);
  // The table is updated before the save because saveUserProductTypes takes no record of its own.
  getWindowContext().products().setUserProductType(m_slot, m_type);
  if (!getWindowContext().saveUserProductTypes()) return 0;  // kept modified: the file was not written
  m_modified = 0;
  return 1;
}

// Moves the selected rows of one list to the other; from is 1 when adding to the type and 0 when
// removing. The source keeps its order and needs no sort, while the target gets its new rows at
// the end and is sorted once after the loop.
void KRVCProductEditDialog::moveSelected(int from) {
  m_active = -1;
  HWND source = list(from), target = list(1 - from);
  int top = static_cast<int>(SendMessageA(source, LB_GETTOPINDEX, 0, 0));
  std::vector<int> positions = selectedPositions(source);
  for (std::size_t i = 0; i < positions.size(); ++i) {
    int position = positions[i];
    int w = static_cast<int>(SendMessageA(source, LB_GETITEMDATA, static_cast<WPARAM>(position), 0)) - 1;
    m_type.setWeapon(w, from == 1);
    SendMessageA(source, LB_DELETESTRING, static_cast<WPARAM>(position), 0);
    // Deleting a row shifts the later ones up by one. Selected rows 2, 5 and 7 are therefore
    // deleted at 2, 4 and 5.
    for (std::size_t j = i + 1; j < positions.size(); ++j)
      if (positions[j] > position) --positions[j];
    SendMessageA(target, LB_ADDSTRING, 0, static_cast<LPARAM>(w + 1));
  }
  sortList(1 - from);
  if (!positions.empty()) {
    m_modified = 1;
    updateSaveButton();
  }
  int remaining = static_cast<int>(SendMessageA(source, LB_GETCOUNT, 0, 0));
  // Keeps the last page full. With 50 rows, top row 30 and 5 moved away, 45 - 30 = 15 is under 20,
  // so the top becomes 25. A list shorter than a page starts at 0.
  if (remaining - top < kRows) top = std::max(0, remaining - kRows);
  // Sent even if the top row is unchanged, because the list's onMessage answers it by repainting
  // all the rows, which have shifted over the fixed background.
  SendMessageA(source, LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
  updateButtons();
  drawSummary();
  UpdateWindow(m_hWnd);
}

int KRVCProductEditDialog::onCommand(qkCMessage& msg, UINT id, UINT code) {
  if (id >= kDomain0 && id < kDomain0 + kDomains) {
    int d = static_cast<int>(id - kDomain0);
    // Flips one bit: domain 2 turns binary 11111 into 11011. This changes what is listed, not
    // m_type, so hidden weapons stay in the type. Both lists are refilled, which also drops their
    // selections.
    m_domainFilter ^= static_cast<std::uint16_t>(1u << d);
    setLatched(m_hWnd, static_cast<int>(id), (m_domainFilter & (1u << d)) != 0);
    fillList(0);
    fillList(1);
    updateButtons();
    UpdateWindow(m_hWnd);
    return 1;
  }
  if (id >= kLeftHeader0 && id < kLeftHeader0 + 2) {
    onHeader(0, static_cast<int>(id - kLeftHeader0));
    return 1;
  }
  if (id >= kRightHeader0 && id < kRightHeader0 + 3) {
    onHeader(1, static_cast<int>(id - kRightHeader0));
    return 1;
  }
  switch (id) {
    case kLeftList:
    case kRightList: {
      int side = id == kLeftList ? 0 : 1;
      if (code == LBN_SELCHANGE) {
        // Selecting in one list clears the other, so Info and the move buttons refer to a single
        // list. LB_SETSEL with -1 deselects every row and sends no LBN_SELCHANGE, so this does not
        // re-enter.
        if (m_active == 1 - side) {
          SendMessageA(list(1 - side), LB_SETSEL, FALSE, -1);
          InvalidateRect(list(1 - side), nullptr, TRUE);
        }
        m_active = side;
        updateButtons();
      } else if (code == LBN_DBLCLK) {
        moveSelected(side);
      }
      return 1;
    }
    case kAdd: moveSelected(1); return 1;
    case kRemove: moveSelected(0); return 1;
    case kName:
      if (code == EN_UPDATE && !m_filling) {
        m_modified = 1;
        updateSaveButton();
      }
      return 1;
    case kInfo: {
      if (m_active < 0) return 1;
      std::vector<int> positions = selectedPositions(list(m_active));
      // m_active may be set with nothing selected, since a Ctrl+click can deselect the last row.
      // With several rows selected, the topmost one is shown.
      if (!positions.empty())
        getWindowContext().openWeaponInfo(static_cast<int>(SendMessageA(list(m_active), LB_GETITEMDATA, static_cast<WPARAM>(positions[0]), 0)) - 1);
      return 1;
    }
    case kSave:
      updateData(1);
      // After a failed save m_modified is still set, so the button stays enabled for another try.
      updateSaveButton();
      return 1;
    case kClose:
      if (m_modified && getWindowContext().showMessageBox(m_hWnd, "保存されていない生産タイプですが、編集を終了してよろしいですか？", "確認", MB_YESNO) != IDYES)
        return 1;
      setResult(1);
      destroy();
      return 1;
    // Enter and Escape arrive as these ids in a dialog; they are consumed here so that neither key
    // closes it.
    case IDOK:
    case IDCANCEL: return 1;
  }
  return 0;
}

// Answers WM_CTLCOLORLISTBOX, where wParam is the list's device context and lParam its window. The
// caller has checked that it is one of the two lists. The null brush stops the box from painting
// over the picture.
void KRVCProductEditDialog::answerListColour(qkCMessage& msg) {
  HWND box = reinterpret_cast<HWND>(msg.lParam);
  int side = box == list(0) ? 0 : 1;
  int count = static_cast<int>(SendMessageA(box, LB_GETCOUNT, 0, 0));
  if (count < kRows) {
    // The rows below the last item show the dialog picture rather than a plain colour.
    HDC dc = reinterpret_cast<HDC>(msg.wParam);
    // With 5 rows the gap starts at 5 * 18 = 90 in the list, so the copy takes the picture from y
    // 128 + 90 = 218 at a height of 360 - 90 = 270.
    int x = kListPictureX[side];
    copyPiece(dc, m_canvas.handle(), x, kListTop + kItemHeight * count, kListPictureRight[side] - x,
              kListBottom - kListTop - kItemHeight * count, 0, kItemHeight * count);
  }
  // Catches scrolling while the mouse button is held. Remembering the top row ends the cycle: the
  // repaint asked for here sends this message again, and by then the row matches.
  if (GetKeyState(VK_LBUTTON) < 0) {
    int top = static_cast<int>(SendMessageA(box, LB_GETTOPINDEX, 0, 0));
    if (top != m_rememberedTop[side]) {
      m_rememberedTop[side] = top;
      InvalidateRect(box, nullptr, TRUE);
    }
  }
  msg.result = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
}

int KRVCProductEditDialog::onMessage(qkCMessage& msg) {
  if (closeOnFaceRightClick(*this, msg)) return 1;
  switch (msg.message) {
    // A dragged window stays within reach.
    case WM_MOVING: clampMovingRect(*reinterpret_cast<RECT*>(msg.lParam)); break;
    case WM_PAINT: paintPicture(m_hWnd, m_canvas.handle()); return 1;
    case WM_ERASEBKGND:
      if (!m_canvas.exists()) break;
      erasePicture(m_hWnd, reinterpret_cast<HDC>(msg.wParam), m_canvas.handle());
      msg.result = 1;
      return 1;
    // Reporting the whole face as caption lets the window be dragged by any point not covered by a
    // child control.
    case WM_NCHITTEST: msg.result = HTCAPTION; return 1;
    case WM_CTLCOLORBTN: msg.result = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH)); return 1;
    case WM_CTLCOLORLISTBOX:
      if (reinterpret_cast<HWND>(msg.lParam) == list(0) || reinterpret_cast<HWND>(msg.lParam) == list(1)) {
        answerListColour(msg);
        return 1;
      }
      break;
    // Leaves with result 0, whereas the Close button leaves with 1.
    case WM_CLOSE:
    case WM_RBUTTONDOWN:
      setResult(0);
      destroy();
      return 1;
    case WM_DESTROY: savePlacement("ProductEdit"); return 0;
  }
  return qkCModalDialog::onMessage(msg);
}
