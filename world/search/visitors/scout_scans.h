// Ring scans that choose where a troop goes next: an undetected hex to scout, a hex towards the
// headquarters, or the hexes nearest to it.
#pragma once

#include <cstdint>

#include "world/model/point.h"
#include "world/search/hex_scan.h"
#include "world/search/troop_range_scan.h"

class KRVCOptimizeProc;

// The cheapest reached hex that the country and its allies do not yet detect on the plane. For the
// underwater plane the hex must be open to submarines; with avoidInterception no other alliance may
// cover it. Unreached hexes never count: the chosen hex becomes a move order's destination.
class KRVCScoutHexScan : public KRVCHexScan {
 public:
  KRVCScoutHexScan(int country, int plane, const KRVCOptimizeProc& search, int minimumRing, bool avoidInterception = false)
      : m_noCountry(country), m_nPlane(plane), m_search(search), m_bAvoidInterception(avoidInterception) {
    setMinimumRing(minimumRing);
  }
  KRVCPoint getBestHex() const { return m_bestHex; }

 protected:
  void visit(int col, int row) override;

 private:
  std::int32_t m_noCountry;
  std::int32_t m_nPlane;
  const KRVCOptimizeProc& m_search;
  std::uint8_t m_bAvoidInterception;
  std::int32_t m_nBest = 10000;
  KRVCPoint m_bestHex{-1, 0};
};

// Every reached hex that the scouting test accepts, one drawn at random.
class KRVCRandomScoutHexScan : public KRVCHexScan {
 public:
  KRVCRandomScoutHexScan(int country, int plane, const KRVCOptimizeProc& search, int minimumRing)
      : m_noCountry(country), m_nPlane(plane), m_search(search) {
    setMinimumRing(minimumRing);
  }
  KRVCPoint getChosenHex() const { return {m_nChosenCol, m_nChosenRow}; }

 protected:
  void visit(int col, int row) override;
  void end() override { pickRandomResult(m_nChosenCol, m_nChosenRow); }

 private:
  std::int32_t m_noCountry;
  std::int32_t m_nPlane;
  const KRVCOptimizeProc& m_search;
  std::int32_t m_nChosenCol = -1;
  std::int32_t m_nChosenRow = 0;
};

// The reached hex without a building nearest to the country's headquarters for the move type, with
// a random jitter of 0..10 per hex; hexes the headquarters cannot reach are left out. Move type -1
// measures the plain hex distance instead.
class KRVCHqApproachHexScan : public KRVCHexScan {
 public:
  KRVCHqApproachHexScan(int country, int moveType, int minimumRing, const KRVCOptimizeProc& search)
      : m_noCountry(country), m_noMoveType(moveType), m_search(&search) {
    setMinimumRing(minimumRing);
  }
  // Whether a hex is reached, read from reads instead of a search (they must outlive the run).
  KRVCHqApproachHexScan(int country, int moveType, int minimumRing, const KRVCTroopRangeScan::CostReads& reads)
      : m_noCountry(country), m_noMoveType(moveType), m_reads(&reads) {
    setMinimumRing(minimumRing);
  }
  KRVCPoint getBestHex() const { return m_bestHex; }

 protected:
  void visit(int col, int row) override;

 private:
  std::int32_t m_noCountry;
  std::int32_t m_noMoveType;
  const KRVCOptimizeProc* m_search = nullptr;
  const KRVCTroopRangeScan::CostReads* m_reads = nullptr;
  std::int32_t m_nBest = 10000;
  KRVCPoint m_bestHex{-1, 0};
};

// Every reached hex at the smallest headquarters distance (unreached from the headquarters ranks
// last), one drawn at random.
class KRVCHqNearestHexScan : public KRVCHexScan {
 public:
  KRVCHqNearestHexScan(int country, int moveType, const KRVCOptimizeProc& search)
      : m_noCountry(country), m_noMoveType(moveType), m_search(search) {}
  KRVCPoint getChosenHex() const { return {m_nChosenCol, m_nChosenRow}; }

 protected:
  void visit(int col, int row) override;
  void end() override { pickRandomResult(m_nChosenCol, m_nChosenRow); }

 private:
  std::int32_t m_noCountry;
  std::int32_t m_noMoveType;
  const KRVCOptimizeProc& m_search;
  std::uint32_t m_nBest = 0xFFFFFFFFu;
  std::int32_t m_nChosenCol = -1;
  std::int32_t m_nChosenRow = 0;
};

// The detection and terrain tests shared by both scouting scans.
bool isScoutableHex(int country, int plane, int col, int row);
