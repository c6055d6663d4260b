// Ring scans over a movement search that has already run: which hexes around a point the searching
// troop reaches, the nearest or cheapest of them, or one at random.
#pragma once

#include <cstdint>

#include "world/model/point.h"
#include "world/search/hex_scan.h"

class KRVCOptimizeProc;

// The first reached hex in walking order within the cost limit whose layer (the search's domain)
// is free; at most one result.
class KRVCNearestFreeHexScan : public KRVCHexScan {
 public:
  KRVCNearestFreeHexScan(const KRVCOptimizeProc& search, int costLimit)
      : m_search(search), m_nCostLimit(costLimit), m_nRingBound(costLimit + 1) {}

 protected:
  void visit(int col, int row) override;

 private:
  const KRVCOptimizeProc& m_search;
  std::int32_t m_nCostLimit;
  std::int32_t m_nRingBound;
};

// Every reached hex up to a ring, cheapest first.
class KRVCReachableHexScan : public KRVCHexScan {
 public:
  KRVCReachableHexScan(const KRVCOptimizeProc& search, int ringLimit) : m_search(search), m_nRingLimit(ringLimit) {}

 protected:
  void visit(int col, int row) override;
  void end() override { sortByValue(); }

 private:
  const KRVCOptimizeProc& m_search;
  std::int32_t m_nRingLimit;
};

// The cheapest reached hex of the nearest ring that holds one; the walk ends after that ring.
class KRVCNearestReachableHexScan : public KRVCHexScan {
 public:
  explicit KRVCNearestReachableHexScan(const KRVCOptimizeProc& search) : m_search(search) {}
  KRVCPoint getBestHex() const { return m_bestHex; }
  int getBestCost() const { return m_nBest; }

 protected:
  void visit(int col, int row) override;

 private:
  const KRVCOptimizeProc& m_search;
  std::int32_t m_nRingBound = 256;
  std::int32_t m_nBest = 10000;
  KRVCPoint m_bestHex{-1, -1};
};

// One reached hex drawn from the shared random pool.
class KRVCRandomReachableHexScan : public KRVCHexScan {
 public:
  explicit KRVCRandomReachableHexScan(const KRVCOptimizeProc& search) : m_search(search) {}
  KRVCPoint getChosenHex() const { return {m_nChosenCol, m_nChosenRow}; }

 protected:
  void visit(int col, int row) override;
  void end() override { pickRandomResult(m_nChosenCol, m_nChosenRow); }

 private:
  const KRVCOptimizeProc& m_search;
  std::int32_t m_nChosenCol = -1;
  std::int32_t m_nChosenRow = 0;
};

// Stops at the first reached hex in walking order.
class KRVCReachableHexProbe : public KRVCHexScan {
 public:
  explicit KRVCReachableHexProbe(const KRVCOptimizeProc& search) : m_search(search) {}
  bool isFound() const { return m_bFound != 0; }
  KRVCPoint getFoundHex() const { return m_foundHex; }

 protected:
  void visit(int col, int row) override;

 private:
  const KRVCOptimizeProc& m_search;
  KRVCPoint m_foundHex{-1, -1};
  std::uint8_t m_bFound = 0;
};

// The cheapest reached hex without a building, from the minimum ring outwards.
class KRVCCheapestOpenHexScan : public KRVCHexScan {
 public:
  KRVCCheapestOpenHexScan(const KRVCOptimizeProc& search, int minimumRing) : m_search(search) {
    setMinimumRing(minimumRing);
  }
  KRVCPoint getBestHex() const { return m_bestHex; }
  int getBestCost() const { return m_nBest; }

 protected:
  void visit(int col, int row) override;

 private:
  const KRVCOptimizeProc& m_search;
  std::int32_t m_nBest = 10000;
  KRVCPoint m_bestHex{-1, -1};
};
