/*
 * Picks destinations from the hexes a troop can reach, either for scouting or for closing in on
 * the headquarters. The visitors first drop unreached hexes by cost, then apply detection,
 * building or distance tests. Two keep a single best hex as they go; the other two gather equal
 * candidates, and end() draws one of them.
 */
#include "world/search/visitors/scout_scans.h"

#include "world/model/game.h"
#include "world/rules/detection_map.h"
#include "world/rules/side_maps.h"
#include "world/search/optimize_proc.h"
#include "world/search/visitors/visitor_support.h"

namespace {

constexpr int kUnderwaterPlane = 4;
constexpr int kSubmarineMoveType = 15;

}  // namespace

bool isScoutableHex(int country, int plane, int col, int row) {
  const KRVCGame& world = *getGame();
  if (world.getDetectionMap().testCountry(country, col, row, plane)) return false;
  return plane != kUnderwaterPlane || world.getMoveCost(col, row, kSubmarineMoveType) != 0;
}

void KRVCScoutHexScan::visit(int col, int row) {
  const int cost = m_search.getCost(col, row);
  // The cost test comes first, so the map lookups run only for hexes that would beat the best so
  // far.
  if (cost < 0 || cost >= m_nBest) return;
  if (!isScoutableHex(m_noCountry, m_nPlane, col, row)) return;
  if (m_bAvoidInterception != 0 && getGame()->getInterceptMap().isCoveredByOthers(m_noCountry, col, row, m_nPlane)) return;
  m_nBest = cost;
  m_bestHex = {col, row};
}

void KRVCRandomScoutHexScan::visit(int col, int row) {
  const int cost = m_search.getCost(col, row);
  if (cost < 0 || cost >= 10000) return;
  if (isScoutableHex(m_noCountry, m_nPlane, col, row)) addResult(col, row, 0, 0);
}

void KRVCHqApproachHexScan::visit(int col, int row) {
  KRVCGame& world = *getGame();
  // Each constructor sets one of the two pointers and leaves the other null.
  const int cost = m_reads != nullptr ? m_reads->getCost(col, row) : m_search->getCost(col, row);
  if (cost == -1 || getBuildingNumberAt(world, col, row) != 0) return;
  // Move type -1: any troop, so the plain hex distance to the headquarters counts.
  int distance = -1;
  if (m_noMoveType >= 0) {
    distance = world.getHqDistance(m_noCountry, m_noMoveType, col, row);
  } else if (m_noCountry >= 0 && m_noCountry < KRVCGame::kCountries) {
    const KRVCPoint hq = world.getHqPosition(m_noCountry);
    if (world.isOnMap(hq.x, hq.y)) distance = getHexDistance(hq, {col, row});
  }
  if (distance < 0) return;
  // The jitter can reverse close calls: distance 12 with 0 added beats distance 10 with 5 added.
  const int v = distance + world.getRandom(0, 10);
  if (v >= m_nBest) return;
  m_nBest = v;
  m_bestHex = {col, row};
}

void KRVCHqNearestHexScan::visit(int col, int row) {
  if (m_search.getCost(col, row) < 0) return;
  // As unsigned, a distance of -1 becomes 0xFFFFFFFF, the starting best. Such hexes are gathered
  // until a real distance turns up and clears them.
  const auto g = static_cast<std::uint32_t>(getGame()->getHqDistance(m_noCountry, m_noMoveType, col, row));
  if (g == m_nBest) {
    addResult(col, row, 0, 0);
  } else if (g < m_nBest) {
    m_results.clear();
    addResult(col, row, 0, 0);
    m_nBest = g;
  }
}
