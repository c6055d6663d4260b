// Rectangle and point functions. A rectangle holds its left and top edges and excludes its right
// and bottom ones.
#pragma once

#include "platform/core/win_types.h"

BOOL SetRect(RECT* rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(RECT* rect);
BOOL CopyRect(RECT* destination, const RECT* source);
BOOL IsRectEmpty(const RECT* rect);
BOOL EqualRect(const RECT* a, const RECT* b);
BOOL OffsetRect(RECT* rect, int dx, int dy);
BOOL InflateRect(RECT* rect, int dx, int dy);
// The overlap of a and b; an empty result is stored as all zeros and returns FALSE.
BOOL IntersectRect(RECT* destination, const RECT* a, const RECT* b);
// The smallest rectangle holding both; empty inputs are ignored.
BOOL UnionRect(RECT* destination, const RECT* a, const RECT* b);
BOOL SubtractRect(RECT* destination, const RECT* a, const RECT* b);
BOOL PtInRect(const RECT* rect, POINT point);

inline int rectWidth(const RECT& r) { return r.right - r.left; }
inline int rectHeight(const RECT& r) { return r.bottom - r.top; }
