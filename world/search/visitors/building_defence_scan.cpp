/*
 * Rates the hexes around a building as defensive positions for one troop. runAroundBuilding
 * centres the walk on the building, visit drops hexes that are unreached, excluded or too exposed,
 * and the rest get a value that end sorts highest first. Costs come through costAt and
 * isNextToEnemyAt, so the scan works with a search or with given reads; one of them must be set
 * before the run.
 */
#include "world/search/visitors/building_defence_scan.h"

#include "world/model/game.h"
#include "world/model/hex_mask.h"
#include "world/rules/side_maps.h"

namespace {

constexpr int kGroundAttackRole = 1;

}  // namespace

KRVCBuildingDefenceScan::KRVCBuildingDefenceScan(int list, int troop, int radius, KRVCOptimizeProc* search,
                                                 int excludedCol, int excludedRow, int building)
    : KRVCTroopRangeScan(list, troop, radius, search),
      m_nExcludedCol(excludedCol),
      m_nExcludedRow(excludedRow),
      m_noBuilding(building) {
  // Without a weapon the domain stays 0.
  if (m_noWeapon >= 0) m_noDomain = getGame()->getTables().getDomain(m_noWeapon);
}

KRVCBuildingDefenceScan::KRVCBuildingDefenceScan(int list, int troop, int radius, LaterSearch later, int excludedCol,
                                                 int excludedRow, int building)
    : KRVCTroopRangeScan(list, troop, radius, later),
      m_nExcludedCol(excludedCol),
      m_nExcludedRow(excludedRow),
      m_noBuilding(building) {
  if (m_noWeapon >= 0) m_noDomain = getGame()->getTables().getDomain(m_noWeapon);
}

void KRVCBuildingDefenceScan::runAroundBuilding() {
  const auto& buildings = getGame()->getBuildings();
  // Building numbers start at 1, so 0 or a number past the list ends here with no walk.
  if (m_noBuilding < 1 || m_noBuilding > static_cast<int>(buildings.size())) return;
  const KRVCBuilding& b = buildings[m_noBuilding - 1];
  // This radius replaces the one given to the constructor for the walk; that one still limits an
  // own search.
  run(b.m_col, b.m_row, b.m_owner != 0 ? 5 : 3);
}

void KRVCBuildingDefenceScan::visit(int col, int row) {
  if (costAt(col, row) < 0) return;
  if (col == m_nExcludedCol && row == m_nExcludedRow) return;
  // The centre is the building's own hex, and the troop is to stand beside it.
  if (col == m_nCentreCol && row == m_nCentreRow) return;
  KRVCGame& world = *getGame();
  const KRVCWorldTables& tables = world.getTables();
  // Only ground-attack troops may wait next to an enemy.
  if (isNextToEnemyAt(col, row) && (m_noWeapon < 0 || tables.getRole(m_noWeapon) != kGroundAttackRole)) return;
  if (m_bAvoidInterception != 0 && world.getInterceptMap().isCoveredByOthers(m_noList, col, row, m_noDomain)) return;
  if (m_pExclusion != nullptr && m_pExclusion->testBit(col, row)) return;
  const int distance = world.getHqDistance(m_noReferenceCountry, m_noMoveType, col, row);
  std::int32_t value = 10000 - distance;
  const int centreDistance = world.getHqDistance(m_noReferenceCountry, m_noMoveType, m_nCentreCol, m_nCentreRow);
  // The terrain bonus goes only to ground troops on hexes closer to the headquarters than the
  // building is.
  if (distance < centreDistance && m_noDomain == KRVCDomainGround) {
    const int avoidance = tables.getLandAvoidance(world.getCell(col, row).m_land, tables.getMoveType(m_noWeapon));
    // The shift makes terrain outweigh distance. With the building at 15, a hex at distance 12
    // with avoidance 3 scores 9988 + 196608 = 206596, and beats one at distance 4 with avoidance
    // 2, which scores 9996 + 131072 = 141068.
    value += avoidance << 16;
  }
  addResult(col, row, value, 0);
}
