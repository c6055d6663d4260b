/*
 * Runs a movie through MCI commands from inside a modal dialog. The dialog opens with no size and
 * posts itself a start message; start opens the device, fits window and picture to the movie's
 * size and begins playing without waiting. The end notification, a click or a command leads to
 * finish, and destroying the window stops and closes the device. m_playing tells that last step
 * whether there is a device to close.
 */
#include "shell/opening/movie_dialog.h"

#include <cstdio>

#include "platform/media/mci_video.h"
#include "platform/win32.h"
#include "windows/common/window_templates.h"
#include "world/data/data_path.h"

KRVCMovieDialog::KRVCMovieDialog(qkCWindow* parent, int x, int y, const std::string& fileName)
    : qkCModalDialog(KRVC_DLG_EMPTY_POPUP, parent, nullptr), m_x(x), m_y(y), m_fileName(fileName) {
  registerSharedWindowTemplates();
}

int KRVCMovieDialog::onInitDialog() {
  MoveWindow(m_hWnd, m_x, m_y, 0, 0, FALSE);
  // Posted, not called, so that the movie opens from the message loop after the dialog's set-up
  // has returned; start may itself destroy the window.
  PostMessageA(m_hWnd, kStartMessage, 0, 0);
  return 1;
}

void KRVCMovieDialog::reportAndEnd(MCIERROR error) {
  char text[256] = {};
  mciGetErrorStringA(error, text, sizeof text);
  MessageBoxA(m_hWnd, text, "Error", MB_OK | MB_ICONERROR);
  finish();
}

// The single way out for clicks, errors and the movie's end: the device is released in WM_DESTROY,
// not here.
void KRVCMovieDialog::finish() {
  setResult(0);
  destroy();
}

void KRVCMovieDialog::start() {
  const std::string path = makeDataPath(m_fileName.c_str(), KRVCDataFolderProgram);
  MCI_DGV_OPEN_PARMSA open;
  open.lpstrElementName = path.c_str();
  open.lpstrAlias = "visual";
  open.hWndParent = m_hWnd;
  MCIERROR error = mciSendCommandA(0, MCI_OPEN, MCI_OPEN_ELEMENT | MCI_OPEN_ALIAS | MCI_DGV_OPEN_PARENT | MCI_WAIT,
                                   reinterpret_cast<DWORD_PTR>(&open));
  if (error) {
    char text[256] = {};
    mciGetErrorStringA(error, text, sizeof text);
    MessageBoxA(m_hWnd, text, "Error", MB_OK | MB_ICONERROR);
    mciSendCommandA(MCI_ALL_DEVICE_ID, MCI_CLOSE, MCI_WAIT, 0);
    finish();
    return;
  }
  m_device = open.wDeviceID;
  // Set as soon as the device is open, before the steps that can still fail, so that an error in
  // one of them still gets the device closed on WM_DESTROY.
  m_playing = 0;
  MCI_DGV_RECT_PARMS where;
  error = mciSendCommandA(m_device, MCI_WHERE, MCI_DGV_WHERE_SOURCE | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&where));
  const int width = where.rc.right, height = where.rc.bottom;  // left, top, width, height
  MCI_DGV_WINDOW_PARMSA window;
  window.hWnd = m_hWnd;
  // Each step runs only if the ones before succeeded, so the first error is the one reported.
  if (!error) error = mciSendCommandA(m_device, MCI_WINDOW, MCI_DGV_WINDOW_HWND | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&window));
  MCI_DGV_RECT_PARMS put;
  put.rc = RECT{0, 0, width, height};
  if (!error) error = mciSendCommandA(m_device, MCI_PUT, MCI_DGV_PUT_DESTINATION | MCI_DGV_RECT | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&put));
  MCI_PLAY_PARMS play;
  play.dwCallback = reinterpret_cast<DWORD_PTR>(m_hWnd);
  // MCI_NOTIFY without MCI_WAIT returns at once; the end arrives later as MM_MCINOTIFY at the
  // window in dwCallback.
  if (!error) error = mciSendCommandA(m_device, MCI_PLAY, MCI_NOTIFY, reinterpret_cast<DWORD_PTR>(&play));
  if (error) {
    reportAndEnd(error);
    return;
  }
  MoveWindow(m_hWnd, m_x, m_y, width, height, FALSE);
  ShowWindow(m_hWnd, SW_SHOW);
  InvalidateRect(m_hWnd, nullptr, TRUE);
  UpdateWindow(m_hWnd);
}

int KRVCMovieDialog::onCommand(qkCMessage& msg, UINT id, UINT code) {
  if (id != IDOK && id != IDCANCEL) return 0;
  finish();
  return 1;
}

int KRVCMovieDialog::onMessage(qkCMessage& msg) {
  switch (msg.message) {
    case kStartMessage: start(); return 1;
    case MM_MCINOTIFY:
      // Ignores notifications for another device or after playing has ended, which would otherwise
      // finish the dialog again.
      if (m_playing != 0 || static_cast<MCIDEVICEID>(msg.lParam) != m_device) return 1;
      if (msg.wParam == MCI_NOTIFY_SUPERSEDED) return 1;
      if (msg.wParam != MCI_NOTIFY_SUCCESSFUL && msg.wParam != MCI_NOTIFY_ABORTED) {
        char text[64];
        std::snprintf(text, sizeof text, "MCI_ERROR  %i", static_cast<int>(msg.wParam));
        MessageBoxA(m_hWnd, text, "Error", MB_OK);
        m_playing = -1;
      }
      finish();
      return 1;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: finish(); return 1;
    case WM_DESTROY: {
      MoveWindow(m_hWnd, m_x, m_y, 0, 0, FALSE);
      if (m_playing == 0) {
        if (MCIDEVICEID device = mciGetDeviceIDA("visual")) {
          mciSendCommandA(device, MCI_STOP, MCI_WAIT, 0);
          mciSendCommandA(device, MCI_CLOSE, MCI_WAIT, 0);
        } else {
          mciSendCommandA(MCI_ALL_DEVICE_ID, MCI_CLOSE, MCI_WAIT, 0);
        }
      }
      m_playing = -1;
      break;
    }
    default: break;
  }
  return qkCModalDialog::onMessage(msg);
}

// Blocks until the dialog closes. The 0 does not tell whether the movie played: a failed open has
// shown its message box and returns 0 too.
int playMovie(qkCWindow* parent, int x, int y, int width, int height, const char* fileName) {
  if (!fileName || !*fileName) return -1;
  KRVCMovieDialog dialog(parent, x, y, fileName);
  dialog.create();
  return 0;
}
