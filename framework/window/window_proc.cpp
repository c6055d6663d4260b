// The window procedure that every subclassed framework window runs, and the lookup from a window to
// its object.
#include "framework/app/application.h"
#include "framework/gdi/app_palette.h"
#include "framework/window/window.h"
#include "platform/core/kernel.h"
#include "platform/core/paint.h"

namespace {
// While this is null, before creation or after closing, fromHandle looks up without locking.
HANDLE g_lookupMutex = nullptr;

// The bound object of a child that draws its own items, or null.
qkCOwnerDrawn* ownerDrawnChild(HWND parent, const DRAWITEMSTRUCT* item) {
  // Menus carry no control id, so a child with id 0 must not take their drawing.
  if (!item || item->CtlType == ODT_MENU) return nullptr;
  // The cast gives null both for a child without an object and for one whose class draws no items;
  // the message then goes to the parent's own handlers.
  return dynamic_cast<qkCOwnerDrawn*>(qkCWindow::fromHandle(GetDlgItem(parent, static_cast<int>(item->CtlID))));
}
}  // namespace

void qkCApplication::createLookupMutex() {
  if (!g_lookupMutex) g_lookupMutex = CreateMutexA(nullptr, FALSE, "LMT_MUT_GETWIN");
}

void qkCApplication::closeLookupMutex() {
  if (g_lookupMutex) CloseHandle(g_lookupMutex);
  g_lookupMutex = nullptr;
}

qkCWindow* qkCWindow::fromHandle(HWND window) {
  if (!window) return nullptr;
  // One copy serves both calls, so the release matches the wait even if the global is cleared in
  // between.
  HANDLE mutex = g_lookupMutex;
  if (mutex) WaitForSingleObject(mutex, INFINITE);
  auto* object = static_cast<qkCWindow*>(GetPropA(window, "w+"));
  if (mutex) ReleaseMutex(mutex);
  return object;
}

// Deals with what concerns every framework window before the object's handlers see the message. A
// case that breaks still passes the message on to them; one that returns keeps it from them.
LRESULT qkCWindow::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  qkCWindow* object = fromHandle(window);
  if (!object) return DefWindowProcA(window, message, wParam, lParam);
  qkCMessage msg{message, wParam, lParam, 0};
  qkCApplication* app = qkCApplication::get();
  HCURSOR forced = app ? app->getForcedCursor() : nullptr;
  switch (message) {
    case WM_DESTROY: {
      // The handlers run while the object is still bound, and the result is kept in a local
      // because the object may be deleted next. Nothing below may touch it; later messages such as
      // WM_NCDESTROY go to the restored procedure.
      LRESULT result = object->handleMessage(msg);
      if (object->isAutoDelete()) {
        delete object;
      } else {
        object->detach(true);
      }
      return result;
    }
    case WM_DRAWITEM:
      if (qkCOwnerDrawn* child = ownerDrawnChild(window, reinterpret_cast<DRAWITEMSTRUCT*>(lParam))) {
        child->drawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
        return TRUE;
      }
      break;
    case WM_QUERYNEWPALETTE:
    case WM_PALETTECHANGED:
      if (qkCAppPalette::isPaletteMode()) realizePaletteAndRepaint(window);
      break;
    case WM_MOUSEMOVE:
      if (forced) SetCursor(forced);
      break;
    case WM_SETCURSOR:
      if (forced) {
        // Returning TRUE ends the processing here; otherwise the default procedure would put the
        // class cursor back.
        SetCursor(forced);
        return TRUE;
      }
      break;
    case WM_ACTIVATEAPP:
      if (app) app->setActive(wParam == 1);
      break;
    default: break;
  }
  return object->handleMessage(msg);
}

namespace {
void repaintTree(HWND window) {
  std::vector<HWND> children;
  // The siblings are collected before anything is painted, because UpdateWindow runs paint
  // handlers at once and these could change the order being walked.
  for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) children.push_back(c);
  for (HWND c : children) repaintTree(c);
  InvalidateRect(window, nullptr, FALSE);
  UpdateWindow(window);
}
}  // namespace

void realizePaletteAndRepaint(HWND window) {
  HDC dc = GetDC(window);
  if (!dc) return;
  SelectPalette(dc, qkCAppPalette::getPalette(), FALSE);
  UINT changed = RealizePalette(dc);
  ReleaseDC(window, dc);
  // With no palette entry changed, the colours on screen still hold and the repaint is spared.
  if (!changed) return;
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  std::vector<HWND> tops;
  EnumWindows(
      [](HWND top, LPARAM list) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(top);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&tops));
  // EnumWindows lists the top-level windows of all processes, so those of others are filtered out
  // by process id.
  for (HWND top : tops) {
    DWORD owner = 0;
    GetWindowThreadProcessId(top, &owner);
    if (owner == process) repaintTree(top);
  }
}
