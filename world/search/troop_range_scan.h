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
  // What a scan reads of its troop's movement at a hex, from something other than a search run for
  // it: a caller that knows those reads at every hex the scan will visit.
  class CostReads {
   public:
    virtual ~CostReads() = default;
    virtual std::int32_t getCost(int col, int row) const = 0;
    virtual bool isNextToEnemy(int col, int row) const = 0;
  };

  // radius -1: the troop's move range. Without a search the scan makes and runs its own; a given
  // search, already run by the caller, is used as it is and stays the caller's.
  KRVCTroopRangeScan(int list, int troop, int radius, KRVCOptimizeProc* search);
  // Always makes its own search, started at (startCol, startRow) unless either is -1.
  KRVCTroopRangeScan(int list, int troop, int startCol, int startRow, int radius);
  // The caller gives the search with setSearch before the scan runs: so that it can first ask the
  // scan which hexes it will read, and run only as much of the flood as they need.
  struct LaterSearch {};
  KRVCTroopRangeScan(int list, int troop, int radius, LaterSearch);
  // A null search: the scan makes and runs its own, as the constructor does without one.
  void setSearch(KRVCOptimizeProc* search);
  // The scan reads these instead of a search (they must outlive the run).
  void setCostReads(const CostReads* reads) { m_pReads = reads; }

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
  const CostReads* m_pReads = nullptr;
  // The reads at a hex, from the given reads when set, else from the search.
  std::int32_t costAt(int col, int row) const { return m_pReads != nullptr ? m_pReads->getCost(col, row) : m_pSearch->getCost(col, row); }
  bool isNextToEnemyAt(int col, int row) const {
    return m_pReads != nullptr ? m_pReads->isNextToEnemy(col, row) : m_pSearch->isNextToEnemy(col, row);
  }

 private:
  void setUp(int list, int troop, int radius);
  void makeOwnSearch(int startCol, int startRow);

  std::unique_ptr<KRVCOptimizeProc> m_ownSearch;
};
