// "SysTabControl32": a row of tabs above a page area; choosing a tab sends TCN_SELCHANGING (which
// may refuse) and TCN_SELCHANGE.
#include <algorithm>
#include <vector>

#include "platform/controls/control_base.h"
#include "platform/controls/registration.h"
#include "platform/core/rect.h"

namespace platform::controls::detail {
namespace {

// The data value belongs to the caller; it is stored and handed back without being interpreted.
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
        // An index past the end appends: with three tabs, 99 becomes 3. The index really used is
        // what the sender gets back.
        std::size_t at = std::min(static_cast<std::size_t>(wParam), m_tabs.size());
        Tab tab;
        if ((item->mask & TCIF_TEXT) && item->pszText) tab.text = item->pszText;
        if (item->mask & TCIF_PARAM) tab.data = item->lParam;
        m_tabs.insert(m_tabs.begin() + static_cast<std::ptrdiff_t>(at), tab);
        // The first tab becomes current without a notification. Otherwise the index moves along so
        // that the same tab stays current: with tab 1 current, inserting at 0 makes it 2, while
        // inserting at 2 leaves it at 1.
        if (m_current < 0) m_current = 0;
        else if (m_current >= static_cast<int>(at) && m_tabs.size() > 1) ++m_current;
        redraw();
        return static_cast<LRESULT>(at);
      }
      case TCM_SETITEMA:
      case TCM_GETITEMA: {
        auto* item = reinterpret_cast<TCITEMA*>(lParam);
        // wParam is unsigned, so an index of -1 arrives as a huge number and fails the same test.
        if (!item || wParam >= m_tabs.size()) return FALSE;
        Tab& tab = m_tabs[wParam];
        if (message == TCM_SETITEMA) {
          // Here a null text clears the label.
          if ((item->mask & TCIF_TEXT)) tab.text = item->pszText ? item->pszText : "";
          if (item->mask & TCIF_PARAM) tab.data = item->lParam;
          redraw();
          return TRUE;
        }
        if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
          // One place is kept for the terminator: with cchTextMax 4, "Settings" comes back as
          // "Set".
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
        // Keeps the index inside the list: deleting the last of three tabs while it is current
        // selects tab 1, and deleting the only tab gives -1. The parent is not notified.
        if (m_current >= static_cast<int>(m_tabs.size())) m_current = static_cast<int>(m_tabs.size()) - 1;
        redraw();
        return TRUE;
      case TCM_DELETEALLITEMS:
        m_tabs.clear();
        m_current = -1;
        redraw();
        return TRUE;
      case TCM_GETCURSEL: return m_current;
      // A selection made by the program is silent, unlike one made through choose(), and cannot be
      // refused. The result is the previous index.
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
        // Nonzero wParam goes from the page area to the whole control, zero the other way, and the
        // two undo each other. With a header of 21, the control area 0,0,200,100 gives the page
        // 2,23,198,98, and that page gives the control area back.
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
            // The focus moves first, so the window losing it has dealt with that before the parent
            // is asked about the tab change.
            if (!(style() & TCS_FOCUSNEVER)) SetFocus(window());
            choose(i);
            break;
          }
        }
        return 0;
      }
      case WM_KEYDOWN:
        // The arrows stop at the first and last tab instead of wrapping round.
        if (wParam == static_cast<WPARAM>(VK_LEFT) && m_current > 0) choose(m_current - 1);
        if (wParam == static_cast<WPARAM>(VK_RIGHT) && m_current + 1 < static_cast<int>(m_tabs.size())) choose(m_current + 1);
        return 0;
      case WM_SETFOCUS:
      // paint() draws a focus frame on the current tab, so a focus change alters the picture.
      case WM_KILLFOCUS: redraw(); return 0;
      default: return ControlBase::handle(message, wParam, lParam);
    }
  }

 private:
  int tabHeight() const { return lineHeight() + 8; }

  // Nothing is cached: each call measures the labels up to the index, which must be valid. Every
  // tab is its text plus 16 pixels wide. With texts 30 and 50 wide, tab 1 starts at 2 + 46 = 48
  // and ends at 114.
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

  // Clicks and arrow keys both end up here. During TCN_SELCHANGING the control still reports the
  // old tab, and a nonzero answer keeps it; by the time TCN_SELCHANGE arrives TCM_GETCURSEL gives
  // the new one. Choosing the current tab again sends nothing.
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
    // The page is drawn before the tabs so that the current one can cover its top edge. With a tab
    // height of 21 the page starts at 20, while the fill of the current tab reaches down to 24,
    // and the two look joined.
    RECT page{c.left, tabHeight() - 1, c.right, c.bottom};
    DrawEdge(dc, &page, EDGE_RAISED, BF_RECT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    for (int i = 0; i < static_cast<int>(m_tabs.size()); ++i) {
      RECT r = tabRect(i);
      bool current = i == m_current;
      // The current tab grows by two pixels on each side and the others lose two at the top, so
      // their tops lie at 0 and 4.
      if (current) InflateRect(&r, 2, 2);
      else r.top += 2;
      fillRect(dc, RECT{r.left, r.top, r.right, r.bottom + (current ? 1 : 0)}, GetSysColor(COLOR_BTNFACE));
      // The bottom side is left out of the edge, which leaves the tab open towards the page.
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
  // Index of the current tab; -1 exactly when there are no tabs.
  int m_current = -1;
};

}  // namespace

void registerTabControl() { registerControlClass(WC_TABCONTROLA, &controlProc<TabControl>); }

}  // namespace platform::controls::detail
