// The base of the ring scans centred on one troop: it carries the troop, its weapon and a movement
// search over the troop's move range, so that its subclasses can ask what the troop can reach.
#pragma once

#include <cstdint>
#include <memory>

#include "world/search/hex_scan.h"
#include "world/search/optimize_proc.h"

struct KRVCTroop;

class KRVCTroopRangeScan : public KRVCHexScan {
 public:
  // radius -1: the troop's move range. Without a search the scan makes and runs its own; a given
  // search, already run by the caller, is used as it is and stays the caller's.
  KRVCTroopRangeScan(int list, int troop, int radius, KRVCOptimizeProc* search);
  // Always makes its own search, started at (startCol, startRow) unless either is -1.
  KRVCTroopRangeScan(int list, int troop, int startCol, int startRow, int radius);
  // The caller gives the search with setSearch before the scan runs: so that it can first ask the
  // scan which hexes it will read, and run only as much of the flood as they need.
  struct LaterSearch {};
  KRVCTroopRangeScan(int list, int troop, int radius, LaterSearch);
  void setSearch(KRVCOptimizeProc* search) { m_pSearch = search; }

  void run(int col, int row, int radius) { KRVCHexScan::run(col, row, radius); }
  void runAroundTroop();

  KRVCOptimizeProc* getSearch() const { return m_pSearch; }
  const KRVCTroop* getTroop() const { return m_pTroop; }

 protected:
  std::uint8_t m_bOwnsSearch = 0;
  std::int32_t m_noList = 0;
  std::int32_t m_noTroop = 0;
  const KRVCTroop* m_pTroop = nullptr;
  std::int32_t m_noWeapon = -1;
  std::int32_t m_nScanRadius = 0;  // also the step limit of an own search
  std::int32_t m_noReferenceCountry = 0;
  std::int32_t m_noMoveType = 0;  // naval move types count as move type 6
  KRVCOptimizeProc* m_pSearch = nullptr;

 private:
  void setUp(int list, int troop, int radius);
  void makeOwnSearch(int startCol, int startRow);

  std::unique_ptr<KRVCOptimizeProc> m_ownSearch;
};
