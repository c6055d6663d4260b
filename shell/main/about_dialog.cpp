/*
 * Shows the modal version box. Its template comes from registerGameResources and holds no
 * controls, so onInitDialog sizes the window and creates the texts and the OK button itself. OK
 * and a close request both end it with result 0. While the object exists it is counted among the
 * running game's open dialogs, if there is a game.
 */
#include "shell/main/about_dialog.h"

#include <cstdio>

#include "platform/controls/controls.h"
#include "platform/core/paint.h"
#include "platform/ui/desktop.h"
#include "shell/main/game_resources.h"
#include "windows/common/window_context.h"
#include "world/model/game.h"
#include "framework/gdi/dc.h"

namespace {

HWND addControl(HWND dialog, const char* className, const char* text, int id, DWORD style, int x, int y, int cx, int cy) {
  HWND control = CreateWindowExA(0, className, text, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, dialog,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  // Controls made by CreateWindowExA start with the system font, so each is given the shared 14
  // font here.
  if (control) SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(getWindowContext().font14()), TRUE);
  return control;
}

}  // namespace

std::string formatProgramVersion(int version) {
  char text[32];
  // The remainder is padded to two digits, so 205 gives 2.05 and not 2.5.
  std::snprintf(text, sizeof text, "Version %d.%02dc", version / 100, version % 100);
  return text;
}

KRVCAboutDialog::KRVCAboutDialog(qkCWindow* owner) : qkCModalDialog(KRVC_ABOUT_TEMPLATE, owner, nullptr) {
  registerGameResources();
  if (KRVCGame* game = getGame()) game->addOpenDialog(1);
}

KRVCAboutDialog::~KRVCAboutDialog() {
  // Takes back the one added in the constructor; the two must stay paired or the game's count of
  // open dialogs drifts.
  if (KRVCGame* game = getGame()) game->addOpenDialog(-1);
}

int KRVCAboutDialog::onInitDialog() {
  // 220 right of and 40 below where it was made, with a client area of 308 x 98.
  RECT window{};
  GetWindowRect(m_hWnd, &window);
  // The frame's size is added because the move sets the outer size, while 308 x 98 is meant for
  // the client area.
  SIZE frame = getFrameSize();
  moveInWorkArea(window.left + 220, window.top + 40, 308 + frame.cx, 98 + frame.cy, TRUE, 1);
  addControl(m_hWnd, WC_STATICA, "RT蒼嵐記ヴェルミナ 1.0", kTitle, 0, 48, 8, 336, 14);
  addControl(m_hWnd, WC_STATICA, formatProgramVersion(KRVCGame::getProgramVersion()).c_str(), kVersion, 0, 48, 26, 336, 14);
  addControl(m_hWnd, WC_BUTTONA, "OK", kOk, WS_TABSTOP, 204, 66, 96, 24);
  return 1;
}

int KRVCAboutDialog::onMessage(qkCMessage& msg) {
  switch (msg.message) {
    case WM_CLOSE:
      setResult(0);
      destroy();
      return 1;
    case WM_ACTIVATEAPP:
      return 1;
    case WM_PAINT: {
      // The program's icon stands at (8, 8); the layer has no icon pictures, so a plain mark stands in.
      qkCPaintDC dc(m_hWnd);
      RECT icon{8, 8, 40, 40};
      HBRUSH brush = CreateSolidBrush(RGB(40, 120, 200));
      FillRect(dc, &icon, brush);
      // The brush belongs to this handler and is made anew on each paint, so it must be deleted
      // here or every repaint would leak one.
      DeleteObject(brush);
      return 1;
    }
    default:
      return 0;
  }
}

int KRVCAboutDialog::onCommand(qkCMessage& msg, UINT id, UINT code) {
  if (id != kOk) return 0;
  setResult(0);
  destroy();
  return 1;
}
