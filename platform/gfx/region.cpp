/*
 * Set operations on areas held as lists of rectangles whose right and bottom edges lie outside the
 * area. United, intersected, subtracted and xored pass both operands to combine, which sweeps the
 * plane from top to bottom and returns a new list, leaving the operands alone. Equality compares
 * the lists item by item, so it depends on the order and splitting that combine produces. Moving a
 * region shifts its rectangles alike and so keeps that form; the queries simply scan the list.
 */
#include "platform/gfx/region.h"

#include <algorithm>

namespace platform::gfx {

// A reversed or zero-sized rectangle gives the empty region; corners are not swapped here, so a
// caller that accepts them in either order swaps them first.
Region::Region(const RECT& r) {
  if (r.left < r.right && r.top < r.bottom) m_rects.push_back(r);
}

Region Region::fromRects(const std::vector<RECT>& rects) {
  Region raw;
  for (const RECT& r : rects)
    if (r.left < r.right && r.top < r.bottom) raw.m_rects.push_back(r);
  // The cell walk of combine reads its inputs only by membership, so unsorted or overlapping
  // rectangles come out as the canonical bands.
  return combine(raw, Region(), Op::Or);
}

RECT Region::box() const {
  if (m_rects.empty()) return RECT{};
  RECT b = m_rects.front();
  for (const RECT& r : m_rects) {
    b.left = std::min(b.left, r.left);
    b.top = std::min(b.top, r.top);
    b.right = std::max(b.right, r.right);
    b.bottom = std::max(b.bottom, r.bottom);
  }
  return b;
}

bool Region::contains(int x, int y) const {
  for (const RECT& r : m_rects)
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  return false;
}

// Strict comparisons mean that touching edges do not count: {0,0,10,10} and {10,0,20,10} give 10 <
// 10 and do not intersect. An empty q fails the same test.
bool Region::intersects(const RECT& q) const {
  for (const RECT& r : m_rects)
    if (std::max(r.left, q.left) < std::min(r.right, q.right) && std::max(r.top, q.top) < std::min(r.bottom, q.bottom))
      return true;
  return false;
}

void Region::offset(int dx, int dy) {
  for (RECT& r : m_rects) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
  }
}

Region Region::united(const Region& other) const { return combine(*this, other, Op::Or); }
Region Region::intersected(const Region& other) const { return combine(*this, other, Op::And); }
Region Region::subtracted(const Region& other) const { return combine(*this, other, Op::Diff); }
Region Region::xored(const Region& other) const { return combine(*this, other, Op::Xor); }

bool Region::operator==(const Region& other) const {
  if (m_rects.size() != other.m_rects.size()) return false;
  for (std::size_t i = 0; i < m_rects.size(); ++i) {
    const RECT &a = m_rects[i], &b = other.m_rects[i];
    if (a.left != b.left || a.top != b.top || a.right != b.right || a.bottom != b.bottom) return false;
  }
  return true;
}

// Cuts the plane at every edge of both regions, decides each cell by the operation, and joins the
// cells into row spans and equal spans of neighbouring bands. The result is canonical, so two
// regions covering the same area compare equal.
Region Region::combine(const Region& a, const Region& b, Op op) {
  std::vector<LONG> ys;
  for (const Region* region : {&a, &b})
    for (const RECT& r : region->m_rects) {
      ys.push_back(r.top);
      ys.push_back(r.bottom);
    }
  // With the edges sorted and free of duplicates, each neighbouring pair bounds a band inside
  // which no rectangle starts or ends.
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

  auto spansAt = [](const Region& region, LONG y) {
    std::vector<std::pair<LONG, LONG>> spans;
    for (const RECT& r : region.m_rects)
      if (y >= r.top && y < r.bottom) spans.push_back({r.left, r.right});
    return spans;
  };
  auto inside = [](const std::vector<std::pair<LONG, LONG>>& spans, LONG x) {
    for (auto& s : spans)
      if (x >= s.first && x < s.second) return true;
    return false;
  };

  Region result;
  std::vector<RECT> previousBand;
  for (std::size_t i = 0; i + 1 < ys.size(); ++i) {
    LONG top = ys[i], bottom = ys[i + 1];
    // Membership at the band's top row therefore holds for all of its rows, so one sample per band
    // is enough.
    auto sa = spansAt(a, top), sb = spansAt(b, top);
    std::vector<LONG> xs;
    for (auto* spans : {&sa, &sb})
      for (auto& s : *spans) {
        xs.push_back(s.first);
        xs.push_back(s.second);
      }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::vector<RECT> band;
    for (std::size_t j = 0; j + 1 < xs.size(); ++j) {
      // The same reasoning across: no span edge lies between xs[j] and xs[j + 1], so the left edge
      // decides the whole cell.
      bool inA = inside(sa, xs[j]), inB = inside(sb, xs[j]);
      bool in = op == Op::Or ? (inA || inB) : op == Op::And ? (inA && inB) : op == Op::Diff ? (inA && !inB) : (inA != inB);
      if (!in) continue;
      // Cells that touch grow into one span, which removes cuts made only by the other operand's
      // edges.
      if (!band.empty() && band.back().right == xs[j])
        band.back().right = xs[j + 1];
      else
        band.push_back(RECT{xs[j], top, xs[j + 1], bottom});
    }
    // A band with the same spans as the one just above it extends those rectangles downwards.
    bool same = !band.empty() && band.size() == previousBand.size() && previousBand.front().bottom == top;
    for (std::size_t k = 0; same && k < band.size(); ++k)
      same = band[k].left == previousBand[k].left && band[k].right == previousBand[k].right;
    // The previous band's rectangles are the last ones in the result, so they are found by
    // counting back from its end. For {0,0,10,10} united with {0,10,10,20}, the second band only
    // moves the bottom from 10 to 20 and one rectangle remains.
    if (same) {
      std::size_t first = result.m_rects.size() - previousBand.size();
      for (std::size_t k = 0; k < band.size(); ++k) result.m_rects[first + k].bottom = bottom;
      for (RECT& r : previousBand) r.bottom = bottom;
    } else {
      // An empty band also lands here and clears previousBand, so spans on either side of a gap
      // are not joined.
      result.m_rects.insert(result.m_rects.end(), band.begin(), band.end());
      previousBand = band;
    }
  }
  return result;
}

}  // namespace platform::gfx
