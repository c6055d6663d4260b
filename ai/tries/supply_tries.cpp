// Keeping computer troops supplied with fuel, ammunition and strength, and moving them out of the
// way when the engine asks.
#include <algorithm>
#include <vector>

#include "ai/think/think_proc.h"
#include "ai/tries/claim_holders.h"
#include "world/data/rule_set.h"
#include "world/model/game.h"
#include "world/search/flood_count.h"
#include "world/search/optimize_proc.h"
#include "world/search/visitors/building_target_scans.h"
#include "world/search/visitors/reach_scans.h"
#include "world/search/visitors/supply_scans.h"
#include "world/search/visitors/visitor_support.h"

namespace {
constexpr int kSupplyRole = 8;
// Tested against an aircraft's carry class in tryResupply: with this bit set, a carrier troop of
// its own side counts as a refuelling place beside the buildings.
constexpr int kCarrierBorneCarryBit = 0x80;
// The highest step count that still means reached. Searches start from one above it, 10000, so a
// best value still over this limit shows that nothing was found.
constexpr int kNoSteps = 9999;
}  // namespace

// Refuses a supplier that no longer exists. Landing matters in one case alone, an aircraft served
// by a ground troop that cannot take it aboard: the hex must then let a VTOL or helicopter load,
// and aircraft of other service groups are refused.
bool KRVCThinkProc::acceptSupplier(int i, int supplier, int col, int row) {
  const KRVCTroop* s = findTroop(supplier);
  if (s == nullptr) return false;
  if (s->canTakeAboard(m_country, i, true) || !isAircraft(i) || m_tables.getDomain(s->m_weapon) != KRVCDomainGround) return true;
  const int group = m_tables.getServiceGroup(weaponOf(i));
  if (group == KRVCServiceVtol) return m_world.canVtolLoadAt(col, row);
  if (group == KRVCServiceHelicopter) return m_world.canHeliLoadAt(col, row);
  return false;
}

// Expects a supplier that exists. One that can take the troop aboard is boarded; otherwise the
// supply order carries the packed supplier reference, from which tryResupply later reads who is
// supplying the troop.
void KRVCThinkProc::orderSupplier(int i, int supplier) {
  const KRVCTroop& s = troop(supplier);
  if (s.canTakeAboard(m_country, i, true)) {
    issue(i, s.m_col, s.m_row, KRVCActionBoard, m_country, supplier);
  } else {
    issue(i, s.m_col, s.m_row, KRVCActionSupply, packTroopRef(m_country, supplier));
  }
  setTask(i, KRVCAiTaskResupply, 0, 0, 0);
}

// Returns true on every path, so the result does not tell a caller whether an order was given.
bool KRVCThinkProc::orderBuildingSupply(int i, int col, int row) {
  KRVCTroop& t = troop(i);
  const bool storing = m_world.isRuleOn(KRVCRuleStoring);
  if (m_world.getCountry(m_country).m_money >= t.getSupplyCost()) {
    issue(i, col, row, storing ? KRVCActionStore : KRVCActionSupplyAtBuilding);
    setTask(i, KRVCAiTaskResupply, 0, 0, 0);
  } else if (storing && !t.hasFlag(KRVCTroop::Stored)) {
    issue(i, col, row, KRVCActionStore);
    setTask(i, KRVCAiTaskResupply, 0, 0, 0);
  }
  // Out of money the troop waits where it is; the decision still ends here.
  return true;
}

// A running resupply task is reviewed first. Otherwise the troop settles on a target troop or hex
// from what it lacks, and hands it to orderSupplier or orderBuildingSupply. True ends the
// decision, even on paths that issue no order.
bool KRVCThinkProc::tryResupply(int i, int fuelThreshold, int ammoThreshold) {
  if (!canCommand(i)) return false;
  KRVCTroop& t = troop(i);
  const int f = t.getFuelPercent();
  const int m = t.getAmmoPercent();
  const bool needFuel = f < fuelThreshold;
  const bool needAmmo = t.needsAmmo();
  const bool serious = needFuel || t.needsCombatAmmo();
  if (isTaskValid(i, KRVCAiTaskResupply)) {
    if (t.hasFlag(KRVCTroop::Stored)) return true;
    // Stays -1 while the troop is boarding or heading for a building, because the supplier
    // reference is read from a supply order alone; no supplier is then passed over as the current
    // one.
    int current = -1;
    if (t.m_command.code == KRVCActionSupply) current = highHalf(t.m_command.argument1);
    if (serious) {
      // A troop in serious need may switch to another supplier within one hex. The current
      // supplier is skipped, so the same order is not issued again at each decision.
      KRVCSupplySourceScan scan(m_country, i, 1, decisionSearch());
      scan.setRefuel(needFuel);
      scan.setRearm(needAmmo);
      scan.runAroundTroop();
      for (const KRVCHexScanResult& r : scan.getResults()) {
        const int supplier = r.extra - 1;
        if (supplier < 0 || supplier == i || supplier == current || !acceptSupplier(i, supplier, r.col, r.row)) continue;
        orderSupplier(i, supplier);
        return true;
      }
    }
    if (domainOf(i) == KRVCDomainHighAir) {
      const KRVCTroop* cur = findTroop(current);
      // A building must be no farther in hexes than the current supplier, and the first such
      // building in list order is taken. Without a current supplier the limit is so large that
      // distance excludes none.
      const int limit = cur != nullptr ? getHexDistance(KRVCPoint(t.m_col, t.m_row), KRVCPoint(cur->m_col, cur->m_row)) : 1 << 30;
      const int group = m_tables.getServiceGroup(t.m_weapon);
      for (const KRVCBuilding& b : m_world.getBuildings()) {
        if (!b.canRefuel(m_country, group)) continue;
        if (getHexDistance(KRVCPoint(t.m_col, t.m_row), KRVCPoint(b.m_col, b.m_row)) > limit) continue;
        orderBuildingSupply(i, b.m_col, b.m_row);
        break;
      }
    }
    return true;
  }
  int targetTroop = -1;
  KRVCPoint targetHex(-1, -1);
  // Neither fuel nor ammunition is short here. The tests against 0 make an empty troop count as
  // short even when a threshold is 0.
  if (f > 0 && f >= fuelThreshold && m > 0 && m >= ammoThreshold) {
    if (t.m_fatigue != KRVCTroop::kMaxFatigue) {
      if (t.hasFlag(KRVCTroop::Stored) || !isAircraft(i) || !hasDecisionSearch()) return false;
      // The nearest place to refuel, by movement steps; a later one wins ties.
      const int group = m_tables.getServiceGroup(t.m_weapon);
      int bestSteps = kNoSteps + 1;
      KRVCPoint best(-1, -1);
      for (const KRVCBuilding& b : m_world.getBuildings()) {
        if (!b.canRefuel(m_country, group) || decisionSearch()->getCost(b.m_col, b.m_row) < 0) continue;
        const int steps = decisionSearch()->getSteps(b.m_col, b.m_row);
        if (steps <= bestSteps) {
          bestSteps = steps;
          best = KRVCPoint(b.m_col, b.m_row);
        }
      }
      int tankerSteps = kNoSteps + 1;
      int tanker = -1;
      const bool carrierBorne = (m_tables.getCarryClass(t.m_weapon) & kCarrierBorneCarryBit) != 0;
      const bool airRefuel = (m_tables.getWeaponFlags(t.m_weapon) & KRVCWeaponAirRefuel) != 0;
      const int count = m_world.getTroopCount(m_country);
      for (int j = 0; j < count; ++j) {
        if (j == i || !isAlive(j)) continue;
        const KRVCTroop& o = troop(j);
        if (decisionSearch()->getCost(o.m_col, o.m_row) < 0) continue;
        const int k = m_tables.getUnitClass(o.m_weapon);
        const int steps = decisionSearch()->getSteps(o.m_col, o.m_row);
        // Carriers compete with buildings through bestSteps. Storing -2 - j keeps the choice apart
        // from -1, no target, until the tanker has been compared: j = 3 is held as -5, and -2 -
        // (-5) gives 3 again.
        if (carrierBorne && k == KRVCClassCarrier && steps <= bestSteps) {
          bestSteps = steps;
          best = KRVCPoint(o.m_col, o.m_row);
          targetTroop = -2 - j;
        }
        if (airRefuel && k == KRVCClassTanker && steps <= tankerSteps) {
          tankerSteps = steps;
          tanker = j;
        }
      }
      // The aircraft turns back once its fuel is no more than 1.6 times the steps plus 4. At 10
      // steps that is 20, so fuel 21 lets it carry on and 20 does not. With no building or carrier
      // reached it gives up here, even if a tanker was found.
      if (bestSteps > kNoSteps || bestSteps * 16 / 10 + 4 < t.m_fuel) return false;
      if (tanker >= 0 && tankerSteps < bestSteps) {
        targetTroop = tanker;
      } else if (targetTroop <= -2) {
        targetTroop = -2 - targetTroop;
      } else {
        targetHex = best;
      }
    } else if (m >= 100) {
      // A fully armed troop at greatest fatigue ends its decision here. If it is stored and has
      // finished its orders, it is sent to a random reachable hex, searched from ring 2 out to
      // ring 3.
      if (t.hasFlag(KRVCTroop::Stored) && (!hasOrder(i) || isAtOrderTarget(i)) && hasDecisionSearch()) {
        KRVCRandomReachableHexScan scan(*decisionSearch());
        scan.setMinimumRing(2);
        scan.run(t.m_col, t.m_row, 3);
        if (scan.getChosenHex().x >= 0) issue(i, scan.getChosenHex().x, scan.getChosenHex().y, KRVCActionWait);
      }
      return true;
    }
  } else if (t.hasFlag(KRVCTroop::Carried)) {
    // A carried troop in need stays aboard without an order while its carrier still has supply
    // ammunition.
    const KRVCTroop* carrier = findTroop(t.m_carrier - 1);
    if (carrier != nullptr && carrier->hasSupplyAmmo()) return true;
  }
  // A troop whose transform weapon has more movement points, each taken with its default pack,
  // gives up here, even when a target was already chosen above.
  const int parent = m_tables.getTransformWeapon(t.m_weapon);
  if (parent >= 0 && m_tables.getPackMovePoints(t.m_weapon, m_tables.getDefaultPack(t.m_weapon)) <
                         m_tables.getPackMovePoints(parent, m_tables.getDefaultPack(parent))) {
    return false;
  }
  if (targetTroop < 0 && targetHex.x < 0) {
    KRVCSupplySourceScan scan(m_country, i, scanRadius(i, t.m_fuel), decisionSearch());
    // Greatest fatigue asks for a refuelling place even with enough fuel.
    scan.setRefuel(needFuel || t.m_fatigue == KRVCTroop::kMaxFatigue);
    scan.setRearm(needAmmo);
    scan.runAroundTroop();
    for (const KRVCHexScanResult& r : scan.getResults()) {
      // An extra of 0 marks a building; any other value is the supplier's index plus one. The
      // first usable result wins, and without serious need troops are passed over, leaving
      // buildings.
      if (r.extra == 0) {
        targetHex = KRVCPoint(r.col, r.row);
        break;
      }
      const int supplier = r.extra - 1;
      if (supplier == i || !serious) continue;
      if (acceptSupplier(i, supplier, r.col, r.row)) {
        targetTroop = supplier;
        break;
      }
    }
    if (targetTroop < 0 && targetHex.x < 0) return false;
  }
  if (targetTroop >= 0) {
    orderSupplier(i, targetTroop);
    return true;
  }
  return orderBuildingSupply(i, targetHex.x, targetHex.y);
}

bool KRVCThinkProc::tryReplenish(int i, int unitLimit) {
  if (!canCommand(i)) return false;
  if (isTaskValid(i, KRVCAiTaskReplenish)) return true;
  if (!m_world.isRuleOn(KRVCRuleReplenishment)) return false;
  KRVCTroop& t = troop(i);
  if (t.getFineUnits() > unitLimit) return false;
  // The money must cover both replenishment and supply: with costs of 300 and 50, a country
  // holding 349 is refused.
  if (m_world.getCountry(m_country).m_money < t.getReplenishCost(m_country) + t.getSupplyCost()) return false;
  KRVCReplenishBuildingScan scan(m_country, i, scanRadius(i, t.m_fuel), decisionSearch());
  scan.runAroundTroop();
  if (scan.getResults().empty()) return false;
  const KRVCHexScanResult& r = scan.getResults().front();
  issue(i, r.col, r.row, m_world.isRuleOn(KRVCRuleStoring) ? KRVCActionStore : KRVCActionSupplyAtBuilding);
  setTask(i, KRVCAiTaskReplenish, r.extra, 0, 0);
  return true;
}

bool KRVCThinkProc::trySupplyTroops(int i) {
  if (!canCommand(i) || m_tables.getRole(weaponOf(i)) != kSupplyRole) return false;
  if (isTaskValid(i, KRVCAiTaskSupplyTroops)) return true;
  KRVCSupplyTargetScan scan(m_country, i, scanRadius(i, troop(i).m_fuel), decisionSearch());
  scan.runAroundTroop();
  // The claims are gathered once for all candidates, and claimTarget decides for each whether this
  // troop may take it at distance d.
  const KRVCClaimHolders claims(m_world, m_country, KRVCAiTaskSupplyTroops);
  for (const KRVCHexScanResult& r : scan.getResults()) {
    // Large scan values are scaled down before they serve as a distance: 30000 becomes 3, while 40
    // stays 40.
    const int d = r.value > 10000 ? r.value / 10000 : r.value;
    const int target = highHalf(r.extra);
    if (findTroop(target) == nullptr || !claimTarget(d, i, target, claims)) continue;
    const KRVCTroop& s = troop(target);
    issue(i, troop(i).m_col, troop(i).m_row, KRVCActionSeekSupply, packTroopRef(m_country, target));
    // Keeps the target's state at the time of the order in one number: 50 percent ammunition and
    // 30 percent fuel give 50 * 256 + 30 = 12830.
    setTask(i, KRVCAiTaskSupplyTroops, target, s.getAmmoPercent() * 256 + s.getFuelPercent(), d);
    return true;
  }
  return false;
}

// A running task is continued, and a new one starts only on event kind 17. A troop on the task
// that cannot move returns false, which frees the decision for something else.
bool KRVCThinkProc::tryMakeWay(int i) {
  if (!canCommand(i)) return false;
  if (isTaskValid(i, KRVCAiTaskMakeWay)) {
    if (troop(i).getMoveRange() == 0) return false;
    if (!hasMovementGoal(i)) moveToOpenHex(i);
    return true;
  }
  if (troop(i).aiEvent.kind != 17) return false;
  return moveToOpenHex(i);
}

// Looks for an open hex within 10 rings, first with the usual search and then with a second one
// limited by fuel. Without a hex in either, it returns false and leaves orders and task as they
// were.
bool KRVCThinkProc::moveToOpenHex(int i) {
  KRVCTroop& t = troop(i);
  const KRVCFloodSiteScope site(KRVCFloodSite::SupplyOwn);
  std::unique_ptr<KRVCOptimizeProc> search = makeSearch(i, true);
  KRVCPoint hex(-1, -1);
  {
    // The inner block ends this scan before search is replaced below, so no scan outlives the
    // search it was built on.
    KRVCCheapestOpenHexScan scan(*search, 2);
    scan.run(t.m_col, t.m_row, 10);
    hex = scan.getBestHex();
  }
  if (hex.x < 0) {
    // Enemy troops may block every way out; look again past them.
    search = std::make_unique<KRVCOptimizeProc>(m_country, i);
    search->m_nStepLimit = t.m_fuel;
    search->m_bFriendlyLockedOnly = 1;
    search->searchRange();
    KRVCCheapestOpenHexScan scan(*search, 2);
    scan.run(t.m_col, t.m_row, 10);
    hex = scan.getBestHex();
  }
  if (hex.x < 0) return false;
  issue(i, hex.x, hex.y, KRVCActionMove);
  setTask(i, KRVCAiTaskMakeWay, 0, 0, 0);
  t.clearActionState(4);
  return true;
}
