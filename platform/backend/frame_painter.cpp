#include "platform/backend/frame_painter.h"

#include <string>

#include "platform/core/rect.h"
#include "platform/core/window.h"
#include "platform/gfx/gdi.h"
#include "platform/ui/desktop.h"
#include "platform/ui/window_manager.h"

namespace platform::backend {

namespace {

void fill(HDC dc, const RECT& r, DWORD colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

bool isActive(HWND window) {
  for (HWND w = GetFocus(); w; w = GetParent(w))
    if (w == window) return true;
  return GetActiveWindow() == window;
}

}  // namespace

void paintFrame(HWND window, HDC dc) {
  DWORD style = static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE));
  DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrA(window, GWL_EXSTYLE));
  RECT outer;
  GetWindowRect(window, &outer);
  RECT insets{0, 0, 0, 0};
  AdjustWindowRectEx(&insets, style, FALSE, exStyle);
  int frame = -insets.left;
  if (frame <= 0 && (style & WS_CAPTION) != WS_CAPTION) return;

  // Raised outer edge, face-coloured frame.
  if (frame > 0) {
    fill(dc, outer, GetSysColor(COLOR_BTNFACE));
    RECT edge = outer;
    if (frame >= 2) {
      DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
    } else {
      HBRUSH brush = CreateSolidBrush(GetSysColor(COLOR_WINDOWFRAME));
      FrameRect(dc, &edge, brush);
      DeleteObject(brush);
    }
  }
  if ((style & WS_CAPTION) != WS_CAPTION) return;

  bool tool = exStyle & WS_EX_TOOLWINDOW;
  int captionHeight = GetSystemMetrics(tool ? SM_CYSMCAPTION : SM_CYCAPTION);
  RECT caption{outer.left + frame, outer.top + frame, outer.right - frame, outer.top + frame + captionHeight - 1};
  bool active = isActive(window);
  fill(dc, caption, GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));

  RECT textArea = caption;
  textArea.left += 4;
  if (style & WS_SYSMENU) {
    // The close box: a raised square holding a cross, at the right end of the caption.
    int size = captionHeight - 4;
    RECT box{caption.right - size - 2, caption.top + 1, caption.right - 2, caption.top + 1 + size};
    if (box.bottom > caption.bottom) box.bottom = caption.bottom;
    fill(dc, box, GetSysColor(COLOR_BTNFACE));
    RECT boxEdge = box;
    DrawEdge(dc, &boxEdge, EDGE_RAISED, BF_RECT);
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    for (int offset = 0; offset < 2; ++offset) {
      MoveToEx(dc, box.left + 4 + offset, box.top + 4, nullptr);
      LineTo(dc, box.right - 4 + offset, box.bottom - 4);
      MoveToEx(dc, box.right - 5 + offset, box.top + 4, nullptr);
      LineTo(dc, box.left + 3 + offset, box.bottom - 4);
    }
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    textArea.right = box.left - 2;
  }

  int length = GetWindowTextLengthA(window);
  if (length > 0) {
    std::string title(static_cast<std::size_t>(length) + 1, '\0');
    GetWindowTextA(window, title.data(), length + 1);
    title.resize(static_cast<std::size_t>(length));
    HFONT font = CreateFontA(tool ? 12 : 14, 0, 0, 0, FW_BOLD, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, "");
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    DrawTextA(dc, title.c_str(), static_cast<int>(title.size()), &textArea,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, oldFont);
    DeleteObject(font);
  }
}

}  // namespace platform::backend
