/*
 * Shows the map's label slots as a table that can be sorted by six column headers, and blinks a
 * label's hex on a double click. The list box items carry no text of their own: m_rows maps each
 * row to a slot, drawItem reads the label from the document when the row is painted, and sorting
 * rearranges m_rows only. A header click runs through onCommand to sortRows, which orders the rows
 * with labelComesBefore and repaints. Column and direction are kept in two globals, from which the
 * next window opened takes up its order.
 */
#include "editor/windows/tools/first_placement.h"
#include "editor/windows/tools/label_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "editor/document/document.h"
#include "editor/document/messages.h"
#include "editor/windows/tools/sizing_messages.h"
#include "editor/windows/tools/editor_pictures.h"
#include "framework/base/ini_key.h"
#include "framework/gdi/dc.h"
#include "platform/win32.h"
#include "windows/common/moving_rect.h"
#include "world/data/names.h"

// Index into kHeaders, not a command id; sortRows stores it and createAndShow adds kFirstHeader
// again.
int labelListSortColumn = 0;
std::uint8_t labelListSortDescending = 0;

namespace {

constexpr const char* kClassName = "KRVMEC_LABELLISTWINDOW_CNAME";
constexpr UINT kListId = 1000;

// The label's text, which a map file need not end inside its field.
std::string labelText(const KRVCMapLabel& label) {
  return std::string(label.m_text, strnlen(label.m_text, sizeof label.m_text));
}

// The hex a label names, or null when a damaged map puts it off the map.
const KRVCMapHex* labelHex(const KRVMECDocument& document, const KRVCMapLabel& label) {
  return document.isOnMap(label.m_col, label.m_row) ? &document.hex(label.m_col, label.m_row) : nullptr;
}

// Owners 1 to 8 sort by number; a hex without an owner, or a label off the map, ranks 9 and so
// comes behind them.
int ownerRank(const KRVMECDocument& document, const KRVCMapLabel& label) {
  const KRVCMapHex* hex = labelHex(document, label);
  const int owner = hex ? hex->owner : 0;
  return owner == 0 ? 9 : owner;
}

struct Header {
  const char* sheet;
  int x, width, column;
};
// The place in this table gives the button's id, kFirstHeader plus the index. Each x is the sum of
// the widths before it (32 + 90 = 122, 122 + 230 = 352), and drawItem repeats these edges as plain
// numbers, so both must change together.
constexpr Header kHeaders[6] = {
    {"btn32x20.bmp", 0, 32, 3},    {"btn90x20.bmp", 32, 90, 0},   {"btn230x20.bmp", 122, 230, 0},
    {"btn55x20.bmp", 352, 55, 0},  {"btn55x20.bmp", 407, 55, 1},  {"btn70x20.bmp", 462, 70, 0},
};

}  // namespace

// The ascending order for std::sort, which needs a strict comparison: a slot must never come
// before itself. Except under header 1001, which is plain slot order, used slots come before free
// ones, and free ones keep slot order among themselves.
bool labelComesBefore(const KRVMECDocument& document, int header, int a, int b) {
  if (header == 1001) return a < b;
  const bool usedA = document.isLabelInUse(a), usedB = document.isLabelInUse(b);
  if (usedA != usedB) return usedA;
  if (!usedA) return a < b;
  const KRVCMapLabel& la = document.label(a);
  const KRVCMapLabel& lb = document.label(b);
  switch (header) {
    case 1002: {
      const KRVCMapHex* ha = labelHex(document, la);
      const KRVCMapHex* hb = labelHex(document, lb);
      return (ha ? ha->land : 0) < (hb ? hb->land : 0);
    }
    // Compares bytes, not the reading order of the language.
    case 1003: return std::strcmp(labelText(la).c_str(), labelText(lb).c_str()) < 0;
    case 1004: {
      const int ra = ownerRank(document, la), rb = ownerRank(document, lb);
      return ra != rb ? ra < rb : a < b;
    }
    case 1005:
      if (la.m_col != lb.m_col) return la.m_col < lb.m_col;
      return la.m_row != lb.m_row ? la.m_row < lb.m_row : a < b;
    // The larger kind comes first here, against the direction of the other columns.
    default: return la.m_kind != lb.m_kind ? la.m_kind > lb.m_kind : a < b;
  }
}

// The window builds the box while its row list is still empty, then fills and sorts that list.
// drawItem can follow this only if the member refers to the list instead of holding a copy.
KRVMECLabelListBox::KRVMECLabelListBox(qkCWindow* parent, UINT id, KRVMECDocument& document, const std::vector<int>& rows)
    : KRVMECDocumentListBox(parent, id, document), m_rows(rows) {
  m_dwStyle &= ~WS_BORDER;
}

void KRVMECLabelListBox::drawItem(DRAWITEMSTRUCT* item) {
  // Windows sends item -1 for a list box without items, for instance when it takes the focus.
  if (static_cast<int>(item->itemID) < 0 || item->itemID >= m_rows.size()) return;
  const int slot = m_rows[item->itemID];
  const KRVCMapLabel& label = m_document.label(slot);
  const bool used = m_document.isLabelInUse(slot);
  const KRVCMapHex* hex = labelHex(m_document, label);
  HDC dc = item->hDC;
  const RECT r = item->rcItem;
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HGDIOBJ previousFont = SelectObject(dc, editorFont(KRVMECFont::Regular14));
  const COLORREF previousColour = SetTextColor(dc, PALETTERGB(0, 0, 0));
  const int previousMode = SetBkMode(dc, TRANSPARENT);
  auto column = [&](int from, int to, bool centred, const std::string& text) {
    RECT box{r.left + from, r.top + 2, r.left + to, r.top + 16};
    DrawTextA(dc, text.c_str(), -1, &box, DT_SINGLELINE | DT_NOPREFIX | (centred ? DT_CENTER : 0));
  };
  char number[16];
  std::snprintf(number, sizeof number, "%3d", slot + 1);
  column(0, 32, true, number);
  if (used) {
    column(35, 122, false, hex ? m_document.land(hex->land).name : "");
    column(125, 352, false, labelText(label));
    column(352, 407, true, hex && hex->owner >= 1 && hex->owner <= 8 ? getCountryColorName(hex->owner - 1) : "");
    char position[16];
    std::snprintf(position, sizeof position, "%3d,%3d", label.m_col, label.m_row);
    column(407, 462, true, position);
    column(462, 532, true, label.m_kind == KRVCMapLabel::VictoryCondition ? "勝敗条件" : "");
  } else {
    column(35, 122, false, "------------");
    column(125, 352, false, "--------------------------------");
    column(352, 407, true, "-------");
    column(407, 462, true, "-------");
    column(462, 532, true, "---------");
  }
  // Each line stands on the last pixel of its column, one left of the next header's x: 31 before
  // 32, 121 before 122.
  HGDIOBJ previousPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  for (int x : {31, 121, 351, 406, 461}) {
    MoveToEx(dc, r.left + x, r.top, nullptr);
    LineTo(dc, r.left + x, r.bottom);
  }
  SelectObject(dc, previousPen);
  // Comes after all drawing, so that text, background and lines turn over together.
  if (item->itemState & ODS_SELECTED) InvertRect(dc, &r);
  SetBkMode(dc, previousMode);
  SetTextColor(dc, previousColour);
  SelectObject(dc, previousFont);
}

KRVMECLabelListWindow::KRVMECLabelListWindow(KRVMECDocument& document, KRVMECToolHost& host)
    : qkCWindow(kClassName, qkCWindow::fromHandle(host.getMainHandle()), 0), m_document(document), m_host(host) {
  createAndShow();
}

KRVMECLabelListWindow::~KRVMECLabelListWindow() = default;

void KRVMECLabelListWindow::createAndShow() {
  // Owned by the main window rather than inside it, so that it opens and comes up over the terrain
  // and troop palettes, which float the same way, instead of always lying beneath them.
  if (!createToolFrame(*this, "ラベル一覧", WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME,
                       static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH))))
    return;
  // The frame size is kept because the size limits and snappedHeight work in outer sizes, while
  // rows and header are client sizes.
  const SIZE frame = getFrameSize();
  m_frameWidth = frame.cx;
  m_frameHeight = frame.cy;
  const int scrollWidth = GetSystemMetrics(SM_CXVSCROLL);
  const int defaultWidth = scrollWidth + m_frameWidth + kRowWidth, defaultHeight = m_frameHeight + 380;
  RECT at = readToolRect(kClassName, m_host, m_hWnd, KRVMECCorner::TopRight, defaultWidth, defaultHeight);
  // Never over the main window's caption or menu bar, also from a placement saved while the list
  // still stood inside the main window, in its client coordinates.
  POINT clientCorner{0, 0};
  ClientToScreen(m_host.getMainHandle(), &clientCorner);
  if (at.top < clientCorner.y) OffsetRect(&at, 0, clientCorner.y - at.top);
  moveInWorkArea(at.left, at.top, at.right - at.left, at.bottom - at.top, TRUE, 1);

  RECT client;
  GetClientRect(m_hWnd, &client);
  m_rows.clear();
  m_pList = new KRVMECLabelListBox(this, kListId, m_document, m_rows);
  m_pList->createInRect(0, kHeaderHeight, scrollWidth + kRowWidth, std::max<int>(client.bottom - kHeaderHeight, 0));
  SendMessageA(m_pList->getHandle(), LB_SETITEMHEIGHT, 0, kRowHeight);
  // One item per slot, used or free, so the item count and m_rows stay equal and the list is never
  // refilled.
  for (int slot = 0; slot < KRVMECDocument::kLabelSlots; ++slot) {
    SendMessageA(m_pList->getHandle(), LB_ADDSTRING, 0, slot);
    m_rows.push_back(slot);
  }
  for (int i = 0; i < 6; ++i)
    m_pHeaders[i] = new KRVMECHeaderButton(this, kHeaders[i].sheet, kHeaders[i].width, kHeaders[i].column, kFirstHeader + i,
                                           kHeaders[i].x, 0);
  // Needs the list and all six headers, since sortRows repaints them. The clamp keeps the stored
  // column inside kHeaders.
  sortRows(kFirstHeader + std::clamp(labelListSortColumn, 0, 5), false, true);
  ShowWindow(m_hWnd, SW_SHOW);
  SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
  UpdateWindow(m_hWnd);
}

// Always sorts ascending first, then reverses if needed. A click on a new header gives ascending,
// a second click descending, a third ascending again, as m_descending is then 1. At creation a
// stored descending order is restored by acting as if the header were clicked a second time.
void KRVMECLabelListWindow::sortRows(int header, bool wasLatched, bool fromCreation) {
  std::sort(m_rows.begin(), m_rows.end(), [&](int a, int b) { return labelComesBefore(m_document, header, a, b); });
  labelListSortColumn = header - kFirstHeader;
  if (fromCreation && labelListSortDescending == 1) {
    wasLatched = true;
    m_descending = 0;
  }
  if (wasLatched && m_descending == 0) {
    // Only the labelled rows turn round; the free slots stay behind them in slot order.
    auto firstFree = std::find_if(m_rows.begin(), m_rows.end(), [&](int s) { return !m_document.isLabelInUse(s); });
    std::reverse(m_rows.begin(), firstFree);
    m_descending = 1;
  } else {
    m_descending = 0;
  }
  // After a repeated click the right header is already latched, so the six are left alone.
  if (!wasLatched || fromCreation)
    for (int i = 0; i < 6; ++i) {
      m_pHeaders[i]->m_bLatched = kFirstHeader + i == header ? 1 : 0;
      InvalidateRect(m_pHeaders[i]->getHandle(), nullptr, FALSE);
      UpdateWindow(m_pHeaders[i]->getHandle());
    }
  InvalidateRect(m_pList->getHandle(), nullptr, FALSE);
  UpdateWindow(m_pList->getHandle());
  SetFocus(m_pList->getHandle());
  labelListSortDescending = m_descending;
}

// Rounds down to whole rows. If frame and header took 50 together and a row 16, a height of 100
// would give 3 rows and 98.
int KRVMECLabelListWindow::snappedHeight(int height) const {
  const int rows = (height - m_frameHeight - kHeaderHeight) / kRowHeight;
  return rows * kRowHeight + m_frameHeight + kHeaderHeight;
}

int KRVMECLabelListWindow::onCommand(qkCMessage& msg, UINT id, UINT code) {
  if (id >= kFirstHeader && id < kFirstHeader + 6) {
    KRVMECHeaderButton* b = m_pHeaders[id - kFirstHeader];
    // Must be read before the latch is set below, as it tells sortRows a repeated click from a
    // first one.
    const bool wasLatched = b->m_bLatched != 0;
    b->m_bLatched = 1;
    InvalidateRect(b->getHandle(), nullptr, FALSE);
    UpdateWindow(b->getHandle());
    sortRows(static_cast<int>(id), wasLatched, false);
    return 1;
  }
  if (id == kListId && code == LBN_DBLCLK) {
    const LRESULT row = SendMessageA(m_pList->getHandle(), LB_GETCURSEL, 0, 0);
    if (row == LB_ERR || row < 0 || row >= static_cast<LRESULT>(m_rows.size())) return 1;
    const int slot = m_rows[row];
    if (m_document.isLabelInUse(slot)) m_host.blinkCell(m_document.label(slot).m_col, m_document.label(slot).m_row);
    return 1;
  }
  return id == IDOK || id == IDCANCEL ? 1 : 0;
}

int KRVMECLabelListWindow::onMessage(qkCMessage& msg) {
  auto toTop = [&] { SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE); };
  auto askToClose = [&] { PostMessageA(m_host.getMainHandle(), WM_ED_MAIN_CLOSE_LABELLIST, 1, 0); };
  switch (msg.message) {
    case WM_DESTROY: savePlacement(kClassName); return 0;
    case WM_SIZE:
      // WM_SIZE also arrives while the window is created and placed, before the list exists.
      if (m_pList)
        SetWindowPos(m_pList->getHandle(), nullptr, 0, 0, GetSystemMetrics(SM_CXVSCROLL) + kRowWidth,
                     std::max<int>(HIWORD(msg.lParam) - kHeaderHeight, 0), SWP_NOMOVE | SWP_NOZORDER);
      return 0;
    case WM_CLOSE:
    case WM_RBUTTONDOWN: askToClose(); return 1;
    // Clicks on the list or the headers go to those child windows; this notice lets a right click
    // there close the window too, and a left click raise it.
    case WM_PARENTNOTIFY:
      if (LOWORD(msg.wParam) == WM_RBUTTONDOWN) askToClose();
      else if (LOWORD(msg.wParam) == WM_LBUTTONDOWN) toTop();
      return 1;
    case WM_LBUTTONDOWN: toTop(); return 1;
    // Least and greatest width are equal, so only the height can be dragged, down to the header
    // without rows.
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(msg.lParam);
      const int width = GetSystemMetrics(SM_CXVSCROLL) + m_frameWidth + kRowWidth;
      info->ptMaxSize.x = info->ptMinTrackSize.x = info->ptMaxTrackSize.x = width;
      info->ptMinTrackSize.y = m_frameHeight + kHeaderHeight;
      return 1;
    }
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN: msg.result = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH)); return 1;
    case WM_SIZING: {
      auto* r = reinterpret_cast<RECT*>(msg.lParam);
      const int height = snappedHeight(r->bottom - r->top);
      // The edge being dragged takes up the rounding, so the opposite edge stands still.
      if (msg.wParam == WMSZ_TOP || msg.wParam == WMSZ_TOPLEFT || msg.wParam == WMSZ_TOPRIGHT) r->top = r->bottom - height;
      else r->bottom = r->top + height;
      return 1;
    }
    case WM_MOVING: clampMovingRect(*reinterpret_cast<RECT*>(msg.lParam)); return 0;
    default: break;
  }
  // Repaints without sorting: an edited label keeps its row until a header is clicked.
  if (msg.message == WM_ED_CHILD_REFRESH && m_pList) {
    InvalidateRect(m_pList->getHandle(), nullptr, FALSE);
    UpdateWindow(m_pList->getHandle());
    SetFocus(m_pList->getHandle());
    return 1;
  }
  return 0;
}
