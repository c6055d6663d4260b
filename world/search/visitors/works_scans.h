// Troop-centred ring scans for engineering work: buildings to demolish and buildings to repair.
#pragma once

#include <cstdint>

#include "world/model/point.h"
#include "world/search/troop_range_scan.h"

// Hexes from which the troop can demolish a building whose owner bit is in the mask (bit 0 unowned,
// bit c + 1 country c). Within the threshold rings even unreached hexes count, ranked with a random
// share of the threshold; farther ones pay ten times the threshold. A ground troop never demolishes
// a bridge it stands on but takes one next to its hex. Extra: (target row << 16) + target col.
class KRVCDemolitionTargetScan : public KRVCTroopRangeScan {
 public:
  KRVCDemolitionTargetScan(int list, int troop, int radius, KRVCOptimizeProc* search, std::uint16_t ownerMask,
                           int ringThreshold)
      : KRVCTroopRangeScan(list, troop, radius, search), m_ownerMask(ownerMask), m_nRingThreshold(ringThreshold) {}

 protected:
  void visit(int col, int row) override;
  void end() override { sortByValue(); }

 private:
  bool isTargetBuilding(int col, int row, bool bridgeWanted) const;

  std::uint16_t m_ownerMask;
  std::int32_t m_nRingThreshold;
};

// Damaged buildings of the troop's alliance or unowned, with the hex the troop approaches from.
// Value: cost, +120 unowned, +60 allied; extra ((approach row << 8) | approach col) + 1, 0 none.
class KRVCRepairTargetScan : public KRVCTroopRangeScan {
 public:
  using KRVCTroopRangeScan::KRVCTroopRangeScan;

 protected:
  void visit(int col, int row) override;
  void end() override { sortByValue(); }

 private:
  bool isOtherEngineer(const KRVCTroopRef& ref) const;
};
