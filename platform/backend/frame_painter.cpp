#include "platform/backend/frame_painter.h"

#include <string>

#include "platform/core/rect.h"
#include "platform/core/window.h"
#include "platform/gfx/gdi.h"
#include "platform/ui/desktop.h"
#include "platform/ui/frame_layout.h"
#include "platform/ui/menu.h"
#include "platform/ui/menu_internal.h"
#include "platform/ui/window_manager.h"

namespace platform::backend {

namespace {

void fill(HDC dc, const RECT& r, DWORD colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

// A top-level window is active as the desktop says; a captioned child (a floating window inside the
// main window) when the focus is in it.
bool isActive(HWND window) {
  if (!(GetWindowLongPtrA(window, GWL_STYLE) & WS_CHILD)) return GetActiveWindow() == window;
  for (HWND w = GetFocus(); w; w = GetParent(w))
    if (w == window) return true;
  return false;
}

void drawLine(HDC dc, int x0, int y0, int x1, int y1, COLORREF colour, int thickness) {
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ old = SelectObject(dc, pen);
  for (int offset = 0; offset < thickness; ++offset) {
    MoveToEx(dc, x0 + offset, y0, nullptr);
    LineTo(dc, x1 + offset, y1);
  }
  SelectObject(dc, old);
  DeleteObject(pen);
}

enum class Glyph { Close, Minimize, Maximize, Restore };

// A raised square with its mark; a disabled box draws its mark grey.
void drawBox(HDC dc, const RECT& box, Glyph glyph, bool enabled) {
  if (IsRectEmpty(&box)) return;
  fill(dc, box, GetSysColor(COLOR_BTNFACE));
  RECT edge = box;
  DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
  COLORREF ink = GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  int l = box.left + 4, t = box.top + 4, r = box.right - 4, b = box.bottom - 4;
  switch (glyph) {
    case Glyph::Close:
      drawLine(dc, l, t, r, b, ink, 2);
      drawLine(dc, r - 1, t, l - 1, b, ink, 2);
      break;
    case Glyph::Minimize: fill(dc, RECT{l, b - 2, r - 1, b}, ink); break;
    case Glyph::Maximize: {
      HBRUSH brush = CreateSolidBrush(ink);
      RECT outline{l, t, r, b};
      FrameRect(dc, &outline, brush);
      DeleteObject(brush);
      fill(dc, RECT{l, t, r, t + 2}, ink);
      break;
    }
    case Glyph::Restore: {
      HBRUSH brush = CreateSolidBrush(ink);
      RECT back{l + 3, t, r, b - 3}, front{l, t + 3, r - 3, b};
      FrameRect(dc, &back, brush);
      fill(dc, front, GetSysColor(COLOR_BTNFACE));
      FrameRect(dc, &front, brush);
      DeleteObject(brush);
      break;
    }
  }
}

void drawBorder(HDC dc, const ui::FrameLayout& layout, DWORD style) {
  if (layout.frame <= 0) return;
  fill(dc, layout.window, GetSysColor(COLOR_BTNFACE));
  RECT edge = layout.window;
  if (layout.frame < 2) {
    HBRUSH brush = CreateSolidBrush(GetSysColor(COLOR_WINDOWFRAME));
    FrameRect(dc, &edge, brush);
    DeleteObject(brush);
    return;
  }
  DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
  // A sizing border shows a second, inner edge that tells it can be dragged.
  if ((style & WS_THICKFRAME) && layout.frame >= 4 && !(style & (WS_MINIMIZE | WS_MAXIMIZE))) {
    RECT inner = layout.window;
    InflateRect(&inner, -(layout.frame - 1), -(layout.frame - 1));
    HBRUSH brush = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
    FrameRect(dc, &inner, brush);
    DeleteObject(brush);
  }
}

void drawCaption(HDC dc, HWND window, const ui::FrameLayout& layout, DWORD style) {
  bool active = isActive(window);
  RECT bar = layout.caption;
  bar.bottom -= 1;
  fill(dc, bar, GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));

  if (!IsRectEmpty(&layout.sysMenuBox)) {
    // The system menu mark: a small raised tile with a bar, as a window's own icon stands in.
    RECT tile = layout.sysMenuBox;
    fill(dc, tile, GetSysColor(COLOR_BTNFACE));
    DrawEdge(dc, &tile, EDGE_RAISED, BF_RECT);
    fill(dc, RECT{layout.sysMenuBox.left + 3, layout.sysMenuBox.top + 6, layout.sysMenuBox.right - 3, layout.sysMenuBox.top + 9},
         GetSysColor(COLOR_BTNTEXT));
  }
  bool iconic = style & WS_MINIMIZE;
  drawBox(dc, layout.closeBox, Glyph::Close, ui::isSystemCommandEnabled(window, SC_CLOSE));
  drawBox(dc, layout.maximizeBox, IsZoomed(window) ? Glyph::Restore : Glyph::Maximize, true);
  drawBox(dc, layout.minimizeBox, iconic ? Glyph::Restore : Glyph::Minimize, true);

  RECT textArea = bar;
  textArea.left = IsRectEmpty(&layout.sysMenuBox) ? bar.left + 4 : layout.sysMenuBox.right + 4;
  for (const RECT* box : {&layout.minimizeBox, &layout.maximizeBox, &layout.closeBox})
    if (!IsRectEmpty(box) && box->left - 2 < textArea.right) textArea.right = box->left - 2;

  // The stored title, read without a message: a window's thread busy at its work must not hold up
  // the desktop's picture (the frame is drawn on the backend's thread).
  const std::string title = storedWindowText(window);
  if (title.empty()) return;
  HFONT font = CreateFontA(layout.tool ? 12 : 14, 0, 0, 0, FW_BOLD, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, "");
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
  DrawTextA(dc, title.c_str(), static_cast<int>(title.size()), &textArea, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, oldFont);
  DeleteObject(font);
}

}  // namespace

void paintFrame(HWND window, HDC dc) {
  ui::FrameLayout layout;
  if (!ui::frameLayoutOf(window, layout)) return;
  DWORD style = static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE));
  drawBorder(dc, layout, style);
  if (!IsRectEmpty(&layout.caption)) drawCaption(dc, window, layout, style);
  if (!IsRectEmpty(&layout.menuBar)) ui::menu_detail::drawBar(dc, window, layout.menuBar);
}

}  // namespace platform::backend
