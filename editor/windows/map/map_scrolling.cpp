// The map window's scroll bars.
#include <algorithm>

#include "editor/windows/map/map_window.h"
#include "platform/controls/controls.h"

// ---- Scrolling -------------------------------------------------------------------------------------

void KRVMECMapWindow::updateScrollBars() {
  // fit corrects one axis of the origin and describes its bar. With 10 columns in a view of 20 the
  // origin becomes -5, and a page as large as the range leaves nothing to scroll.
  int cols, rows;
  getVisibleSize(cols, rows);
  auto fit = [](int& origin, int n, int v, SCROLLINFO& si) {
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    if (v > n) {
      // A map smaller than the view is centred in it.
      si.nMax = 1;
      si.nPage = 2;
      si.nPos = 0;
      origin = -((v - n) / 2);
      return;
    }
    origin = std::clamp(origin, 0, n - v);
    // Windows ends the travel at nMax - nPage + 1: 100 columns with 20 in view stop at 80, the
    // same limit as the clamp above.
    si.nMax = n - 1;
    si.nPage = static_cast<UINT>(v);
    si.nPos = origin;
  };
  SCROLLINFO vertical, horizontal;
  fit(m_origin.y, m_doc.getHeight(), rows, vertical);
  fit(m_origin.x, m_doc.getWidth(), cols, horizontal);
  if (m_pDisplay) m_pDisplay->setViewOrigin(m_origin);
  if (m_hWnd) {
    SetScrollInfo(m_hWnd, SB_VERT, &vertical, TRUE);
    SetScrollInfo(m_hWnd, SB_HORZ, &horizontal, TRUE);
  }
}

// Turns one scroll request into a new origin. The line and page codes have the same values for
// both bars, so one switch serves them.
void KRVMECMapWindow::scrollBy(bool horizontal, int request, int thumb) {
  const int bar = horizontal ? SB_HORZ : SB_VERT;
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  if (!GetScrollInfo(m_hWnd, bar, &si)) return;
  const int page = static_cast<int>(si.nPage);
  int pos = si.nPos;
  switch (request) {
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: pos = thumb; break;
    case SB_LINEUP: pos -= 1; break;
    case SB_LINEDOWN: pos += 1; break;
    // Three quarters of a page keeps some of the old view: 20 cells move by 15.
    case SB_PAGEUP: pos -= page * 3 / 4; break;
    case SB_PAGEDOWN: pos += page * 3 / 4; break;
    default: break;
  }
  // For a centred map this gives 0, equal to nPos, so the negative origin survives.
  pos = std::max(si.nMin, std::min(pos, si.nMax - page + 1));
  if (pos == si.nPos) return;
  (bar == SB_HORZ ? m_origin.x : m_origin.y) = pos;
  if (m_pDisplay) m_pDisplay->setViewOrigin(m_origin);
  SetScrollPos(m_hWnd, bar, pos, TRUE);
  redrawAll();
  present();
}

