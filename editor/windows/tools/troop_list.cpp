/*
 * Shows one side's troop slots as an owner-drawn list and lets the user sort, inspect, find or
 * delete them. buildTroopRows fills m_rows with packed side and slot numbers; the list box holds
 * only as many items as there are rows, and drawItem looks each one up by position and reads the
 * troop from the document at paint time. A re-sort or an edited troop therefore needs only a
 * repaint, while a change of side or of the row count goes through showSide, which refills the
 * list box. Refilling drops the selection, so callers follow showSide with updateButtons. Other
 * windows steer this one through the WM_ED_ messages, and it answers through the host or by
 * posting to the main and map windows.
 */
#include "editor/windows/tools/first_placement.h"
#include "editor/windows/tools/troop_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "editor/document/document.h"
#include "editor/windows/map/troop_property_dialog.h"
#include "editor/document/messages.h"
#include "editor/windows/tools/sizing_messages.h"
#include "editor/windows/tools/editor_pictures.h"
#include "framework/base/ini_key.h"
#include "framework/gdi/dc.h"
#include "platform/win32.h"
#include "windows/common/moving_rect.h"
#include "world/data/names.h"
#include "windows/common/text_cells.h"

int troopListSortColumn = 0;
std::uint8_t troopListSortReverse = 0;

namespace {

constexpr const char* kClassName = "KRVC_TROOPLISTWINDOW_CNAME";
// The header buttons take the ids from kFirstHeader on, 1001 to 1010 for ten columns, so 1011 is
// the first one free for the other controls. A further column would run into kDetails.
constexpr UINT kDetails = 1011, kProperties = 1012, kShow = 1013, kDissolve = 1014, kCount = 1015, kSides = 1016,
               kDeleteAll = 1017, kOptions = 1019;
// 44 is the headers' y of 24 plus their height of 20.
constexpr int kTop = 44;      // the list's top: the side row and the headers above it
// 60 is kTop's 44 plus the 16-pixel button row at the bottom. The size limits, the sizing steps
// and layOut all subtract it, so it must change together with kTop.
constexpr int kChrome = 60;   // the rows above and below the list


}  // namespace

KRVMECTroopListBox::KRVMECTroopListBox(qkCWindow* parent, KRVMECDocument& document)
    : KRVMECDocumentListBox(parent, KRVMECTroopListWindow::kListId, document) {}

// Paints one row from the document's present state. The item number is an index into m_pRows; a
// negative one, as an empty list box sends for its focus, and one past the end are ignored, as is
// every call while no side is shown.
void KRVMECTroopListBox::drawItem(DRAWITEMSTRUCT* item) {
  if (!m_pRows || static_cast<int>(item->itemID) < 0 || item->itemID >= m_pRows->size()) return;
  HDC dc = item->hDC;
  const RECT r = item->rcItem;
  // The fill stops one pixel short on the right and at the bottom, leaving those edges as they
  // were.
  RECT fill{r.left, r.top, r.right - 1, r.bottom - 1};
  HBRUSH white = CreateSolidBrush(PALETTERGB(255, 255, 255));
  FillRect(dc, &fill, white);
  DeleteObject(white);
  HGDIOBJ previousFont = SelectObject(dc, editorFont(KRVMECFont::Regular14));
  const int previousMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF previousColour = SetTextColor(dc, PALETTERGB(0, 0, 0));

  const std::uint32_t row = (*m_pRows)[item->itemID];
  const int side = troopRowSide(row), slot = troopRowSlot(row);
  const bool used = isTroopRowInUse(m_document, row);
  const KRVCTroop& t = m_document.troop(side, slot);
  const KRVCWeapon* weapon = m_document.weapon(t.m_weapon);
  const int option = m_document.troopListOption;
  RECT text{r.left, r.top + 2, r.left, r.top + 16};
  auto centred = [&](const std::string& s) { DrawTextA(dc, s.c_str(), -1, &text, DT_SINGLELINE | DT_CENTER | DT_NOPREFIX); };
  for (int k = 0; k < kTroopListColumns; ++k) {
    // Bit k of the option word shows column k. A hidden column takes no width, so the later ones
    // move left, just as layOutHeaders moves their headers; both must use the same bits and
    // widths.
    if (!(option & (1 << k))) continue;
    text.right = text.left + kTroopListColumnWidths[k];
    if (k == 0) {
      centred(formatNumber("%3d", slot + 1));
    } else if (k == 3) {
      // Two 21-pixel boxes hold the column and row numbers, with a 5-pixel gap between them. The
      // single pixel set at offset 24 is the dot separating the two.
      RECT first{text.left, text.top, text.left + 21, text.bottom}, second{text.left + 26, text.top, text.left + 47, text.bottom};
      DrawTextA(dc, used ? formatNumber("%3d", t.m_col).c_str() : "---", -1, &first, DT_SINGLELINE | DT_CENTER | DT_NOPREFIX);
      SetPixel(dc, text.left + 24, text.top + 13, PALETTERGB(0, 0, 0));
      DrawTextA(dc, used ? formatNumber("%3d", t.m_row).c_str() : "---", -1, &second, DT_SINGLELINE | DT_CENTER | DT_NOPREFIX);
    } else if (k == 4 || k == 5) {
      RECT wide{text.left + 2, text.top, text.left + 2 + 226, text.bottom};
      // A name may fill its whole array without a terminating zero, so strnlen bounds the read. A
      // slot without a troop shows 32 dashes in either name column.
      const std::string s = !used ? std::string(32, '-')
                            : k == 4 ? std::string(t.m_name, strnlen(t.m_name, sizeof t.m_name))
                                     : std::string(weapon ? weapon->name : "");
      DrawTextA(dc, s.c_str(), -1, &wide, DT_SINGLELINE | DT_NOPREFIX);
    } else if (!used) {
      // Column 1 has no case here, so an empty slot shows no icon.
      if (k == 2) centred("------");
      else if (k >= 6 && k <= 8) centred("--");
      else if (k == 9) centred("---");
    } else if (k == 1) {
      if (weapon)
        drawSheetCell(dc, text.left + 4, text.top + 1, "category.bmp", weapon->getIconCode(m_document.tables().weapons),
                      side + 1, 16, 16);
    } else if (k == 2) {
      // The first matching flag wins: a troop that is carried and itself carries others shows only
      // as carried.
      centred(t.hasFlag(KRVCTroop::Carried)    ? "搭乗中"
              : t.hasFlag(KRVCTroop::Stored)   ? "収納中"
              : t.hasFlag(KRVCTroop::Carrying) ? "搭載中"
                                               : "");
    } else if (k == 6) {
      centred(formatNumber("%2d", troopUnits(m_document, side, slot)));
    } else if (k == 7) {
      centred(getRankLetter(t.getRank()));
    } else if (k == 8) {
      centred(formatNumber("%2d", t.m_fatigue));
    } else {
      centred(formatNumber("%3d", t.m_fuel));
    }
    text.left = text.right;
  }
  // Only a row with a troop is inverted. An empty slot can be the list box's current row, but it
  // does not look selected, and selectedTroop reports -1 for it.
  if (used && (item->itemState & ODS_SELECTED)) InvertRect(dc, &r);
  // The separators come after the inversion, so they stay black on a selected row too. One falling
  // within 8 pixels of the right edge is left out.
  HGDIOBJ previousPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  int x = 0;
  for (int k = 0; k < kTroopListColumns; ++k) {
    if (!(option & (1 << k))) continue;
    x += kTroopListColumnWidths[k];
    if (x < r.right - 8) {
      MoveToEx(dc, r.left + x - 1, r.top, nullptr);
      LineTo(dc, r.left + x - 1, r.bottom);
    }
  }
  // The device context is the list box's own, so everything selected into it has to be put back
  // before returning.
  SelectObject(dc, previousPen);
  SetTextColor(dc, previousColour);
  SetBkMode(dc, previousMode);
  SelectObject(dc, previousFont);
}

KRVMECTroopListWindow::KRVMECTroopListWindow(KRVMECDocument& document, KRVMECToolHost& host)
    : qkCWindow(kClassName, qkCWindow::fromHandle(host.getMainHandle()), 0), m_document(document), m_host(host) {
  // A virtual call from a constructor reaches this class's createChildren, not an override in a
  // derived class.
  createChildren();
}

KRVMECTroopListWindow::~KRVMECTroopListWindow() = default;

// Builds the frame and the controls, then fills, sorts and lays them out. The controls must exist
// first, because showSide, sortBy and the layout methods use their handles unchecked. If the frame
// cannot be created, m_pList stays null, which onMessage tests for.
void KRVMECTroopListWindow::createChildren() {
  if (!createToolFrame(*this, "部隊表", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME,
                       static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH))))
    return;
  const SIZE frame = getFrameSize();
  m_frameWidth = frame.cx;
  m_frameHeight = frame.cy;
  RECT client;
  GetClientRect(m_hWnd, &client);
  // The 384 is kChrome's 60 plus 18 rows of 18 pixels (324), so the default height already fits
  // the whole-row steps of WM_SIZING.
  const int defaultWidth = m_frameWidth + 742, defaultHeight = m_frameHeight + 2 * GetSystemMetrics(SM_CYBORDER) + 384;
  const RECT at = readToolRect(kClassName, m_host, m_hWnd, KRVMECCorner::BottomLeft, defaultWidth, defaultHeight);

  HFONT third = editorFont(KRVMECFont::Regular14);
  m_hSides = CreateWindowExA(WS_EX_CLIENTEDGE, WC_COMBOBOXA, "",
                             WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 0, 0, 128, 128,
                             m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kSides)), nullptr, nullptr);
  SendMessageA(m_hSides, WM_SETFONT, reinterpret_cast<WPARAM>(third), 0);
  for (int s = 0; s < 8; ++s) {
    const LRESULT row = SendMessageA(m_hSides, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(getCountryColorName(s)));
    // Each entry carries its side number, so the selection handler reads the side from the entry
    // and not from its position.
    SendMessageA(m_hSides, CB_SETITEMDATA, static_cast<WPARAM>(row), s);
  }
  // CB_SETCURSEL sends no CBN_SELCHANGE, so the list has to be filled by a separate showSide call.
  SendMessageA(m_hSides, CB_SETCURSEL, static_cast<WPARAM>(m_side), 0);
  auto push = [&](UINT id, const char* text, int w, int h, HFONT font) {
    HWND b = CreateWindowExA(0, WC_BUTTONA, text, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0, w, h, m_hWnd,
                             reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
    SendMessageA(b, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  };
  push(kDeleteAll, "全部隊削除", 96, 24, third);
  push(kOptions, ">>", 16, 16, editorFont(KRVMECFont::Regular12));
  m_pList = new KRVMECTroopListBox(this, m_document);
  m_pList->createInRect(0, kTop, client.right, std::max<int>(client.bottom - kChrome, 0));
  // The window's height limits and sizing steps count in kRowHeight, so the list box must use the
  // same height for its items.
  SendMessageA(m_pList->getHandle(), LB_SETITEMHEIGHT, 0, kRowHeight);
  // The position in this array, the id offset from kFirstHeader and the column number are one and
  // the same; onCommand, sortBy and layOutHeaders rely on it.
  m_pHeaders = {new qkCSkinBtn24x20(this, 0, kFirstHeader + 0, 0, 24), new qkCSkinBtn24x20(this, 1, kFirstHeader + 1, 0, 24),
                new qkCSkinBtn48x20(this, 4, kFirstHeader + 2, 0, 24), new qkCSkinBtn48x20(this, 5, kFirstHeader + 3, 0, 24),
                new qkCSkinBtn228x20(this, 1, kFirstHeader + 4, 0, 24), new qkCSkinBtn228x20(this, 0, kFirstHeader + 5, 0, 24),
                new qkCSkinBtn32x20(this, 0, kFirstHeader + 6, 0, 24), new qkCSkinBtn28x20(this, 0, kFirstHeader + 7, 0, 24),
                new qkCSkinBtn32x20(this, 1, kFirstHeader + 8, 0, 24), new qkCSkinBtn32x20(this, 2, kFirstHeader + 9, 0, 24)};
  // The window alone decides which header shows pressed.
  for (qkCSkinToggleButton* h : m_pHeaders) h->m_bLatchEnabled = 0;
  const std::pair<UINT, int> bottomButtons[] = {{kDissolve, 3}, {kDetails, 0}, {kProperties, 6}, {kShow, 2}};
  for (auto [id, column] : bottomButtons) new qkCSkinBtn48x16(this, column, id, 0, 0);
  EnableWindow(control(kDissolve), FALSE);
  EnableWindow(control(kProperties), FALSE);
  HWND count = CreateWindowExA(WS_EX_STATICEDGE, WC_STATICA, "", WS_CHILD | WS_VISIBLE, 0, 0, 102, 16, m_hWnd,
                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kCount)), nullptr, nullptr);
  SendMessageA(count, WM_SETFONT, reinterpret_cast<WPARAM>(third), 0);

  moveInWorkArea(at.left, at.top, at.right - at.left, at.bottom - at.top, TRUE, 1);
  showSide(m_side);
  // m_pressed is still -1 here, so sortBy takes its new-column branch and, with keep set, restores
  // the direction of the previous list instead of flipping it.
  sortBy(troopListSortColumn, true);
  // The move and the resizing in showSide may have changed the client area, so it is read again.
  GetClientRect(m_hWnd, &client);
  layOut(client.right, client.bottom);
  layOutHeaders();
  updateButtons();
  SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
  ShowWindow(m_hWnd, SW_SHOW);
  UpdateWindow(m_hWnd);
}

int KRVMECTroopListWindow::visibleWidth() const {
  int w = 0;
  for (int k = 0; k < kTroopListColumns; ++k)
    if (m_document.troopListOption & (1 << k)) w += kTroopListColumnWidths[k];
  return w;
}

// Limits how tall the window can grow. A side already above its troop limit still gets room for
// all: 30 troops under a limit of 20 give 30 rows. The result is capped at the document's slot
// count and is 0 when no side is shown.
int KRVMECTroopListWindow::rowLimit() const {
  if (m_side < 0) return 0;
  return std::min(std::max(m_document.getTroopCount(m_side), m_document.getTroopLimit(m_side)), KRVMECDocument::kTroopSlots);
}

void KRVMECTroopListWindow::updateCountText() {
  char text[64] = "部隊数";
  if (m_side >= 0)
    std::snprintf(text, sizeof text, "部隊数 %3d/%3d", m_document.countPlacedTroops(m_side), m_document.getTroopLimit(m_side));
  SetWindowTextA(control(kCount), text);
}

// Switches to a side and keeps the current sort; a negative number empties the list. The list box
// selection is lost, and the buttons are not updated here.
void KRVMECTroopListWindow::showSide(int side) {
  m_side = side;
  updateCountText();
  HWND list = m_pList->getHandle();
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  if (side >= 0) {
    buildTroopRows(m_document, side, troopListSortColumn, m_reverse != 0, m_rows);
    // The list box only borrows m_rows, so later rebuilds of the vector reach drawItem without
    // further notice.
    m_pList->m_pRows = &m_rows;
    for (std::size_t i = 0; i < m_rows.size(); ++i) SendMessageA(list, LB_ADDSTRING, 0, static_cast<LPARAM>(i));
  } else {
    m_rows.clear();
    m_pList->m_pRows = nullptr;
  }
  // Sizing again applies the height limits of the new number of rows.
  RECT window;
  GetWindowRect(m_hWnd, &window);
  SetWindowPos(m_hWnd, nullptr, 0, 0, window.right - window.left, window.bottom - window.top, SWP_NOMOVE | SWP_NOZORDER);
}

// Sorts by a column. A new column starts ascending, or in the saved direction when keep is set;
// the column already pressed flips its direction whatever keep says. Clicking column 6 three times
// gives m_reverse 0, 1, 0, and column 7 after that starts at 0 again.
void KRVMECTroopListWindow::sortBy(int column, bool keep) {
  troopListSortColumn = column;
  if (m_side < 0) return;
  if (column != m_pressed) {
    m_reverse = keep ? troopListSortReverse : 0;
    m_pressed = column;
    for (int k = 0; k < kTroopListColumns; ++k) {
      m_pHeaders[k]->m_bLatched = k == column ? 1 : 0;
      InvalidateRect(m_pHeaders[k]->getHandle(), nullptr, FALSE);
    }
  } else {
    m_reverse = m_reverse ? 0 : 1;
  }
  // Only the order in m_rows changes. The list box items are placeholders, so repainting shows the
  // new order without refilling.
  buildTroopRows(m_document, m_side, column, m_reverse != 0, m_rows);
  InvalidateRect(m_pList->getHandle(), nullptr, FALSE);
  UpdateWindow(m_pList->getHandle());
  SetFocus(m_pList->getHandle());
  troopListSortReverse = m_reverse;
}

int KRVMECTroopListWindow::selectedTroop() const {
  if (m_side < 0) return -1;
  const LRESULT row = SendMessageA(m_pList->getHandle(), LB_GETCURSEL, 0, 0);
  if (row == LB_ERR || row < 0 || row >= static_cast<LRESULT>(m_rows.size())) return -1;
  // The document is asked again at each call, so a troop deleted since the rows were built already
  // counts as gone.
  return isTroopRowInUse(m_document, m_rows[row]) ? troopRowSlot(m_rows[row]) : -1;
}

void KRVMECTroopListWindow::updateButtons() {
  EnableWindow(control(kDeleteAll), m_side >= 0 && m_document.countPlacedTroops(m_side) > 0);
  const BOOL troop = selectedTroop() >= 0;
  for (UINT id : {kDetails, kProperties, kShow, kDissolve}) EnableWindow(control(id), troop);
}

// Places the controls for a client area of the given size, keeping their own sizes. At a width of
// 312 the four bottom buttons start at 120, 168, 216 and 264 and end at the edge, clear of the
// 102-pixel count text on the left.
void KRVMECTroopListWindow::layOut(int width, int height) {
  auto place = [&](UINT id, int x, int y) { SetWindowPos(control(id), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER); };
  SetWindowPos(m_pList->getHandle(), nullptr, 0, 0, width, std::max(height - kChrome, 0), SWP_NOMOVE | SWP_NOZORDER);
  place(kDissolve, width - 192, height - 16);
  place(kDetails, width - 144, height - 16);
  place(kProperties, width - 96, height - 16);
  place(kShow, width - 48, height - 16);
  place(kCount, 0, height - 16);
  place(kDeleteAll, width - 116, 0);
  place(kOptions, width - 16, 0);
}

void KRVMECTroopListWindow::layOutHeaders() {
  int x = 0;
  for (int k = 0; k < kTroopListColumns; ++k) {
    HWND h = m_pHeaders[k]->getHandle();
    if (m_document.troopListOption & (1 << k)) {
      SetWindowPos(h, nullptr, x, 24, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      ShowWindow(h, SW_SHOW);
      InvalidateRect(h, nullptr, FALSE);
      x += kTroopListColumnWidths[k];
    } else {
      ShowWindow(h, SW_HIDE);
    }
  }
  // The width follows the columns; the right edge, the top and the height stay.
  RECT window;
  GetWindowRect(m_hWnd, &window);
  // GetWindowRect gives screen coordinates, but a child window is positioned in its parent's
  // client area, so the top right corner is converted first.
  POINT corner{window.right, window.top};
  ScreenToClient(GetParent(m_hWnd), &corner);
  // WM_GETMINMAXINFO uses the same sum for its fixed width, so the two must stay equal. With
  // columns totalling 200, the minimum of 294 applies and gives 312 plus the frame.
  const int width = m_frameWidth + std::max(visibleWidth(), kMinimumWidth) + 18;
  SetWindowPos(m_hWnd, nullptr, corner.x - width, corner.y, width, window.bottom - window.top, SWP_NOZORDER);
}

// Marks every hex for redrawing before the map window is told to refresh. Either the mask or the
// map window may be absent, and that part is then skipped.
void KRVMECTroopListWindow::afterTroopsChanged() {
  if (KRVCHexMask* mask = m_document.getRedrawMask()) mask->setAll();
  if (HWND map = m_host.getChildHandle(KRVMECChild::Map)) PostMessageA(map, WM_ED_CHILD_REFRESH, 0, 0);
}

// Deletes the selected troop after a confirmation; any answer but Yes leaves everything as it was.
void KRVMECTroopListWindow::dissolve() {
  const int slot = selectedTroop();
  if (slot < 0) return;
  if (MessageBoxA(m_pList->getHandle(), "部隊を解散します。\nよろしいですか？", "解散確認", MB_YESNO) != IDYES) return;
  EnableWindow(control(kDissolve), FALSE);
  EnableWindow(control(kProperties), FALSE);
  const KRVCTroop& t = m_document.troop(m_side, slot);
  // The reference points into the document, so the position is copied before deleteTroop changes
  // the slot; postToolCoords needs it afterwards.
  const int col = t.m_col, row = t.m_row;
  // One undo step: the troop and whatever it carries.
  m_document.clearHistory();
  m_document.deleteTroop(m_side, slot, true, false);
  // The row is still selected but its slot is now empty, so this leaves the four troop buttons
  // disabled.
  updateButtons();
  afterTroopsChanged();
  m_host.postToolCoords(col, row);
  m_host.refreshTroopList();
}

void KRVMECTroopListWindow::deleteAll() {
  if (m_side < 0) return;
  if (MessageBoxA(m_hWnd, "現在の陣営の部隊をすべて削除しますか？", "確認", MB_YESNO) != IDYES) return;
  m_document.deleteAllTroops(m_side);
  // Rebuilding the rows also clears the selection and renews the count text.
  showSide(m_side);
  updateButtons();
  afterTroopsChanged();
}

int KRVMECTroopListWindow::onCommand(qkCMessage& msg, UINT id, UINT code) {
  if (id == kListId) {
    if (code == LBN_SELCHANGE && m_side >= 0) updateButtons();
    // A double click continues as the show button and blinks the troop on the map. The list's
    // other notifications end here.
    if (code == LBN_DBLCLK) id = kShow;
    else return 1;
  }
  if (id >= kFirstHeader && id < kFirstHeader + kTroopListColumns) {
    sortBy(static_cast<int>(id - kFirstHeader), false);
    return 1;
  }
  const int slot = selectedTroop();
  switch (id) {
    case kDetails:
      if (slot >= 0) m_host.runTroopInfoDialog(m_hWnd, m_side, slot);
      return 1;
    case kProperties:
      if (slot >= 0) {
        RECT client;
        GetClientRect(m_hWnd, &client);
        KRVMECTroopPropertyDialog dialog(this, m_document, m_side, slot, client.right / 2, client.bottom / 2);
        dialog.create();
        if (dialog.getResult() == 1) {
          // The rows take their text from the document when drawn, so a repaint is enough to show
          // what the dialog changed.
          InvalidateRect(m_pList->getHandle(), nullptr, FALSE);
          UpdateWindow(m_pList->getHandle());
          SetFocus(m_pList->getHandle());
        }
      }
      return 1;
    case kShow:
      if (slot >= 0) m_host.blinkTroop(m_side, slot);
      return 1;
    case kDissolve: dissolve(); return 1;
    case kDeleteAll: deleteAll(); return 1;
    case kSides:
      if (code == CBN_SELCHANGE) {
        const LRESULT row = SendMessageA(m_hSides, CB_GETCURSEL, 0, 0);
        if (row != CB_ERR) showSide(static_cast<int>(SendMessageA(m_hSides, CB_GETITEMDATA, static_cast<WPARAM>(row), 0)));
        updateButtons();
      }
      return 1;
    case kOptions:
      SetFocus(control(kShow));
      // The toggle is only posted, so the visibility read here is the one before it. A visible
      // option window is about to close, hence \">>\".
      SetWindowTextA(control(kOptions), m_host.isTroopListOptionVisible() ? ">>" : "<<");
      PostMessageA(m_host.getMainHandle(), WM_ED_MAIN_TOGGLE_TROOPLISTOPTION, 0, 0);
      return 1;
    case IDOK:
    case IDCANCEL: return 1;
    default: return 0;
  }
}

// Handles messages in two stages: those in the first switch also work before the list exists,
// those in the second need it.
int KRVMECTroopListWindow::onMessage(qkCMessage& msg) {
  const int cyBorder = GetSystemMetrics(SM_CYBORDER);
  auto toTop = [&] { SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE); };
  auto askToClose = [&] { PostMessageA(m_host.getMainHandle(), WM_ED_MAIN_CLOSE_TROOPLIST, 1, 0); };
  switch (msg.message) {
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(msg.lParam);
      const int width = m_frameWidth + std::max(visibleWidth(), kMinimumWidth) + 18;
      const int base = m_frameHeight + 2 * cyBorder + kChrome;
      // Equal minimum and maximum widths leave only the height to the user, from no row up to
      // rowLimit rows.
      info->ptMaxSize.x = info->ptMinTrackSize.x = info->ptMaxTrackSize.x = width;
      info->ptMaxSize.y = info->ptMaxTrackSize.y = base + kRowHeight * rowLimit();
      info->ptMinTrackSize.y = base;
      return 1;
    }
    case WM_SIZING: {
      auto* r = reinterpret_cast<RECT*>(msg.lParam);
      const int base = m_frameHeight + 2 * cyBorder + kChrome;
      // Rounds the height down to whole rows: 100 pixels above the base make 5 rows, so 90 pixels.
      // The edge opposite the dragged one stays in place, so a drag at the top moves the top.
      const int rows = std::max((r->bottom - r->top - base) / kRowHeight, 0);
      const int height = base + kRowHeight * rows;
      if (msg.wParam == WMSZ_TOP || msg.wParam == WMSZ_TOPLEFT || msg.wParam == WMSZ_TOPRIGHT) r->top = r->bottom - height;
      else r->bottom = r->top + height;
      return 1;
    }
    case WM_SIZE:
      if (m_pList) layOut(LOWORD(msg.lParam), HIWORD(msg.lParam));
      m_host.placeTroopListOption();
      return 0;
    case WM_MOVE: m_host.placeTroopListOption(); return 0;
    case WM_WINDOWPOSCHANGED: {
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(msg.lParam);
      // HWND_TOP is a null handle, so this catches the window being raised, and the option window
      // is placed anew beside that change. Calls that pass SWP_NOZORDER also carry a null handle
      // and are filtered out by the flag.
      if (pos && !(pos->flags & SWP_NOZORDER) && pos->hwndInsertAfter == nullptr) m_host.placeTroopListOption();
      return 0;
    }
    case WM_LBUTTONDOWN: toTop(); return 1;
    case WM_RBUTTONDOWN:
    // The window does not destroy itself; it posts a request, and the main window acts on it
    // later.
    case WM_CLOSE: askToClose(); return 1;
    case WM_PARENTNOTIFY:
      // Clicks on the child controls do not arrive as this window's own button messages. The
      // parent notification lets them raise the window or ask to close it as well.
      if (LOWORD(msg.wParam) == WM_RBUTTONDOWN) askToClose();
      else if (LOWORD(msg.wParam) == WM_LBUTTONDOWN) toTop();
      return 1;
    // The static texts show the window's own background; a hollow brush would leave whatever stood
    // behind them, as the window clips its children out of its own painting.
    case WM_CTLCOLORSTATIC:
      SetBkMode(reinterpret_cast<HDC>(msg.wParam), TRANSPARENT);
      msg.result = reinterpret_cast<LRESULT>(GetStockObject(LTGRAY_BRUSH));
      return 1;
    case WM_MOVING:
      clampMovingRect(*reinterpret_cast<RECT*>(msg.lParam));
      keepCaptionInParent(m_hWnd, *reinterpret_cast<RECT*>(msg.lParam));
      return 0;
    // The placement is saved under the same key that createChildren reads it from.
    case WM_DESTROY: savePlacement(kClassName); return 0;
    default: break;
  }
  if (!m_pList) return 0;
  auto repaint = [&] {
    InvalidateRect(m_pList->getHandle(), nullptr, FALSE);
    UpdateWindow(m_pList->getHandle());
  };
  switch (msg.message) {
    case WM_ED_CHILD_REFRESH:
      updateCountText();
      repaint();
      SetFocus(m_pList->getHandle());
      updateButtons();
      return 1;
    case WM_ED_TROOPLIST_NEW_MAP:
      SendMessageA(m_hSides, CB_SETCURSEL, 0, 0);
      showSide(0);
      updateButtons();
      return 1;
    case WM_ED_TROOPLIST_SET_SIDE:
      // Any number outside 0 to 7 becomes -1, which shows an empty list.
      showSide(static_cast<int>(msg.wParam) >= 0 && static_cast<int>(msg.wParam) < 8 ? static_cast<int>(msg.wParam) : -1);
      updateButtons();
      return 1;
    case WM_ED_TROOPLIST_REPAINT: repaint(); return 1;
    case WM_ED_TROOPLIST_REBUILD: {
      const LRESULT selected = SendMessageA(m_pList->getHandle(), LB_GETCURSEL, 0, 0);
      showSide(m_side);
      // The selection returns by position, not by troop, so after a change in order the same row
      // may hold another troop. A position past the new end selects nothing.
      if (selected != LB_ERR) SendMessageA(m_pList->getHandle(), LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
      updateButtons();
      return 1;
    }
    case WM_ED_TROOPLIST_PICK_STATE:
      // While the flag is set, the three buttons that change troops are disabled; details and show
      // keep their state. Once it is cleared, the selection decides again.
      if (m_document.pickFlag) {
        for (UINT id : {kProperties, kDissolve, kDeleteAll}) EnableWindow(control(id), FALSE);
      } else {
        updateButtons();
      }
      return 1;
    case WM_ED_TROOPLIST_COLUMNS_CHANGED:
      layOutHeaders();
      repaint();
      return 1;
    default: return 0;
  }
}
