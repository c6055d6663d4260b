// The ring-scan visitors that fill the side maps: interceptor and jammer ranges into the
// interception and jamming maps with the edge bits that draw their borders.
#pragma once

#include <cstdint>

#include "world/search/hex_scan.h"

class KRVCInterceptMap;
class KRVCJammingMap;

class KRVCInterceptMarkScan : public KRVCHexScan {
 public:
  // innerRings false: the interceptor cannot fire at adjacent hexes, so rings 0 and 1 stay unmarked.
  KRVCInterceptMarkScan(KRVCInterceptMap& map, int country, int layer, bool confirmed, bool innerRings, int flagBits,
                        int relation)
      : m_map(map), m_nCountry(country), m_nLayer(layer), m_bConfirmed(confirmed), m_bInnerRings(innerRings),
        m_nFlagBits(flagBits), m_nRelation(relation) {}

 protected:
  void visit(int col, int row) override;

 private:
  KRVCInterceptMap& m_map;
  int m_nCountry;
  int m_nLayer;
  bool m_bConfirmed;
  bool m_bInnerRings;
  int m_nFlagBits;
  int m_nRelation;
};

class KRVCJammingMarkScan : public KRVCHexScan {
 public:
  KRVCJammingMarkScan(KRVCJammingMap& map, int country, bool confirmed, int relation)
      : m_map(map), m_nCountry(country), m_bConfirmed(confirmed), m_nRelation(relation) {}

 protected:
  void visit(int col, int row) override;

 private:
  KRVCJammingMap& m_map;
  int m_nCountry;
  bool m_bConfirmed;
  int m_nRelation;
};

// Edge bits of a hex on the outer ring of a range, by the side of the ring and the step along it.
std::uint32_t getOuterRingEdgeBits(int side, int step, int ring);
// The drawing bits of a confirmed range at a hex the ring walk meets at ring, side and step.
std::uint32_t getInterceptEdgeBits(bool innerRings, int radius, int ring, int side, int step);
std::uint32_t getJammingEdgeBits(int radius, int ring, int side, int step);
