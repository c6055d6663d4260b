/*
 * Builds a column of check boxes with consecutive ids, so a box's offset from the form's first id
 * is both its column number and its bit in the option mask. The constructor creates the frame,
 * sizes it, fills it and docks it. After that, clicks arrive in onCommand, which edits the
 * caller's mask in place and posts the form's message to the troop list.
 */
#include "windows/troops/troop_list_option_window.h"

#include "framework/control/control.h"
#include "platform/controls/controls.h"
#include "platform/ui/window_manager.h"
#include "windows/common/window_context.h"
#include "windows/common/tool_frame.h"

namespace {

constexpr const char* kClassName = "KRVC_TROOPLISTOPTIONWINDOW_CNAME";
constexpr const char* kTitle = "表示項目";
constexpr const char* kColumnNames[] = {"部隊番号", "兵器ﾀｲﾌﾟ", "状態", "座標", "部隊名", "兵器名", "機数",
                                        "レベル",   "疲労",       "燃料", "行動命令", "目標", "操作"};
constexpr int kClientWidth = 74;

}  // namespace

const KRVCTroopListOptionWindow::Form KRVCTroopListOptionWindow::kGameForm{1019, 13, 1132, false, true};
const KRVCTroopListOptionWindow::Form KRVCTroopListOptionWindow::kEditorForm{1020, 10, 1135, true, false};

KRVCTroopListOptionWindow::KRVCTroopListOptionWindow(qkCWindow* owner, qkCWindow* troopList, int& option, const Form& form)
    : qkCWindow(kClassName, owner, 0), m_pTroopList(troopList), m_option(option), m_form(form) {
  if (!createToolFrame(*this, form.captioned ? kTitle : "",
                       (form.child ? WS_CHILD : WS_POPUP) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_DLGFRAME |
                           (form.captioned ? WS_CAPTION : 0),
                       GetSysColorBrush(COLOR_MENU)))
    return;
  // Without a caption, 20 pixels above the boxes are kept for the label. Thirteen columns then
  // need 20 + 16 * 13 + 4 = 232 pixels of client height; ten under a caption need 168.
  const int top = form.captioned ? 4 : 20;
  RECT frame{0, 0, kClientWidth, top + 16 * form.columns + 4};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrA(m_hWnd, GWL_STYLE)), FALSE, m_dwExStyle);
  SetWindowPos(m_hWnd, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  HFONT font = getWindowContext().font12();
  if (!form.captioned) {
    auto* label = new qkCStatic(this, 1033);
    label->createInRectWithText(kTitle, 4, 4, 48, 12);
    SendMessageA(label->getHandle(), WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  }
  for (int k = 0; k < form.columns; ++k) {
    auto* box = new qkCCheckBox(this, form.firstBox + static_cast<UINT>(k));
    box->createInRectWithText(kColumnNames[k], 4, top + 16 * k, 66, 14);
    SendMessageA(box->getHandle(), WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    SendMessageA(box->getHandle(), BM_SETCHECK, isColumnShown(k) ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  dock();
}

void KRVCTroopListOptionWindow::dock() {
  if (!m_pTroopList || !m_hWnd) return;
  HWND list = m_pTroopList->getHandle();
  RECT listWindow;
  GetWindowRect(list, &listWindow);
  POINT clientTop{0, 0};
  ClientToScreen(list, &clientTop);
  POINT corner{listWindow.right, clientTop.y};
  // A child window is placed in its parent's client coordinates, a popup in screen coordinates.
  if (m_form.child && m_pParent) ScreenToClient(m_pParent->getHandle(), &corner);
  RECT self;
  GetWindowRect(m_hWnd, &self);
  moveInWorkArea(corner.x, corner.y, self.right - self.left, self.bottom - self.top, TRUE, 1);
  if (m_form.child) SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

int KRVCTroopListOptionWindow::onCommand(qkCMessage& msg, UINT id, UINT code) {
  if (id < m_form.firstBox || id >= m_form.firstBox + static_cast<UINT>(m_form.columns)) return 0;
  const int column = static_cast<int>(id - m_form.firstBox);
  // The bit follows the box's present state instead of being toggled, so a repeated notification
  // cannot put mask and box out of step. In the game's form, id 1024 is column 5 and changes bit
  // value 32.
  const bool checked = SendDlgItemMessageA(m_hWnd, static_cast<int>(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
  if (checked) m_option |= 1 << column;
  else m_option &= ~(1 << column);
  // Posted rather than sent, so the list handles the change from its message queue, with the mask
  // already updated.
  if (m_pTroopList) PostMessageA(m_pTroopList->getHandle(), m_form.changedMessage, 0, 0);
  return 1;
}

int KRVCTroopListOptionWindow::onMessage(qkCMessage& msg) {
  switch (msg.message) {
    case WM_LBUTTONDOWN:
      if (m_pTroopList) SetWindowPos(m_pTroopList->getHandle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
      return 1;
    // A click on a check box goes to the box and not to this window; Windows reports it here with
    // the button message in the low word of wParam.
    case WM_PARENTNOTIFY:
      if ((LOWORD(msg.wParam) == WM_LBUTTONDOWN || LOWORD(msg.wParam) == WM_RBUTTONDOWN) && m_pTroopList)
        SetWindowPos(m_pTroopList->getHandle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
      return 1;
    default: return 0;
  }
}
