// Taking, holding, repairing and demolishing buildings, merging weak troops, and setting up
// transformable weapons at firing positions.
#include <algorithm>
#include <vector>

#include "ai/think/kept_building_distances.h"
#include "ai/think/think_proc.h"
#include "ai/tries/claim_holders.h"
#include "world/data/rule_set.h"
#include "world/model/game.h"
#include "world/search/optimize_proc.h"
#include "world/search/visitors/area_scans.h"
#include "world/search/visitors/building_defence_scan.h"
#include "world/search/visitors/building_target_scans.h"
#include "world/search/visitors/reach_scans.h"
#include "world/search/visitors/scout_scans.h"
#include "world/search/visitors/troop_finder_scans.h"
#include "world/search/visitors/visitor_support.h"
#include "world/search/visitors/works_scans.h"

namespace {
// Matches troops with buildings to take, garrison, guard, repair or tear down, joins weakened
// troops, and moves transformable weapons between their mobile and set-up forms. Capture, repair
// and demolition store the travel cost with the task, and claimTarget weighs those costs to settle
// which troop keeps a building. The other tries limit crowding by counting the tasks already on a
// building. Deployment also leaves a note in deployMemo with the building and hex; the mobile form
// travels to it, and the set-up form later reads it to decide whether to pack up again.
constexpr int kClaimMargin = 120;
constexpr int kNavalMoveType = 12;
// This table and the three below it are indexed by m_aiLevel, which must stay within 0 to 2. Level
// 1, not 2, holds the extreme of each: the longest and largest garrisons, the most base defenders
// and the shortest demolition reach.
constexpr int garrisonRounds[3] = {3, 5, 4};
constexpr int garrisonLimit[3] = {2, 4, 3};
constexpr int defendBaseLimit[3] = {1, 3, 2};
constexpr int demolitionFactor[3] = {9, 3, 6};

// Rounds up for non-negative a: 21 over 10 gives 3. A divisor of zero or less gives 0, which
// callers comparing durations must keep out.
int ceilDiv(int a, int b) { return b <= 0 ? 0 : (a + b - 1) / b; }
}  // namespace

// A call can cancel the orders of other troops, so callers ask it last, immediately before giving
// their own order.
bool KRVCThinkProc::claimTarget(int claim, int i, int target, const KRVCClaimHolders& holders) {
  for (const int j : holders.of(target)) {
    if (j == i) continue;
    KRVCTroop& other = troop(j);
    int otherClaim = -1;
    // Whether the troop lives is asked last: most troops hold no claim.
    if (!holders.holds(other, target, otherClaim) || !isAlive(j)) continue;
    // A troop the player steers is not the pass's to call back: one whose order takes it to the
    // target keeps it, one that only kept an old task of the pass's holds no claim.
    if (m_localHuman && isSteeredByPlayer(other)) {
      if (holders.isOrderedTo(other, target)) return false;
      continue;
    }
    // With a claim of 200, another troop at 320 or less keeps the target, while one at 321 is
    // called off.
    if (otherClaim <= claim + kClaimMargin) return false;
    // The other troop is much farther: it gives the target up.
    issue(j, other.m_col, other.m_row, KRVCActionNone);
  }
  return true;
}

// Mode 0 weighs a capture under way against other buildings no farther off; mode 1 looks only one
// ring around the troop.
bool KRVCThinkProc::tryCapture(int i, int mode) {
  if (!canCommand(i)) return false;
  KRVCTroop& t = troop(i);
  int excluded = 0;
  const KRVCClaimHolders claims(m_world, m_country, KRVCAiTaskCapture);
  if (isTaskValid(i, KRVCAiTaskCapture)) {
    const int a = t.aiTask.targetA;
    const KRVCBuilding* b = building(a);
    if (b != nullptr && t.m_col == b->m_col && t.m_row == b->m_row) {
      // With the occupation rule off, or with troops stationed in the building, no handover to a
      // neighbour is considered and the troop stays.
      if (!m_world.isRuleOn(KRVCRuleOccupationStrength) || b->countStationed() > 0) return true;
      // Rounds needed to wear the occupation down: 20 left takes 3 units 7 rounds, so a neighbour
      // with 8 units, needing 3, counts as faster. The floor of one unit matters because ceilDiv
      // would give 0 rounds for an empty troop and make it look fastest.
      const int need = ceilDiv(b->m_occupation, std::max(1, t.getUnits()));
      bool faster = false;
      for (int d = 0; d < kHexDirections && !faster; ++d) {
        KRVCPoint n;
        m_world.getNeighbourHex(n, t.m_col, t.m_row, d);
        KRVCTroopRef ref;
        if (n.x < 0 || !m_world.getHexTroop(n.x, n.y, KRVCDomainGround, ref) || ref.list != m_country) continue;
        const KRVCTroop& o = m_world.getTroop(ref.list, ref.index);
        if (!(m_tables.getWeaponFlags(o.m_weapon) & KRVCWeaponMayOccupy)) continue;
        faster = ceilDiv(b->m_occupation, std::max(1, o.getUnits())) < need;
      }
      if (!faster) return true;
      // Leaves the building to the stronger neighbour by keeping this troop from choosing it again
      // below. Building numbers start at 1, so the initial 0 excludes nothing.
      excluded = a;
    } else if (b != nullptr && mode == 0) {
      // The scan reads the search only on the buildings it accepts within its radius.
      const int radius = getHexDistance(KRVCPoint(t.m_col, t.m_row), KRVCPoint(b->m_col, b->m_row));
      // The radius is the distance to the present target, so a building farther away in hexes
      // can't replace it.
      KRVCOccupyTargetScan scan(m_country, i, radius, KRVCTroopRangeScan::LaterSearch{});
      KRVCKeptDecisionReads kept;
      giveBuildingCosts(i, scan, radius, kept);
      scan.runAroundTroop();
      for (const KRVCHexScanResult& r : scan.getResults()) {
        // Meeting the present target first means that nothing listed ahead of it could be claimed,
        // so the standing order is kept. If the list runs out without it, the wider scan below
        // decides.
        if (r.extra == a) return true;
        if (claimTarget(r.value, i, r.extra, claims)) {
          issue(i, r.col, r.row, KRVCActionOccupy);
          setTask(i, KRVCAiTaskCapture, r.extra, 0, r.value);
          return true;
        }
      }
    }
  }
  if (!(m_tables.getWeaponFlags(t.m_weapon) & KRVCWeaponMayOccupy)) return false;
  // The scan lists only hexes with a building: with none on or next to the troop it needs no search.
  if (mode == 1 && !hasBuildingNextTo(t.m_col, t.m_row)) return false;
  const int radius = scanRadius(i, mode == 1 ? 1 : t.m_fuel);
  // The scan reads the search only on the buildings it accepts within its radius.
  KRVCOccupyTargetScan scan(m_country, i, radius, KRVCTroopRangeScan::LaterSearch{});
  KRVCKeptDecisionReads kept;
  if (mode == 1) {
    // One ring of costs is all mode 1 reads, so the search is limited to that instead of asking
    // the kept distances.
    scan.setSearch(decisionSearchWithin(radius));
  } else {
    giveBuildingCosts(i, scan, radius, kept);
  }
  scan.runAroundTroop();
  for (const KRVCHexScanResult& r : scan.getResults()) {
    // The excluded building is tested first, so that claimTarget does not call other troops off a
    // building this one will not take.
    if (r.extra == excluded || !claimTarget(r.value, i, r.extra, claims)) continue;
    issue(i, r.col, r.row, KRVCActionOccupy);
    // The cost goes into the task as this troop's claim, which later claimTarget calls compare
    // with their own.
    setTask(i, KRVCAiTaskCapture, r.extra, 0, r.value);
    return true;
  }
  return false;
}

// Works out how much of troop i passes to the partner and the strength the partner ends with, then
// packs both into one order given on the troop's own hex.
void KRVCThinkProc::issueMerge(int i, int partner) {
  KRVCTroop& t = troop(i);
  const KRVCTroop& p = troop(partner);
  const int s = std::max(1, m_tables.getStrengthPerUnit(t.m_weapon));
  const int uT = t.getUnits();
  const int uP = p.getUnits();
  int total = uT + uP;
  int moved = t.m_strength;
  // A troop holds at most 10 units, so only the partner's free places are filled. At 10 strength
  // per unit, 5 units joining a partner of 7 with strength 62 move 30, and the partner ends at 92.
  if (total >= 11) {
    total = 10;
    moved = (10 - uP) * s;
  }
  int result = moved + p.m_strength;
  // Keeps damaged units from vanishing in the sum. At 10 per unit, strengths 31 and 21 count as 4
  // and 3 units, but 52 would make only 6; the result is raised to 61, the least that still counts
  // as 7.
  if (ceilDiv(result, s) < total) result = s * (total - 1) + 1;
  issue(i, t.m_col, t.m_row, KRVCActionMerge, packTroopRef(m_country, partner), packOrderArgument(result, moved));
  setTask(i, KRVCAiTaskMerge, partner, 0, 0);
}

bool KRVCThinkProc::tryMerge(int i) {
  if (!canCommand(i)) return false;
  if (isTaskValid(i, KRVCAiTaskMerge)) return true;
  KRVCTroop& t = troop(i);
  // The lookup returns index + 1 with 0 for none, so the subtraction yields an index or -1. A
  // troop already set on merging with i is taken as the partner without any scan.
  int partner = firstWithTask(KRVCAiTaskMerge, i, i) - 1;
  // A troop ordered to occupy a building is not drawn away by another's wish to merge.
  if (partner >= 0 && t.m_command.code == KRVCActionOccupy) return false;
  // Only a troop down to 5 units or fewer looks for a partner itself, and only when its weapon
  // comes in more than one unit per troop.
  if (partner < 0 && m_tables.getUnitsPerTroop(t.m_weapon) > 1 && t.getUnits() <= 5 && hasDecisionSearch()) {
    // The scan reads the search only within its radius.
    constexpr int kPartnerRings = 10;
    KRVCMergePartnerScan scan(m_country, i, kPartnerRings, decisionSearchWithin(kPartnerRings));
    scan.runAroundTroop();
    for (const KRVCHexScanResult& r : scan.getResults()) {
      // Partners come farthest first: one farther than a building to replenish at ends the walk,
      // the troop is better off replenishing.
      if (r.value > scan.getBestBuildingCost()) break;
      const int index = highHalf(r.extra);
      // A partner that some troop is already joining is skipped, so two troops do not pour into
      // the same one.
      if (!hasTaskOn(KRVCAiTaskMerge, index)) {
        partner = index;
        break;
      }
    }
  }
  if (partner < 0) return false;
  issueMerge(i, partner);
  return true;
}

bool KRVCThinkProc::tryMergeIntoOccupier(int i) {
  if (!canCommand(i)) return false;
  if (isTaskValid(i, KRVCAiTaskMerge)) return true;
  KRVCTroop& t = troop(i);
  // A troop standing on the building it occupies is the one to be reinforced, so it does not merge
  // away.
  if (t.m_command.code == KRVCActionOccupy && isAtOrderTarget(i)) return false;
  int partner = firstWithTask(KRVCAiTaskMerge, i, i) - 1;
  if (partner >= 0 && t.m_command.code == KRVCActionOccupy) return false;
  if (partner < 0 && (m_tables.getWeaponFlags(t.m_weapon) & KRVCWeaponMayOccupy)) {
    for (int d = 0; d < kHexDirections && partner < 0; ++d) {
      KRVCPoint n;
      m_world.getNeighbourHex(n, t.m_col, t.m_row, d);
      KRVCTroopRef ref;
      if (n.x < 0 || !m_world.getHexTroop(n.x, n.y, KRVCDomainGround, ref) || ref.list != m_country) continue;
      const KRVCTroop& o = troop(ref.index);
      // The neighbour must already stand on the hex it is occupying and have room below the
      // 10-unit limit of issueMerge. More units shorten the occupation, as tryCapture reckons it.
      if (o.m_command.code == KRVCActionOccupy && o.m_col == o.m_command.targetCol && o.m_row == o.m_command.targetRow &&
          o.getUnits() < 10 && m_world.canMergeTroops(m_country, ref.index, m_country, i)) {
        partner = ref.index;
      }
    }
  }
  if (partner < 0) return false;
  issueMerge(i, partner);
  return true;
}

bool KRVCThinkProc::tryRepairBuilding(int i) {
  if (!canCommand(i) || !m_world.isRuleOn(KRVCRuleBombing)) return false;
  KRVCTroop& t = troop(i);
  if (!(m_tables.getWeaponFlags(t.m_weapon) & KRVCWeaponConstruction)) return false;
  if (isTaskValid(i, KRVCAiTaskRepairBuilding)) return true;
  KRVCRepairTargetScan scan(m_country, i, scanRadius(i, t.m_fuel), decisionSearch());
  scan.runAroundTroop();
  const KRVCClaimHolders claims(m_world, m_country, KRVCAiTaskRepairBuilding);
  for (const KRVCHexScanResult& r : scan.getResults()) {
    KRVCPoint stand(r.col, r.row);
    // The extra word holds the hex to work from as column + 256 * row + 1. A value of 1805 becomes
    // 1804, which is column 12 and row 7; anything below 1 means the troop works from the
    // building's own hex.
    if (r.extra >= 1) stand = KRVCPoint((r.extra - 1) % 256, ((r.extra - 1) / 256) % 256);
    const int b = getBuildingNumberAt(m_world, r.col, r.row);
    if (b == 0) continue;
    // The claim is the cost to the hex the troop will stand on, which can differ from the cost to
    // the building.
    const int cost = scan.getSearch()->getCost(stand.x, stand.y);
    if (!claimTarget(cost, i, b, claims)) continue;
    // The order moves the troop to its standing hex, while the two arguments name the building's
    // hex.
    issue(i, stand.x, stand.y, KRVCActionRepair, r.col, r.row);
    setTask(i, KRVCAiTaskRepairBuilding, b, 0, cost);
    return true;
  }
  return false;
}

bool KRVCThinkProc::tryDemolishBuilding(int i) {
  if (!canCommand(i) || !m_world.isRuleOn(KRVCRuleBombing)) return false;
  KRVCTroop& t = troop(i);
  if (!(m_tables.getWeaponFlags(t.m_weapon) & KRVCWeaponConstruction)) return false;
  if (isTaskValid(i, KRVCAiTaskDestroyBuilding)) return true;
  // At the middle level engineers leave enemy buildings standing.
  const int mask = m_aiLevel == 1 ? 0 : enemyOwnerMask();
  // Fuel caps the reach: at level 0 a move range of 6 gives 54, but a troop with 40 fuel looks
  // only 40 far.
  const int reach = std::min(static_cast<int>(t.m_fuel), t.getMoveRange() * demolitionFactor[m_aiLevel]);
  KRVCDemolitionTargetScan scan(m_country, i, scanRadius(i, reach), decisionSearch(), static_cast<std::uint16_t>(mask), 0);
  scan.runAroundTroop();
  const KRVCClaimHolders claims(m_world, m_country, KRVCAiTaskDestroyBuilding);
  for (const KRVCHexScanResult& r : scan.getResults()) {
    // Here the result's own hex is where the troop stands, and the building's hex comes out of the
    // extra word, the reverse of the repair scan.
    KRVCPoint target;
    const int b = demolitionTarget(r, target);
    if (b == 0) continue;
    const int cost = scan.getSearch()->getCost(r.col, r.row);
    if (!claimTarget(cost, i, b, claims)) continue;
    issue(i, r.col, r.row, KRVCActionDestroy, target.x, target.y);
    setTask(i, KRVCAiTaskDestroyBuilding, b, 0, cost);
    return true;
  }
  return false;
}

// Garrison duty runs for a set number of the troop's decisions; when it ends, the troop picks
// another building, or a radar sets up beside one.
bool KRVCThinkProc::tryGarrisonBuilding(int i, bool friendly) {
  if (!canCommand(i)) return false;
  KRVCTroop& t = troop(i);
  int excluded = 0;
  if (t.aiTask.kind == KRVCAiTaskGarrison) {
    const int a = t.aiTask.targetA;
    const KRVCBuilding* b = building(a);
    // targetB counts the decisions spent and extra holds the owner seen when the duty began. A
    // change of owner or too many garrisons ends it early. At level 0 the duty survives three
    // further decisions and the fourth releases the troop.
    if (t.aiTask.targetB < garrisonRounds[m_aiLevel] && b != nullptr && b->m_owner == t.aiTask.extra &&
        countTaskOn(KRVCAiTaskGarrison, a) <= garrisonLimit[m_aiLevel]) {
      ++t.aiTask.targetB;
      return true;
    }
    // Only a duty that ran its full time rules its building out; after an early end the same
    // building may be chosen again.
    if (t.aiTask.targetB >= garrisonRounds[m_aiLevel]) excluded = a;
    t.clearActionState(7);
  }
  // The scan reads the search only on the buildings it accepts within its radius, the defence scan
  // below only within five rings of the building it is given.
  const int radius = scanRadius(i, t.m_fuel);
  KRVCBuildingByOwnerScan scan(m_country, i, radius, KRVCTroopRangeScan::LaterSearch{});
  if (friendly) {
    scan.selectFriendlyBuildings();
  } else {
    scan.selectCaptureTargets();
  }
  KRVCKeptDecisionReads kept;
  giveBuildingCosts(i, scan, kWholeMapRings, kept);
  scan.runAroundTroop();
  std::vector<KRVCHexScanResult>& results = scan.getResults();
  const int n = static_cast<int>(results.size());
  if (n > 1) {
    // Mixes only the front quarter of the list, at least 1 and at most 4 entries: 10 results
    // shuffle the first 2, 40 the first 4, and 3 stay in order.
    const int h = std::clamp(n / 4, 1, 4);
    for (int k = 0; k < h; ++k) {
      const int d = m_world.getRandom(0, h - 1);
      if (d != k) std::swap(results[static_cast<std::size_t>(k)], results[static_cast<std::size_t>(d)]);
    }
  }
  // The side's garrisons per building, counted as countTaskOn counts them, once for the loop: it
  // passes over buildings without changing anything until it gives its order.
  std::vector<int> garrisons;
  auto garrisonsOn = [&](int b) {
    if (garrisons.empty()) {
      // One extra place, because building numbers start at 1. It also leaves the table non-empty
      // once built, so the emptiness test above builds it only once.
      garrisons.assign(m_world.getBuildings().size() + 1, 0);
      const int count = m_world.getTroopCount(m_country);
      for (int j = 0; j < count; ++j) {
        const KRVCAiTask& task = troop(j).aiTask;
        if (task.kind == KRVCAiTaskGarrison && task.targetA < garrisons.size() && isAlive(j)) ++garrisons[task.targetA];
      }
    }
    return b >= 0 && b < static_cast<int>(garrisons.size()) ? garrisons[static_cast<std::size_t>(b)]
                                                            : countTaskOn(KRVCAiTaskGarrison, b);
  };
  for (const KRVCHexScanResult& r : results) {
    const int b = r.extra;
    // The limit counts every living troop of the side on garrison duty there.
    if (b == excluded || garrisonsOn(b) >= garrisonLimit[m_aiLevel]) continue;
    KRVCBuildingDefenceScan defence(m_country, i, -1, KRVCTroopRangeScan::LaterSearch{}, -1, -1, b);
    KRVCKeptDecisionReads near;
    giveReachAround(i, b, r.value, 5, defence, near);
    defence.setAvoidInterception(true);
    defence.runAroundBuilding();
    // The first building below the limit decides: without a defence hex around it the try ends and
    // later results are not looked at.
    if (defence.getResults().empty()) return false;
    const KRVCPoint hex(defence.getResults().front().col, defence.getResults().front().row);
    const KRVCBuilding* target = building(b);
    // A radar sets up for the building instead of garrisoning it, unless another radar has it or
    // the hex holds a building; then it continues as an ordinary garrison.
    if (unitClassOf(i) == KRVCClassRadar) {
      if (!hasTaskOn(KRVCAiTaskDeployRadar, b) && m_world.getOccupancy(hex.x, hex.y).m_building == 0) {
        // Kind 12 is the mark tryDeploy and tryDeployRadar look for before they use the noted
        // position.
        t.deployMemo.kind = 12;
        t.deployMemo.building = static_cast<std::uint16_t>(b);
        issue(i, hex.x, hex.y, KRVCActionTransform);
        setTask(i, KRVCAiTaskDeployRadar, b, 0, 0);
        return true;
      }
    }
    int code = chooseMoveCode(i);
    // A plain move is turned into a wait order, while intercept is kept as it is.
    if (code == KRVCActionMove) code = KRVCActionWait;
    issue(i, hex.x, hex.y, code);
    // The building's owner side + 1 (0 neutral), as the record keeps it.
    setTask(i, KRVCAiTaskGarrison, b, 0, target != nullptr ? target->m_owner : 0);
    return true;
  }
  return false;
}

// A tank may stand on the guarded hex itself when that hex offers no service or capacity, or when
// the storing rule is on; in other cases a random neighbouring hex is taken.
bool KRVCThinkProc::pickGuardHex(int col, int row, bool tank, const KRVCOptimizeProc& search, KRVCPoint& out) {
  const int land = m_world.getCell(col, row).m_land;
  const bool servesNone = m_tables.getLandServiceMask(land, 0) == 0 && m_tables.getLandServiceMask(land, 1) == 0 &&
                          m_tables.getLandCapacity(land) == 0;
  if (tank && (servesNone || m_world.isRuleOn(KRVCRuleStoring)) && search.getCost(col, row) >= 0) {
    out = KRVCPoint(col, row);
    return true;
  }
  std::vector<KRVCPoint> around;
  for (int d = 0; d < kHexDirections; ++d) {
    KRVCPoint n;
    m_world.getNeighbourHex(n, col, row, d);
    // The cost must be above zero, which drops unreached hexes and also any hex of cost 0; the
    // test for the guarded hex itself accepts 0.
    if (n.x >= 0 && search.getCost(n.x, n.y) > 0) around.push_back(n);
  }
  if (around.empty()) return false;
  out = m_world.getRandomItem(around);
  return true;
}

bool KRVCThinkProc::tryGuardObjective(int i) {
  if (!canCommand(i)) return false;
  if (isTaskValid(i, KRVCAiTaskGuardObjective)) return true;
  if (!hasObjectiveBase()) return false;
  KRVCObjectiveBaseScan scan(m_country, i, scanRadius(i, troop(i).m_fuel), decisionSearch());
  scan.runAroundTroop();
  for (const KRVCHexScanResult& r : scan.getResults()) {
    // One guard of each unit class per objective: a second tank is turned away, but a troop of
    // another class may join.
    if (hasTaskOnWhere(KRVCAiTaskGuardObjective, r.extra, i, 0, unitClassOf(i))) continue;
    KRVCPoint hex;
    if (!pickGuardHex(r.col, r.row, unitClassOf(i) == KRVCClassTank, *scan.getSearch(), hex)) continue;
    issue(i, hex.x, hex.y, chooseMoveCode(i));
    setTask(i, KRVCAiTaskGuardObjective, r.extra, 0, 0);
    return true;
  }
  return false;
}

bool KRVCThinkProc::tryGuardHq(int i) {
  if (!canCommand(i)) return false;
  if (isTaskValid(i, KRVCAiTaskGuardHq)) return true;
  // Headquarters guards use target 0 instead of a building number, and again one troop per unit
  // class is enough.
  if (hasTaskOnWhere(KRVCAiTaskGuardHq, 0, i, 0, unitClassOf(i))) return false;
  const KRVCPoint hq = hqPosition();
  if (!m_world.isOnMap(hq.x, hq.y)) return false;
  std::unique_ptr<KRVCOptimizeProc> made;
  const KRVCOptimizeProc& own = ownSearch(i, made);
  // An unreachable headquarters ends the try, even if one of its neighbouring hexes could be
  // reached.
  if (own.getCost(hq.x, hq.y) < 0) return false;
  KRVCPoint hex;
  if (!pickGuardHex(hq.x, hq.y, unitClassOf(i) == KRVCClassTank, own, hex)) return false;
  issue(i, hex.x, hex.y, chooseMoveCode(i));
  setTask(i, KRVCAiTaskGuardHq, 0, 0, 0);
  return true;
}

// Tries the radii 2 to 10 in random order and takes the first that yields a hex, so defenders of
// one base stand at varying distances from it.
bool KRVCThinkProc::pickDefenceHex(int col, int row, const KRVCOptimizeProc& search, int moveType, KRVCPoint& out) {
  int radii[9] = {2, 3, 4, 5, 6, 7, 8, 9, 10};
  for (int k = 0; k < 9; ++k) std::swap(radii[k], radii[m_world.getRandom(0, 8)]);
  for (int r : radii) {
    KRVCHqApproachHexScan scan(targetCountry(), moveType, r, search);
    scan.run(col, row, r);
    if (scan.getBestHex().x >= 0) {
      out = scan.getBestHex();
      return true;
    }
  }
  return false;
}

bool KRVCThinkProc::tryDefendBase(int i) {
  if (!canCommand(i)) return false;
  if (isTaskValid(i, KRVCAiTaskDefendBase)) return true;
  const int group = getAttackGroupOfClass(unitClassOf(i));
  KRVCRearmBuildingScan scan(m_country, i, scanRadius(i, troop(i).m_fuel), decisionSearch());
  scan.runAroundTroop();
  for (const KRVCHexScanResult& r : scan.getResults()) {
    // The troop itself counts while it still holds a defence there that has run out.
    if (countTaskOn(KRVCAiTaskDefendBase, r.extra, -1, group) >= defendBaseLimit[m_aiLevel]) continue;
    KRVCPoint hex;
    if (!pickDefenceHex(r.col, r.row, *scan.getSearch(), m_tables.getMoveType(weaponOf(i)), hex)) continue;
    issue(i, hex.x, hex.y, chooseMoveCode(i));
    setTask(i, KRVCAiTaskDefendBase, r.extra, 0, 0);
    return true;
  }
  return false;
}

// A form is mobile when the weapon it transforms into has fewer move points. Equal points, or no
// second form, count as not mobile.
bool KRVCThinkProc::isMobileForm(int i) {
  const int w = weaponOf(i);
  const int parent = m_tables.getTransformWeapon(w);
  if (parent < 0) return false;
  return m_tables.getPackMovePoints(parent, m_tables.getDefaultPack(parent)) < m_tables.getPackMovePoints(w, m_tables.getDefaultPack(w));
}

bool KRVCThinkProc::isOrderTargetFree(int i) {
  const KRVCTroop& t = troop(i);
  // A saved game can hold an order aimed off the map: no troop can set up there.
  if (!m_world.isOnMap(t.m_command.targetCol, t.m_command.targetRow)) return false;
  return !m_world.isHexLayerTaken(t.m_command.targetCol, t.m_command.targetRow, domainOf(i));
}

// The mobile form looks for a firing position and the set-up form decides whether to leave it.
// Positions are tried in order: beside the headquarters, near an own building not yet covered,
// then a wide ring as the last choice.
bool KRVCThinkProc::tryDeploy(int i, bool nearHq) {
  if (!canCommand(i)) return false;
  KRVCTroop& t = troop(i);
  const int w = t.m_weapon;
  // Without a due or finished search the try must stop here, because deployAround dereferences it.
  if (m_tables.getTransformWeapon(w) < 0 || !hasDecisionSearch()) return false;
  const int k = unitClassOf(i);
  const KRVCPoint hq = hqPosition();
  if (isMobileForm(i)) {
    if (isTaskValid(i, KRVCAiTaskDeploy)) {
      // A goal that another troop has since taken on the same layer is given up and a new position
      // is chosen.
      if (!hasMovementGoal(i) || isOrderTargetFree(i)) return true;
    }
    const int hqBuilding = m_world.isOnMap(hq.x, hq.y) ? getBuildingNumberAt(m_world, hq.x, hq.y) : 0;
    // One weapon of each class sets up 2 to 3 rings from the headquarters; anti-ship missiles are
    // left out, as they need a position near water.
    if (nearHq && k != KRVCClassAntiShipMissile && hqBuilding != 0 && !hasTaskOnWhere(KRVCAiTaskDeploy, hqBuilding, i, 0, k) &&
        deployAround(i, hq, 2, 3, hqBuilding, KRVCAiTaskDeploy)) {
      return true;
    }
    std::vector<int> candidates;
    std::vector<KRVCPoint> taken;
    int fallback = 0;
    const std::vector<KRVCBuilding>& buildings = m_world.getBuildings();
    for (int b = 1; b <= static_cast<int>(buildings.size()); ++b) {
      const KRVCBuilding& bd = buildings[static_cast<std::size_t>(b - 1)];
      if (bd.m_owner != m_country + 1 || (bd.m_col == hq.x && bd.m_row == hq.y)) continue;
      if (k == KRVCClassAntiShipMissile) {
        KRVCPassableHexProbe probe(kNavalMoveType);
        probe.run(bd.m_col, bd.m_row, 2);
        // An anti-ship missile considers only buildings with a hex for the naval move type within
        // 2 rings. The first such building is remembered as the centre for the last choice, even
        // if it is already covered.
        if (!probe.isFound()) continue;
        if (fallback == 0) fallback = b;
      }
      if (hasTaskOnWhere(KRVCAiTaskDeploy, b, i, 0, k)) {
        taken.push_back(KRVCPoint(bd.m_col, bd.m_row));
      } else {
        candidates.push_back(b);
      }
    }
    // The headquarters counts as covered, so nearby buildings drop out and the weapons spread over
    // the country.
    if (nearHq && k != KRVCClassAntiShipMissile && m_world.isOnMap(hq.x, hq.y)) taken.push_back(hq);
    std::vector<int> kept;
    for (int b : candidates) {
      const KRVCPoint p(buildings[static_cast<std::size_t>(b - 1)].m_col, buildings[static_cast<std::size_t>(b - 1)].m_row);
      bool near = false;
      // Coverage reaches 8 hexes: a building 8 from a covered one is dropped, one at 9 is kept.
      for (const KRVCPoint& q : taken) near = near || getHexDistance(p, q) <= 8;
      if (!near) kept.push_back(b);
    }
    if (!kept.empty()) {
      const int b = m_world.getRandomItem(kept);
      const KRVCBuilding& bd = buildings[static_cast<std::size_t>(b - 1)];
      // The result is read through deployMemo, not the return value: when no hex is found, a
      // position noted earlier stays in place and is used below.
      noteFiringHexNear(i, b, getHexDistance(KRVCPoint(bd.m_col, bd.m_row), hq));
    }
    // A saved game can note a firing hex past the map's edge: that note is no firing position.
    if (t.deployMemo.kind == 12 && !m_world.isOnMap(t.deployMemo.col, t.deployMemo.row)) t.clearActionState(0);
    if (t.deployMemo.kind == 12) {
      issue(i, t.deployMemo.col, t.deployMemo.row, KRVCActionTransform);
      setTask(i, KRVCAiTaskDeploy, t.deployMemo.building, 0, 0);
      return true;
    }
    KRVCPoint centre = hq;
    if (k == KRVCClassAntiShipMissile && fallback != 0) centre = KRVCPoint(buildings[static_cast<std::size_t>(fallback - 1)].m_col,
                                                                 buildings[static_cast<std::size_t>(fallback - 1)].m_row);
    if (!m_world.isOnMap(centre.x, centre.y)) return false;
    // Building 0 ties the position to no building, so the set-up form does not pack up over a lost
    // base.
    return deployAround(i, centre, 5, 16, 0, KRVCAiTaskDeploy);
  }
  if (isTaskValid(i, KRVCAiTaskPackUp)) return true;
  int best = -1;
  for (int s = 0; s < KRVCTroop::kSlotCount; ++s) {
    if (!m_tables.hasArmament(w, s) || m_tables.getPackAmmo(w, t.m_pack, s) == 0) continue;
    // Picks the slot with the longest range among those the pack loads; its ammunition alone
    // decides whether the weapon is spent.
    if (best < 0 || m_tables.getSlotRange(w, s) > m_tables.getSlotRange(w, best)) best = s;
  }
  const KRVCBuilding* base = building(t.deployMemo.building);
  const bool baseHeld = t.deployMemo.building == 0 || (base != nullptr && base->m_owner == m_country + 1);
  // The weapon stays while its longest slot has ammunition and its building is still the side's.
  // Without any loaded slot only the loss of the building makes it pack up.
  if ((best < 0 || t.m_ammo[best] > 0) && baseHeld) return false;
  t.clearActionState(0);
  issue(i, t.m_col, t.m_row, KRVCActionTransform);
  setTask(i, KRVCAiTaskPackUp, 0, 0, 0);
  return true;
}

bool KRVCThinkProc::tryDeployRadar(int i) {
  if (!canCommand(i)) return false;
  KRVCTroop& t = troop(i);
  const int w = t.m_weapon;
  const int parent = m_tables.getTransformWeapon(w);
  if (parent < 0 || !hasDecisionSearch()) return false;
  // The form with the shorter search range against high aircraft is the travelling one; move
  // points are not asked, unlike in isMobileForm.
  const bool mobile = m_tables.getSearchRange(w, KRVCDomainHighAir) < m_tables.getSearchRange(parent, KRVCDomainHighAir);
  if (!mobile) {
    if (isTaskValid(i, KRVCAiTaskDeployRadar)) return true;
    // A set-up radar whose task has lapsed takes it up again from its note, so that hasTaskOn
    // keeps other radars away from the building.
    if (t.deployMemo.kind == 12) {
      setTask(i, KRVCAiTaskDeployRadar, t.deployMemo.building, 0, 0);
      return true;
    }
    return false;
  }
  if (isTaskValid(i, KRVCAiTaskDeployRadar)) {
    if (!hasMovementGoal(i) || isOrderTargetFree(i)) return true;
  }
  const KRVCPoint hq = hqPosition();
  const int hqBuilding = m_world.isOnMap(hq.x, hq.y) ? getBuildingNumberAt(m_world, hq.x, hq.y) : 0;
  // Any other radar on the headquarters is enough to send this one elsewhere, whatever its class.
  if (hqBuilding != 0 && !hasTaskOn(KRVCAiTaskDeployRadar, hqBuilding, i) &&
      deployAround(i, hq, 2, 3, hqBuilding, KRVCAiTaskDeployRadar)) {
    return true;
  }
  std::vector<int> own;
  const std::vector<KRVCBuilding>& buildings = m_world.getBuildings();
  for (int b = 1; b <= static_cast<int>(buildings.size()); ++b) {
    if (buildings[static_cast<std::size_t>(b - 1)].m_owner == m_country + 1 && !hasTaskOn(KRVCAiTaskDeployRadar, b, i)) own.push_back(b);
  }
  if (own.empty()) return false;
  const int b = m_world.getRandomItem(own);
  const KRVCBuilding& bd = buildings[static_cast<std::size_t>(b - 1)];
  // Without a headquarters on the map the distance is 0, which noteFiringHexNear raises to its
  // minimum of 4.
  const int fromHq = m_world.isOnMap(hq.x, hq.y) ? getHexDistance(KRVCPoint(bd.m_col, bd.m_row), hq) : 0;
  if (!noteFiringHexNear(i, b, fromHq)) return false;
  issue(i, t.deployMemo.col, t.deployMemo.row, KRVCActionTransform);
  setTask(i, KRVCAiTaskDeployRadar, b, 0, 0);
  return true;
}

// Writes the note, the order and the task together, and only after a hex is found, so a failed
// call leaves an earlier note intact.
bool KRVCThinkProc::deployAround(int i, const KRVCPoint& centre, int minimumRing, int radius, int building, int taskKind) {
  KRVCRandomReachableHexScan scan(*decisionSearch());
  // The inner rings are left out: a minimum of 2 with radius 3 keeps the weapon off the centre and
  // the hexes touching it.
  scan.setMinimumRing(minimumRing);
  scan.run(centre.x, centre.y, radius);
  const KRVCPoint hex = scan.getChosenHex();
  if (hex.x < 0) return false;
  troop(i).deployMemo =
      KRVCDeployMemo{12, static_cast<std::uint16_t>(building), static_cast<std::uint16_t>(hex.x), static_cast<std::uint16_t>(hex.y)};
  issue(i, hex.x, hex.y, KRVCActionTransform);
  setTask(i, taskKind, building, 0, 0);
  return true;
}

bool KRVCThinkProc::noteFiringHexNear(int i, int number, int fromHq) {
  const KRVCBuilding* b = building(number);
  if (b == nullptr) return false;
  const KRVCPoint hq = hqPosition();
  // The limit follows the building's own distance: 9 from the headquarters allows hexes up to 9
  // away from it, while a building at 2 still allows 4.
  KRVCNearbyHexScan scan(hq.x, hq.y, std::max(fromHq, 4), true, true, m_tables.getMoveType(weaponOf(i)));
  scan.run(b->m_col, b->m_row, 4);
  if (scan.getResults().empty()) return false;
  const KRVCHexScanResult& r = m_world.getRandomItem(scan.getResults());
  // The note is written only on success; giving the order and the task is left to the caller.
  troop(i).deployMemo =
      KRVCDeployMemo{12, static_cast<std::uint16_t>(number), static_cast<std::uint16_t>(r.col), static_cast<std::uint16_t>(r.row)};
  return true;
}
