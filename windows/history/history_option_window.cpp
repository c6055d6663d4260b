/*
 * Shows a grid of check boxes that edit the bits of one option value held by reference. The
 * constructor builds the boxes from the filter table and docks the window beside the history
 * window. A click changes the bits in place and posts a refresh to the history window, which reads
 * the option again. Clicks on the panel also bring the history window forward and dock the panel
 * to it anew.
 */
#include "windows/common/floating_windows.h"
#include "windows/history/history_option_window.h"

#include "framework/control/control.h"
#include "platform/controls/controls.h"
#include "platform/ui/window_manager.h"
#include "windows/common/window_context.h"
#include "windows/history/history_texts.h"
#include "windows/common/tool_frame.h"

KRVCHistoryOptionWindow::KRVCHistoryOptionWindow(qkCWindow* owner, qkCWindow* history, std::int32_t& option)
    : qkCWindow(kClassName, owner, 0), m_pHistory(history), m_option(option) {
  if (!createToolFrame(*this, "", WS_CHILD | WS_DLGFRAME | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                       GetSysColorBrush(COLOR_MENU)))
    return;
  // This is the client size; AdjustWindowRectEx adds the borders. The last of ten box rows starts
  // at 20 + 16 * 9 = 164 and ends at 178, within 182.
  RECT frame{0, 0, 142, 182};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrA(m_hWnd, GWL_STYLE)), FALSE, m_dwExStyle);
  SetWindowPos(m_hWnd, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  HFONT font = getWindowContext().font12();
  auto* label = new qkCStatic(this, 1003);
  label->createInRectWithText("表示項目", 4, 4, 48, 12);
  SendMessageA(label->getHandle(), WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  for (int i = 0; i < kHistoryFilterCount; ++i) {
    auto* box = new qkCCheckBox(this, kFirstBox + static_cast<UINT>(i));
    // Even entries go left and odd ones right: entry 5 lands at x 76, y 52.
    box->createInRectWithText(kHistoryFilters[i].text, i % 2 == 0 ? 4 : 76, 20 + 16 * (i / 2), 66, 14);
    SendMessageA(box->getHandle(), WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    // A box with several bits shows as checked when at least one of them is set.
    SendMessageA(box->getHandle(), BM_SETCHECK, (m_option & kHistoryFilters[i].mask) ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  dock();
}

void KRVCHistoryOptionWindow::dock() {
  if (!m_pHistory || !m_hWnd || !m_pParent) return;
  HWND history = m_pHistory->getHandle();
  RECT window;
  GetWindowRect(history, &window);
  // The x comes from the outer right edge and the y from the top of the client area, so the panel
  // starts below the caption.
  POINT corner{window.right, 0};
  POINT clientTop{0, 0};
  ClientToScreen(history, &clientTop);
  corner.y = clientTop.y;
  ScreenToClient(m_pParent->getHandle(), &corner);
  RECT self;
  GetWindowRect(m_hWnd, &self);
  moveInWorkArea(corner.x, corner.y, self.right - self.left, self.bottom - self.top, TRUE, 1);
  SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

int KRVCHistoryOptionWindow::onCommand(qkCMessage& msg, UINT id, UINT code) {
  if (id < kFirstBox || id >= kFirstBox + kHistoryFilterCount) return 0;
  const std::int32_t mask = kHistoryFilters[id - kFirstBox].mask;
  // The box has already changed state when the command arrives, so its new state is copied to all
  // bits of its mask.
  if (SendDlgItemMessageA(m_hWnd, static_cast<int>(id), BM_GETCHECK, 0, 0) == BST_CHECKED) m_option |= mask;
  else m_option &= ~mask;
  // Posted, not sent, so the rebuild runs after this click has been handled.
  if (m_pHistory) PostMessageA(m_pHistory->getHandle(), WM_CHILD_REFRESH, 0, 0);
  return 1;
}

void KRVCHistoryOptionWindow::raiseHistory() {
  if (m_pHistory) SetWindowPos(m_pHistory->getHandle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  getWindowContext().dockHistoryOption();
}

int KRVCHistoryOptionWindow::onMessage(qkCMessage& msg) {
  switch (msg.message) {
    case WM_LBUTTONDOWN: raiseHistory(); return 1;
    // Clicks on the check boxes go to those child windows; this notification is how the panel
    // learns of them.
    case WM_PARENTNOTIFY:
      if (LOWORD(msg.wParam) == WM_LBUTTONDOWN || LOWORD(msg.wParam) == WM_RBUTTONDOWN) raiseHistory();
      return 1;
    default: return 0;
  }
}
