/*
 * Keeps a whole-number position within a range, draws it as a thumb on a channel and lets mouse
 * and keyboard move it. Each change goes through setPos(), which clamps it to the range. User
 * input then calls report() to tell the parent, while the TBM_ messages change the position
 * silently. thumbRect() turns a position into pixels and the WM_MOUSEMOVE code turns pixels back
 * into a position, so both must use the same margin, thumb size and travel.
 */
#include <algorithm>

#include "platform/controls/control_base.h"
#include "platform/controls/registration.h"

namespace platform::controls::detail {
namespace {

// "msctls_trackbar32": a thumb on a channel over a range; moves are reported to the parent with
// WM_HSCROLL (or WM_VSCROLL for TBS_VERT).
class Trackbar : public ControlBase {
 public:
  Trackbar(HWND window, const CREATESTRUCTA&) : ControlBase(window) {}

  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_ERASEBKGND: return 1;
      case WM_GETDLGCODE: return DLGC_WANTARROWS;
      case TBM_GETPOS: return m_pos;
      case TBM_GETRANGEMIN: return m_min;
      case TBM_GETRANGEMAX: return m_max;
      case TBM_SETPOS: setPos(static_cast<int>(lParam), wParam != 0); return 0;
      case TBM_SETRANGE:
        // Both ends arrive packed as signed 16-bit numbers; wider ranges need the separate minimum
        // and maximum messages. A reversed range collapses: 10 to 5 becomes 10 to 10. setPos()
        // then pulls the old position inside.
        m_min = static_cast<short>(LOWORD(lParam));
        m_max = std::max<int>(m_min, static_cast<short>(HIWORD(lParam)));
        setPos(m_pos, wParam != 0);
        return 0;
      // A minimum above the maximum lifts the maximum with it, whereas the next case holds a
      // maximum that is too low at the minimum.
      case TBM_SETRANGEMIN: m_min = static_cast<int>(lParam); m_max = std::max(m_max, m_min); setPos(m_pos, wParam != 0); return 0;
      case TBM_SETRANGEMAX: m_max = std::max(static_cast<int>(lParam), m_min); setPos(m_pos, wParam != 0); return 0;
      case TBM_SETPAGESIZE: { int old = m_page; m_page = static_cast<int>(lParam); return old; }
      case TBM_GETPAGESIZE: return m_page;
      case TBM_SETLINESIZE: { int old = m_line; m_line = static_cast<int>(lParam); return old; }
      case WM_LBUTTONDOWN: {
        SetFocus(window());
        int along = vertical() ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
        RECT thumb = thumbRect();
        int thumbStart = vertical() ? thumb.top : thumb.left;
        int thumbEnd = vertical() ? thumb.bottom : thumb.right;
        if (along >= thumbStart && along < thumbEnd) {
          m_dragging = true;
          // Where in the thumb it was gripped; subtracting this during the drag keeps the thumb
          // from jumping to the pointer.
          m_grab = along - thumbStart;
          // With the mouse captured the drag goes on outside the window, and the button release
          // still arrives here.
          SetCapture(window());
        } else {
          // A click on the channel moves one page towards the pointer, not to it.
          step(along < thumbStart ? -m_page : m_page, along < thumbStart ? TB_PAGEUP : TB_PAGEDOWN);
          report(TB_ENDTRACK);
        }
        return 0;
      }
      case WM_MOUSEMOVE:
        if (m_dragging) {
          int along = (vertical() ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam)) - m_grab - kMargin;
          // At least 1, because the next line divides by it even when the control is shorter than
          // the thumb.
          int travel = std::max(1, channelLength() - kThumb);
          // Half the travel is added to round to the nearest position: with a travel of 200 and a
          // range of 0 to 100, pixel 51 gives (5100 + 100) / 200 = 26. The product is 64-bit so
          // that a wide range does not overflow it.
          int pos = m_min + static_cast<int>((static_cast<long long>(std::clamp(along, 0, travel)) * (m_max - m_min) + travel / 2) / travel);
          // Small moves often round to the same position, and the parent hears only of real
          // changes.
          if (pos != m_pos) {
            setPos(pos, true);
            report(TB_THUMBTRACK);
          }
        }
        return 0;
      case WM_LBUTTONUP:
        if (m_dragging) {
          m_dragging = false;
          if (GetCapture() == window()) ReleaseCapture();
          report(TB_THUMBPOSITION);
          report(TB_ENDTRACK);
        }
        return 0;
      case WM_KEYDOWN: {
        switch (static_cast<int>(wParam)) {
          case VK_LEFT: case VK_UP: step(-m_line, TB_LINEUP); break;
          case VK_RIGHT: case VK_DOWN: step(m_line, TB_LINEDOWN); break;
          case VK_PRIOR: step(-m_page, TB_PAGEUP); break;
          case VK_NEXT: step(m_page, TB_PAGEDOWN); break;
          case VK_HOME: setPos(m_min, true); report(TB_TOP); break;
          case VK_END: setPos(m_max, true); report(TB_BOTTOM); break;
          // Other keys leave early, so they send no TB_ENDTRACK.
          default: return 0;
        }
        report(TB_ENDTRACK);
        return 0;
      }
      case WM_SETFOCUS:
      case WM_KILLFOCUS: redraw(); return 0;
      default: return ControlBase::handle(message, wParam, lParam);
    }
  }

 private:
  static constexpr int kMargin = 4;
  static constexpr int kThumb = 11;

  bool vertical() const { return (style() & TBS_VERT) != 0; }
  int channelLength() const { RECT c = client(); return (vertical() ? c.bottom : c.right) - 2 * kMargin; }

  RECT thumbRect() const {
    RECT c = client();
    int travel = std::max(0, channelLength() - kThumb);
    // An empty range puts the thumb at the start and avoids dividing by zero. With a travel of 200
    // and position 25 of 0 to 100 the offset is 50, and the thumb starts at 54.
    int offset = m_max > m_min ? static_cast<int>(static_cast<long long>(travel) * (m_pos - m_min) / (m_max - m_min)) : 0;
    int start = kMargin + offset;
    if (vertical()) return RECT{c.left + 2, start, c.right - 2, start + kThumb};
    return RECT{start, c.top + 2, start + kThumb, c.bottom - 2};
  }

  void setPos(int pos, bool repaint) {
    m_pos = std::clamp(pos, m_min, m_max);
    if (repaint) redraw();
  }
  void step(int delta, WORD code) {
    setPos(m_pos + delta, true);
    report(code);
  }
  // The message has room for only the low 16 bits of the position: 70000 arrives as 4464, and
  // TBM_GETPOS gives the full value. The window handle in lParam tells the parent which control
  // moved.
  void report(WORD code) {
    if (HWND p = parent())
      SendMessageA(p, vertical() ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(m_pos)), reinterpret_cast<LPARAM>(window()));
  }

  void paint(HDC dc) override {
    RECT c = client();
    FillRect(dc, &c, colourBrush(dc, WM_CTLCOLORSTATIC, COLOR_BTNFACE));
    int middle = vertical() ? (c.left + c.right) / 2 : (c.top + c.bottom) / 2;
    RECT channel = vertical() ? RECT{middle - 2, kMargin, middle + 2, c.bottom - kMargin}
                              : RECT{kMargin, middle - 2, c.right - kMargin, middle + 2};
    DrawEdge(dc, &channel, EDGE_SUNKEN, BF_RECT);
    RECT thumb = thumbRect();
    fillRect(dc, thumb, GetSysColor(COLOR_BTNFACE));
    RECT edge = thumb;
    DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
    if (focused()) drawFocusFrame(dc, c);
  }

  // m_min never exceeds m_max, which std::clamp in setPos() requires; the range messages keep it
  // so.
  int m_min = 0;
  int m_max = 100;
  int m_pos = 0;
  int m_page = 20;
  int m_line = 1;
  int m_grab = 0;
  bool m_dragging = false;
};

}  // namespace

void registerTrackbar() { registerControlClass(TRACKBAR_CLASSA, &controlProc<Trackbar>); }

}  // namespace platform::controls::detail
