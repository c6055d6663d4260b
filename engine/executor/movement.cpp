// Troops move one hex at a time: the next hex is planned with the movement search, the step's
// duration runs in the countdown, and then the troop enters the hex and pays its fuel.
#include <algorithm>
#include <vector>

#include "engine/executor/troop_executor.h"
#include "world/model/game.h"
#include "world/search/flood_count.h"
#include "world/search/optimize_proc.h"
#include "world/search/visitors/reach_scans.h"

namespace {
constexpr std::uint8_t kHold = 255;
// The computer player's event asking a troop to move out of the way, and how far along a blocked
// troop's way its own troops are asked.
constexpr std::uint16_t kMakeWayEvent = 17;
constexpr std::size_t kMakeWayHexes = 4;

bool isStorageOrder(int code) { return code == KRVCActionStore || code == KRVCActionChangeArms; }
}  // namespace

bool KRVCWorldTroopExecutor::moveStep(int list, int index) {
  KRVCTroop& t = m_world->getTroop(list, index);
  if (t.m_nextCol == kHold) return false;
  if (t.m_nextCol == 0) {
    t.clearCommand();
    return false;
  }
  const int col = t.m_nextCol - 1;
  const int row = t.m_nextRow - 1;
  const int layer = domainOf(t);
  const int country = KRVCGame::countryOfList(list);
  auto hostileAt = [&](int c, int r) {
    return m_world->isRuleOn(KRVCRuleStacking) ? m_world->isHexLayerHostile(c, r, layer, country)
                                            : m_world->hasHostileTroopAt(c, r, country);
  };
  const bool ownHex = col == t.m_col && row == t.m_row;
  if (t.hasFlag(KRVCTroop::Stored) && !(ownHex && isStorageOrder(t.m_command.code)) && hostileAt(t.m_col, t.m_row))
    return false;

  bool intoStorage = false;
  if (m_world->isRuleOn(KRVCRuleStoring) && isStorageOrder(t.m_command.code) && col == t.m_command.targetCol &&
      row == t.m_command.targetRow && t.hasNoFurtherWaypoints() && m_world->canStore(list, index, col, row)) {
    if (hostileAt(col, row)) return false;
    const KRVCBuilding* b = m_world->findBuildingAt(col, row);
    intoStorage = b != nullptr && b->hasFreeSlot();
  }
  if (!intoStorage && m_world->isHexLayerTaken(col, row, layer)) {
    const int blockedCol = t.m_nextCol;
    const int blockedRow = t.m_nextRow;
    int wc = 0;
    int wr = 0;
    bool planned = false;
    while (t.getNextWaypoint(wc, wr)) {
      if (planStepTo(list, index, wc, wr)) {
        planned = true;
        break;
      }
      if (t.m_command.code != KRVCActionAttack) break;
      t.removeWaypoint(wc, wr);
    }
    if (planned) {
      if (t.hasFlag(KRVCTroop::Carried | KRVCTroop::Stored)) return false;
      if (t.m_nextCol == blockedCol && t.m_nextRow == blockedRow) {
        // Tell the computer player which hex holds it up.
        t.aiEvent.kind = 22;
        t.aiEvent.hex = static_cast<std::uint16_t>(row * 256 + col);
      }
      return false;
    }
    if (!t.getNextWaypoint(wc, wr)) t.m_countdown = t.m_command.code == KRVCActionAttack ? 0 : 1;
    return false;
  }

  KRVCHexMask* mask = m_world->getRedrawMask();
  if (m_world->isHexLayerHeldBy(t.m_col, t.m_row, layer, list, index)) {
    m_world->setHexTroop(t.m_col, t.m_row, layer, 0, 0);
    if (mask) mask->setBit(t.m_col, t.m_row);
  }
  bool pays = true;
  if (m_world->leaveShelter(list, index) & KRVCGame::LeftBuilding) pays = !(intoStorage && ownHex);
  const int cost = pays ? ((t.m_command.flags & KRVCTroopCommand::FastMove) ? 2 : 1) : 0;
  const int fuel = t.m_fuel - cost;
  if ((intoStorage ? fuel < 0 : fuel < 1) && (layer == 0 || layer == 1)) {
    crashForFuel(list, index);
    return true;
  }
  t.m_col = static_cast<std::uint8_t>(col);
  t.m_row = static_cast<std::uint8_t>(row);
  m_world->noteTroopPlaced(t);
  if (fuel <= 0) {
    t.m_fuel = 0;
    if (!intoStorage) m_world->getHistory().addOutOfFuel(list, index);
  } else {
    t.m_fuel = static_cast<std::uint16_t>(fuel);
  }
  if (!intoStorage) m_world->setHexTroop(col, row, layer, list < KRVCGame::kCountries ? list + 1 : list, index);
  if (mask) mask->setBit(col, row);
  int wc = 0;
  int wr = 0;
  if (t.getNextWaypoint(wc, wr) && wc == col && wr == row) t.removeWaypoint(wc, wr);
  t.moveCarriedWith(list);
  if (intoStorage) {
    storeTroop(list, index);
    return true;
  }
  if (m_world->isRuleOn(KRVCRuleInterception)) interceptMovingTroop(list, index, col, row);
  if (isStillMoving(list, index)) ambushMovingTroop(list, index, col, row);
  return true;
}

bool KRVCWorldTroopExecutor::routeTo(int list, int index, int col, int row, RouteMarks marks,
                                     std::vector<KRVCPoint>& route, int& cost) {
  const KRVCTroop& t = m_world->getTroop(list, index);
  if (!m_routeSearch) m_routeSearch = std::make_unique<KRVCOptimizeProc>(list, index);
  KRVCOptimizeProc& search = *m_routeSearch;
  search.setTroop(list, index);
  search.m_bMarkAllTroops = marks == RouteMarks::AllTroops ? 1 : 0;
  search.m_bMarkAdjacentTroops = marks == RouteMarks::AllTroops || marks == RouteMarks::AdjacentTroops ? 1 : 0;
  search.m_bFriendlyLockedOnly = marks == RouteMarks::FriendlyLockedOnly ? 1 : 0;
  search.m_bTargetTroopBlocks = 0;
  search.m_bAvoidInterception =
      m_world->isRuleOn(KRVCRuleInterception) && (t.m_command.flags & KRVCTroopCommand::Player) == 0 ? 1 : 0;
  search.m_nStepLimit = t.m_fuel;
  search.m_nTargetCol = col;
  search.m_nTargetRow = row;
  // Only the route and the target's cost are kept of this search.
  search.m_bTargetRouteOnly = 1;
  static constexpr KRVCFloodSite kSiteOf[] = {KRVCFloodSite::StepRouteAllTroops, KRVCFloodSite::StepRouteAdjacent,
                                              KRVCFloodSite::StepRouteNoTroops, KRVCFloodSite::StepRouteMakeWay};
  const KRVCFloodSiteScope site(kSiteOf[static_cast<int>(marks)]);
  search.searchRange();
  if (!search.tracePath(col, row, route)) {
    countMissedRoute();
    return false;
  }
  cost = search.getCost(col, row);
  return true;
}

bool KRVCWorldTroopExecutor::takeRoute(int list, int index, const std::vector<KRVCPoint>& route, int cost) {
  KRVCTroop& t = m_world->getTroop(list, index);
  const KRVCPoint next = route.empty() ? KRVCPoint{t.m_col, t.m_row} : route.front();
  t.m_nextCol = static_cast<std::uint8_t>(next.x + 1);
  t.m_nextRow = static_cast<std::uint8_t>(next.y + 1);
  // A step lasts at least one minute: a countdown of 0 never reaches the step's end, and a troop
  // without movement points would plan the shortcut into the building next to it every minute.
  const int minutes = std::clamp(getStepDuration(list, index, next.x, next.y), 1, 65535);
  t.m_countdown = static_cast<std::uint16_t>(minutes);
  t.m_workValue = static_cast<std::uint16_t>(cost < 0 ? minutes : cost);
  return true;
}

bool KRVCWorldTroopExecutor::planStepTo(int list, int index, int col, int row) {
  KRVCTroop& t = m_world->getTroop(list, index);
  if (m_world->isRuleOn(KRVCRuleStoring) && t.hasNoFurtherWaypoints() && isStorageOrder(t.m_command.code) &&
      getHexDistance(KRVCPoint{t.m_col, t.m_row}, KRVCPoint{col, row}) == 1)
    return takeRoute(list, index, {KRVCPoint{col, row}}, -1);
  std::vector<KRVCPoint> route;
  int cost = 0;
  if (routeTo(list, index, col, row, RouteMarks::AllTroops, route, cost)) return takeRoute(list, index, route, cost);
  const bool locked = t.isCommandLocked();
  const bool found =
      routeTo(list, index, col, row, locked ? RouteMarks::NoTroops : RouteMarks::AdjacentTroops, route, cost);
  if (locked) askBlockersToMakeWay(list, index, col, row);
  if (found) return takeRoute(list, index, route, cost);
  t.m_nextCol = t.m_nextRow = 0;
  t.m_countdown = 1;
  t.m_workValue = 0;
  return false;
}

// A troop held in place by its order cannot go round its own side's troops: those standing on the
// first hexes of its way past them are asked (through the computer player's event word) to move.
void KRVCWorldTroopExecutor::askBlockersToMakeWay(int list, int index, int col, int row) {
  KRVCTroop& t = m_world->getTroop(list, index);
  if (t.aiTask.kind == KRVCTroop::kAiTaskMakeWay) t.aiTask.targetA = 1;
  std::vector<KRVCPoint> route;
  int cost = 0;
  if (!routeTo(list, index, col, row, RouteMarks::FriendlyLockedOnly, route, cost)) return;
  const int layer = domainOf(t);
  const std::size_t asked = std::min<std::size_t>(route.size(), kMakeWayHexes);
  for (std::size_t i = 0; i < asked; ++i) {
    KRVCTroopRef there;
    if (!m_world->getHexTroop(route[i].x, route[i].y, layer, there) || there.list != list) continue;
    KRVCTroop& blocker = m_world->getTroop(there.list, there.index);
    if (blocker.getMoveRange() > 0) blocker.aiEvent.kind = kMakeWayEvent;
  }
}

bool KRVCWorldTroopExecutor::stepToward(int list, int index, int targetList, int targetIndex) {
  KRVCTroop& t = m_world->getTroop(list, index);
  t.m_workValue = 0;
  if (!isPresent(targetList, targetIndex)) return false;
  const KRVCTroop& target = m_world->getTroop(targetList, targetIndex);
  const KRVCPoint targetHex{target.m_col, target.m_row};
  // A partner of the troop's own list right next to it is reached in one step onto its hex.
  int namedList = -1;
  int namedIndex = 0;
  t.getCommandTargetTroop(namedList, namedIndex);
  if (t.hasNoFurtherWaypoints() && namedList == list &&
      getHexDistance(KRVCPoint{t.m_col, t.m_row}, targetHex) == 1 &&
      m_world->getMoveCost(targetHex.x, targetHex.y, m_world->getTables().getMoveType(t.m_weapon)) > 0)
    return takeRoute(list, index, {targetHex}, -1);
  std::vector<KRVCPoint> route;
  int cost = 0;
  if (routeTo(list, index, targetHex.x, targetHex.y, RouteMarks::AllTroops, route, cost) ||
      routeTo(list, index, targetHex.x, targetHex.y, RouteMarks::AdjacentTroops, route, cost))
    return takeRoute(list, index, route, cost);
  // The target cannot be reached: head for the cheapest reachable hex nearest to it, by the range
  // flood past the adjacent troops. The route's flood just run had those settings; when it spread
  // every way its costs are that flood's, which is run only when they are not.
  const KRVCOptimizeProc* ranged = m_routeSearch.get();
  std::unique_ptr<KRVCOptimizeProc> own;
  if (!m_routeSearch->spreadEveryWay()) {
    own = std::make_unique<KRVCOptimizeProc>(list, index);
    own->m_bMarkAllTroops = 0;
    own->m_bMarkAdjacentTroops = 1;
    own->m_bTargetTroopBlocks = 0;
    own->m_bAvoidInterception =
        m_world->isRuleOn(KRVCRuleInterception) && (t.m_command.flags & KRVCTroopCommand::Player) == 0 ? 1 : 0;
    own->m_nStepLimit = t.m_fuel;
    own->m_nTargetCol = targetHex.x;
    own->m_nTargetRow = targetHex.y;
    const KRVCFloodSiteScope site(KRVCFloodSite::StepTowardRange);
    own->searchRange();
    ranged = own.get();
  }
  const KRVCOptimizeProc& search = *ranged;
  KRVCNearestReachableHexScan nearest(search);
  nearest.run(targetHex.x, targetHex.y, 100);
  const KRVCPoint best = nearest.getBestHex();
  if (best.x >= 0 && !(best.x == t.m_col && best.y == t.m_row) && search.tracePath(best.x, best.y, route)) {
    const int targetCost = search.getCost(targetHex.x, targetHex.y);
    return takeRoute(list, index, route, targetCost >= 0 ? targetCost : search.getCost(best.x, best.y));
  }
  t.m_nextCol = t.m_nextRow = 0;
  return false;
}

bool KRVCWorldTroopExecutor::stepAway(int list, int index, int targetList, int targetIndex) {
  KRVCTroop& t = m_world->getTroop(list, index);
  t.m_workValue = 0;
  if (!isPresent(targetList, targetIndex)) return false;
  const KRVCTroop& target = m_world->getTroop(targetList, targetIndex);
  const KRVCPoint from{target.m_col, target.m_row};
  int best = getHexDistance(KRVCPoint{t.m_col, t.m_row}, from);
  int bestDirection = -1;
  KRVCPoint bestHex{};
  for (int d = 0; d < 6; ++d) {
    KRVCPoint n{};
    m_world->getNeighbourHex(n, t.m_col, t.m_row, d);
    if (!m_world->isOnMap(n.x, n.y)) continue;
    const int distance = getHexDistance(n, from);
    if (distance > best) {
      best = distance;
      bestDirection = d;
      bestHex = n;
    }
  }
  if (bestDirection < 0) return false;
  planStepTo(list, index, bestHex.x, bestHex.y);
  return true;
}

int KRVCWorldTroopExecutor::getStepDuration(int list, int index, int col, int row) {
  const KRVCTroop& t = m_world->getTroop(list, index);
  int minutes = (col == t.m_col && row == t.m_row) ? 1 : t.getMoveStepDuration(col, row);
  if (m_world->isInEnemyZoc(t.m_col, t.m_row, list, m_world->getTables().getTargetKind(t.m_weapon))) minutes *= 2;
  if (m_engaged) minutes *= 2;
  return minutes;
}
