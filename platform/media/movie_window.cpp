/*
 * Gives each window of the class one MCI device of its own. Requests arrive as messages;
 * movieWindowProc fetches the window's MciWindowState from the extra bytes and passes it to open,
 * play or closeDevice, which turn the request into MCI commands. The device number in that state
 * is 0 while no movie is open, and the helpers test it before acting. The parent hears of modes
 * and errors only where the style bits ask for it. The state lives from WM_CREATE to WM_NCDESTROY.
 */
#include "platform/media/movie_window.h"

#include <cstring>

#include "platform/core/paint.h"
#include "platform/core/window.h"
#include "platform/gfx/gdi.h"
#include "platform/ui/window_manager.h"

namespace {

// What an MCI window holds, in its extra bytes; deleted with the window.
struct MciWindowState {
  MCIDEVICEID device = 0;
  DWORD styles = 0;
};

MciWindowState* stateOf(HWND window) { return reinterpret_cast<MciWindowState*>(GetWindowLongPtrA(window, 0)); }

DWORD currentMode(const MciWindowState& state) {
  if (state.device == 0) return MCI_MODE_NOT_READY;
  MCI_STATUS_PARMS status;
  status.dwItem = MCI_STATUS_MODE;
  if (mciSendCommandA(state.device, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&status)) != 0) {
    return MCI_MODE_NOT_READY;
  }
  return static_cast<DWORD>(status.dwReturn);
}

const char* modeName(DWORD mode) {
  switch (mode) {
    case MCI_MODE_PLAY:
      return "playing";
    case MCI_MODE_STOP:
      return "stopped";
    default:
      return "not ready";
  }
}

void notifyParent(HWND window, const MciWindowState& state, DWORD style, UINT message, LPARAM value) {
  HWND parent = GetParent(window);
  if (parent && (state.styles & style)) SendMessageA(parent, message, reinterpret_cast<WPARAM>(window), value);
}

void notifyMode(HWND window, const MciWindowState& state) {
  notifyParent(window, state, MCIWNDF_NOTIFYMODE, MCIWNDM_NOTIFYMODE, static_cast<LPARAM>(currentMode(state)));
}

// The failure paths of open and play end here: the parent hears the error first, then the mode,
// and the error goes back as the result of the request.
MCIERROR fail(HWND window, const MciWindowState& state, MCIERROR error) {
  notifyParent(window, state, MCIWNDF_NOTIFYERROR, MCIWNDM_NOTIFYERROR, static_cast<LPARAM>(error));
  notifyMode(window, state);
  return error;
}

void closeDevice(MciWindowState& state) {
  if (state.device == 0) return;
  mciSendCommandA(state.device, MCI_CLOSE, MCI_WAIT, 0);
  // Zero marks the device as gone, so WM_CLOSE, WM_DESTROY and WM_NCDESTROY can each call this in
  // turn and MCI_CLOSE is sent once.
  state.device = 0;
}

// Sizes the window so that its client area holds the movie, keeping its place.
void fitToMovie(HWND window, const MciWindowState& state) {
  MCI_DGV_RECT_PARMS source;
  if (mciSendCommandA(state.device, MCI_WHERE, MCI_DGV_WHERE_SOURCE | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&source)) != 0) {
    return;
  }
  if (!(state.styles & MCIWNDF_NOAUTOSIZEWINDOW)) {
    RECT outer, client;
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    // The borders are the outer size less the client size. With a movie 320 wide, an outer width
    // of 210 and a client width of 200, the window becomes 320 + 210 - 200 = 330 wide.
    int width = source.rc.right + (outer.right - outer.left) - client.right;
    int height = source.rc.bottom + (outer.bottom - outer.top) - client.bottom;
    SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// Stretches the movie over the client area, as it is now.
void fillClient(HWND window, const MciWindowState& state) {
  if (state.device == 0) return;
  RECT client;
  GetClientRect(window, &client);
  if (client.right <= 0 || client.bottom <= 0) return;
  MCI_DGV_RECT_PARMS place;
  place.rc = RECT{0, 0, client.right, client.bottom};
  mciSendCommandA(state.device, MCI_PUT, MCI_DGV_PUT_DESTINATION | MCI_DGV_RECT | MCI_WAIT,
                  reinterpret_cast<DWORD_PTR>(&place));
}

MCIERROR open(HWND window, MciWindowState& state, LPCSTR file) {
  // The old movie goes before anything is checked, so a failed open leaves the window with no
  // movie.
  closeDevice(state);
  if (!file) return fail(window, state, MCIERR_MISSING_PARAMETER);
  MCI_DGV_OPEN_PARMSA parameters;
  parameters.lpstrElementName = file;
  parameters.hWndParent = window;
  MCIERROR error = mciSendCommandA(0, MCI_OPEN, MCI_OPEN_ELEMENT | MCI_DGV_OPEN_PARENT | MCI_WAIT,
                                   reinterpret_cast<DWORD_PTR>(&parameters));
  if (error != 0) return fail(window, state, error);
  state.device = parameters.wDeviceID;
  fitToMovie(window, state);
  // Needed even after fitToMovie: with MCIWNDF_NOAUTOSIZEWINDOW the window keeps its size, and no
  // resize would place the movie.
  fillClient(window, state);
  InvalidateRect(window, nullptr, TRUE);
  notifyMode(window, state);
  return 0;
}

MCIERROR play(HWND window, MciWindowState& state) {
  // Without a movie the play ends at once, and the parent hears that nothing plays.
  if (state.device == 0) return fail(window, state, MCIERR_INVALID_DEVICE_ID);
  MCI_PLAY_PARMS parameters;
  // With MCI_NOTIFY and no MCI_WAIT the command returns while the movie plays; MM_MCINOTIFY comes
  // to this window at the end.
  parameters.dwCallback = reinterpret_cast<DWORD_PTR>(window);
  MCIERROR error = mciSendCommandA(state.device, MCI_PLAY, MCI_NOTIFY, reinterpret_cast<DWORD_PTR>(&parameters));
  if (error != 0) return fail(window, state, error);
  notifyMode(window, state);
  return 0;
}

LRESULT movieWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MciWindowState* state = stateOf(window);
  switch (message) {
    case WM_CREATE: {
      auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
      state = new MciWindowState;
      state->styles = static_cast<DWORD>(create->style) & 0xFFFF;
      SetWindowLongPtrA(window, 0, reinterpret_cast<LONG_PTR>(state));
      return 0;
    }
    case WM_NCDESTROY:
      if (state) closeDevice(*state);
      // The second switch hands this message on to DefWindowProcA without touching the freed
      // state, and must keep doing so.
      delete state;
      SetWindowLongPtrA(window, 0, 0);
      break;
    case WM_CLOSE:
      // The window closes its movie and goes.
      if (state) closeDevice(*state);
      DestroyWindow(window);
      return 0;
    default:
      break;
  }
  if (!state) return DefWindowProcA(window, message, wParam, lParam);
  switch (message) {
    case WM_DESTROY:
      closeDevice(*state);
      return 0;
    case WM_SIZE:
      fillClient(window, *state);
      return 0;
    case MCIWNDM_OPENA:
      return open(window, *state, reinterpret_cast<LPCSTR>(lParam));
    case MCI_PLAY:
      return play(window, *state);
    case MCI_STOP:
    case MCI_CLOSE: {
      if (state->device == 0) return 0;
      MCIERROR error = message == MCI_STOP ? mciSendCommandA(state->device, MCI_STOP, MCI_WAIT, 0) : 0;
      if (message == MCI_CLOSE) closeDevice(*state);
      notifyMode(window, *state);
      return error;
    }
    // lParam carries the device the notice is about; a notice from a movie that has since been
    // replaced does not match and is dropped.
    case MM_MCINOTIFY:
      // The end of a play, or its abort: the mode has changed.
      if (static_cast<MCIDEVICEID>(lParam) == state->device) notifyMode(window, *state);
      return 0;
    case MCIWNDM_GETDEVICEID:
      return state->device;
    case MCIWNDM_GETMODEA: {
      DWORD mode = currentMode(*state);
      auto* text = reinterpret_cast<LPSTR>(lParam);
      if (text && wParam > 0) {
        // wParam counts the terminator: with 5, "playing" is cut to "play".
        std::strncpy(text, modeName(mode), wParam - 1);
        text[wParam - 1] = '\0';
      }
      return mode;
    }
    case MCIWNDM_CHANGESTYLES:
      // Bits set in the mask wParam are taken from lParam, the others stay: styles 0x0100, mask
      // 0x1100 and value 0x1000 give 0x1000.
      state->styles = (state->styles & ~static_cast<DWORD>(wParam)) | (static_cast<DWORD>(lParam) & static_cast<DWORD>(wParam));
      return 0;
    case MCIWNDM_GETSTYLES:
      return state->styles;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace

BOOL MCIWndRegisterClass() {
  // The result of the first call, even FALSE, is kept for the process, so registration is not
  // tried again.
  static const BOOL registered = [] {
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = movieWindowProc;
    // Room for the one pointer that stateOf reads at offset 0.
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = MCIWND_WINDOW_CLASS;
    return platform::registerSystemClass(wc) != 0 ? TRUE : FALSE;
  }();
  return registered;
}
