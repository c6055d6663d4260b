// The default window procedure: what a window does with a message its own procedure passes on.
#include "platform/core/paint.h"
#include "platform/core/rect.h"
#include "platform/ui/nonclient.h"
#include "platform/ui/menu.h"
#include "platform/ui/menu_internal.h"
#include "platform/ui/window_manager.h"
#include "platform/ui/window_manager_internal.h"

using namespace platform::detail;
using namespace platform::ui::detail;

namespace {

bool isChildWindow(HWND window) { return (GetWindowLongPtrA(window, GWL_STYLE) & WS_CHILD) != 0; }

// Alt pressed and released with no other key between opens the menu bar.
thread_local bool t_altAlone = false;

// The menu loop of the keyboard: a space opens the system menu, a letter the bar item with that
// access key, nothing the bar with its first item selected.
void keyMenu(HWND window, char key) {
  using namespace platform::ui::menu_detail;
  if (key == ' ') {
    if (GetWindowLongPtrA(window, GWL_STYLE) & WS_SYSMENU) trackBar(window, -1, true, true, true);
    return;
  }
  HMENU bar = GetMenu(window);
  if (!bar) return;
  if (key == 0) {
    trackBar(window, -1, false, false);
    return;
  }
  auto items = itemsOf(bar);
  // Letters are compared as capitals: 'f' becomes 102 - 97 + 65 = 70, which is 'F'. The first
  // match opens; with no match, or no item list, the key does nothing.
  for (std::size_t i = 0; items && i < items->size(); ++i)
    if (accessKeyOf((*items)[i].text) == (key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key)) {
      trackBar(window, static_cast<int>(i), true, false, true);
      return;
    }
}

LRESULT systemCommand(HWND window, WPARAM command, LPARAM lParam) {
  // The low four bits carry a detail, such as the hit code or the sizing edge, and must be masked
  // off to find the command: SC_MOVE | HTCAPTION is 0xF012 and gives 0xF010.
  switch (command & 0xFFF0) {
    case SC_CLOSE: return SendMessageA(window, WM_CLOSE, 0, 0);
    case SC_MINIMIZE: ShowWindow(window, SW_MINIMIZE); return 0;
    case SC_MAXIMIZE: ShowWindow(window, SW_MAXIMIZE); return 0;
    case SC_RESTORE: ShowWindow(window, SW_RESTORE); return 0;
    case SC_MOVE: runMoveLoop(window, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 0;
    case SC_SIZE: runSizeLoop(window, command & 0x000F, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 0;
    case SC_MOUSEMENU: {
      // The point picks the bar item; a press on the bar beside its items gives a negative index
      // and opens nothing.
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if ((command & 0x000F) == HTSYSMENU) {
        platform::ui::menu_detail::trackBar(window, -1, true, true);
      } else if (int item = platform::ui::menu_detail::barItemAt(window, p); item >= 0) {
        platform::ui::menu_detail::trackBar(window, item, true, false);
      }
      return 0;
    }
    // Here lParam is a character, not a point: 0 from a lone Alt or F10, the typed character from
    // WM_SYSCHAR.
    case SC_KEYMENU: keyMenu(window, static_cast<char>(lParam)); return 0;
    default: return 0;
  }
}

}  // namespace

// Much of the work is done by sending further messages: a press on the frame becomes
// WM_SYSCOMMAND, which may become WM_CLOSE, which destroys the window. Each is sent to the window
// rather than handled directly, so that its own procedure can step in at any stage. A procedure
// that keeps a message to itself therefore also stops the ones that would follow from it.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE: {
      auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
      if (create && create->lpszName) defaultSetText(window, create->lpszName);
      return TRUE;
    }
    case WM_NCCALCSIZE: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!r) return 0;
      DWORD style = static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE));
      DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrA(window, GWL_EXSTYLE));
      RECT in = nonClientInsets(style, exStyle, GetMenu(window) != nullptr);
      r->left += in.left;
      r->top += in.top;
      r->right -= in.right;
      r->bottom -= in.bottom;
      // A window smaller than its frame gets an empty client area, not an inverted one: from 0 to
      // 4 with insets of 3, left becomes 3 and right 1, so right is set to 3.
      if (r->right < r->left) r->right = r->left;
      if (r->bottom < r->top) r->bottom = r->top;
      return 0;
    }
    case WM_NCHITTEST: return defaultHitTest(window, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_SETTEXT: return defaultSetText(window, reinterpret_cast<LPCSTR>(lParam));
    case WM_GETTEXT: return defaultGetText(window, wParam, reinterpret_cast<LPSTR>(lParam));
    case WM_GETTEXTLENGTH: return defaultGetTextLength(window);
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // Nothing is drawn, but the pair marks the window as painted; without it WM_PAINT would keep
      // coming.
      BeginPaint(window, &paint);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_ERASEBKGND: return platform::defaultEraseBackground(window, reinterpret_cast<HDC>(wParam));
    case WM_NCACTIVATE: return TRUE;
    case WM_ACTIVATE:
      // The high word is the minimized flag that activate fills in; a minimized window does not
      // take the focus.
      if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) SetFocus(window);
      return 0;
    case WM_MOUSEACTIVATE:
      if (isChildWindow(window)) {
        // The parent's answer counts if it is not 0. Parents that pass the message on ask their
        // own parents in turn, so the outermost one can decide for all windows inside it.
        if (LRESULT answer = SendMessageA(GetParent(window), WM_MOUSEACTIVATE, wParam, lParam)) return answer;
      }
      return MA_ACTIVATE;
    case WM_SETCURSOR: {
      // The parent decides first, so that a dialog can set the cursor over all its controls.
      if (isChildWindow(window) && SendMessageA(GetParent(window), WM_SETCURSOR, wParam, lParam)) return TRUE;
      if (LOWORD(lParam) == HTCLIENT) {
        if (auto cursor = reinterpret_cast<HCURSOR>(GetClassLongPtrA(window, GCLP_HCURSOR))) {
          SetCursor(cursor);
          return TRUE;
        }
        // Without a class cursor the present one stays, so a window may set its own on mouse
        // moves.
        return FALSE;
      }
      SetCursor(LoadCursorA(nullptr, IDC_ARROW));
      return FALSE;
    }
    case WM_WINDOWPOSCHANGED: {
      auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
      if (!pos) return 0;
      RECT client;
      GetClientRect(window, &client);
      POINT origin{0, 0};
      ClientToScreen(window, &origin);
      // WM_MOVE carries the client origin in the parent's client coordinates for a child and in
      // screen coordinates otherwise. With the child's client area at (130, 90) on screen and the
      // parent's at (100, 50), it reports (30, 40).
      if (HWND parent = isChildWindow(window) ? GetParent(window) : nullptr) ScreenToClient(parent, &origin);
      if (!(pos->flags & SWP_NOMOVE)) SendMessageA(window, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
      // A changed frame can alter the client area while the outer size stays, so it sends WM_SIZE
      // even with SWP_NOSIZE.
      if (!(pos->flags & SWP_NOSIZE) || (pos->flags & SWP_FRAMECHANGED)) {
        WPARAM kind = IsZoomed(window) ? SIZE_MAXIMIZED : IsIconic(window) ? SIZE_MINIMIZED : SIZE_RESTORED;
        SendMessageA(window, WM_SIZE, kind, MAKELPARAM(client.right, client.bottom));
      }
      return 0;
    }
    case WM_CANCELMODE:
      // A capture held by another window is left alone.
      if (GetCapture() == window) ReleaseCapture();
      return 0;
    case WM_SYSCOMMAND: return systemCommand(window, wParam, lParam);
    case WM_NCLBUTTONDOWN:
      // A floating window inside another (a captioned child) comes to the top of its siblings when
      // its caption or frame is pressed, as a top-level window does when it is activated.
      if (isChildWindow(window) && (GetWindowLongPtrA(window, GWL_STYLE) & WS_CAPTION) == WS_CAPTION) {
        SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        // Messages sent by the move may have destroyed the window.
        if (!IsWindow(window)) return 0;
      }
      switch (wParam) {
        case HTCAPTION: return SendMessageA(window, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
        // HTBOTTOMRIGHT, for instance, is 17 - 10 + 1 = 8, which is WMSZ_BOTTOMRIGHT. The sum fits
        // in the four low bits that systemCommand splits off again.
        case HTLEFT:
        case HTRIGHT:
        case HTTOP:
        case HTTOPLEFT:
        case HTTOPRIGHT:
        case HTBOTTOM:
        case HTBOTTOMLEFT:
        case HTBOTTOMRIGHT:
          // The border hit codes follow the WMSZ_* edges in the same order.
          return SendMessageA(window, WM_SYSCOMMAND, SC_SIZE | static_cast<WPARAM>(wParam - HTLEFT + WMSZ_LEFT), lParam);
        case HTCLOSE:
          // A greyed Close in the system menu also holds the close box.
          if (platform::ui::isSystemCommandEnabled(window, SC_CLOSE))
            return SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, lParam);
          return 0;
        case HTMINBUTTON:
          // On a minimized window the same box restores, as the maximize box does on a maximized
          // one.
          return SendMessageA(window, WM_SYSCOMMAND, IsIconic(window) ? SC_RESTORE : SC_MINIMIZE, lParam);
        case HTMAXBUTTON:
          return SendMessageA(window, WM_SYSCOMMAND, IsZoomed(window) ? SC_RESTORE : SC_MAXIMIZE, lParam);
        case HTMENU: return SendMessageA(window, WM_SYSCOMMAND, SC_MOUSEMENU | HTMENU, lParam);
        case HTSYSMENU: return SendMessageA(window, WM_SYSCOMMAND, SC_MOUSEMENU | HTSYSMENU, lParam);
        case HTVSCROLL:
        case HTHSCROLL:
          // The scroll bar code is reached through an optional hook; if none is set, the press is
          // ignored.
          if (auto press = platform::ui::nonClientExtras().scrollBarPress)
            press(window, wParam == HTVSCROLL, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
          return 0;
        default: return 0;
      }
    case WM_NCLBUTTONDBLCLK:
      // A quick second click on a caption box or a menu title is one more click on it: a title
      // clicked again soon after its menu closed (by a key, a notice) opens the menu again.
      if (wParam == HTCLOSE || wParam == HTMINBUTTON || wParam == HTMAXBUTTON || wParam == HTMENU)
        return DefWindowProcA(window, WM_NCLBUTTONDOWN, wParam, lParam);
      if (wParam == HTCAPTION && IsIconic(window)) return SendMessageA(window, WM_SYSCOMMAND, SC_RESTORE, lParam);
      // Both a maximize box and a sizing border are required before a double click on the caption
      // switches between maximized and restored.
      if (wParam == HTCAPTION && (GetWindowLongPtrA(window, GWL_STYLE) & WS_MAXIMIZEBOX) &&
          (GetWindowLongPtrA(window, GWL_STYLE) & WS_THICKFRAME))
        return SendMessageA(window, WM_SYSCOMMAND, IsZoomed(window) ? SC_RESTORE : SC_MAXIMIZE, lParam);
      return 0;
    case WM_KEYDOWN:
      t_altAlone = false;
      return 0;
    case WM_SYSKEYDOWN: {
      HWND root = GetAncestor(window, GA_ROOT);
      bool repeat = (lParam & (1L << 30)) != 0;
      // Bit 30 of lParam marks a key that was already down. A first Alt press sets the flag, and a
      // repeat only keeps it: after Alt, then F, a repeating Alt leaves it false, so releasing Alt
      // does not open the bar.
      t_altAlone = wParam == static_cast<WPARAM>(VK_MENU) && (!repeat || t_altAlone);
      if (wParam == static_cast<WPARAM>(VK_F4) && (GetKeyState(VK_MENU) & 0x8000)) {
        // The key may arrive at a focused child, but the close belongs to the top-level window, so
        // its system menu is the one asked.
        if (platform::ui::isSystemCommandEnabled(root, SC_CLOSE)) return SendMessageA(root, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
      }
      if (wParam == static_cast<WPARAM>(VK_F10) && !(GetKeyState(VK_MENU) & 0x8000))
        return SendMessageA(root, WM_SYSCOMMAND, SC_KEYMENU, 0);
      return 0;
    }
    case WM_SYSKEYUP:
      if (wParam == static_cast<WPARAM>(VK_MENU) && t_altAlone) {
        // Reset before sending, because the menu is tracked inside that call and the flag must not
        // outlast this release.
        t_altAlone = false;
        return SendMessageA(GetAncestor(window, GA_ROOT), WM_SYSCOMMAND, SC_KEYMENU, 0);
      }
      return 0;
    case WM_SYSCHAR:
      if (GetKeyState(VK_MENU) & 0x8000) {
        // The character shows that Alt was used in a combination, so its release must not open the
        // bar as well.
        t_altAlone = false;
        return SendMessageA(GetAncestor(window, GA_ROOT), WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam & 0xFF));
      }
      return 0;
    case WM_RBUTTONUP: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // The button message has client coordinates, while WM_CONTEXTMENU carries screen
      // coordinates, which stay valid as the message climbs to the parents. Its wParam keeps
      // naming the window that was clicked.
      ClientToScreen(window, &p);
      SendMessageA(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), MAKELPARAM(p.x, p.y));
      return 0;
    }
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
      // Unhandled, these go up to the parent.
      if (isChildWindow(window)) return SendMessageA(GetParent(window), message, wParam, lParam);
      return 0;
    default: return 0;
  }
}
