// "SysTabControl32": a row of tabs above a page area; choosing a tab sends TCN_SELCHANGING (which
// may refuse) and TCN_SELCHANGE.
#include <algorithm>
#include <vector>

#include "platform/controls/control_base.h"
#include "platform/controls/registration.h"
#include "platform/core/rect.h"

namespace platform::controls::detail {
namespace {

struct Tab {
  std::string text;
  LPARAM data = 0;
};

class TabControl : public ControlBase {
 public:
  TabControl(HWND window, const CREATESTRUCTA&) : ControlBase(window) {}

  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_ERASEBKGND: return 1;
      case WM_GETDLGCODE: return DLGC_WANTARROWS;
      case TCM_GETITEMCOUNT: return static_cast<LRESULT>(m_tabs.size());
      case TCM_INSERTITEMA: {
        auto* item = reinterpret_cast<const TCITEMA*>(lParam);
        if (!item) return -1;
        std::size_t at = std::min(static_cast<std::size_t>(wParam), m_tabs.size());
        Tab tab;
        if ((item->mask & TCIF_TEXT) && item->pszText) tab.text = item->pszText;
        if (item->mask & TCIF_PARAM) tab.data = item->lParam;
        m_tabs.insert(m_tabs.begin() + static_cast<std::ptrdiff_t>(at), tab);
        if (m_current < 0) m_current = 0;
        else if (m_current >= static_cast<int>(at) && m_tabs.size() > 1) ++m_current;
        redraw();
        return static_cast<LRESULT>(at);
      }
      case TCM_SETITEMA:
      case TCM_GETITEMA: {
        auto* item = reinterpret_cast<TCITEMA*>(lParam);
        if (!item || wParam >= m_tabs.size()) return FALSE;
        Tab& tab = m_tabs[wParam];
        if (message == TCM_SETITEMA) {
          if ((item->mask & TCIF_TEXT)) tab.text = item->pszText ? item->pszText : "";
          if (item->mask & TCIF_PARAM) tab.data = item->lParam;
          redraw();
          return TRUE;
        }
        if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
          std::size_t n = std::min(tab.text.size(), static_cast<std::size_t>(item->cchTextMax - 1));
          std::copy_n(tab.text.data(), n, item->pszText);
          item->pszText[n] = '\0';
        }
        if (item->mask & TCIF_PARAM) item->lParam = tab.data;
        return TRUE;
      }
      case TCM_DELETEITEM:
        if (wParam >= m_tabs.size()) return FALSE;
        m_tabs.erase(m_tabs.begin() + static_cast<std::ptrdiff_t>(wParam));
        if (m_current >= static_cast<int>(m_tabs.size())) m_current = static_cast<int>(m_tabs.size()) - 1;
        redraw();
        return TRUE;
      case TCM_DELETEALLITEMS:
        m_tabs.clear();
        m_current = -1;
        redraw();
        return TRUE;
      case TCM_GETCURSEL: return m_current;
      case TCM_SETCURSEL: {
        int old = m_current;
        if (wParam >= m_tabs.size()) return -1;
        m_current = static_cast<int>(wParam);
        redraw();
        return old;
      }
      case TCM_GETITEMRECT:
        if (wParam >= m_tabs.size() || !lParam) return FALSE;
        *reinterpret_cast<RECT*>(lParam) = tabRect(static_cast<int>(wParam));
        return TRUE;
      case TCM_ADJUSTRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r) return 0;
        int header = tabHeight();
        if (wParam) {
          r->top -= header;
          InflateRect(r, 2, 2);
        } else {
          r->top += header;
          InflateRect(r, -2, -2);
        }
        return 0;
      }
      case WM_LBUTTONDOWN: {
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        for (int i = 0; i < static_cast<int>(m_tabs.size()); ++i) {
          RECT r = tabRect(i);
          if (PtInRect(&r, p)) {
            if (!(style() & TCS_FOCUSNEVER)) SetFocus(window());
            choose(i);
            break;
          }
        }
        return 0;
      }
      case WM_KEYDOWN:
        if (wParam == static_cast<WPARAM>(VK_LEFT) && m_current > 0) choose(m_current - 1);
        if (wParam == static_cast<WPARAM>(VK_RIGHT) && m_current + 1 < static_cast<int>(m_tabs.size())) choose(m_current + 1);
        return 0;
      case WM_SETFOCUS:
      case WM_KILLFOCUS: redraw(); return 0;
      default: return ControlBase::handle(message, wParam, lParam);
    }
  }

 private:
  int tabHeight() const { return lineHeight() + 8; }

  RECT tabRect(int index) const {
    HDC dc = GetDC(window());
    int x = 2;
    {
      FontScope scope(dc, font());
      for (int i = 0; i < index; ++i) x += textWidth(dc, m_tabs[static_cast<std::size_t>(i)].text) + 16;
    }
    int width;
    {
      FontScope scope(dc, font());
      width = textWidth(dc, m_tabs[static_cast<std::size_t>(index)].text) + 16;
    }
    ReleaseDC(window(), dc);
    return RECT{x, 2, x + width, tabHeight()};
  }

  void choose(int index) {
    if (index == m_current) return;
    NMHDR changing;
    changing.code = TCN_SELCHANGING;
    if (notify(changing)) return;
    if (!IsWindow(window())) return;
    m_current = index;
    redraw();
    NMHDR change;
    change.code = TCN_SELCHANGE;
    notify(change);
  }

  void paint(HDC dc) override {
    RECT c = client();
    fillRect(dc, c, GetSysColor(COLOR_BTNFACE));
    RECT page{c.left, tabHeight() - 1, c.right, c.bottom};
    DrawEdge(dc, &page, EDGE_RAISED, BF_RECT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    for (int i = 0; i < static_cast<int>(m_tabs.size()); ++i) {
      RECT r = tabRect(i);
      bool current = i == m_current;
      if (current) InflateRect(&r, 2, 2);
      else r.top += 2;
      fillRect(dc, RECT{r.left, r.top, r.right, r.bottom + (current ? 1 : 0)}, GetSysColor(COLOR_BTNFACE));
      RECT edge{r.left, r.top, r.right, r.bottom + 2};
      DrawEdge(dc, &edge, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
      drawText(dc, m_tabs[static_cast<std::size_t>(i)].text, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      if (current && focused()) {
        RECT focus = r;
        InflateRect(&focus, -3, -3);
        drawFocusFrame(dc, focus);
      }
    }
  }

  std::vector<Tab> m_tabs;
  int m_current = -1;
};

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
        m_min = static_cast<short>(LOWORD(lParam));
        m_max = std::max<int>(m_min, static_cast<short>(HIWORD(lParam)));
        setPos(m_pos, wParam != 0);
        return 0;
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
          m_grab = along - thumbStart;
          SetCapture(window());
        } else {
          step(along < thumbStart ? -m_page : m_page, along < thumbStart ? TB_PAGEUP : TB_PAGEDOWN);
          report(TB_ENDTRACK);
        }
        return 0;
      }
      case WM_MOUSEMOVE:
        if (m_dragging) {
          int along = (vertical() ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam)) - m_grab - kMargin;
          int travel = std::max(1, channelLength() - kThumb);
          int pos = m_min + static_cast<int>((static_cast<long long>(std::clamp(along, 0, travel)) * (m_max - m_min) + travel / 2) / travel);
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

  int m_min = 0;
  int m_max = 100;
  int m_pos = 0;
  int m_page = 20;
  int m_line = 1;
  int m_grab = 0;
  bool m_dragging = false;
};

// "msctls_progress32": a bar filled in proportion to its position in its range.
class Progress : public ControlBase {
 public:
  Progress(HWND window, const CREATESTRUCTA&) : ControlBase(window) {}

  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_ERASEBKGND: return 1;
      case PBM_SETRANGE: return setRange(LOWORD(lParam), HIWORD(lParam));
      case PBM_SETRANGE32: return setRange(static_cast<int>(wParam), static_cast<int>(lParam));
      case PBM_GETRANGE: return wParam ? m_min : m_max;
      case PBM_SETPOS: return setPos(static_cast<int>(wParam));
      case PBM_DELTAPOS: return setPos(m_pos + static_cast<int>(wParam));
      case PBM_SETSTEP: { int old = m_step; m_step = static_cast<int>(wParam); return old; }
      case PBM_STEPIT: {
        // Stepping past the end wraps to the start, as a repeating progress does.
        int next = m_pos + m_step;
        if (next > m_max) next = m_min + (next - m_max);
        return setPos(next);
      }
      case PBM_GETPOS: return m_pos;
      default: return ControlBase::handle(message, wParam, lParam);
    }
  }

 private:
  LRESULT setRange(int min, int max) {
    LRESULT old = MAKELONG(m_min, m_max);
    m_min = min;
    m_max = std::max(min, max);
    m_pos = std::clamp(m_pos, m_min, m_max);
    redraw();
    return old;
  }
  LRESULT setPos(int pos) {
    int old = m_pos;
    m_pos = std::clamp(pos, m_min, m_max);
    if (old != m_pos) redraw();
    return old;
  }

  void paint(HDC dc) override {
    RECT c = client();
    fillRect(dc, c, GetSysColor(COLOR_BTNFACE));
    RECT edge = c;
    DrawEdge(dc, &edge, BDR_SUNKENOUTER, BF_RECT);
    int inner = c.right - 4;
    int filled = m_max > m_min ? static_cast<int>(static_cast<long long>(inner) * (m_pos - m_min) / (m_max - m_min)) : 0;
    if (filled > 0) fillRect(dc, RECT{2, 2, 2 + filled, c.bottom - 2}, GetSysColor(COLOR_HIGHLIGHT));
  }

  int m_min = 0;
  int m_max = 100;
  int m_pos = 0;
  int m_step = 10;
};

}  // namespace

void registerTabControl() { registerControlClass(WC_TABCONTROLA, &controlProc<TabControl>); }
void registerTrackbar() { registerControlClass(TRACKBAR_CLASSA, &controlProc<Trackbar>); }
void registerProgress() { registerControlClass(PROGRESS_CLASSA, &controlProc<Progress>); }

}  // namespace platform::controls::detail
