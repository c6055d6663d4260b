// Where a troop should stand to defend a building: the hexes around it ranked by nearness to the
// headquarters, with the terrain's cover added for ground troops on the headquarters' side.
#pragma once

#include <cstdint>

#include "world/search/troop_range_scan.h"

class KRVCHexMask;

class KRVCBuildingDefenceScan : public KRVCTroopRangeScan {
 public:
  // excluded: a hex the troop must not take (-1, -1 none).
  KRVCBuildingDefenceScan(int list, int troop, int radius, KRVCOptimizeProc* search, int excludedCol, int excludedRow,
                          int building);
  // The same with the search (or the reads) given before the run.
  KRVCBuildingDefenceScan(int list, int troop, int radius, LaterSearch, int excludedCol, int excludedRow, int building);
  // Hexes set in the mask are left out; the mask must outlive the run.
  void setExclusionMask(const KRVCHexMask* mask) { m_pExclusion = mask; }
  void setAvoidInterception(bool avoid) { m_bAvoidInterception = avoid ? 1 : 0; }
  // Centres the walk on the building: radius 5 when it has an owner, else 3.
  void runAroundBuilding();

 protected:
  void visit(int col, int row) override;
  void end() override { sortByValueDescending(); }

 private:
  std::int32_t m_nExcludedCol;
  std::int32_t m_nExcludedRow;
  std::int32_t m_noBuilding;  // 1-based
  std::int32_t m_noDomain = 0;
  const KRVCHexMask* m_pExclusion = nullptr;
  std::uint8_t m_bAvoidInterception = 0;
};
