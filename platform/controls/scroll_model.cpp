/*
 * Holds the arithmetic, drawing and mouse tracking shared by scroll bar controls and window scroll
 * bars. A model stores range, page and position; the layout turns it into rectangles, which
 * painting, hit testing and dragging all read, so they agree on where the thumb is. Tracking runs
 * its own message loop and only reports to the target window: it writes the track position but
 * leaves it to the target to set the real one.
 */
#include "platform/controls/scroll_model.h"

#include <algorithm>

#include "platform/controls/control_base.h"
#include "platform/core/rect.h"

namespace platform::controls::detail {

// The last position still shows a full page: range 0 to 100 with page 10 stops at 91, showing 91
// to 100. Pages 0 and 1 both allow max itself, and a page larger than the range yields min, which
// makes the bar unscrollable.
int ScrollModel::maxPos() const { return std::max(min, max - std::max(static_cast<int>(page) - 1, 0)); }

// Order matters: the page is limited by the new range, and the position by both. The final clamp
// runs whatever the mask holds, so shrinking the range or growing the page can move the position
// too.
int ScrollModel::set(const SCROLLINFO& info) {
  if (info.fMask & SIF_RANGE) {
    min = info.nMin;
    max = std::max(info.nMin, info.nMax);
  }
  if (info.fMask & SIF_PAGE) page = std::min<UINT>(info.nPage, static_cast<UINT>(max - min + 1));
  if (info.fMask & SIF_POS) pos = info.nPos;
  if (info.fMask & SIF_DISABLENOSCROLL) disableNoScroll = true;
  pos = std::clamp(pos, min, maxPos());
  return pos;
}

void ScrollModel::get(SCROLLINFO& info) const {
  if (info.fMask & SIF_RANGE) {
    info.nMin = min;
    info.nMax = max;
  }
  if (info.fMask & SIF_PAGE) info.nPage = page;
  if (info.fMask & SIF_POS) info.nPos = pos;
  if (info.fMask & SIF_TRACKPOS) info.nTrackPos = trackPos;
}

ScrollLayout layoutScrollBar(const RECT& bar, bool vertical, const ScrollModel& model) {
  ScrollLayout l;
  l.vertical = vertical;
  l.bar = bar;
  int length = vertical ? bar.bottom - bar.top : bar.right - bar.left;
  int thickness = vertical ? bar.right - bar.left : bar.bottom - bar.top;
  // On a bar shorter than two full arrows, each arrow shrinks to half the length so they do not
  // overlap.
  int arrow = std::min(thickness, length / 2);
  if (vertical) {
    l.lineUp = RECT{bar.left, bar.top, bar.right, bar.top + arrow};
    l.lineDown = RECT{bar.left, bar.bottom - arrow, bar.right, bar.bottom};
  } else {
    l.lineUp = RECT{bar.left, bar.top, bar.left + arrow, bar.bottom};
    l.lineDown = RECT{bar.right - arrow, bar.top, bar.right, bar.bottom};
  }
  l.trackStart = arrow;
  l.trackLength = std::max(0, length - 2 * arrow);
  // Leaves the thumb empty, which hit testing and painting take as the sign that there is nothing
  // to drag.
  if (!model.scrollable() || l.trackLength < 8) return l;
  int span = model.max - model.min + 1;
  // The thumb covers the same share of the track as the page does of the range. A 200 by 17 bar
  // has a track of 166, so page 10 of 0 to 100 gives 1660 / 101 = 16 pixels. Without a page the
  // thumb is as long as the bar is thick.
  l.thumbLength = model.page ? static_cast<int>(static_cast<long long>(l.trackLength) * model.page / span) : thickness;
  l.thumbLength = std::clamp(l.thumbLength, std::min(8, l.trackLength), l.trackLength);
  int travel = l.trackLength - l.thumbLength;
  int range = model.maxPos() - model.min;
  // Scales by the distance the thumb can travel, not the track length, so the last position puts
  // it flush against the far arrow. With travel 150 and range 91, position 45 gives offset 74.
  int offset = range > 0 ? static_cast<int>(static_cast<long long>(travel) * (model.pos - model.min) / range) : 0;
  int start = l.trackStart + offset;
  l.thumb = vertical ? RECT{bar.left, bar.top + start, bar.right, bar.top + start + l.thumbLength}
                     : RECT{bar.left + start, bar.top, bar.left + start + l.thumbLength, bar.bottom};
  return l;
}

namespace {

// The values from 0 to 3 equal the SB_LINEUP to SB_PAGEDOWN codes, so tracking sends them
// unchanged. Painting also matches 0 and 1 against its arrow index.
enum Part { kNone = -1, kLineUp = 0, kLineDown = 1, kPageUp = 2, kPageDown = 3, kThumb = 5 };

int hitPart(const ScrollLayout& l, POINT p) {
  if (PtInRect(&l.lineUp, p)) return kLineUp;
  if (PtInRect(&l.lineDown, p)) return kLineDown;
  if (IsRectEmpty(&l.thumb)) return kNone;
  if (PtInRect(&l.thumb, p)) return kThumb;
  if (!PtInRect(&l.bar, p)) return kNone;
  bool before = l.vertical ? p.y < l.thumb.top : p.x < l.thumb.left;
  return before ? kPageUp : kPageDown;
}

void arrowGlyph(HDC dc, const RECT& r, bool vertical, bool up, COLORREF colour) {
  int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  // Draws a triangle from four one-pixel strips, 1, 3, 5 and 7 pixels wide, in reverse order when
  // it points down or right.
  for (int i = 0; i < 4; ++i) {
    int row = up ? i : 3 - i;
    if (vertical) fillRect(dc, RECT{cx - row, cy - 2 + i, cx + row + 1, cy - 1 + i}, colour);
    else fillRect(dc, RECT{cx - 2 + i, cy - row, cx - 1 + i, cy + row + 1}, colour);
  }
}

}  // namespace

void paintScrollBar(HDC dc, const ScrollLayout& l, const ScrollModel& model, bool enabled, int pressedPart) {
  fillRect(dc, l.bar, RGB(224, 224, 224));
  bool active = enabled && model.scrollable();
  COLORREF glyph = GetSysColor(active ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  const RECT* arrows[2] = {&l.lineUp, &l.lineDown};
  for (int i = 0; i < 2; ++i) {
    RECT r = *arrows[i];
    fillRect(dc, r, GetSysColor(COLOR_BTNFACE));
    RECT edge = r;
    DrawEdge(dc, &edge, pressedPart == i ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    arrowGlyph(dc, r, l.vertical, i == 0, glyph);
  }
  if (active && !IsRectEmpty(&l.thumb)) {
    fillRect(dc, l.thumb, GetSysColor(COLOR_BTNFACE));
    RECT edge = l.thumb;
    DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
  }
}

void trackScrollBar(HWND target, UINT scrollMessage, HWND control, ScrollModel& model, bool vertical,
                    RECT (*barRect)(HWND owner, bool vertical), HWND owner, POINT start) {
  ScrollLayout l = layoutScrollBar(barRect(owner, vertical), vertical, model);
  int part = hitPart(l, start);
  if (part == kNone || !model.scrollable()) return;
  auto send = [&](WORD code, int thumb) {
    SendMessageA(target, scrollMessage, MAKEWPARAM(code, static_cast<WORD>(thumb)), reinterpret_cast<LPARAM>(control));
  };
  // Arrows and page areas send their code once, at the press; the loop below then just waits for
  // the release.
  if (part != kThumb) send(static_cast<WORD>(part), 0);
  int grabOffset = vertical ? start.y - l.thumb.top : start.x - l.thumb.left;
  int lastTrack = model.pos;
  SetCapture(owner);
  MSG msg;
  while (GetCapture() == owner && IsWindow(owner)) {
    BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0) {
      // Posts the quit message again, since this nested loop has consumed it and the outer loop
      // still has to see it.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (got < 0) continue;
    if (msg.message == WM_LBUTTONUP) break;
    if (msg.message == WM_MOUSEMOVE && part == kThumb) {
      // Lays the bar out afresh on each move, because the target may have changed the range or
      // page in response to the previous message.
      l = layoutScrollBar(barRect(owner, vertical), vertical, model);
      int travel = l.trackLength - l.thumbLength;
      int along = (vertical ? msg.pt.y - l.bar.top : msg.pt.x - l.bar.left) - l.trackStart - grabOffset;
      int range = model.maxPos() - model.min;
      // Inverse of the thumb offset, rounded to nearest: with travel 150, range 91 and along 75,
      // (6825 + 75) / 150 gives 46 steps above the minimum.
      int position = travel > 0 ? model.min + static_cast<int>((static_cast<long long>(std::clamp(along, 0, travel)) * range + travel / 2) / travel) : model.min;
      if (position != lastTrack) {
        lastTrack = position;
        // Stored before sending, so a handler can read the full value with SIF_TRACKPOS; the
        // message itself carries only 16 bits.
        model.trackPos = position;
        send(SB_THUMBTRACK, position);
      }
      continue;
    }
    // Other mouse messages are dropped during tracking, while paints, timers and keys are still
    // dispatched.
    if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  if (GetCapture() == owner) ReleaseCapture();
  // A handler may have destroyed the target while tracking ran, so the closing messages need this
  // check.
  if (!IsWindow(target)) return;
  if (part == kThumb) send(SB_THUMBPOSITION, lastTrack);
  send(SB_ENDSCROLL, 0);
}

}  // namespace platform::controls::detail
