// Troop-centred ring scans for supply: where the troop can be supplied, and whom a supplier serves.
#pragma once

#include <cstdint>

#include "world/search/troop_range_scan.h"

// Places the troop can be supplied from, by step count: own carriers with supply ammunition that can
// take it aboard (extra: carrier index + 1), the reached hexes next to an own supplier that can supply
// it (extra: supplier index + 1), and buildings that serve it (extra 0), those without room for it
// ranked 1000 steps later.
class KRVCSupplySourceScan : public KRVCTroopRangeScan {
 public:
  using KRVCTroopRangeScan::KRVCTroopRangeScan;
  void setRefuel(bool on) { m_bRefuel = on ? 1 : 0; }
  void setRearm(bool on) { m_bRearm = on ? 1 : 0; }
  void setIntactOnly(bool on) { m_bIntactOnly = on ? 1 : 0; }

 protected:
  void visit(int col, int row) override;

 private:
  void visitTroops(int col, int row);
  void visitBuilding(int col, int row);

  std::uint8_t m_bRefuel = 0;
  std::uint8_t m_bRearm = 0;
  std::uint8_t m_bIntactOnly = 0;
};

// For a supplier: the own troops on the nearest hex (in walking order) that it serves and that run
// low (below half their fuel, or their ammunition for supply vehicles and ships). Value: the cost,
// times 10000 unless the troop's fuel is out; extra the packed reference. The walk ends on that hex.
class KRVCSupplyTargetScan : public KRVCTroopRangeScan {
 public:
  using KRVCTroopRangeScan::KRVCTroopRangeScan;

 protected:
  void visit(int col, int row) override;
};
