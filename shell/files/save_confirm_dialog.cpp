/*
 * Asks the modal yes, no or cancel question about saving the running game. The constructor makes
 * sure the dialog's template is registered and takes the open-dialog guard, and onInitDialog then
 * places the window. A button or a close request ends it the same way: the result is set first and
 * the window destroyed after.
 */
#include "shell/files/save_confirm_dialog.h"

#include "framework/app/application.h"
#include "platform/controls/controls.h"
#include "platform/ui/menu.h"
#include "platform/ui/resources.h"
#include "platform/win32.h"
#include "windows/common/moving_rect.h"

namespace {

void registerTemplate() {
  // Each new dialog object comes through here, so a template already found under this id is kept
  // and not registered again.
  if (platform::ui::findDialogTemplate(MAKEINTRESOURCEA(KRVC_DLG_SAVE_CONFIRM))) return;
  platform::ui::DialogTemplate t;
  t.caption = "確認";
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
  t.cx = 150;
  t.cy = 40;
  t.items = {
      {WC_STATICA, "このゲームを保存しますか？", -1, WS_VISIBLE | SS_CENTER, 0, 6, 6, 138, 10},
      {WC_BUTTONA, "はい", IDYES, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 6, 22, 42, 13},
      {WC_BUTTONA, "いいえ", IDNO, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 54, 22, 42, 13},
      {WC_BUTTONA, "ｷｬﾝｾﾙ", IDCANCEL, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 102, 22, 42, 13},
  };
  platform::ui::registerDialogTemplate(MAKEINTRESOURCEA(KRVC_DLG_SAVE_CONFIRM), t);
}

}  // namespace

KRVCSaveConfirmDialog::KRVCSaveConfirmDialog(qkCWindow* parent) : qkCModalDialog(KRVC_DLG_SAVE_CONFIRM, parent, nullptr) {
  registerTemplate();
  // The guard is a member, so it is held until this object is destroyed, not merely until the
  // window closes.
  m_counted.emplace();
}

int KRVCSaveConfirmDialog::onInitDialog() {
  // Centred over the main window's client area, or the screen when that is minimised.
  RECT own;
  GetWindowRect(m_hWnd, &own);
  const int w = own.right - own.left, h = own.bottom - own.top;
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  HWND main = qkCApplication::mainWindowHandle();
  if (main && !IsIconic(main)) {
    GetClientRect(main, &area);
    POINT origin{0, 0};
    // GetClientRect gives a rectangle starting at (0, 0), so it is shifted to the client area's
    // place on the screen, where the popup is positioned.
    ClientToScreen(main, &origin);
    OffsetRect(&area, origin.x, origin.y);
  }
  // Half the spare room goes on each side: an area from 100 to 900 and a dialog 300 wide give 100
  // + (800 - 300) / 2 = 350. SWP_NOSIZE makes the two zero sizes ignored.
  SetWindowPos(m_hWnd, nullptr, area.left + (area.right - area.left - w) / 2, area.top + (area.bottom - area.top - h) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER);
  EnableMenuItem(GetSystemMenu(m_hWnd, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  return 1;
}

int KRVCSaveConfirmDialog::onCommand(qkCMessage& msg, UINT id, UINT code) {
  if (id != IDYES && id != IDNO && id != IDCANCEL) return 0;
  setResult(static_cast<int>(id));
  destroy();
  return 1;
}

int KRVCSaveConfirmDialog::onMessage(qkCMessage& msg) {
  switch (msg.message) {
    case WM_CLOSE:
      setResult(IDCANCEL);
      destroy();
      return 1;
    case WM_MOVING:
      // The system passes the proposed drag rectangle by pointer, so changing it in place changes
      // where the window goes.
      clampMovingRect(*reinterpret_cast<RECT*>(msg.lParam));
      return 1;
    default: return qkCModalDialog::onMessage(msg);
  }
}
