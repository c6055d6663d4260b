/*
 * Draws windows from bitmap files and keeps those windows where the player can reach them. A
 * canvas holds a picture that is drawn into through a Painter and repaired from its file, while
 * the message helpers copy a picture to the window on paint and erase. Placement works on
 * whole-window sizes, computed from the wanted client size, and then clamps the position to the
 * work area or the main window's client area. The dialog handler joins painting, dragging and
 * closing in one call. Failed picture loads are swallowed here, so callers must cope with a null
 * picture.
 */
#include "windows/common/picture_window.h"

#include <algorithm>

#include "framework/base/error.h"
#include "framework/dialog/dialog.h"
#include "platform/gfx/gdi.h"
#include "platform/core/paint.h"
#include "platform/core/rect.h"
#include "platform/ui/desktop.h"
#include "platform/ui/window_manager.h"
#include "windows/common/moving_rect.h"
#include "windows/common/text_cells.h"
#include "windows/common/window_context.h"
#include "framework/gdi/dc.h"

// The file is loaded into a local bitmap that becomes the canvas only on success, so exists() is
// never true for a half-read picture. The path is kept because restore() reads the file again.
KRVCCanvas::KRVCCanvas(const char* fileName) : m_path(getWindowContext().bitmapPath(fileName)) {
  auto bitmap = std::make_unique<qkCBitmap>();
  try {
    bitmap->loadFile(m_path.c_str());
    m_pBitmap = std::move(bitmap);
  } catch (qkCError* error) {
    delete error;
  }
}

// Reads the file from disk on each call. If that fails, the canvas keeps what was drawn on it.
void KRVCCanvas::restore(const RECT* rect) {
  if (!m_pBitmap) return;
  qkCBitmap fresh;
  try {
    fresh.loadFile(m_path.c_str());
  } catch (qkCError* error) {
    delete error;
    return;
  }
  SIZE size = fresh.getSize();
  RECT whole{0, 0, size.cx, size.cy};
  // Source and destination share the same corner, so a piece returns to its own place: a rect
  // starting at (30, 40) is copied back to (30, 40).
  m_pBitmap->copyFrom(rect ? rect->left : 0, rect ? rect->top : 0, fresh, rect ? *rect : whole);
}

// Windows lets a bitmap be selected into only one memory DC at a time, so keep a Painter
// short-lived and end it before the canvas is copied elsewhere.
KRVCCanvas::Painter::Painter(KRVCCanvas& canvas) : m_dc(CreateCompatibleDC(nullptr)) {
  m_oldBitmap = SelectObject(m_dc, canvas.handle());
  m_oldFont = SelectObject(m_dc, getWindowContext().font12());
  SetBkMode(m_dc, TRANSPARENT);
  SetTextColor(m_dc, KRVC_WHITE);
}

KRVCCanvas::Painter::~Painter() {
  // The old objects go back before the DC is deleted, which frees the canvas bitmap and the shared
  // font from it.
  SelectObject(m_dc, m_oldFont);
  SelectObject(m_dc, m_oldBitmap);
  DeleteDC(m_dc);
}

std::unique_ptr<qkCBitmap> loadWindowPicture(const char* fileName) {
  auto bitmap = std::make_unique<qkCBitmap>();
  try {
    bitmap->loadFile(getWindowContext().bitmapPath(fileName).c_str());
  } catch (qkCError* error) {
    delete error;
    return nullptr;
  }
  return bitmap;
}

SIZE windowSizeForClient(HWND window, int width, int height) {
  // The rectangle grows outwards from the client area, so left and top usually turn negative. With
  // 3-pixel borders and a 20-pixel caption, 200 x 100 becomes (-3, -23)-(203, 103), which is 206 x
  // 126. FALSE means that no menu bar is counted.
  RECT frame{0, 0, width, height};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE)));
  return SIZE{frame.right - frame.left, frame.bottom - frame.top};
}

void placeClientCentred(HWND window, int width, int height, HWND owner) {
  const SIZE size = windowSizeForClient(window, width, height);
  const int w = size.cx, h = size.cy;
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (owner) {
    // A client rectangle starts at (0, 0), so it is shifted by the owner's screen origin before
    // centring.
    GetClientRect(owner, &area);
    POINT origin{0, 0};
    ClientToScreen(owner, &origin);
    OffsetRect(&area, origin.x, origin.y);
  }
  // For an area from 100 to 900 and a width of 300, x is 100 + (800 - 300) / 2 = 350.
  POINT at{area.left + (area.right - area.left - w) / 2, area.top + (area.bottom - area.top - h) / 2};
  HWND parent = GetParent(window);
  // MoveWindow takes parent client coordinates for a child but screen coordinates for a top-level
  // window. GetParent can also return the owner of a popup, so the style is tested too.
  if (parent && (GetWindowLongA(window, GWL_STYLE) & WS_CHILD)) ScreenToClient(parent, &at);
  MoveWindow(window, at.x, at.y, w, h, FALSE);
}

void sizeClientInPlace(qkCWindow& window, int width, int height) {
  const SIZE size = windowSizeForClient(window.getHandle(), width, height);
  RECT r;
  GetWindowRect(window.getHandle(), &r);
  window.moveInWorkArea(r.left, r.top, size.cx, size.cy, FALSE, 1);
}

void paintPicture(HWND window, HBITMAP picture) {
  qkCPaintDC dc(window);
  copyWhole(dc, picture);
}

void keepInWorkArea(qkCWindow& window) {
  RECT r;
  GetWindowRect(window.getHandle(), &r);
  window.moveInWorkArea(r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE, 1);
}

namespace {

// The main window of an owned top-level window: the first in its chain of owners, so that a dialog
// opened from another dialog (a list's editor) is kept in the main window, not in the list; null for
// a child or a window without owner.
HWND mainWindowOf(HWND window) {
  HWND owner = GetWindow(window, GW_OWNER);
  if (!owner || (GetWindowLongPtrA(window, GWL_STYLE) & WS_CHILD)) return nullptr;
  HWND main = GetAncestor(owner, GA_ROOT);
  // The walk up the owners stops at a window without owner, or after 16 steps at the latest.
  for (int depth = 0; depth < 16; ++depth) {
    HWND next = GetWindow(main, GW_OWNER);
    if (!next) break;
    main = GetAncestor(next, GA_ROOT);
  }
  return main;
}

}  // namespace

POINT mainClientCorner(HWND window) {
  POINT corner{0, 0};
  if (HWND main = mainWindowOf(window)) ClientToScreen(main, &corner);
  return corner;
}

void keepInMainClientArea(HWND window) {
  HWND main = mainWindowOf(window);
  // A minimised or hidden main window has no useful area to clamp to, so the position is left
  // alone.
  if (!main || !IsWindowVisible(main) || IsIconic(main)) return;
  RECT area;
  GetClientRect(main, &area);
  if (IsRectEmpty(&area)) return;
  const POINT corner = mainClientCorner(window);
  OffsetRect(&area, corner.x, corner.y);
  RECT r;
  GetWindowRect(window, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  POINT at{r.left, r.top};
  // The minimum is taken first, so the left and top edges win when the window is too large. With
  // an area from 100 to 500 and a width of 600, x becomes 100; a work area from 0 to 640 then
  // pulls it to 40, which puts the right edge at 640.
  at.x = std::max(std::min(at.x, area.right - w), area.left);
  at.y = std::max(std::min(at.y, area.bottom - h), area.top);
  // Larger than the client area (a small desktop): its far edges, where its buttons are, stay on
  // the work area, covering no more of the caption and menu bar than its size needs.
  RECT work{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  at.x = std::max(std::min(at.x, static_cast<int>(work.right) - w), static_cast<int>(work.left));
  at.y = std::max(std::min(at.y, static_cast<int>(work.bottom) - h), static_cast<int>(work.top));
  if (at.x != r.left || at.y != r.top) SetWindowPos(window, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void settleDialogPlacement(qkCWindow& dialog, const char* placementName) {
  keepInWorkArea(dialog);
  if (placementName) dialog.restorePlacement(placementName, false, true);
  // This must follow the restore, which may have moved the dialog after the first fitting.
  keepInMainClientArea(dialog.getHandle());
}

// With no picture or no pending update rectangle the whole picture is copied, which for a null
// picture draws nothing.
void erasePicture(HWND window, HDC dc, HBITMAP picture) {
  RECT update;
  if (!picture || !GetUpdateRect(window, &update, FALSE)) {
    copyWhole(dc, picture);
    return;
  }
  copyPiece(dc, picture, update.left, update.top, update.right - update.left, update.bottom - update.top, update.left, update.top);
  // FALSE asks for a repaint without another erase, so the erase does not call for itself again.
  InvalidateRect(window, &update, FALSE);
}

bool answerPicturePaint(HWND window, qkCMessage& msg, HBITMAP picture, bool defaultEraseWithoutPicture) {
  switch (msg.message) {
    case WM_PAINT: paintPicture(window, picture); return true;
    case WM_ERASEBKGND:
      // Returning false leaves the message to the caller's default handling; the result 1 below
      // tells Windows that the background is done.
      if (!picture && defaultEraseWithoutPicture) return false;
      erasePicture(window, reinterpret_cast<HDC>(msg.wParam), picture);
      msg.result = 1;
      return true;
    default: return false;
  }
}

bool isFaceRightClick(const qkCMessage& msg) { return msg.message == WM_NCRBUTTONDOWN && msg.wParam == HTCAPTION; }

// A press on a control goes to that control, and the parent hears of it through WM_PARENTNOTIFY,
// whose low word holds the mouse message.
bool isRightClickOrCloseBox(const qkCMessage& msg) {
  return msg.message == WM_CLOSE || msg.message == WM_RBUTTONDOWN ||
         (msg.message == WM_PARENTNOTIFY && LOWORD(msg.wParam) == WM_RBUTTONDOWN);
}

bool closeOnFaceRightClick(qkCDialog& dialog, const qkCMessage& msg) {
  if (!isFaceRightClick(msg)) return false;
  dialog.setResult(0);
  dialog.destroy();
  return true;
}

// Painting is answered first, then the closing presses. After a close the window has been
// destroyed, so a caller that gets true should not go on using its handle.
bool handlePictureDialogMessage(qkCDialog& dialog, qkCMessage& msg, HBITMAP background) {
  if (answerPicturePaint(dialog.getHandle(), msg, background, true)) return true;
  if (isRightClickOrCloseBox(msg) || isFaceRightClick(msg)) {
    dialog.setResult(0);
    dialog.destroy();
    return true;
  }
  switch (msg.message) {
    // A dragged window stays within reach.
    case WM_MOVING: clampMovingRect(*reinterpret_cast<RECT*>(msg.lParam)); return false;
    // This answer makes Windows treat the whole face as a caption, so right clicks on it arrive as
    // the non-client message tested above.
    case WM_NCHITTEST: msg.result = HTCAPTION; return true;
    case WM_CTLCOLORBTN: msg.result = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH)); return true;
    default: return false;
  }
}
