/*
 * Ties a ring scan to one troop and to a movement search around it. Each constructor runs setUp
 * first, because makeOwnSearch takes the list, troop and step limit from the fields it fills. The
 * search is then either borrowed from the caller, who has already run it, or made here and flooded
 * at once. The LaterSearch form leaves m_pSearch null, so setSearch or setCostReads has to follow
 * before a scan reads costs.
 */
#include "world/search/troop_range_scan.h"

#include "world/model/game.h"
#include "world/search/search_rules.h"

KRVCTroopRangeScan::KRVCTroopRangeScan(int list, int troop, int radius, KRVCOptimizeProc* search) {
  setUp(list, troop, radius);
  if (search != nullptr) {
    m_pSearch = search;
  } else {
    makeOwnSearch(-1, -1);
  }
}

KRVCTroopRangeScan::KRVCTroopRangeScan(int list, int troop, int radius, LaterSearch) { setUp(list, troop, radius); }

KRVCTroopRangeScan::KRVCTroopRangeScan(int list, int troop, int startCol, int startRow, int radius) {
  setUp(list, troop, radius);
  makeOwnSearch(startCol, startRow);
}

void KRVCTroopRangeScan::setSearch(KRVCOptimizeProc* search) {
  if (search == nullptr) {
    makeOwnSearch(-1, -1);
    return;
  }
  m_pSearch = search;
}

void KRVCTroopRangeScan::setUp(int list, int troop, int radius) {
  const KRVCGame& world = *getGame();
  m_noList = list;
  m_noTroop = troop;
  m_pTroop = world.findTroop(list, troop);
  // A troop that isn't found keeps weapon -1, so the move type stays 0 and a radius of -1 becomes
  // 0.
  if (m_pTroop != nullptr) m_noWeapon = m_pTroop->m_weapon;
  m_nScanRadius = radius == -1 ? (m_pTroop != nullptr ? m_pTroop->getMoveRange() : 0) : radius;
  // The reference country of the troop's own country; a second-list code names the same country.
  if (KRVCGame::isValidListCode(list)) m_noReferenceCountry = world.getCountry(KRVCGame::countryOfList(list)).targetCountry;
  if (m_noWeapon >= 0) {
    m_noMoveType = world.getTables().getMoveType(m_noWeapon);
    if (getMoveGroup(m_noMoveType) == KRVCMoveGroupNaval) m_noMoveType = kMoveTypeForNavalScans;
  }
}

void KRVCTroopRangeScan::makeOwnSearch(int startCol, int startRow) {
  m_ownSearch = std::make_unique<KRVCOptimizeProc>(m_noList, m_noTroop);
  m_bOwnsSearch = 1;
  m_pSearch = m_ownSearch.get();
  // Both coordinates are needed: (12, -1) leaves the start that the search chose itself.
  if (startCol != -1 && startRow != -1) {
    m_pSearch->m_nStartCol = startCol;
    m_pSearch->m_nStartRow = startRow;
  }
  // No troop marking: the scans ask where the troop could go on the bare map.
  m_pSearch->m_nStepLimit = m_nScanRadius;
  // Start and step limit must be in place by now, since this call runs the flood.
  m_pSearch->searchRange();
}

void KRVCTroopRangeScan::runAroundTroop() {
  if (m_pTroop == nullptr) return;
  run(m_pTroop->m_col, m_pTroop->m_row, m_nScanRadius);
}
