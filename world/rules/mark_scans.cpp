#include "world/rules/mark_scans.h"

#include "world/rules/side_maps.h"

namespace {

constexpr std::uint32_t bit(int b) { return std::uint32_t{1} << b; }

// The outer ring draws the edge that faces outwards on each side; the last hex of a side also
// draws its corner.
constexpr int kOuterEdge[6] = {6, 1, 2, 3, 4, 5};
constexpr int kCornerBit = 12;
// A range of radius 2 around an interceptor that cannot fire next to itself is a thin band, drawn
// with its own pieces.
constexpr int kBandCorner[6] = {27, 22, 23, 24, 25, 26};
constexpr int kBandEdge[6] = {21, 19, 20, 21, 19, 20};
constexpr int kInnerEdgeMiddle[6] = {7, 8, 9, 10, 11, 12};
constexpr int kInnerEdge[6] = {3, 4, 5, 6, 1, 2};

}  // namespace

std::uint32_t getOuterRingEdgeBits(int side, int step, int ring) {
  std::uint32_t bits = bit(kOuterEdge[side]);
  if (step == ring - 1) bits |= bit(kCornerBit);
  return bits;
}

std::uint32_t getInterceptEdgeBits(bool innerRings, int radius, int ring, int side, int step) {
  const int i = side;
  const int j = step;
  const int k = ring;
  std::uint32_t bits;
  if (!innerRings && k == 2 && radius == 2) {
    bits = j == k - 1 ? bit(kBandCorner[i]) : bit(kBandEdge[i]);
  } else if (k == radius) {
    bits = getOuterRingEdgeBits(i, j, k);
  } else {
    bits = 1;
  }
  if (!innerRings && k == 2) bits = j == 1 ? bit(kInnerEdgeMiddle[i]) : bit(kInnerEdge[i]);
  return bits;
}

std::uint32_t getJammingEdgeBits(int radius, int ring, int side, int step) {
  return ring == radius ? getOuterRingEdgeBits(side, step, ring) : 1;
}

void KRVCInterceptMarkScan::visit(int col, int row) {
  if (!m_bInnerRings && m_nRing <= 1) return;
  const std::uint32_t bits = m_bConfirmed ? getInterceptEdgeBits(m_bInnerRings, m_nRadius, m_nRing, m_nSide, m_nStep) : 0;
  m_map.mark(m_nCountry, col, row, m_nLayer, m_bConfirmed, m_nFlagBits, bits, m_nRelation);
}

void KRVCJammingMarkScan::visit(int col, int row) {
  const std::uint32_t bits = m_bConfirmed ? getJammingEdgeBits(m_nRadius, m_nRing, m_nSide, m_nStep) : 0;
  m_map.mark(m_nCountry, col, row, m_bConfirmed, bits, m_nRelation);
}
