// Troop-centred ring scans that look for own troops: of a unit class, naval transports, and the
// partners the troop could merge with.
#pragma once

#include <cstdint>
#include <vector>

#include "world/search/troop_range_scan.h"

// Own troops of a unit class; (hex, cost, troop index), cheapest first.
class KRVCUnitClassTroopScan : public KRVCTroopRangeScan {
 public:
  KRVCUnitClassTroopScan(int list, int troop, int radius, KRVCOptimizeProc* search, int unitClass)
      : KRVCTroopRangeScan(list, troop, radius, search), m_noUnitClass(unitClass) {}

 protected:
  void visit(int col, int row) override;
  void end() override { sortByValue(); }
  // Only hexes where an own troop of the class stands can give a result.
  bool listCandidateHexes(std::vector<KRVCPoint>& hexes) const override;

 private:
  std::int32_t m_noUnitClass;
};

// Own sea-surface troops whose role is transport or carrier; (hex, cost, troop index).
class KRVCNavalTransportScan : public KRVCTroopRangeScan {
 public:
  using KRVCTroopRangeScan::KRVCTroopRangeScan;

 protected:
  void visit(int col, int row) override;
  void end() override { sortByValue(); }
  // Only hexes where an own naval transport stands can give a result.
  bool listCandidateHexes(std::vector<KRVCPoint>& hexes) const override;
};

// Troops on the troop's layer that it may merge with, reached by a search from a start hex;
// (hex, cost, their index) in walking order. Run around any hex.
class KRVCMergeCandidateScan : public KRVCTroopRangeScan {
 public:
  KRVCMergeCandidateScan(int list, int troop, int startCol, int startRow, int radius)
      : KRVCTroopRangeScan(list, troop, startCol, startRow, radius) {}

 protected:
  void visit(int col, int row) override;
};

// Merge partners whose units together with the troop's make 7..10 (hex, cost, packed reference),
// largest cost first; also the cost of the cheapest building that could replenish the troop instead.
class KRVCMergePartnerScan : public KRVCTroopRangeScan {
 public:
  using KRVCTroopRangeScan::KRVCTroopRangeScan;
  int getBestBuildingCost() const { return m_nBestBuildingCost; }

 protected:
  void visit(int col, int row) override;
  void end() override { sortByValueDescending(); }

 private:
  std::int32_t m_nBestBuildingCost = 1000000;
};
