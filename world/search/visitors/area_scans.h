// Ring scans over the bare map: marking an area, probing for passable ground, listing nearby hexes.
#pragma once

#include <cstdint>

#include "world/search/hex_scan.h"

// Sets or clears the area mark on every hex of the walk (the map window's area preview).
class KRVCAreaMarkScan : public KRVCHexScan {
 public:
  static constexpr int kAreaMark = 8;
  explicit KRVCAreaMarkScan(bool set) : m_bSet(set) {}

 protected:
  void visit(int col, int row) override;

 private:
  std::uint8_t m_bSet;
};

// Stops at the first hex the move type can enter.
class KRVCPassableHexProbe : public KRVCHexScan {
 public:
  explicit KRVCPassableHexProbe(int moveType) : m_noMoveType(moveType) {}
  bool isFound() const { return m_bFound != 0; }

 protected:
  void visit(int col, int row) override;

 private:
  std::int32_t m_noMoveType;
  std::uint8_t m_bFound = 0;
};

// Hexes within a distance of a reference hex, optionally without roads, without buildings, or
// enterable by a move type (-1 any).
class KRVCNearbyHexScan : public KRVCHexScan {
 public:
  KRVCNearbyHexScan(int refCol, int refRow, int maxDistance, bool noRoad, bool noBuilding, int moveType = -1)
      : m_nRefCol(refCol), m_nRefRow(refRow), m_nMaxDistance(maxDistance), m_bNoRoad(noRoad), m_bNoBuilding(noBuilding),
        m_noMoveType(moveType) {}

 protected:
  void visit(int col, int row) override;

 private:
  std::int32_t m_nRefCol;
  std::int32_t m_nRefRow;
  std::int32_t m_nMaxDistance;
  std::uint8_t m_bNoRoad;
  std::uint8_t m_bNoBuilding;
  std::int32_t m_noMoveType;
};
