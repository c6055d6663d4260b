/*
 * Shows the world's event log for one day in a list, with a day box and a button for the filter
 * panel. Construction restores the saved placement and column widths, creates the controls and
 * fills the list before the window appears. refresh appends rows for new events, or starts over
 * when the viewer, the filter or the day changes. A row stores just its index in the log; the list
 * view and getRowText fetch the event by that index whenever they need it. Closing and toggling
 * the panel are requests to the main window.
 */
#include "windows/common/floating_windows.h"
#include "windows/history/history_window.h"

#include <cstdio>
#include <string>

#include "framework/control/control.h"
#include "framework/gdi/font.h"
#include "platform/controls/controls.h"
#include "platform/core/paint.h"
#include "platform/ui/desktop.h"
#include "platform/ui/window_manager.h"
#include "windows/common/window_context.h"
#include "windows/history/history_list_view.h"
#include "windows/history/history_texts.h"
#include "world/data/environment.h"
#include "world/model/game.h"
#include "windows/common/tool_frame.h"

namespace {

constexpr int kMinutesPerDay = 1440;
constexpr int kBarHeight = 20;
// The column widths the player last left, with their first-run defaults.
struct ColumnSetting {
  const char* key;
  int defaultWidth;
};
// In column order, because the index is also the list's column number when widths are read and
// saved.
constexpr ColumnSetting kColumnSettings[4] = {
    {"HistoryWinTimeWidth", 54}, {"HistoryWinPosWidth", 54}, {"HistoryWinActionWidth", 240}, {"HistoryWinResultWidth", 180}};

}  // namespace

KRVCHistoryWindow::KRVCHistoryWindow(qkCWindow* mainWindow, KRVCGame& world) : qkCWindow(kClassName, mainWindow, 0), m_world(world) {
  // Counted from 0: clock 1500 is day 1, shown as the second day. Set before createChildren, which
  // selects this day in the box.
  m_day = world.getGameStatus().m_clock / kMinutesPerDay;
  createChildren();
}

void KRVCHistoryWindow::createChildren() {
  if (!createToolFrame(*this, "履歴", WS_CHILD | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                       nullptr))
    return;
  const SIZE frame = getFrameSize();
  m_frameHeight = frame.cy;
  const int left = readPlacementValue(kClassName, "WindowPosLeft", 0);
  const int top = readPlacementValue(kClassName, "WindowPosTop", 0);
  // The default right edge builds on the left one just read, so a window with a saved left edge
  // alone still gets a full width.
  const int right = readPlacementValue(kClassName, "WindowPosRight", left + GetSystemMetrics(SM_CXVSCROLL) + frame.cx + 548);
  const int bottom = readPlacementValue(kClassName, "WindowPosBottom", top + m_frameHeight + 378);
  // Placed before the client area is measured, so the controls are created at the size the window
  // ends up with.
  moveInWorkArea(left, top, right - left, bottom - top, FALSE, 1);
  RECT client;
  GetClientRect(m_hWnd, &client);
  HFONT font = getWindowContext().font12();
  auto* bar = new qkCStatic(this, kBar);
  bar->createInRectWithText("", 0, 0, client.right, kBarHeight);
  auto* button = new qkCButton(this, kOptionButton, BS_PUSHBUTTON | WS_TABSTOP);
  button->createInRectWithText(">>", client.right - 16, 0, 16, 16);
  SendMessageA(button->getHandle(), WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  EnableWindow(button->getHandle(), getWindowContext().hasHistoryOption() ? TRUE : FALSE);
  auto* days = new qkCComboBox(this, kDayBox, CBS_DROPDOWNLIST | CBS_HASSTRINGS | WS_BORDER | WS_VSCROLL | WS_TABSTOP);
  days->createInRectWithText("", 0, 0, 106, 128);
  SendMessageA(days->getHandle(), WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  fillDayBox(m_day);
  // The list asks for events while painting, so this callback must not outlive the window whose
  // this it captures. An index outside the log returns false and the row is not drawn.
  m_pList = new KRVCHistoryListView(this, kList, [this](int entry, KRVCHistoryEvent& event) {
    if (entry < 0 || entry >= m_world.getHistoryCount()) return false;
    event = m_world.getHistoryEntry(entry);
    return true;
  });
  int widths[4];
  for (int k = 0; k < 4; ++k) widths[k] = initEnvironmentKey(kColumnSettings[k].key).readInt(kColumnSettings[k].defaultWidth);
  m_pList->createList(0, kBarHeight, client.right, client.bottom - kBarHeight, widths);
  // The header can be measured once createList has made it. fixedHeight needs this sum to snap the
  // window to whole rows.
  m_frameHeight += m_pList->getHeaderHeight();
  refresh();
  SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
  ShowWindow(m_hWnd, SW_SHOW);
  UpdateWindow(m_hWnd);
}

// Rebuilds the box with one entry per day up to today. The entry index is the day counted from 0,
// while the label counts from 1: for today = 2 the labels run from 1 to 3.
void KRVCHistoryWindow::fillDayBox(int today) {
  HWND box = GetDlgItem(m_hWnd, kDayBox);
  SendMessageA(box, CB_RESETCONTENT, 0, 0);
  for (int d = 1; d <= today + 1; ++d) {
    char text[16];
    std::snprintf(text, sizeof text, "%2d日目", d);
    SendMessageA(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  SendMessageA(box, CB_SETCURSEL, static_cast<WPARAM>(m_day), 0);
}

// Can be called at any time: with no change and no new events it leaves the rows alone. m_examined
// marks how far the log has been read, so each call goes on from there.
void KRVCHistoryWindow::refresh() {
  if (!m_pList) return;
  const int local = m_world.getLocalCountry();
  // One bit for the local country, so country 3 gives 8; without a local country, all bits.
  const std::uint8_t viewer = local < 0 ? 255 : static_cast<std::uint8_t>(1 << local);
  // Allies see each other's troops; nobody's are hidden when there is no local side.
  m_pList->setViewerMask(local < 0 ? 255 : (m_world.getGameStatus().m_viewerMask | viewer));
  // Read the count once: the game thread may append while the rows are made.
  const int count = m_world.getHistoryCount();
  const int today = m_world.getGameStatus().m_clock / kMinutesPerDay;
  HWND days = GetDlgItem(m_hWnd, kDayBox);
  // New events on a day that the box does not list yet mean a new day has begun, so the view jumps
  // to today even if an older day was chosen.
  if (m_examined < count && SendMessageA(days, CB_GETCOUNT, 0, 0) < today + 1) {
    m_day = today;
    fillDayBox(today);
    // A viewer for countries 0 to 7 is not 0, so this forces the rebuild below.
    m_viewer = 0;
  }
  const std::int32_t kinds = m_world.environment().HistoryOption;
  if (viewer != m_viewer || kinds != m_kinds) {
    m_viewer = viewer;
    // Reset together with the deletion: clearing one without the other would repeat rows or lose
    // them.
    m_examined = 0;
    SendMessageA(m_pList->getHandle(), LVM_DELETEALLITEMS, 0, 0);
  }
  m_kinds = kinds;
  for (int i = m_examined; i < count; ++i) {
    const KRVCHistoryEvent event = m_world.getHistoryEntry(i);
    const int minute = static_cast<int>(event.minute);
    // Day 1 takes minutes 1440 to 2879. Events of other days are passed over, and choosing another
    // day reads the log again from the start.
    if (minute < m_day * kMinutesPerDay || minute >= (m_day + 1) * kMinutesPerDay) continue;
    // Listing uses the local country's own bit, whereas the layout uses the wider mask with the
    // allies. An ally's event that does not involve the local side is therefore not listed.
    if (!isHistoryEventListed(event, viewer, m_kinds)) continue;
    const KRVCHistoryRowLayout layout = historyRowLayout(event, m_pList->getViewerMask());
    const int row = getRowCount();
    // Column 0 carries the log index as item data, which drawItem and getRowEntry rely on. The
    // texts are placeholders that give the columns a width; what the player sees is drawn from the
    // event.
    m_pList->setItem(row, 0, "00/00:00", i);
    m_pList->setItem(row, 1, "000,000", 0);
    m_pList->setItem(row, 2, historyPlaceholder(layout.event.width).c_str(), 0);
    m_pList->setItem(row, 3, historyPlaceholder(layout.result.width).c_str(), 0);
  }
  // Set to the count read at the start, so events appended during the loop are picked up by the
  // next call.
  m_examined = count;
}

int KRVCHistoryWindow::getRowCount() const {
  return m_pList ? static_cast<int>(SendMessageA(m_pList->getHandle(), LVM_GETITEMCOUNT, 0, 0)) : 0;
}

// Maps a row to its log index, which differ as soon as events are filtered out. Gives -1 when
// there is no list or no such row.
int KRVCHistoryWindow::getRowEntry(int row) const {
  LVITEMA item;
  item.mask = LVIF_PARAM;
  item.iItem = row;
  if (!m_pList || !SendMessageA(m_pList->getHandle(), LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) return -1;
  return static_cast<int>(item.lParam);
}

// Lays the event out again, because the list's own texts are placeholders. A missing row, an index
// outside the log or an unknown column gives an empty string.
std::string KRVCHistoryWindow::getRowText(int row, int column) const {
  const int entry = getRowEntry(row);
  if (entry < 0 || entry >= m_world.getHistoryCount()) return "";
  const KRVCHistoryRowLayout layout = historyRowLayout(m_world.getHistoryEntry(entry), m_pList->getViewerMask());
  switch (column) {
    case 0: return layout.time;
    case 1: return layout.position;
    case 2: return layout.event.plainText();
    case 3: return layout.result.plainText();
    default: return "";
  }
}

int KRVCHistoryWindow::getColumnWidth(int column) const { return m_pList ? m_pList->getColumnWidth(column) : 0; }

// The part of the height that holds no rows: frame, column header and bar.
int KRVCHistoryWindow::fixedHeight() const { return m_frameHeight + kBarHeight; }

// The button keeps 16 pixels from the right edge, while bar and list only change size. The list
// may not exist yet when the first size message arrives. Docking comes last, as the right edge may
// have moved.
void KRVCHistoryWindow::layout(int width, int height) {
  SetWindowPos(GetDlgItem(m_hWnd, kOptionButton), nullptr, width - 16, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  SetWindowPos(GetDlgItem(m_hWnd, kBar), nullptr, 0, 0, width, kBarHeight, SWP_NOMOVE | SWP_NOZORDER);
  if (m_pList) SetWindowPos(m_pList->getHandle(), nullptr, 0, 0, width, height - kBarHeight, SWP_NOMOVE | SWP_NOZORDER);
  getWindowContext().dockHistoryOption();
}

int KRVCHistoryWindow::onCommand(qkCMessage& msg, UINT id, UINT code) {
  switch (id) {
    case kOptionButton:
      // Visibility is read before the toggle is requested, so a visible panel means it is about to
      // close and the label becomes ">>".
      SetDlgItemTextA(m_hWnd, kOptionButton, getWindowContext().isHistoryOptionVisible() ? ">>" : "<<");
      getWindowContext().askMain(KRVCMainRequest::ToggleHistoryOption);
      return 1;
    case kDayBox:
      if (code == CBN_SELCHANGE) {
        const int chosen = static_cast<int>(SendDlgItemMessageA(m_hWnd, kDayBox, CB_GETCURSEL, 0, 0));
        // CB_GETCURSEL gives -1 when nothing is selected, and the day is then kept.
        if (chosen >= 0) {
          m_day = chosen;
          // The viewer has not changed, so it is cleared to make refresh drop the rows of the
          // previous day.
          m_viewer = 0;
          refresh();
        }
      }
      return 1;
    case IDOK:
    case IDCANCEL: return 1;
    default: return 0;
  }
}

int KRVCHistoryWindow::onMessage(qkCMessage& msg) {
  switch (msg.message) {
    case WM_CLOSE:
    // The window does not destroy itself here but leaves that to the main window.
    case WM_RBUTTONDOWN:
      getWindowContext().askMain(KRVCMainRequest::CloseHistory);
      return 1;
    case WM_LBUTTONDOWN: SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); return 1;
    // Clicks on the child controls do not arrive as button messages here, so this notification
    // gives them the same effect.
    case WM_PARENTNOTIFY:
      if (LOWORD(msg.wParam) == WM_LBUTTONDOWN) SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
      if (LOWORD(msg.wParam) == WM_RBUTTONDOWN) getWindowContext().askMain(KRVCMainRequest::CloseHistory);
      return 1;
    case WM_SIZE: layout(LOWORD(msg.lParam), HIWORD(msg.lParam)); return 0;
    case WM_WINDOWPOSCHANGED: {
      // Raised to the top: the companion option window comes along.
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(msg.lParam);
      // SWP_NOZORDER means the stacking did not change, and hwndInsertAfter is then not to be
      // relied on.
      if (pos && !(pos->flags & SWP_NOZORDER) && pos->hwndInsertAfter == HWND_TOP) getWindowContext().dockHistoryOption();
      return 0;
    }
    case WM_MOVE: getWindowContext().dockHistoryOption(); return 0;
    // Adjusts the dragged rectangle in place, so that the height left over after the fixed part
    // fits the row height.
    case WM_SIZING: snapSizingToRows(*reinterpret_cast<RECT*>(msg.lParam), msg.wParam, fixedHeight(), kRowHeight); return 1;
    case WM_CHILD_REFRESH: refresh(); return 1;
    case WM_MEASUREITEM: reinterpret_cast<MEASUREITEMSTRUCT*>(msg.lParam)->itemHeight = kRowHeight; return 1;
    case WM_DESTROY:
      // WM_DESTROY reaches the parent while its children still exist, so the column widths can
      // still be read from the list.
      savePlacement(kClassName);
      if (m_pList)
        for (int k = 0; k < 4; ++k) initEnvironmentKey(kColumnSettings[k].key).writeInt(m_pList->getColumnWidth(k));
      return 0;
    default: return qkCWindow::onMessage(msg);
  }
}
