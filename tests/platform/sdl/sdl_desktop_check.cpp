// A frame window with a menu bar and a dialog, on the backend chosen at start-up. It records what
// happens to it, line by line, in the file named by its first argument, so that a script driving
// the real window can tell that its clicks arrived.
#include <cstdio>
#include <string>

#include "platform/backend/program.h"
#include "platform/core/paint.h"
#include "platform/core/rect.h"
#include "platform/core/timer.h"
#include "platform/gfx/gdi.h"
#include "platform/ui/desktop.h"
#include "platform/ui/dialog.h"
#include "platform/ui/frame_layout.h"
#include "platform/ui/menu.h"
#include "platform/ui/resources.h"
#include "platform/ui/window_manager.h"

namespace {

// Ids that arrive in the low word of wParam with WM_COMMAND. Choosing kChecked only writes
// "command 1003"; no branch acts on it.
constexpr UINT kShowDialog = 1001, kExit = 1002, kChecked = 1003;
// The first timer repeats for the whole run; the second is stopped at its first tick.
constexpr UINT_PTR kReportTimer = 1, kRecolourTimer = 2;
// Long enough for the desktop to stand still before the timer changes it.
constexpr UINT kRecolourDelayMs = 3000;
// Stays null when no file is named or it cannot be opened; report() then writes nothing and the
// program runs on.
FILE* g_report = nullptr;
int g_clicks = 0;
// Never reset, and tested before the click count, so once it is set further clicks change only the
// number drawn, not the colour.
bool g_recoloured = false;

// Flushes after each line, since a script reading the file while the program runs would otherwise
// wait for the stdio buffer to fill.
void report(const std::string& line) {
  if (!g_report) return;
  std::fprintf(g_report, "%s\n", line.c_str());
  std::fflush(g_report);
}

// Draws from a copy because DrawTextA takes a writable rectangle. DT_VCENTER works only together
// with DT_SINGLELINE.
void drawText(HDC dc, const RECT& area, const std::string& text) {
  RECT r = area;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// TRUE marks a message as handled; FALSE leaves it to the default dialog handling.
INT_PTR dialogProc(HWND dialog, UINT message, WPARAM, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      RECT client;
      GetClientRect(dialog, &client);
      // A client rectangle starts at 0,0, so half its right and bottom is the centre, which must
      // then be converted to screen coordinates for a click.
      POINT centre{client.right / 2, client.bottom / 2};
      ClientToScreen(dialog, &centre);
      report("dialog-client " + std::to_string(centre.x) + " " + std::to_string(centre.y));
      report("dialog shown");
      return TRUE;
    }
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(dialog, &paint);
      RECT client;
      GetClientRect(dialog, &client);
      drawText(dc, client, "クリックで閉じます");
      EndPaint(dialog, &paint);
      return TRUE;
    }
    // IDOK becomes the result of DialogBoxParamA, so mainProc reports "dialog closed 1".
    case WM_LBUTTONUP: EndDialog(dialog, IDOK); return TRUE;
    default: return FALSE;
  }
}

LRESULT mainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      RECT client;
      GetClientRect(window, &client);
      // The state a click changes: the colour and the count.
      HBRUSH brush = CreateSolidBrush(g_recoloured ? RGB(120, 200, 120) : g_clicks % 2 ? RGB(250, 210, 120) : RGB(200, 230, 250));
      FillRect(dc, &client, brush);
      DeleteObject(brush);
      drawText(dc, client, "クリック回数: " + std::to_string(g_clicks));
      EndPaint(window, &paint);
      return 0;
    }
    case WM_LBUTTONUP:
      ++g_clicks;
      report("clicks " + std::to_string(g_clicks));
      // No erase is needed, as WM_PAINT fills the whole client area.
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    // Another right click before the timer fires replaces it under the same id, so the delay
    // starts again.
    case WM_RBUTTONUP:
      // A change made later by a timer alone, with no input near it.
      SetTimer(window, kRecolourTimer, kRecolourDelayMs, nullptr);
      report("recolour-armed");
      return 0;
    case WM_TIMER: {
      if (wParam == kRecolourTimer) {
        // Timers repeat until killed; this makes the recolouring happen once.
        KillTimer(window, kRecolourTimer);
        g_recoloured = true;
        InvalidateRect(window, nullptr, FALSE);
        report("recoloured");
        return 0;
      }
      // While a menu is open, tell the driving script where its items are.
      RECT item;
      // Stops at the first index without a rectangle. Each line gives an item's centre: left 40
      // and right 160 give x 100. The lines repeat at each tick while items are found.
      for (int i = 0; platform::ui::trackedMenuItemRect(0, i, &item); ++i)
        report("popup-item " + std::to_string(i) + " " + std::to_string((item.left + item.right) / 2) + " " +
               std::to_string((item.top + item.bottom) / 2));
      return 0;
    }
    case WM_COMMAND:
      report("command " + std::to_string(LOWORD(wParam)));
      if (LOWORD(wParam) == kShowDialog) {
        // Modal: this call returns only after EndDialog, so "dialog closed" follows the lines
        // dialogProc writes.
        INT_PTR result = DialogBoxParamA(nullptr, MAKEINTRESOURCEA(200), window, dialogProc, 0);
        report("dialog closed " + std::to_string(result));
      } else if (LOWORD(wParam) == kExit) {
        // Destroys the window directly, so this way out writes no "close" line, unlike WM_CLOSE.
        DestroyWindow(window);
      }
      return 0;
    case WM_DISPLAYCHANGE: {
      // A smaller real window: the program fills the desktop, caption boxes at its right edge.
      report("display " + std::to_string(LOWORD(lParam)) + " " + std::to_string(HIWORD(lParam)));
      // Maximise before asking for the layout, or the reported close box would be at its old
      // place. "maximized" comes last, when the point is already in the file.
      ShowWindow(window, SW_MAXIMIZE);
      platform::ui::FrameLayout layout;
      platform::ui::frameLayoutOf(window, layout);
      report("closebox " + std::to_string((layout.closeBox.left + layout.closeBox.right) / 2) + " " +
             std::to_string((layout.closeBox.top + layout.closeBox.bottom) / 2));
      report("maximized");
      return 0;
    }
    case WM_CLOSE:
      report("close");
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

// runProgram has already taken out a backend argument such as --headless, so argv[1] is the report
// file. The menu and dialog templates are registered before the window that uses their ids 102 and
// 200.
int programMain(int argc, char** argv) {
  if (argc > 1) g_report = std::fopen(argv[1], "w");
  platform::ui::registerMenuTemplate(MAKEINTRESOURCEA(102), {
      {"ﾌｧｲﾙ(&F)", 0, 0, {{"ダイアログ(&D)...", kShowDialog, 0, {}}, {"確認済み(&C)", kChecked, MF_CHECKED, {}}, {}, {"終了(&X)", kExit, 0, {}}}},
      {"表示(&V)", 0, 0, {{"灰色(&G)", 2001, MF_GRAYED, {}}}},
  });
  platform::ui::DialogTemplate dialog;
  dialog.caption = "ダイアログ";
  dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME;
  dialog.cx = 150;
  dialog.cy = 60;
  dialog.x = 60;
  dialog.y = 60;
  platform::ui::registerDialogTemplate(MAKEINTRESOURCEA(200), dialog);

  WNDCLASSA wc;
  wc.lpfnWndProc = mainProc;
  wc.lpszClassName = "SdlDesktopCheck";
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  RegisterClassA(&wc);
  HWND window = CreateWindowExA(0, "SdlDesktopCheck", "画面の確認", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 640, 440,
                                nullptr, LoadMenuA(nullptr, MAKEINTRESOURCEA(102)), nullptr, nullptr);
  if (!window) return 2;
  SetTimer(window, kReportTimer, 50, nullptr);
  platform::ui::FrameLayout layout;
  platform::ui::frameLayoutOf(window, layout);
  RECT client;
  GetClientRect(window, &client);
  POINT centre{client.right / 2, client.bottom / 2};
  ClientToScreen(window, &centre);
  report("client " + std::to_string(centre.x) + " " + std::to_string(centre.y));
  // A point 12 in from the bar's left edge and halfway down: left 44, top 60 and bottom 80 give
  // "menubar 56 70".
  report("menubar " + std::to_string(layout.menuBar.left + 12) + " " +
         std::to_string((layout.menuBar.top + layout.menuBar.bottom) / 2));
  // Written after the points above, so a script that waits for it can already read them.
  report("ready");
  MSG msg;
  // GetMessageA returns 0 for WM_QUIT and -1 on an error; both end the loop.
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  report("exit");
  if (g_report) std::fclose(g_report);
  // The value given to PostQuitMessage, which is 0 here.
  return static_cast<int>(msg.wParam);
}

}  // namespace

int main(int argc, char** argv) { return platform::backend::runProgram(argc, argv, programMain); }
