/*
 * Lists the weapons in an owner-drawn list box whose items carry nothing but a weapon index. The
 * shared weapon list state supplies the order, and the product type chosen in the combo box
 * decides which of those weapons get a row. Header clicks and filter choices are written back to
 * that state before the rows are refilled, so the detail windows see the same sequence. The frame
 * keeps a fixed width and only its height can be changed.
 */
#include "windows/weapons/weapon_list_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/base/ini_key.h"
#include "framework/control/skin/skin_button.h"
#include "platform/core/paint.h"
#include "platform/ui/desktop.h"
#include "windows/common/moving_rect.h"
#include "windows/common/picture_window.h"
#include "windows/common/text_cells.h"
#include "windows/common/window_context.h"
#include "world/data/names.h"
#include "windows/common/tool_frame.h"

namespace {

constexpr int kRowWidth = 408;
constexpr int kRowHeight = 18;
constexpr int kListTop = 48;
constexpr int kKeys = 4;

int readPlacement(const char* key, int fallback) {
  return qkCWindow::readPlacementValue(KRVC_WEAPONLIST_CLASS, key, fallback);
}

}  // namespace

// Without LBS_HASSTRINGS an owner-drawn list box stores the value passed to LB_ADDSTRING as item
// data, which is how rows hold weapon indexes. LBS_DISABLENOSCROLL keeps the scroll bar visible
// even for a short list, matching the width that listWidth reserves for it.
KRVCWeaponListBox::KRVCWeaponListBox(qkCWindow* parent, UINT id, qkCBitmap* background)
    : qkCControl(WC_LISTBOXA, parent, id,
                 WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | LBS_DISABLENOSCROLL | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT),
      m_pBackground(background) {}

void KRVCWeaponListBox::drawItem(DRAWITEMSTRUCT* item) {
  // An empty list box asks for item -1 to show its focus, and there is no weapon to draw for it.
  if (static_cast<int>(item->itemID) < 0) return;
  const auto& weapons = getWindowContext().weapons();
  if (item->itemData >= weapons.size()) return;
  const KRVCWeapon& weapon = weapons[item->itemData];
  HDC dc = item->hDC;
  int l = item->rcItem.left, t = item->rcItem.top;
  // The window's own grey first: a row picture missing from the sheet must not leave black text on black.
  FillRect(dc, &item->rcItem, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
  if (m_pBackground) copyPiece(dc, m_pBackground->getHandle(), 0, 48, kRowWidth, kRowHeight, l, t);
  getWindowContext().categorySheet().copyPiece(dc, weapon.getIconCode(weapons) * 16, 0, 16, 16, l + 2, t + 1);
  HGDIOBJ oldFont = SelectObject(dc, getWindowContext().font12());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, KRVC_KEY_BLACK);
  char text[24];
  drawCellText(dc, getUnitClassName(weapon.unitClass), l + 20, t + 3, l + 116, t + 15);
  drawCellText(dc, weapon.name, l + 124, t + 3, l + 316, t + 15);
  std::snprintf(text, sizeof text, "%2d", weapon.unitsPerTroop);
  drawCellText(dc, text, l + 334, t + 3, l + 346, t + 15);
  // The price is held in tens: 250 is shown as 2500, right-aligned in six places.
  std::snprintf(text, sizeof text, "%6d", weapon.price * 10);
  drawCellText(dc, text, l + 366, t + 3, l + 402, t + 15);
  SelectObject(dc, oldFont);
  // Inverting comes last so that the background, icon and text of a selected row all flip
  // together.
  if (item->itemState & ODS_SELECTED) InvertRect(dc, &item->rcItem);
}

// Filter and direction start from the shared state, so a reopened window continues where the lists
// stood. The picture is loaded before the list box, which keeps a plain pointer to it, and the
// frame is measured before the placement defaults that need its size.
KRVCWeaponListWindow::KRVCWeaponListWindow(qkCWindow* mainWindow)
    : qkCWindow(KRVC_WEAPONLIST_CLASS, mainWindow, 0), m_filter(getWindowContext().weaponList().filter),
      m_descending(getWindowContext().weaponList().descending) {
  m_pListBitmap = loadWindowPicture("list_weap.bmp");
  if (!createToolFrame(*this, "兵器一覧", (mainWindow ? WS_CHILD : WS_POPUP) | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                       static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH))))
    return;
  const SIZE frame = getFrameSize();
  m_frameWidth = frame.cx;
  m_frameHeight = frame.cy;
  int left = readPlacement("WindowPosLeft", 0), top = readPlacement("WindowPosTop", 0);
  int right = readPlacement("WindowPosRight", left + listWidth() + m_frameWidth);
  // The default leaves a client height of 408: 48 above the list and 20 rows of 18.
  int bottom = readPlacement("WindowPosBottom", top + m_frameHeight + kRowWidth);
  moveInWorkArea(left, top, right - left, bottom - top, FALSE, 1);
  RECT client;
  GetClientRect(m_hWnd, &client);

  auto* filter = new qkCComboBox(this, kFilter, CBS_DROPDOWNLIST | CBS_HASSTRINGS | WS_VSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE);
  // For a drop-down combo box the height of 128 includes the opened list, not just the closed
  // field.
  filter->createInRect(0, 0, 106, 128);
  SendMessageA(filter->getHandle(), WM_SETFONT, reinterpret_cast<WPARAM>(getWindowContext().font12()), 0);
  fillFilterBox();

  auto* list = new KRVCWeaponListBox(this, kList, m_pListBitmap.get());
  list->createInRect(0, kListTop, listWidth(), client.bottom - kListTop);
  SendMessageA(list->getHandle(), LB_SETITEMHEIGHT, 0, kRowHeight);

  static constexpr int kHeaderX[kKeys] = {0, 120, 320, 360};
  int key = getWindowContext().weaponList().key;
  for (int k = 0; k < kKeys; ++k) {
    auto* header = new qkCSkinWeaponListButton(this, k, static_cast<UINT>(kHeader0 + k), kHeaderX[k], 24);
    header->m_bLatchEnabled = 0;  // the latch follows the sort key
    header->m_bLatched = k == key ? 1 : 0;
  }
  fillList();
}

KRVCWeaponListWindow::~KRVCWeaponListWindow() = default;

int KRVCWeaponListWindow::listWidth() const { return GetSystemMetrics(SM_CXVSCROLL) + kRowWidth; }

// Each entry's data is 0 for all weapons or the product id plus 1, so id 4 is stored as 5. The
// entry matching m_filter is selected as it is added. Types without a name are skipped, so the
// chosen one may be absent; the filter is then reset, and since CB_SETCURSEL sends no
// notification, the caller must refill the list.
void KRVCWeaponListWindow::fillFilterBox() {
  HWND box = GetDlgItem(m_hWnd, kFilter);
  SendMessageA(box, CB_RESETCONTENT, 0, 0);
  auto add = [&](const char* text, int data) {
    LRESULT at = SendMessageA(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SendMessageA(box, CB_SETITEMDATA, static_cast<WPARAM>(at), data);
    if (data == m_filter) SendMessageA(box, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
  };
  add("全兵器", 0);
  KRVCProductLibrary& products = getWindowContext().products();
  auto addNamed = [&](int id) {
    const KRVCProductType& type = products.getProductType(id);
    // One zeroed byte more than the copy, so a name that fills its whole field still ends in a
    // terminator.
    char name[KRVC_PRODUCT_NAME_SIZE + 1] = {};
    std::memcpy(name, type.name, KRVC_PRODUCT_NAME_SIZE);
    if (name[0] != '\0') add(name, id + 1);
  };
  for (int id = 0; id < static_cast<int>(products.builtIn().size()); ++id) addNamed(id);
  for (int slot = 0; slot < KRVC_USER_PRODUCT_SLOTS; ++slot) addNamed(KRVC_USER_PRODUCT_ID_BASE + slot);
  if (SendMessageA(box, CB_GETCURSEL, 0, 0) < 0) {
    // The chosen type lost its name: back to every weapon.
    m_filter = 0;
    getWindowContext().weaponList().filter = 0;
    SendMessageA(box, CB_SETCURSEL, 0, 0);
  }
}

// Reuses the rows already there instead of emptying the list. With 10 rows and 7 matching weapons,
// rows 0 to 6 get new data and rows 9, 8 and 7 are deleted. Changing item data does not repaint a
// row, hence the invalidation. Focus moves to the list after each fill.
void KRVCWeaponListWindow::fillList() {
  KRVCWindowContext& context = getWindowContext();
  const KRVCProductType* type = context.filterType(m_filter);
  HWND list = GetDlgItem(m_hWnd, kList);
  int row = 0;
  int rows = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
  for (int w : context.weaponList().displayOrder()) {
    if (type && !type->hasWeapon(w)) continue;
    if (row < rows)
      SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(row), w);
    else
      SendMessageA(list, LB_ADDSTRING, 0, w);
    ++row;
  }
  // Deleting from the end keeps the indexes of the rows still to be removed valid.
  for (int extra = rows - 1; extra >= row; --extra) SendMessageA(list, LB_DELETESTRING, static_cast<WPARAM>(extra), 0);
  InvalidateRect(list, nullptr, TRUE);
  UpdateWindow(list);
  SetFocus(list);
}

// A click on the header of the current key flips the direction; another key starts ascending. The
// clicked header's latch must be read before the loop moves it, since it tells which key was
// current.
void KRVCWeaponListWindow::sortBy(int key) {
  KRVCWindowContext& context = getWindowContext();
  auto* clicked = dynamic_cast<qkCSkinButton*>(fromHandle(GetDlgItem(m_hWnd, kHeader0 + key)));
  if (clicked && clicked->m_bLatched) {
    m_descending = m_descending ? 0 : 1;
  } else {
    m_descending = 0;
  }
  for (int k = 0; k < kKeys; ++k) {
    if (auto* header = dynamic_cast<qkCSkinButton*>(fromHandle(GetDlgItem(m_hWnd, kHeader0 + k)))) {
      header->m_bLatched = k == key ? 1 : 0;
      InvalidateRect(header->getHandle(), nullptr, FALSE);
    }
  }
  context.weaponList().setOrder(context.weapons(), key, m_descending);
  fillList();
}

// The filter box goes first because it may reset m_filter, which fillList reads.
void KRVCWeaponListWindow::refresh() {
  fillFilterBox();
  fillList();
}

int KRVCWeaponListWindow::onCommand(qkCMessage& msg, UINT id, UINT code) {
  if (id >= kHeader0 && id < kHeader0 + kKeys) {
    sortBy(static_cast<int>(id - kHeader0));
    return 1;
  }
  switch (id) {
    case kFilter:
      if (code == CBN_SELCHANGE) {
        LRESULT at = SendDlgItemMessageA(m_hWnd, kFilter, CB_GETCURSEL, 0, 0);
        if (at >= 0) {
          // The entry's data is read rather than its position, because skipped unnamed types make
          // the two differ.
          m_filter = static_cast<int>(SendDlgItemMessageA(m_hWnd, kFilter, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
          getWindowContext().weaponList().filter = m_filter;
          fillList();
        }
      }
      return 1;
    case kList:
      if (code == LBN_DBLCLK) {
        HWND list = GetDlgItem(m_hWnd, kList);
        LRESULT at = SendMessageA(list, LB_GETCURSEL, 0, 0);
        if (at >= 0) getWindowContext().openWeaponInfo(static_cast<int>(SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(at), 0)));
      }
      return 1;
    case IDOK:
    case IDCANCEL: return 1;
  }
  return 0;
}

int KRVCWeaponListWindow::onMessage(qkCMessage& msg) {
  switch (msg.message) {
    // A dragged window stays within reach.
    case WM_MOVING: clampMovingRect(*reinterpret_cast<RECT*>(msg.lParam)); break;
    case WM_CLOSE:
    case WM_RBUTTONDOWN: getWindowContext().closeWeaponList(); return 1;
    // Clicks on child controls go to the child, and the parent learns of them here, so a right
    // click still closes the window and a left click still raises it.
    case WM_PARENTNOTIFY:
      if (LOWORD(msg.wParam) == WM_RBUTTONDOWN) {
        getWindowContext().closeWeaponList();
        return 1;
      }
      if (LOWORD(msg.wParam) == WM_LBUTTONDOWN) SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
      break;
    case WM_LBUTTONDOWN: SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); break;
    // Selects the row under the pointer. The message carries screen coordinates while
    // LB_ITEMFROMPOINT wants the list's own, and a nonzero high word in its answer means the point
    // lies outside the list.
    case WM_CONTEXTMENU: {
      HWND list = GetDlgItem(m_hWnd, kList);
      if (reinterpret_cast<HWND>(msg.wParam) != list) break;
      POINT at{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
      ScreenToClient(list, &at);
      LRESULT hit = SendMessageA(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(at.x, at.y));
      if (HIWORD(hit) == 0) SendMessageA(list, LB_SETCURSEL, LOWORD(hit), 0);
      return 1;
    }
    case WM_SIZE:
      // The list does not exist yet when the constructor first sizes the window. A client height
      // of 408 gives it 360, and heights below 48 give 0.
      if (HWND list = GetDlgItem(m_hWnd, kList)) MoveWindow(list, 0, kListTop, listWidth(), std::max(0, HIWORD(msg.lParam) - kListTop), TRUE);
      break;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(msg.lParam);
      int width = listWidth() + m_frameWidth;
      info->ptMaxSize.x = width;
      // Equal minimum and maximum widths stop the user from resizing sideways.
      info->ptMinTrackSize.x = info->ptMaxTrackSize.x = width;
      info->ptMinTrackSize.y = m_frameHeight + kListTop;
      return 1;
    }
    case WM_SIZING:
      snapSizingToRows(*reinterpret_cast<RECT*>(msg.lParam), msg.wParam, m_frameHeight + kListTop, kRowHeight);
      msg.result = TRUE;
      return 1;
    case WM_CTLCOLORLISTBOX: {
      HWND list = GetDlgItem(m_hWnd, kList);
      if (reinterpret_cast<HWND>(msg.lParam) != list) break;
      RECT client;
      GetClientRect(list, &client);
      // When the rows fill the client area, the null brush avoids erasing what they will paint
      // over, which reduces flicker. At 360 pixels that takes 20 items; with 19 the default brush
      // must still clear the space below.
      if (SendMessageA(list, LB_GETCOUNT, 0, 0) < client.bottom / kRowHeight) break;
      msg.result = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
      return 1;
    }
    case WM_CTLCOLORSTATIC: msg.result = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH)); return 1;
    case WM_DESTROY: savePlacement(KRVC_WEAPONLIST_CLASS); break;
  }
  return qkCWindow::onMessage(msg);
}
