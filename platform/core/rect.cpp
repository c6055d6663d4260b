/*
 * Rectangle arithmetic on plain edges, with no shared state. Null pointers give FALSE, except in
 * IsRectEmpty, where null counts as empty. The combining functions finish computing before they
 * store, so the destination may also be one of the inputs.
 */
#include "platform/core/rect.h"

#include <algorithm>

BOOL SetRect(RECT* rect, int left, int top, int right, int bottom) {
  if (!rect) return FALSE;
  *rect = RECT{left, top, right, bottom};
  return TRUE;
}

BOOL SetRectEmpty(RECT* rect) { return SetRect(rect, 0, 0, 0, 0); }

BOOL CopyRect(RECT* destination, const RECT* source) {
  if (!destination || !source) return FALSE;
  *destination = *source;
  return TRUE;
}

// Reversed edges count as empty too, not just zero width or height.
BOOL IsRectEmpty(const RECT* rect) { return !rect || rect->right <= rect->left || rect->bottom <= rect->top; }

// Compares edges, so two empty rectangles at different places are not equal.
BOOL EqualRect(const RECT* a, const RECT* b) {
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

BOOL OffsetRect(RECT* rect, int dx, int dy) {
  if (!rect) return FALSE;
  rect->left += dx, rect->right += dx, rect->top += dy, rect->bottom += dy;
  return TRUE;
}

// Negative amounts shrink and may cross the edges: {0, 0, 10, 10} by -6 gives {6, 6, 4, 4}, which
// counts as empty.
BOOL InflateRect(RECT* rect, int dx, int dy) {
  if (!rect) return FALSE;
  rect->left -= dx, rect->right += dx, rect->top -= dy, rect->bottom += dy;
  return TRUE;
}

BOOL IntersectRect(RECT* destination, const RECT* a, const RECT* b) {
  if (!destination || !a || !b) return FALSE;
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  // Rectangles that merely touch share no point, as right and bottom edges are excluded.
  if (IsRectEmpty(&r)) {
    *destination = RECT{};
    return FALSE;
  }
  *destination = r;
  return TRUE;
}

BOOL UnionRect(RECT* destination, const RECT* a, const RECT* b) {
  if (!destination || !a || !b) return FALSE;
  if (IsRectEmpty(a)) {
    *destination = IsRectEmpty(b) ? RECT{} : *b;
  } else if (IsRectEmpty(b)) {
    *destination = *a;
  } else {
    *destination = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                        std::max(a->bottom, b->bottom)};
  }
  return !IsRectEmpty(destination);
}

BOOL SubtractRect(RECT* destination, const RECT* a, const RECT* b) {
  if (!destination || !a || !b) return FALSE;
  RECT r = *a;
  RECT overlap;
  // Taking {60, 0, 120, 50} from {0, 0, 100, 50} moves the right edge to 60. A cut that covers
  // everything moves left onto right, giving {100, 0, 100, 50}: empty, though not all zeros, and
  // the result is FALSE.
  if (IntersectRect(&overlap, a, b)) {
    // Only a cut that leaves a rectangle changes the result.
    if (overlap.top <= r.top && overlap.bottom >= r.bottom) {
      if (overlap.left <= r.left) r.left = std::min(overlap.right, r.right);
      else if (overlap.right >= r.right) r.right = std::max(overlap.left, r.left);
    } else if (overlap.left <= r.left && overlap.right >= r.right) {
      if (overlap.top <= r.top) r.top = std::min(overlap.bottom, r.bottom);
      else if (overlap.bottom >= r.bottom) r.bottom = std::max(overlap.top, r.top);
    }
  }
  *destination = r;
  return !IsRectEmpty(&r);
}

// In {0, 0, 10, 10} the point (0, 0) is inside and (10, 9) is not, so adjoining rectangles never
// both claim a point.
BOOL PtInRect(const RECT* rect, POINT point) {
  return rect && point.x >= rect->left && point.x < rect->right && point.y >= rect->top && point.y < rect->bottom;
}
