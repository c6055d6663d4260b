/*
 * Runs a progress bar control that keeps an integer range, position and step and paints them as a
 * partly filled sunken bar. Position messages go through one clamping setter, which repaints only
 * on a real change. A range change clamps the position again and repaints regardless.
 */
#include <algorithm>

#include "platform/controls/control_base.h"
#include "platform/controls/registration.h"

namespace platform::controls::detail {
namespace {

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
        // From 95 with step 10 in the range 0 to 100, next is 105 and becomes 5.
        if (next > m_max) next = m_min + (next - m_max);
        return setPos(next);
      }
      case PBM_GETPOS: return m_pos;
      default: return ControlBase::handle(message, wParam, lParam);
    }
  }

 private:
  LRESULT setRange(int min, int max) {
    // Packs the old limits before they are overwritten, minimum in the low 16 bits and maximum in
    // the high 16.
    LRESULT old = MAKELONG(m_min, m_max);
    m_min = min;
    // A maximum below the minimum becomes the minimum, because std::clamp needs its bounds in
    // order.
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
    // The 64-bit product cannot overflow, and an empty range gives 0 instead of a division by
    // zero. A client width of 204 leaves 200 pixels inside the margins, so 25 in 0 to 100 fills
    // 50.
    int filled = m_max > m_min ? static_cast<int>(static_cast<long long>(inner) * (m_pos - m_min) / (m_max - m_min)) : 0;
    if (filled > 0) fillRect(dc, RECT{2, 2, 2 + filled, c.bottom - 2}, GetSysColor(COLOR_HIGHLIGHT));
  }

  int m_min = 0;
  int m_max = 100;
  int m_pos = 0;
  int m_step = 10;
};

}  // namespace

void registerProgress() { registerControlClass(PROGRESS_CLASSA, &controlProc<Progress>); }

}  // namespace platform::controls::detail
