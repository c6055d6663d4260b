/*
 * Hex visitors that read the costs of a finished movement search, where a negative cost marks a
 * hex it did not reach. Some gather hexes with addResult for a later sort or random draw, others
 * keep a single hex in members. Two of them call stopWalk once no later hex can matter.
 */
#include "world/search/visitors/reach_scans.h"

#include "world/model/game.h"
#include "world/search/optimize_proc.h"
#include "world/search/visitors/visitor_support.h"

void KRVCNearestFreeHexScan::visit(int col, int row) {
  // With a cost limit of 5 the bound starts at 6, so rings up to 5 count until a hex is found.
  if (m_nRing >= m_nRingBound) return;
  const int cost = m_search.getCost(col, row);
  if (cost == -1 || cost > m_nCostLimit) return;
  if (getGame()->isHexLayerTaken(col, row, m_search.m_noDomain)) return;
  addResult(col, row, 0, 0);
  m_nRingBound = m_nRing;  // nothing after the first hex found
}

void KRVCReachableHexScan::visit(int col, int row) {
  const int cost = m_search.getCost(col, row);
  if (cost != -1 && m_nRing <= m_nRingLimit) addResult(col, row, cost, 0);
}

void KRVCNearestReachableHexScan::visit(int col, int row) {
  if (m_nRing > m_nRingBound) {
    stopWalk();
    return;
  }
  const int cost = m_search.getCost(col, row);
  if (cost < 0 || cost >= m_nBest) return;
  m_nBest = cost;
  m_bestHex = {col, row};
  // Hexes left in this ring may still be cheaper; the first hex of the next ring ends the walk.
  m_nRingBound = m_nRing;
}

void KRVCRandomReachableHexScan::visit(int col, int row) {
  if (m_search.getCost(col, row) >= 0) addResult(col, row, 0, 0);
}

void KRVCReachableHexProbe::visit(int col, int row) {
  if (m_search.getCost(col, row) < 0) return;
  m_foundHex = {col, row};
  m_bFound = 1;
  stopWalk();
}

void KRVCCheapestOpenHexScan::visit(int col, int row) {
  const int cost = m_search.getCost(col, row);
  if (cost < 0 || cost >= m_nBest || getBuildingNumberAt(*getGame(), col, row) != 0) return;
  m_nBest = cost;
  m_bestHex = {col, row};
}
