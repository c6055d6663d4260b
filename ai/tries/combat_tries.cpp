// When a computer troop attacks a troop, fires a ballistic missile or destroys a building with its
// weapons, and how it answers a blocked move.
#include <algorithm>
#include <vector>

#include "ai/think/hostile_presence.h"
#include "ai/think/think_proc.h"
#include "world/data/rule_set.h"
#include "world/model/game.h"
#include "world/rules/combat_rules.h"
#include "world/rules/target_scans.h"
#include "world/search/flood_count.h"
#include "world/search/optimize_proc.h"
#include "world/search/visitors/attack_chance_scan.h"
#include "world/search/visitors/reach_scans.h"
#include "world/search/visitors/troop_presence_scans.h"
#include "world/search/visitors/visitor_support.h"
#include "world/search/visitors/works_scans.h"

namespace {
// Low half of a missile result's extra when the target is a building; the high half is then its
// index counted from 0.
constexpr int kBuildingTargetCode = 8;
}  // namespace

// Orders an attack on the first target the scan finds within the radius. A task that is still
// valid counts as success and issues nothing new.
bool KRVCThinkProc::tryAttackChance(int i, int factor) {
  if (!canCommand(i) || !troop(i).isFitForAction()) return false;
  if (isTaskValid(i, KRVCAiTaskAttackChance)) return true;
  if (!hasDecisionSearch()) return false;
  // The scan reads the search within its radius, and around a target there a firing hex within range.
  const int radius = scanRadius(i, factor * troop(i).getMoveRange());
  // It finds only hostile troops the side sees within its radius: with none there it needs no search.
  if (!seesHostileTroopWithin(m_world, m_country, troop(i).m_col, troop(i).m_row, radius)) return false;
  // A target may lie on the rim of the radius and the firing hex beyond it, so a radius of 6 with
  // a range of 3 asks for a search out to 9.
  KRVCOptimizeProc* search = decisionSearchWithin(radius + farthestFiringRange(i));
  KRVCAttackChanceScan scan(m_country, i, radius, search);
  // Only the front result is used below, so further hits would be wasted work.
  scan.setStopAtFirst(true);
  scan.setMinimumMargin(-1);
  scan.runAroundTroop();
  if (scan.getResults().empty()) return false;
  const KRVCHexScanResult first = scan.getResults().front();
  const int targetList = lowHalf(first.extra);
  const int targetIndex = highHalf(first.extra);
  // The troop's own hex stands unless the search did not reach the target's hex and the probe
  // finds a hex within range of it.
  KRVCPoint position(troop(i).m_col, troop(i).m_row);
  if (search->getCost(first.col, first.row) == KRVCOptimizeProc::kUnreachedCost) {
    const KRVCTroop* target = m_world.findTroop(targetList, targetIndex);
    if (target == nullptr) return false;
    const int range = troop(i).getMaxRangeAgainst(m_tables.getTargetKind(target->m_weapon));
    KRVCReachableHexProbe probe(*search);
    probe.run(first.col, first.row, range);
    if (probe.isFound()) position = probe.getFoundHex();
  }
  issue(i, position.x, position.y, KRVCActionAttack, first.extra, 0);
  setTask(i, KRVCAiTaskAttackChance, targetList, targetIndex, 0);
  return true;
}

// Attacks without moving: the order carries the troop's own hex. The task records the target
// country, not the troop attacked, so a change of target country makes the troop choose again.
bool KRVCThinkProc::tryAttackFromPlace(int i) {
  if (!canCommand(i)) return false;
  KRVCTroop& t = troop(i);
  if (t.hasFlag(KRVCTroop::Stored) || !t.isFitForAction()) return false;
  // Both the order and the task must still stand; a task whose order has ended leads to a new
  // scan.
  if (hasOrder(i) && t.aiTask.kind == KRVCAiTaskAttackFromPlace && t.aiTask.targetA == targetCountry()) return true;
  KRVCAttackTargetScan scan(m_country, i, t.m_col, t.m_row);
  scan.runForTroop();
  if (scan.getTargets().empty()) return false;
  issue(i, t.m_col, t.m_row, KRVCActionAttack, scan.getTargets().back(), 0);
  setTask(i, KRVCAiTaskAttackFromPlace, targetCountry(), 0, 0);
  return true;
}

// Sends the troop against hostile infantry standing on the headquarters hex or next to it.
bool KRVCThinkProc::tryDefendHq(int i) {
  if (!canCommand(i)) return false;
  KRVCTroop& t = troop(i);
  if (!t.isFitForAction()) return false;
  if (isTaskValid(i, KRVCAiTaskDefendHq)) return true;
  const KRVCPoint hq = hqPosition();
  if (!m_world.isOnMap(hq.x, hq.y)) return false;
  // Plain hex distance is a cheap first cut before any search: 5 hexes away with 4 move points
  // gives up here.
  if (getHexDistance(KRVCPoint(t.m_col, t.m_row), hq) > m_tables.getPackMovePoints(t.m_weapon, t.m_pack)) return false;
  std::vector<KRVCTroopRef> infantry;
  // Direction -1 stands for the headquarters hex itself, so infantry on it heads the list and is
  // preferred below.
  for (int d = -1; d < kHexDirections; ++d) {
    KRVCPoint h = hq;
    if (d >= 0) m_world.getNeighbourHex(h, hq.x, hq.y, d);
    if (h.x < 0) continue;
    KRVCTroopRef ref;
    if (!m_world.getHexTroop(h.x, h.y, KRVCDomainGround, ref)) continue;
    const KRVCTroop* other = m_world.findTroop(ref.list, ref.index);
    if (other == nullptr || m_world.isFriendlyCountry(m_country, ref.country)) continue;
    if (m_tables.getUnitClass(other->m_weapon) == KRVCClassInfantry) infantry.push_back(ref);
  }
  if (infantry.empty()) return false;
  const KRVCTroopRef* chosen = nullptr;
  // A range above 1 takes the first candidate without a search. Otherwise the troop must get next
  // to its target, so the first one with a neighbouring hex the search reached is taken.
  if (t.getMaxRangeAgainst(KRVCTargetSoftGround) > 1) {
    chosen = &infantry.front();
  } else {
    std::unique_ptr<KRVCOptimizeProc> own;
    {
      const KRVCFloodSiteScope site(KRVCFloodSite::CombatOwn);
      own = makeSearch(i, true);
    }
    for (const KRVCTroopRef& ref : infantry) {
      const KRVCTroop& target = m_world.getTroop(ref.list, ref.index);
      for (int d = 0; d < kHexDirections && chosen == nullptr; ++d) {
        KRVCPoint n;
        m_world.getNeighbourHex(n, target.m_col, target.m_row, d);
        // The pointer refers into the infantry vector, which must not grow from here on.
        if (n.x >= 0 && own->getCost(n.x, n.y) >= 0) chosen = &ref;
      }
      if (chosen != nullptr) break;
    }
    if (chosen == nullptr) return false;
  }
  issue(i, t.m_col, t.m_row, KRVCActionAttack, packTroopRef(chosen->list, chosen->index), 0);
  setTask(i, KRVCAiTaskDefendHq, chosen->list, chosen->index, 0);
  return true;
}

// Fires at a randomly picked target among those the scan offers, passing over buildings already
// marked for occupation. The order is issued from the troop's own hex and no task is set.
bool KRVCThinkProc::tryFireMissile(int i) {
  if (!canCommand(i)) return false;
  KRVCTroop& t = troop(i);
  if (t.hasFlag(KRVCTroop::Stored) || !t.canFireBallisticMissile() || m_tables.getMissileWeapon(t.m_weapon) < 0 ||
      !t.isFitForAction()) {
    return false;
  }
  KRVCMissileTargetScan scan(m_country, i, false);
  scan.runForShooter();
  std::vector<KRVCHexScanResult>& results = scan.getResults();
  const int n = static_cast<int>(results.size());
  // Swapping entries at random keeps the scan's order from deciding the target. With no results
  // the loop body is skipped, so getRandom is not asked for a range ending at -1.
  for (int k = 0; k < n; ++k) {
    const int d = m_world.getRandom(0, n - 1);
    if (d != k) std::swap(results[static_cast<std::size_t>(k)], results[static_cast<std::size_t>(d)]);
  }
  for (const KRVCHexScanResult& r : results) {
    // The index counts from 0 and isOccupyTargeted takes a building number, so index 4 is asked
    // about as building 5.
    if (lowHalf(r.extra) == kBuildingTargetCode && m_world.isOccupyTargeted(m_country, highHalf(r.extra) + 1)) continue;
    issue(i, t.m_col, t.m_row, KRVCActionFire, r.extra, 0);
    return true;
  }
  return false;
}

// Orders the destruction of the first scanned building that demolitionTarget() accepts. It needs
// the bombing rule and a weapon slot able to destroy.
bool KRVCThinkProc::tryBombBuilding(int i, bool includeNeutral, int factor) {
  if (!canCommand(i) || !m_world.isRuleOn(KRVCRuleBombing)) return false;
  const int slot = m_world.getCombatRules().findDestroyWeapon(m_country, i, 0, 0);
  if (slot < 0) return false;
  if (isTaskValid(i, KRVCAiTaskDestroyBuilding)) return true;
  KRVCTroop& t = troop(i);
  // Bit 0 admits neutral buildings, beside the bits of the enemy owners.
  const int mask = (includeNeutral ? 1 : 0) | enemyOwnerMask();
  const int range = m_tables.getSlotRange(t.m_weapon, slot);
  // A factor of -1 spends all the fuel; any other is capped by it. With move range 6, fuel 20 and
  // weapon range 3, factor 2 gives 12 + 3 = 15 and factor -1 gives 23.
  const int reach = factor == -1 ? range + t.m_fuel : std::min(factor * t.getMoveRange(), static_cast<int>(t.m_fuel)) + range;
  KRVCOptimizeProc* search = decisionSearch();
  if (search == nullptr) return false;
  KRVCDemolitionTargetScan scan(m_country, i, scanRadius(i, reach), search, static_cast<std::uint16_t>(mask), range);
  scan.runAroundTroop();
  for (const KRVCHexScanResult& r : scan.getResults()) {
    KRVCPoint target;
    const int b = demolitionTarget(r, target);
    if (b == 0) continue;
    KRVCReachableHexScan positions(*search, range);
    positions.run(target.x, target.y, range);
    // The building's own hex is the fallback when the scan yields no firing position.
    KRVCPoint fire = target;
    if (!positions.getResults().empty()) fire = KRVCPoint(positions.getResults().front().col, positions.getResults().front().row);
    // The firing position goes first and the building's hex travels in the two arguments, where
    // KRVCClaimHolders::isOrderedTo() looks for it.
    issue(i, fire.x, fire.y, KRVCActionDestroy, target.x, target.y);
    setTask(i, KRVCAiTaskDestroyBuilding, b, 0, r.value);
    return true;
  }
  return false;
}

// Unpacks the column from the low half and the row from the high half. Returns 0 for a hex off the
// map, one without a building, or a building already marked for occupation; hex is filled in every
// case.
int KRVCThinkProc::demolitionTarget(const KRVCHexScanResult& result, KRVCPoint& hex) const {
  hex = KRVCPoint(lowHalf(result.extra), highHalf(result.extra));
  const int b = m_world.isOnMap(hex.x, hex.y) ? getBuildingNumberAt(m_world, hex.x, hex.y) : 0;
  return b == 0 || m_world.isOccupyTargeted(m_country, b) ? 0 : b;
}

// Returns true when the event settles what the troop does for now, and false when it does not.
bool KRVCThinkProc::tryAnswerEvent(int i) {
  KRVCTroop& t = troop(i);
  if (t.aiEvent.kind == 22) {
    // The attack is tried first because it reads the event's hex; the state is then cleared
    // whether or not an order was given.
    const bool result = attackBlocker(i);
    t.clearActionState(4);
    return result;
  }
  if (t.aiEvent.kind == 23) {
    if (t.hasFlag(KRVCTroop::Carried)) {
      const int col = t.aiEvent.hex & 0xFF;
      const int row = t.aiEvent.hex >> 8;
      // A carried troop keeps waiting until it is at the event's hex; there the wait ends and
      // false is returned.
      if (t.m_col != col || t.m_row != row) return true;
      t.clearActionState(4);
      return false;
    }
    // Not yet aboard, the troop waits only as long as its boarding task stays valid.
    return isTaskValid(i, KRVCAiTaskBoardCarrier);
  }
  return false;
}

// Attacks from its own hex the hostile troop that occupies the event's hex in the same domain. It
// sets no task.
bool KRVCThinkProc::attackBlocker(int i) {
  if (!canCommand(i)) return false;
  KRVCTroop& t = troop(i);
  // The low byte is the column and the rest the row: 3077 is 12 * 256 + 5, so column 5, row 12.
  const int col = t.aiEvent.hex & 0xFF;
  const int row = t.aiEvent.hex >> 8;
  if (!m_world.isOnMap(col, row)) return false;
  KRVCTroopRef blocker;
  if (!m_world.getHexTroop(col, row, domainOf(i), blocker)) return false;
  if (m_world.isFriendlyCountry(m_country, blocker.country)) return false;
  if (!m_world.canAttackTroop(m_country, i, blocker.list, blocker.index, true, false)) return false;
  issue(i, t.m_col, t.m_row, KRVCActionAttack, packTroopRef(blocker.list, blocker.index), 0);
  return true;
}
