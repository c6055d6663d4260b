// Keyboard navigation of dialogs: tab stops, groups, the default button and Escape.
#include <vector>

#include "platform/ui/dialog_internal.h"
#include "platform/ui/window_manager.h"

namespace {

// Lists the direct children in window order, which both item searches below use as the keyboard
// order. Controls nested inside a child are not listed.
std::vector<HWND> controlsOf(HWND dialog) {
  std::vector<HWND> controls;
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) controls.push_back(c);
  return controls;
}

DWORD styleOf(HWND window) { return static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE)); }

bool canTakeFocus(HWND control) { return IsWindowVisible(control) && IsWindowEnabled(control); }

// The high bit of GetKeyState says the key is held; the low bit is only its toggle state, so it is
// masked out.
bool keyDown(int virtualKey) { return (GetKeyState(virtualKey) & 0x8000) != 0; }

// The control of the dialog that holds the focus, or the direct child of the dialog around it.
HWND focusedControl(HWND dialog) {
  HWND focus = GetFocus();
  // The loop below climbs until it reaches a direct child, and this IsChild test is what
  // guarantees that it ends. Focus on the dialog itself or elsewhere gives null.
  if (!focus || !IsChild(dialog, focus)) return nullptr;
  while (GetParent(focus) != dialog) focus = GetParent(focus);
  return focus;
}

// Enter: the focused push button, else the default button, else IDOK.
void pressDefaultButton(HWND dialog, HWND focus, LRESULT focusCode) {
  int id;
  if (focus && (focusCode & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
    id = GetDlgCtrlID(focus);
  } else {
    LRESULT defaultId = SendMessageA(dialog, DM_GETDEFID, 0, 0);
    // DM_GETDEFID packs two answers: the high word tells whether a default id exists and the low
    // word holds it.
    id = HIWORD(defaultId) == DC_HASDEFID ? LOWORD(defaultId) : IDOK;
  }
  HWND button = GetDlgItem(dialog, id);
  // A disabled button swallows Enter. When no control has the id, the command is still sent, with
  // a null handle.
  if (button && !IsWindowEnabled(button)) return;
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

}  // namespace

namespace platform::ui::detail {

void focusControl(HWND dialog, HWND control) {
  if (!control) return;
  SetFocus(control);
}

}  // namespace platform::ui::detail

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<HWND> controls = controlsOf(dialog);
  std::vector<HWND> stops;
  for (HWND c : controls)
    if ((styleOf(c) & WS_TABSTOP) && canTakeFocus(c)) stops.push_back(c);
  if (stops.empty()) return nullptr;
  // With no starting control the search begins at one end: the first stop going forward, the last
  // going back.
  if (!control) return previous ? stops.back() : stops.front();
  // Walks from the control's place among all controls, so that a control that is not a tab stop
  // itself still has a next one.
  std::size_t n = controls.size();
  std::size_t at = n;
  for (std::size_t i = 0; i < n; ++i)
    if (controls[i] == control) at = i;
  if (at == n) return previous ? stops.back() : stops.front();
  for (std::size_t step = 1; step <= n; ++step) {
    // Adding n before subtracting keeps the unsigned index from wrapping below zero: with n = 5,
    // at = 0 and step = 1, going back gives (0 + 5 - 1) % 5 = 4. The last step, n, comes back to
    // the control itself.
    HWND c = controls[previous ? (at + n - step) % n : (at + step) % n];
    if ((styleOf(c) & WS_TABSTOP) && canTakeFocus(c)) return c;
  }
  return control;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<HWND> controls = controlsOf(dialog);
  if (controls.empty()) return nullptr;
  std::size_t n = controls.size();
  std::size_t at = 0;
  for (std::size_t i = 0; i < n; ++i)
    if (controls[i] == control) at = i;
  // A group runs from a control with WS_GROUP up to the next one.
  std::size_t first = at;
  while (first > 0 && !(styleOf(controls[first]) & WS_GROUP)) --first;
  // Starts one past the control, so a WS_GROUP on the control itself opens its group and does not
  // end it.
  std::size_t last = at + 1;
  while (last < n && !(styleOf(controls[last]) & WS_GROUP)) ++last;
  std::size_t size = last - first;
  if (!control) {
    for (HWND c : controls)
      if (canTakeFocus(c)) return c;
    return nullptr;
  }
  for (std::size_t step = 1; step <= size; ++step) {
    std::size_t offset = at - first;
    // Wraps inside the group only. For a group at indices 2 to 4 and a control at 2, going back
    // gives offset (0 + 3 - 1) % 3 = 2, which is index 4.
    HWND c = controls[first + (previous ? (offset + size - step) % size : (offset + step) % size)];
    if (canTakeFocus(c)) return c;
  }
  return control;
}

// TRUE means the message was used up here, either as a navigation key or by the dispatch at the
// end, so the caller must not dispatch it again.
BOOL IsDialogMessageA(HWND dialog, MSG* msg) {
  if (!msg || !IsWindow(dialog)) return FALSE;
  if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
  if (msg->message == WM_KEYDOWN) {
    LRESULT code = msg->hwnd ? SendMessageA(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)) : 0;
    // The handler of WM_GETDLGCODE may have destroyed the dialog, so the handle is checked again
    // before more messages go to it.
    if (!IsWindow(dialog)) return TRUE;
    if (!(code & DLGC_WANTMESSAGE)) {
      switch (static_cast<int>(msg->wParam)) {
        case VK_TAB:
          // Leaving the switch takes the key to the normal dispatch below, so a control that wants
          // Tab receives it as input. The arrow keys work the same way.
          if (code & DLGC_WANTTAB) break;
          // A zero lParam makes wParam a direction: 1 for the previous control, 0 for the next.
          SendMessageA(dialog, WM_NEXTDLGCTL, keyDown(VK_SHIFT) ? 1 : 0, 0);
          return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
          if (code & DLGC_WANTARROWS) break;
          HWND from = focusedControl(dialog);
          if (!from) return TRUE;
          bool back = msg->wParam == static_cast<WPARAM>(VK_LEFT) || msg->wParam == static_cast<WPARAM>(VK_UP);
          HWND next = GetNextDlgGroupItem(dialog, from, back);
          if (next && next != from) platform::ui::detail::focusControl(dialog, next);
          return TRUE;
        }
        case VK_RETURN:
          pressDefaultButton(dialog, focusedControl(dialog), code);
          return TRUE;
        case VK_ESCAPE:
          // The command goes out whether or not the dialog has a cancel button; without one the
          // handle is null.
          SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                       reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
          return TRUE;
        default: break;
      }
    }
  }
  TranslateMessage(msg);
  DispatchMessageA(msg);
  return TRUE;
}
