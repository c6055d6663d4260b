/*
 * Answers the messages that the controls have in common and supplies their drawing helpers. A
 * control passes on what it doesn't handle itself, and WM_PAINT comes back to it through the
 * virtual paint() with the control's font selected. Notices and colour requests are sent to
 * parent() and wait for its answer. The helpers put back the background mode they change and
 * delete the brushes they create.
 */
#include "platform/controls/control_base.h"

#include <algorithm>

#include "platform/core/paint.h"

namespace platform::controls::detail {

LRESULT ControlBase::handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETFONT:
      m_font = reinterpret_cast<HFONT>(wParam);
      // The low word of lParam says whether the control should be redrawn at once.
      if (LOWORD(lParam)) redraw();
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(m_font);
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(m_window, &ps);
      if (dc) {
        // The scope ends before EndPaint(), so the old font is back in the device context when it
        // is given up.
        FontScope scope(dc, font());
        paint(dc);
      }
      EndPaint(m_window, &ps);
      return 0;
    }
    case WM_ENABLE: redraw(); return 0;
    case WM_SETTEXT: {
      // The new text is stored first, so the repaint shows it.
      LRESULT result = DefWindowProcA(m_window, message, wParam, lParam);
      redraw();
      return result;
    }
    default: return DefWindowProcA(m_window, message, wParam, lParam);
  }
}

RECT ControlBase::client() const {
  RECT r;
  GetClientRect(m_window, &r);
  return r;
}

HFONT ControlBase::font() const {
  return m_font ? m_font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

std::string ControlBase::text() const {
  int length = GetWindowTextLengthA(m_window);
  if (length <= 0) return {};
  std::string out(static_cast<std::size_t>(length) + 1, '\0');
  // The reported length may exceed what is copied, so the string is cut to the count actually
  // received.
  int got = GetWindowTextA(m_window, out.data(), length + 1);
  out.resize(static_cast<std::size_t>(std::max(got, 0)));
  return out;
}

// The notice is sent, not posted: when this returns, the parent's handler has run and may have
// destroyed the control.
void ControlBase::command(WORD code) {
  if (HWND p = parent())
    SendMessageA(p, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id()), code), reinterpret_cast<LPARAM>(m_window));
}

// The caller sets the code beforehand. The header may be the first member of a larger record such
// as NMLISTVIEW, which the parent then reaches through the same pointer.
LRESULT ControlBase::notify(NMHDR& header) {
  header.hwndFrom = m_window;
  header.idFrom = static_cast<UINT_PTR>(id());
  HWND p = parent();
  return p ? SendMessageA(p, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header)) : 0;
}

// The default colours are set before the parent is asked, so its handler can replace them in the
// device context. The brush belongs to the parent or the system, and callers must not delete it.
HBRUSH ControlBase::colourBrush(HDC dc, UINT ctlColorMessage, int fallbackSysColour) {
  SetBkColor(dc, GetSysColor(fallbackSysColour));
  SetTextColor(dc, GetSysColor(enabled() ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
  HWND p = parent();
  LRESULT answer =
      p ? SendMessageA(p, ctlColorMessage, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(m_window)) : 0;
  if (answer) return reinterpret_cast<HBRUSH>(answer);
  return GetSysColorBrush(fallbackSysColour);
}

int ControlBase::lineHeight() const {
  HDC dc = GetDC(m_window);
  // Without a device context or metrics, 16 pixels stand in for the line height.
  if (!dc) return 16;
  TEXTMETRICA tm;
  int height = 16;
  {
    FontScope scope(dc, font());
    if (GetTextMetricsA(dc, &tm)) height = tm.tmHeight;
  }
  ReleaseDC(m_window, dc);
  return height;
}

void registerControlClass(const char* name, WNDPROC procedure, UINT classStyle, HBRUSH background) {
  WNDCLASSA wc{};
  wc.style = classStyle | CS_GLOBALCLASS;
  wc.lpfnWndProc = procedure;
  // Room for the pointer that controlProc() keeps at offset 0 of the window's extra bytes.
  wc.cbWndExtra = static_cast<int>(sizeof(LONG_PTR));
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  platform::registerSystemClass(wc);
}

void fillRect(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

void frameRect(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FrameRect(dc, &r, brush);
  DeleteObject(brush);
}

void drawFocusFrame(HDC dc, const RECT& r) {
  // A dotted frame, as focus is shown on the platform the layouts come from.
  COLORREF colour = GetSysColor(COLOR_WINDOWTEXT);
  // Every second pixel gives the dots. The right and bottom edges lie outside the rectangle, hence
  // the - 1.
  for (int x = r.left; x < r.right; x += 2) {
    SetPixel(dc, x, r.top, colour);
    SetPixel(dc, x, r.bottom - 1, colour);
  }
  for (int y = r.top; y < r.bottom; y += 2) {
    SetPixel(dc, r.left, y, colour);
    SetPixel(dc, r.right - 1, y, colour);
  }
}

void drawText(HDC dc, const std::string& text, RECT r, UINT format) {
  int mode = SetBkMode(dc, TRANSPARENT);
  DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
  SetBkMode(dc, mode);
}

int textWidth(HDC dc, const std::string& text) {
  if (text.empty()) return 0;
  SIZE size;
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
  return size.cx;
}

void drawTabbedText(HDC dc, const std::string& text, const RECT& r, const int* stops, int stopCount, int step) {
  int x = r.left;
  int tabIndex = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t tab = text.find('\t', start);
    std::string piece = text.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
    RECT cell{x, r.top, r.right, r.bottom};
    drawText(dc, piece, cell, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (tab == std::string::npos) break;
    // Positions count from the left edge. With stops at 50 and 100, text ending at 60 has passed
    // the first and goes on at 100.
    int end = x + textWidth(dc, piece) - r.left;
    int next = 0;
    while (tabIndex < stopCount && stops[tabIndex] <= end) ++tabIndex;
    if (tabIndex < stopCount) {
      next = stops[tabIndex++];
    } else {
      int s = std::max(step, 1);
      // Past the last stop, a step of 40 takes text ending at 60 to 80, and text ending exactly at
      // 80 to 120.
      next = (end / s + 1) * s;
    }
    x = r.left + next;
    start = tab + 1;
  }
}

}  // namespace platform::controls::detail
