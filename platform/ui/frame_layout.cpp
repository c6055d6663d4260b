/*
 * Measures a window's frame from its rectangle and style bits, and finds the minimised top-level
 * windows. The layout works downwards: border, then caption, then menu bar, each starting where
 * the previous one ended. The minimised list is copied under the desktop lock and used after the
 * lock is released.
 */
#include "platform/ui/frame_layout.h"

#include <vector>

#include "platform/core/message_queue.h"
#include "platform/ui/desktop.h"
#include "platform/ui/window_manager.h"
#include "platform/ui/window_manager_internal.h"

namespace platform::ui {

bool frameLayoutOf(HWND window, FrameLayout& out) {
  // Clearing first leaves every part the window lacks as an empty rectangle.
  out = FrameLayout{};
  if (!GetWindowRect(window, &out.window)) return false;
  DWORD style = static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE));
  DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrA(window, GWL_EXSTYLE));
  out.frame = detail::frameThickness(style, exStyle);
  out.tool = (exStyle & WS_EX_TOOLWINDOW) != 0;
  const RECT& w = out.window;
  int top = w.top + out.frame;
  // WS_CAPTION is two bits, so both must be set; a plain border has just one.
  if ((style & WS_CAPTION) == WS_CAPTION) {
    int height = GetSystemMetrics(out.tool ? SM_CYSMCAPTION : SM_CYCAPTION);
    out.caption = RECT{w.left + out.frame, top, w.right - out.frame, top + height};
    top += height;
    // Boxes are squares a little smaller than the caption, from the right: close, maximise, minimise.
    int size = height - 4;
    // With caption height 18 and right edge 200, size is 14: close spans 184 to 198, maximise 168
    // to 182.
    int right = out.caption.right - 2;
    auto nextBox = [&](RECT& box) {
      box = RECT{right - size, out.caption.top + 2, right, out.caption.top + 2 + size};
      right -= size + 2;
    };
    if (style & WS_SYSMENU) {
      nextBox(out.closeBox);
      if (!out.tool && (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX))) {
        // Both places are taken even when one style is missing, so the minimise box never shifts;
        // the absent one is emptied afterwards.
        nextBox(out.maximizeBox);
        nextBox(out.minimizeBox);
        if (!(style & WS_MAXIMIZEBOX)) out.maximizeBox = RECT{};
        if (!(style & WS_MINIMIZEBOX)) out.minimizeBox = RECT{};
      }
      if (!out.tool)
        out.sysMenuBox = RECT{out.caption.left + 2, out.caption.top + 2, out.caption.left + 2 + size, out.caption.top + 2 + size};
    }
  }
  if (!(style & WS_CHILD) && !(style & WS_MINIMIZE) && GetMenu(window))
    out.menuBar = RECT{w.left + out.frame, top, w.right - out.frame, top + GetSystemMetrics(SM_CYMENU)};
  return true;
}

namespace {

std::vector<HWND> minimizedTopLevels() {
  std::vector<HWND> out;
  auto& s = platform::detail::state();
  std::lock_guard guard(s.lock);
  for (HWND top : s.topLevels) {
    const platform::detail::Window& w = platform::detail::requireWindow(top);
    // A hidden minimised window is not counted.
    if ((w.style & WS_VISIBLE) && (w.style & WS_MINIMIZE)) out.push_back(top);
  }
  return out;
}

}  // namespace

bool anyTopLevelMinimized() { return !minimizedTopLevels().empty(); }

void restoreMinimizedWindows() {
  for (HWND w : minimizedTopLevels()) PostMessageA(w, WM_SYSCOMMAND, SC_RESTORE, 0);
}

}  // namespace platform::ui
