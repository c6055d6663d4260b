// The advance, the last resort of most strategies, and the scouting of enemy buildings and ports.
#include <algorithm>
#include <vector>

#include "ai/think/think_proc.h"
#include "world/data/rule_set.h"
#include "world/model/game.h"
#include "world/search/optimize_proc.h"
#include "world/search/visitors/building_target_scans.h"
#include "world/search/visitors/reach_scans.h"
#include "world/search/visitors/scout_scans.h"
#include "world/search/visitors/visitor_support.h"

namespace {
// Sends a troop towards the side's target over land or sea, to a hex from which a foreign building
// can be watched or scouted, or onto a ring around a port. The tries share one pattern: a standing
// task that still holds ends the try at once, otherwise scans over the troop's movement search
// offer hexes. Nothing is ordered until a hex is found, and the task is written after the order.
// The scouting tries walk a list of buildings and go on to the next when one yields no hex, while
// the advance settles on one goal.
constexpr int kPortCategory = 16;
constexpr int kShallowsCategory = 5;
constexpr int kWheeledMoveType = 6;
constexpr int kUnderwaterLayer = 4;
}  // namespace

// Of the classes named in KRVCAiUnitClass only the tank (19) is listed here; the others, such as
// scout car 22 or carrier 48, fall to the default move.
int getAdvanceMoveCode(int unitClass) {
  switch (unitClass) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 9: case 12: case 13: case 17: case 18: case 19: case 20:
    case 23: case 24: case 26: case 28: case 30: case 40: case 41: case 42: case 43: case 44: case 45: case 46:
    case 47: case 54: case 55: case 56:
      return KRVCActionIntercept;
    default:
      return KRVCActionMove;
  }
}

// Only lowers the class's code: a class on plain move returns at once, whatever armament it
// carries.
int KRVCThinkProc::chooseMoveCode(int i) {
  const int code = getAdvanceMoveCode(unitClassOf(i));
  if (code != KRVCActionIntercept) return code;
  // Intercepting needs some armament that fights.
  const KRVCTroop& t = troop(i);
  for (int s = 0; s < KRVCTroop::kSlotCount; ++s) {
    // The ammunition asked for is the pack's load, not what the troop has left, so a troop that
    // has fired itself empty still intercepts.
    if (!m_tables.hasArmament(t.m_weapon, s) || m_tables.getPackAmmo(t.m_weapon, t.m_pack, s) == 0) continue;
    const int type = m_tables.getSlotArmamentType(t.m_weapon, s);
    if (type != KRVCArmamentSupply && type != KRVCArmamentEcm && type != KRVCArmamentEngineering) return code;
  }
  return KRVCActionMove;
}

// The target is compared with the current one, so an advance lapses as soon as the side turns to
// another country.
bool KRVCThinkProc::isAdvancingOnTarget(int i) {
  const KRVCTroop& t = troop(i);
  return t.m_command.code != 0 && t.aiTask.kind == KRVCAiTaskAdvance && t.aiTask.targetA == targetCountry();
}

void KRVCThinkProc::markAdvancing(int i) {
  KRVCAiTask& task = troop(i).aiTask;
  task.kind = KRVCAiTaskAdvance;
  task.targetA = static_cast<std::uint16_t>(targetCountry());
}

bool KRVCThinkProc::issueAdvanceAt(int i, const KRVCPoint& hex) {
  issue(i, hex.x, hex.y, chooseMoveCode(i));
  markAdvancing(i);
  return true;
}

bool KRVCThinkProc::tryAdvance(int i, bool friendly) {
  // The friendly flag matters only over land; the sea branch takes no such choice.
  if (!canCommand(i) || troop(i).getMoveRange() == 0) return false;
  const int d = domainOf(i);
  if (d == KRVCDomainSea || d == KRVCDomainUnderwater) return advanceBySea(i);
  return advanceOverLand(i, friendly);
}

bool KRVCThinkProc::advanceOverLand(int i, bool friendly) {
  // A garrison is tried before the standing advance is looked at, so a troop already on the march
  // can still turn aside to a building.
  if (tryGarrisonBuilding(i, friendly)) return true;
  const KRVCTroop& t = troop(i);
  // The march is kept until its goal is reached; on arrival the scans below choose the next hex.
  if (isAdvancingOnTarget(i) && hasMovementGoal(i) && !isAtOrderTarget(i)) return true;
  if (!hasDecisionSearch() || targetCountry() >= KRVCGame::kCountries) return false;
  // Both scans read only whether hexes are reached, within 10 rings of the troop and then within 2
  // of a hex found there: the search is read within 12 rings.
  constexpr int kNearestRings = 10;
  constexpr int kAroundRings = 2;
  KRVCOptimizeProc& search = *decisionSearchWithin(kNearestRings + kAroundRings);
  KRVCHqNearestHexScan nearest(targetCountry(), m_tables.getMoveType(t.m_weapon), search);
  nearest.run(t.m_col, t.m_row, kNearestRings);
  const KRVCPoint h = nearest.getChosenHex();
  if (h.x < 0) return false;
  // The order aims at a random reached hex around h, not at h itself, so troops led to the same h
  // can end up on different hexes.
  KRVCRandomReachableHexScan around(search);
  around.run(h.x, h.y, kAroundRings);
  if (around.getChosenHex().x < 0) return false;
  return issueAdvanceAt(i, around.getChosenHex());
}

// On every path that returns true, chosen (if given) receives the hex the troop is heading for; on
// false it is left untouched.
bool KRVCThinkProc::advanceBySea(int i, KRVCPoint* chosen) {
  KRVCTroop& t = troop(i);
  if (isAdvancingOnTarget(i) && hasMovementGoal(i) && !isAtOrderTarget(i)) {
    if (chosen != nullptr) *chosen = KRVCPoint(t.m_command.targetCol, t.m_command.targetRow);
    return true;
  }
  if (!hasDecisionSearch()) return false;
  const int target = targetCountry();
  std::vector<KRVCPoint> candidates;
  const KRVCMapSize size = m_world.getMapSize();
  for (int row = 0; row < size.height; ++row) {
    for (int col = 0; col < size.width; ++col) {
      const int land = m_world.getCell(col, row).m_land;
      const int category = m_tables.getLandCategory(land);
      const KRVCBuilding* b = m_world.findBuildingAt(col, row);
      // Owners are stored as side + 1, so side 2's port carries 3, and a neutral port (0) is not a
      // candidate.
      if (category == kPortCategory && b != nullptr && (b->m_owner == target + 1 || b->m_owner == m_country + 1)) {
        candidates.push_back(KRVCPoint(col, row));
      } else if (category == kShallowsCategory && b == nullptr && m_world.getHqDistance(m_country, kWheeledMoveType, col, row) >= 0) {
        candidates.push_back(KRVCPoint(col, row));
      }
    }
  }
  if (!candidates.empty()) {
    const KRVCPoint goal = m_world.getRandomItem(candidates);
    KRVCPoint step;
    // The goal may lie anywhere on the map, so this read needs the whole flood, not one limited to
    // a few rings.
    if (pickStepTowards(*decisionSearch(), i, goal, step)) {
      if (chosen != nullptr) *chosen = step;
      return issueAdvanceAt(i, step);
    }
    // One goal is drawn, without a second draw: the headquarters scan below serves only when the
    // map offered no candidate at all.
    return false;
  }
  // A missing target is checked only here, since the side's own ports and the shallows above serve
  // without one.
  if (target >= KRVCGame::kCountries) return false;
  KRVCHqNearestHexScan nearest(target, 0, *decisionSearch());
  nearest.run(t.m_col, t.m_row, 10);
  const KRVCPoint h = nearest.getChosenHex();
  if (h.x < 0) return false;
  KRVCRandomReachableHexScan around(*decisionSearch());
  around.run(h.x, h.y, 3);
  if (around.getChosenHex().x < 0) return false;
  if (chosen != nullptr) *chosen = around.getChosenHex();
  return issueAdvanceAt(i, around.getChosenHex());
}

bool KRVCThinkProc::pickStepTowards(KRVCOptimizeProc& search, int i, const KRVCPoint& goal, KRVCPoint& out) {
  const int range = troop(i).getMoveRange();
  if (range == 0) return false;
  std::vector<KRVCPoint> route;
  if (!search.tracePath(goal.x, goal.y, route) || route.empty()) return false;
  KRVCPoint last(troop(i).m_col, troop(i).m_row);
  int walked = 0;
  // Follows the route as far as one move allows. With range 6 and costs 2, 4, 6, 9 the walk stops
  // at the third hex with walked 3, and free hexes are then sought within 3 rings of it. If the
  // first step is already too dear, the search stays on the troop's own hex with radius 0.
  for (const KRVCPoint& p : route) {
    if (search.getCost(p.x, p.y) > range) break;
    last = p;
    ++walked;
  }
  KRVCNearestFreeHexScan scan(search, range);
  scan.run(last.x, last.y, walked);
  if (scan.getResults().empty()) return false;
  const KRVCHexScanResult& r = m_world.getRandomItem(scan.getResults());
  out = KRVCPoint(r.col, r.row);
  return true;
}

bool KRVCThinkProc::tryWatchBuilding(int i, bool all) {
  if (!canCommand(i) || !m_world.isRuleOn(KRVCRuleSearch)) return false;
  if (isTaskValid(i, KRVCAiTaskWatchBuilding)) return true;
  const int w = weaponOf(i);
  int layer = 0;
  // The comparison is strict, so the lowest layer wins a tie: ranges 3, 5, 5, 2, 0 give layer 1.
  for (int l = 1; l < 5; ++l)
    if (m_tables.getSearchRange(w, l) > m_tables.getSearchRange(w, layer)) layer = l;
  KRVCForeignBuildingScan scan(m_country, i, scanRadius(i, troop(i).m_fuel), decisionSearch());
  scan.runAroundTroop();
  for (const KRVCHexScanResult& r : scan.getResults()) {
    // Unless all is set, a building watched by another troop with the same best layer is passed
    // over; troop i itself is excepted, so its own lapsed task does not block it.
    if (!all && hasTaskOnWhere(KRVCAiTaskWatchBuilding, r.extra, i, 2, layer)) continue;
    const int sight = m_tables.getLandSightRange(m_world.getCell(r.col, r.row).m_land, layer);
    // The land under the building sets the distances: a sight range of 2 gives the scan 3 and lets
    // it walk 4 rings.
    KRVCScoutHexScan watch(m_country, layer, *scan.getSearch(), sight + 1, true);
    watch.run(r.col, r.row, sight + 2);
    if (watch.getBestHex().x < 0) continue;
    issue(i, watch.getBestHex().x, watch.getBestHex().y, KRVCActionWait);
    setTask(i, KRVCAiTaskWatchBuilding, r.extra, layer, 0);
    return true;
  }
  return false;
}

bool KRVCThinkProc::pickScoutHex(int number, const KRVCOptimizeProc& search, int layer, int moveRange, KRVCPoint& out) {
  const KRVCBuilding* b = building(number);
  if (b == nullptr) return false;
  // Neutral and friendly buildings are approached to ring 1, others only to one hex past the sight
  // range of their land. Taking the larger of r and the move range below keeps that ring inside
  // the walk.
  const int r = b->m_owner == 0 || isBuildingFriendly(number) ? 1 : m_tables.getLandSightRange(b->m_land, layer) + 1;
  KRVCRandomScoutHexScan scan(m_country, layer, search, r);
  scan.run(b->m_col, b->m_row, ringsOnMap(b->m_col, b->m_row, std::max(r, moveRange)));
  if (scan.getChosenHex().x < 0) return false;
  out = scan.getChosenHex();
  return true;
}

bool KRVCThinkProc::tryScoutBuilding(int i) {
  if (!canCommand(i)) return false;
  KRVCTroop& t = troop(i);
  if (isTaskValid(i, KRVCAiTaskScoutBuilding)) {
    // On arrival the troop is moved to another hex around the same building; only when none is
    // found does it look for a new one.
    if (!isAtOrderTarget(i)) return true;
    std::unique_ptr<KRVCOptimizeProc> made;
    KRVCPoint hex;
    if (pickScoutHex(t.aiTask.targetA, ownSearch(i, made), domainOf(i), t.getMoveRange(), hex)) {
      issue(i, hex.x, hex.y, KRVCActionWait);
      return true;
    }
  }
  KRVCForeignBuildingScan scan(m_country, i, scanRadius(i, t.m_fuel), decisionSearch());
  scan.runAroundTroop();
  for (const KRVCHexScanResult& r : scan.getResults()) {
    // Another troop of the same move type rules the building out, one of a different move type
    // does not.
    if (hasTaskOnWhere(KRVCAiTaskScoutBuilding, r.extra, i, 1, m_tables.getMoveType(t.m_weapon))) continue;
    KRVCPoint hex;
    if (!pickScoutHex(r.extra, *scan.getSearch(), domainOf(i), t.getMoveRange(), hex)) continue;
    issue(i, hex.x, hex.y, KRVCActionWait);
    setTask(i, KRVCAiTaskScoutBuilding, r.extra, 0, 0);
    return true;
  }
  return false;
}

bool KRVCThinkProc::tryPatrolPort(int i) {
  if (!canCommand(i)) return false;
  KRVCTroop& t = troop(i);
  const int w = t.m_weapon;
  auto patrolRing = [&](int number) {
    const KRVCBuilding* b = building(number);
    if (b == nullptr) return 1;
    int f = m_tables.getLandSightRange(b->m_land, kUnderwaterLayer) + 1;
    // A foreign port must also be kept at a distance on the troop's own layer: underwater sight 1
    // and own-layer sight 3 give ring 2 for a neutral port but 4 for a foreign one.
    if (b->m_owner != 0 && !isBuildingFriendly(number)) f = std::max(f, m_tables.getLandSightRange(b->m_land, domainOf(i)) + 1);
    return f;
  };
  auto patrolHex = [&](int number, int col, int row, const KRVCOptimizeProc& search, KRVCPoint& out) {
    const int f = patrolRing(number);
    KRVCRandomScoutHexScan scan(m_country, kUnderwaterLayer, search, f);
    scan.run(col, row, ringsOnMap(col, row, f + m_tables.getSearchRange(w, kUnderwaterLayer)));
    // Unlike pickScoutHex, this overwrites out on failure too, with a negative column.
    out = scan.getChosenHex();
    return out.x >= 0;
  };
  if (isTaskValid(i, KRVCAiTaskPatrolPort)) {
    if (!isAtOrderTarget(i)) return true;
    const KRVCBuilding* b = building(t.aiTask.targetA);
    if (b != nullptr) {
      std::unique_ptr<KRVCOptimizeProc> made;
      KRVCPoint hex;
      if (patrolHex(t.aiTask.targetA, b->m_col, b->m_row, ownSearch(i, made), hex)) {
        issue(i, hex.x, hex.y, KRVCActionWait);
        return true;
      }
    }
  }
  // Half the fuel bounds the scan: 61 left gives 30 rings, before the cut to the map.
  KRVCPortScan scan(m_country, i, scanRadius(i, t.m_fuel / 2), decisionSearch());
  scan.runAroundTroop();
  std::vector<KRVCHexScanResult>& ports = scan.getResults();
  const int n = static_cast<int>(ports.size());
  // Shuffles the ports so that the first free one is not the same for each troop; with none found
  // the loop never asks for a random number.
  for (int k = 0; k < n; ++k) {
    const int d = m_world.getRandom(0, n - 1);
    if (d != k) std::swap(ports[static_cast<std::size_t>(k)], ports[static_cast<std::size_t>(d)]);
  }
  for (const KRVCHexScanResult& r : ports) {
    if (hasTaskOn(KRVCAiTaskPatrolPort, r.extra, i)) continue;
    KRVCPoint hex;
    if (!patrolHex(r.extra, r.col, r.row, *scan.getSearch(), hex)) continue;
    issue(i, hex.x, hex.y, KRVCActionWait);
    setTask(i, KRVCAiTaskPatrolPort, r.extra, 0, 0);
    return true;
  }
  return false;
}
