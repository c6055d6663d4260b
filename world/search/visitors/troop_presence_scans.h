// Ring scans over the troops around a hex: enemies present, interceptors standing ready, and the
// troops a troop could attack from a position.
#pragma once

#include <cstdint>
#include <vector>

#include "world/search/hex_scan.h"

// Troops of countries outside the country's alliance whose domain bit is in the mask (optionally
// only those it sees). Finding one sets the found flag; without collect or keepScanning the walk
// visits nothing more after that. Results, with collect: (hex, no value, packed troop reference).
class KRVCEnemyPresenceScan : public KRVCHexScan {
 public:
  KRVCEnemyPresenceScan(int country, int domainMask, bool collect, bool visibleOnly, bool keepScanning)
      : m_noCountry(country), m_nDomainMask(domainMask), m_bCollect(collect), m_bVisibleOnly(visibleOnly),
        m_bKeepScanning(keepScanning) {}
  bool isFound() const { return m_bFound != 0; }
  // Ring of the first infantry troop found, -1 none.
  int getFirstInfantryRing() const { return m_nFirstInfantryRing; }

 protected:
  void visit(int col, int row) override;

 private:
  std::int32_t m_noCountry;
  std::uint8_t m_bFound = 0;
  std::int32_t m_nDomainMask;
  std::int32_t m_nFirstInfantryRing = -1;
  std::uint8_t m_bCollect;
  std::uint8_t m_bVisibleOnly;
  std::uint8_t m_bKeepScanning;
};

// Troops of other, non-allied countries set to intercept whose interception range on the layer and
// longest range against the target kind both reach the centre; (hex, distance, packed reference),
// nearest first.
class KRVCInterceptorScan : public KRVCHexScan {
 public:
  KRVCInterceptorScan(int country, int targetKind, int layer)
      : m_noCountry(country), m_noTargetKind(targetKind), m_nLayer(layer) {}

 protected:
  void visit(int col, int row) override;
  void end() override { sortByValue(); }
  // In a troop pass, the hexes where a troop of a side outside the alliance stands: the others hold
  // no interceptor, and reading what stands on each of them cost more than the rest of the walk.
  bool listCandidateHexes(std::vector<KRVCPoint>& hexes) const override;

 private:
  std::int32_t m_noCountry;
  std::int32_t m_noTargetKind;
  std::int32_t m_nLayer;
  mutable std::vector<std::uint16_t> m_packedHexes;  // kept for its room
};

// Troops that the troop could attack from a position; the packed references go to getTargets, the
// result list stays empty.
class KRVCAttackTargetScan : public KRVCHexScan {
 public:
  KRVCAttackTargetScan(int list, int troop, int col, int row) : m_noList(list), m_noTroop(troop), m_nCol(col), m_nRow(row) {}
  // Around the position with the troop's longest range over its loaded slots.
  void runForTroop();
  const std::vector<std::int32_t>& getTargets() const { return m_targets; }

 protected:
  void visit(int col, int row) override;

 private:
  std::int32_t m_noList;
  std::int32_t m_noTroop;
  std::int32_t m_nCol;
  std::int32_t m_nRow;
  std::vector<std::int32_t> m_targets;
};
