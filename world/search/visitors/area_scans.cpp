/*
 * Small hex visitors that read or mark the map itself and need no troop or movement search: one
 * sets or clears a mark, one stops at the first passable hex, one lists hexes passing its filters.
 */
#include "world/search/visitors/area_scans.h"

#include "world/model/game.h"
#include "world/search/visitors/visitor_support.h"

void KRVCAreaMarkScan::visit(int col, int row) {
  KRVCGame& world = *getGame();
  if (m_bSet != 0) {
    world.setHexMark(col, row, kAreaMark);
  } else {
    world.clearHexMark(col, row, kAreaMark);
  }
}

void KRVCPassableHexProbe::visit(int col, int row) {
  if (getGame()->getMoveCost(col, row, m_noMoveType) < 1) return;
  m_bFound = 1;
  stopWalk();
}

void KRVCNearbyHexScan::visit(int col, int row) {
  const KRVCGame& world = *getGame();
  // Measured from the reference hex, which need not be the centre of the walk.
  if (getHexDistance({m_nRefCol, m_nRefRow}, {col, row}) > m_nMaxDistance) return;
  if (m_bNoRoad != 0 && world.getCell(col, row).m_roads != 0) return;
  if (m_bNoBuilding != 0 && getBuildingNumberAt(world, col, row) != 0) return;
  if (m_noMoveType != -1 && world.getMoveCost(col, row, m_noMoveType) == 0) return;
  addResult(col, row, 0, 0);
}
