// "ScrollBar" controls and the scroll bars of windows with WS_HSCROLL / WS_VSCROLL.
#include <map>
#include <mutex>

#include "platform/controls/control_base.h"
#include "platform/controls/registration.h"
#include "platform/controls/scroll_bars.h"
#include "platform/controls/scroll_model.h"
#include "platform/core/rect.h"
#include "platform/ui/desktop.h"

namespace platform::controls::detail {
namespace {

// Two points are mapped because a RECT is a pair of them. The unnamed parameter is there to fit
// the barRect callback of trackScrollBar, as a control's whole client area is its bar.
RECT clientOnScreen(HWND window, bool) {
  RECT r;
  GetClientRect(window, &r);
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

class ScrollBar : public ControlBase {
 public:
  ScrollBar(HWND window, const CREATESTRUCTA&) : ControlBase(window) {}

  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      // Reports the background as erased, since paint fills the whole client area itself.
      case WM_ERASEBKGND: return 1;
      case SBM_SETSCROLLINFO: {
        if (!lParam) return m_model.pos;
        int pos = m_model.set(*reinterpret_cast<const SCROLLINFO*>(lParam));
        if (wParam) redraw();
        return pos;
      }
      case SBM_GETSCROLLINFO:
        if (!lParam) return FALSE;
        m_model.get(*reinterpret_cast<SCROLLINFO*>(lParam));
        return TRUE;
      case SBM_SETPOS: {
        int old = m_model.pos;
        SCROLLINFO info;
        info.fMask = SIF_POS;
        info.nPos = static_cast<int>(wParam);
        // Going through set() clamps the request: with range 0 to 100 and page 10, asking for 100
        // stores 91. The caller gets the position from before the change.
        m_model.set(info);
        if (lParam) redraw();
        return old;
      }
      case SBM_GETPOS: return m_model.pos;
      case SBM_SETRANGE: {
        SCROLLINFO info;
        info.fMask = SIF_RANGE;
        info.nMin = static_cast<int>(wParam);
        info.nMax = static_cast<int>(lParam);
        m_model.set(info);
        redraw();
        return m_model.pos;
      }
      case SBM_GETRANGE:
        if (wParam) *reinterpret_cast<int*>(wParam) = m_model.min;
        if (lParam) *reinterpret_cast<int*>(lParam) = m_model.max;
        return 0;
      // The class is registered with CS_DBLCLKS, so the second of two quick presses arrives as a
      // double click and has to scroll like the first.
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK: {
        if (!enabled()) return 0;
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // Tracking compares against screen rectangles and the screen position in each message, so
        // the press must be in screen coordinates too.
        ClientToScreen(window(), &p);
        bool vertical = (style() & SBS_VERT) != 0;
        if (HWND target = parent())
          trackScrollBar(target, vertical ? WM_VSCROLL : WM_HSCROLL, window(), m_model, vertical, &clientOnScreen, window(), p);
        if (IsWindow(window())) redraw();
        return 0;
      }
      default: return ControlBase::handle(message, wParam, lParam);
    }
  }

 private:
  void paint(HDC dc) override {
    RECT r = client();
    // Painting lays the bar out in client coordinates, unlike tracking. The -1 matches neither
    // arrow, so both are drawn raised.
    paintScrollBar(dc, layoutScrollBar(r, (style() & SBS_VERT) != 0, m_model), m_model, enabled(), -1);
  }

  ScrollModel m_model;
};

struct WindowBars {
  ScrollModel horizontal;
  ScrollModel vertical;
};

// Guards lookup, insertion and removal in the map below. It is released before the caller uses the
// model it was given.
std::mutex g_barsLock;
std::map<HWND, WindowBars> g_bars;

// The buffer holds the class name with room to spare; a longer name is cut off and so cannot
// compare equal.
bool isScrollBarControl(HWND window) {
  char name[16] = {};
  GetClassNameA(window, name, sizeof(name));
  return std::string_view(name) == WC_SCROLLBARA;
}

}  // namespace

// Returns null only when the window has no entry and create is false. Any bar value other than
// SB_HORZ selects the vertical model, so callers check the value first. The pointer survives later
// insertions, because std::map does not move its elements; an entry is removed only once its
// window is gone.
ScrollModel* windowScrollModel(HWND window, int bar, bool create) {
  std::lock_guard guard(g_barsLock);
  auto found = g_bars.find(window);
  if (found == g_bars.end()) {
    if (!create) return nullptr;
    // Bars of destroyed windows go when new ones come; handles are never reused.
    for (auto it = g_bars.begin(); it != g_bars.end();) it = IsWindow(it->first) ? std::next(it) : g_bars.erase(it);
    found = g_bars.emplace(window, WindowBars{}).first;
  }
  return bar == SB_HORZ ? &found->second.horizontal : &found->second.vertical;
}

// The bars lie just outside the client area, along its right and bottom edges. With a client right
// edge at 300 and a bar width of 17, the vertical bar spans 300 to 317. The style bits alone
// decide whether a bar exists, whatever its stored model holds.
RECT windowScrollBarRect(HWND window, bool vertical) {
  DWORD style = static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE));
  if (!(style & (vertical ? WS_VSCROLL : WS_HSCROLL))) return RECT{};
  RECT c = clientOnScreen(window, vertical);
  if (vertical) return RECT{c.right, c.top, c.right + GetSystemMetrics(SM_CXVSCROLL), c.bottom};
  return RECT{c.left, c.bottom, c.right, c.bottom + GetSystemMetrics(SM_CYHSCROLL)};
}

void registerScrollBar() { registerControlClass(WC_SCROLLBARA, &controlProc<ScrollBar>, CS_DBLCLKS); }

void paintWindowScrollBars(HWND window, HDC screenDC) {
  for (bool vertical : {true, false}) {
    RECT r = windowScrollBarRect(window, vertical);
    if (IsRectEmpty(&r)) continue;
    // Works on a copy and does not create an entry, so a window whose bars were never set is drawn
    // with the default range of 0 to 100.
    ScrollModel model;
    if (ScrollModel* stored = windowScrollModel(window, vertical ? SB_VERT : SB_HORZ, false)) model = *stored;
    paintScrollBar(screenDC, layoutScrollBar(r, vertical, model), model, IsWindowEnabled(window) != 0, -1);
  }
  DWORD style = static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE));
  if ((style & WS_VSCROLL) && (style & WS_HSCROLL)) {
    RECT v = windowScrollBarRect(window, true), h = windowScrollBarRect(window, false);
    // Fills the corner where the two bars meet, which belongs to neither: its width comes from the
    // vertical bar and its height from the horizontal one.
    fillRect(screenDC, RECT{v.left, h.top, v.right, h.bottom}, GetSysColor(COLOR_BTNFACE));
  }
}

bool trackWindowScrollBar(HWND window, bool vertical, POINT screenPoint) {
  RECT r = windowScrollBarRect(window, vertical);
  if (IsRectEmpty(&r)) return false;
  // Creates the entry if needed, because tracking writes the track position into the stored model
  // and must see changes the window makes meanwhile.
  ScrollModel* model = windowScrollModel(window, vertical ? SB_VERT : SB_HORZ, true);
  // The null control handle becomes a zero lParam, which tells the window that the message comes
  // from its own bar and not from a control. The call returns only when tracking ends.
  trackScrollBar(window, vertical ? WM_VSCROLL : WM_HSCROLL, nullptr, *model, vertical, &windowScrollBarRect, window,
                 screenPoint);
  return true;
}

}  // namespace platform::controls::detail

using namespace platform::controls::detail;

// Returns the position after clamping, which may differ from the one asked for. SB_CTL means the
// window is itself a scroll bar control, so the request goes to it as a message; the other two
// bars live in the map.
int SetScrollInfo(HWND window, int bar, const SCROLLINFO* info, BOOL redraw) {
  if (!info || !IsWindow(window)) return 0;
  if (bar == SB_CTL) return static_cast<int>(SendMessageA(window, SBM_SETSCROLLINFO, static_cast<WPARAM>(redraw), reinterpret_cast<LPARAM>(info)));
  if (bar != SB_HORZ && bar != SB_VERT) return 0;
  return windowScrollModel(window, bar, true)->set(*info);
}

BOOL GetScrollInfo(HWND window, int bar, SCROLLINFO* info) {
  if (!info || !IsWindow(window)) return FALSE;
  if (bar == SB_CTL) return static_cast<BOOL>(SendMessageA(window, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)));
  if (bar != SB_HORZ && bar != SB_VERT) return FALSE;
  // Creating the entry lets a window that never set its bars report the defaults instead of
  // failing.
  ScrollModel* model = windowScrollModel(window, bar, true);
  model->get(*info);
  return TRUE;
}

int SetScrollPos(HWND window, int bar, int pos, BOOL redraw) {
  SCROLLINFO old;
  old.fMask = SIF_POS;
  // The old position must be read before the update, as SetScrollInfo returns the new one. A
  // failure here also stops the update.
  if (!GetScrollInfo(window, bar, &old)) return 0;
  SCROLLINFO info;
  info.fMask = SIF_POS;
  info.nPos = pos;
  SetScrollInfo(window, bar, &info, redraw);
  return old.nPos;
}

// A result of 0 can mean either failure or a real position of 0; GetScrollInfo tells them apart.
int GetScrollPos(HWND window, int bar) {
  SCROLLINFO info;
  info.fMask = SIF_POS;
  return GetScrollInfo(window, bar, &info) ? info.nPos : 0;
}

BOOL SetScrollRange(HWND window, int bar, int min, int max, BOOL redraw) {
  SCROLLINFO info;
  info.fMask = SIF_RANGE;
  info.nMin = min;
  info.nMax = max;
  // The comma discards the returned position, which may be 0, so that a valid window yields TRUE.
  return IsWindow(window) && (SetScrollInfo(window, bar, &info, redraw), TRUE);
}

// Either output pointer may be null; both are left untouched on failure.
BOOL GetScrollRange(HWND window, int bar, int* min, int* max) {
  SCROLLINFO info;
  info.fMask = SIF_RANGE;
  if (!GetScrollInfo(window, bar, &info)) return FALSE;
  if (min) *min = info.nMin;
  if (max) *max = info.nMax;
  return TRUE;
}

BOOL ShowScrollBar(HWND window, int bar, BOOL show) {
  if (!IsWindow(window)) return FALSE;
  if (bar == SB_CTL) {
    ShowWindow(window, show ? SW_SHOWNA : SW_HIDE);
    return TRUE;
  }
  if (isScrollBarControl(window)) return FALSE;
  DWORD style = static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE));
  // A bar that is neither SB_HORZ nor SB_VERT, such as SB_BOTH, selects both style bits.
  DWORD bits = bar == SB_HORZ ? WS_HSCROLL : bar == SB_VERT ? WS_VSCROLL : (WS_HSCROLL | WS_VSCROLL);
  DWORD updated = show ? (style | bits) : (style & ~bits);
  if (updated != style) {
    SetWindowLongPtrA(window, GWL_STYLE, static_cast<LONG_PTR>(updated));
    // SWP_FRAMECHANGED makes the window recalculate its frame, so the client area gives up or
    // regains the bar's space. The other flags keep size, place, order and activation as they are,
    // and an unchanged style skips this work.
    SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }
  return TRUE;
}
