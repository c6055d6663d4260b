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

std::uint32_t KRVCInterceptMarkScan::edgeBits() const {
  if (!m_bConfirmed) return 0;
  const int i = m_nSide;
  const int j = m_nStep;
  const int k = m_nRing;
  std::uint32_t bits;
  if (!m_bInnerRings && k == 2 && m_nRadius == 2) {
    bits = j == k - 1 ? bit(kBandCorner[i]) : bit(kBandEdge[i]);
  } else if (k == m_nRadius) {
    bits = getOuterRingEdgeBits(i, j, k);
  } else {
    bits = 1;
  }
  if (!m_bInnerRings && k == 2) bits = j == 1 ? bit(kInnerEdgeMiddle[i]) : bit(kInnerEdge[i]);
  return bits;
}

void KRVCInterceptMarkScan::visit(int col, int row) {
  if (!m_bInnerRings && m_nRing <= 1) return;
  m_map.mark(m_nCountry, col, row, m_nLayer, m_bConfirmed, m_nFlagBits, edgeBits(), m_nRelation);
}

void KRVCJammingMarkScan::visit(int col, int row) {
  std::uint32_t bits = 0;
  if (m_bConfirmed) bits = m_nRing == m_nRadius ? getOuterRingEdgeBits(m_nSide, m_nStep, m_nRing) : 1;
  m_map.mark(m_nCountry, col, row, m_bConfirmed, bits, m_nRelation);
}
