// The cooperation between carriers and the troops they carry: fetching infantry, boarding, meeting
// points, unloading near the enemy, and escorting transports and infantry.
#include <algorithm>
#include <vector>

#include "ai/think/decision_search.h"
#include "ai/think/kept_building_distances.h"
#include "ai/think/think_proc.h"
#include "ai/tries/claim_holders.h"
#include "world/data/rule_set.h"
#include "world/model/game.h"
#include "world/search/flood_count.h"
#include "world/search/optimize_proc.h"
#include "world/search/visitors/building_target_scans.h"
#include "world/search/visitors/scout_scans.h"
#include "world/search/visitors/troop_finder_scans.h"
#include "world/search/visitors/visitor_support.h"

namespace {
constexpr int kTransportRole = 7;
// Escorts already on a transport, the asking troop not counted, at which tryEscortTransport passes
// it over. Air escorts are held to the first limit, others to the second.
constexpr int kEscortableLimitAir = 1;
constexpr int kEscortableLimitSea = 3;
// tryUnloadCargo draws at random among at most this many suitable hexes, taken in the order of the
// scan.
constexpr int kUnloadCandidates = 5;
// An escort keeps this many hexes from the goal of the infantry it escorts.
constexpr int kEscortRing = 2;
// How far from the troop the first infantry to escort is looked for before the whole flood is read.
constexpr int kEscortCandidateRings = 12;
}  // namespace

// The near form accepts a carrier within 5 hexes that can take the troop aboard; the far form
// needs one whose own search can meet the troop's. Candidates are tried nearest first and the
// first that fits is taken. Only a failed far search raises the country's transport demand.
bool KRVCThinkProc::tryBoardCarrier(int i, bool near) {
  if (!canCommand(i)) return false;
  KRVCTroop& t = troop(i);
  if (t.hasFlag(KRVCTroop::Carried)) return false;
  if (isTaskValid(i, KRVCAiTaskBoardCarrier)) return true;
  // A carry class of 0 finds no carrier below, and the far search then counts the want as any other.
  const int carryClass = m_tables.getCarryClass(t.m_weapon);
  struct Candidate {
    int index;
    int distance;
  };
  std::vector<Candidate> candidates;
  const int limit = near ? 5 : 10000;
  // Only a troop with a cargo slot can carry.
  for (const int j : sideTroopsWith(SideTroops::CargoSlots)) {
    if (j == i) continue;
    const KRVCTroop& c = troop(j);
    // The distance first: it is cheap, and most troops of the side are too far to be near.
    const int d = getHexDistance(KRVCPoint(t.m_col, t.m_row), KRVCPoint(c.m_col, c.m_row));
    // A carrier busy unloading is left out, as it would be called back from its delivery.
    if (d > limit || !isAlive(j) || c.aiTask.kind == KRVCAiTaskUnloadCargo || !c.canCarry(carryClass, m_country)) continue;
    candidates.push_back({j, d});
  }
  // The stable sort keeps the side's troop order among carriers at equal distance, so the same
  // position gives the same choice.
  std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
  int carrier = -1;
  for (const Candidate& c : candidates) {
    if (near) {
      if (troop(c.index).canTakeAboardNested(m_country, i, false, true)) carrier = c.index;
    } else if (hasDecisionSearch()) {
      // The meeting search floods afresh with the carrier's own settings.
      const std::unique_ptr<KRVCOptimizeProc> own = makeTroopSearch(m_world, m_country, c.index, false);
      KRVCOptimizeProc* boarder = decisionSearch();
      const KRVCFloodSiteScope site(KRVCFloodSite::TransportMeeting);
      if (own->searchFirstMeetingHex(boarder, troop(c.index).m_weapon)) carrier = c.index;
    }
    if (carrier >= 0) break;
  }
  if (carrier < 0) {
    if (!near) {
      KRVCCountry& country = m_world.getCountry(m_country);
      // The count stops at 65535 instead of wrapping round to 0.
      if (country.transportDemand < 0xFFFF) ++country.transportDemand;
    }
    return false;
  }
  // The order names the troop's own hex, not the carrier's: the troop waits, and tryPickUpBoarder
  // finds it through the task set here and brings the carrier.
  issue(i, t.m_col, t.m_row, KRVCActionBoard, m_country, carrier);
  setTask(i, KRVCAiTaskBoardCarrier, carrier, 0, 0);
  // Marks the troop so that tryUnloadCargo and tryDeliverInfantry later write the chosen hex into
  // its event.
  t.aiEvent.kind = 23;
  return true;
}

// Here the troop goes to the aircraft, unlike in tryBoardCarrier. Among high-air troops that carry
// nothing and can take it aboard, the one cheapest to reach by the troop's own search wins; at
// equal cost the earlier one stays.
bool KRVCThinkProc::tryBoardAirTransport(int i) {
  if (!canCommand(i)) return false;
  KRVCTroop& t = troop(i);
  if (!(m_tables.getWeaponFlags(t.m_weapon) & KRVCWeaponAirborne)) return false;
  if (isTaskValid(i, KRVCAiTaskBoardCarrier)) return true;
  if (!hasDecisionSearch()) return false;
  int best = -1;
  int bestCost = 0;
  for (const int j : sideTroopsWith(SideTroops::HighAir)) {
    if (j == i) continue;
    const KRVCTroop& c = troop(j);
    if (c.hasFlag(KRVCTroop::Carrying)) continue;
    if (!isAlive(j) || !c.canTakeAboard(m_country, i, true)) continue;
    const int cost = decisionSearch()->getCost(c.m_col, c.m_row);
    // A negative cost means the search did not reach the hex.
    if (cost < 0) continue;
    if (best < 0 || cost < bestCost) {
      best = j;
      bestCost = cost;
    }
  }
  if (best < 0) return false;
  issue(i, troop(best).m_col, troop(best).m_row, KRVCActionBoard, m_country, best);
  setTask(i, KRVCAiTaskBoardCarrier, best, 0, 0);
  t.aiEvent.kind = 23;
  return true;
}

// The carrier's half of tryBoardCarrier and tryBoardAirTransport: it looks up a troop whose
// boarding task names this carrier, then finds the cheapest hex where both searches meet.
bool KRVCThinkProc::tryPickUpBoarder(int i) {
  if (!canCommand(i)) return false;
  // lastWithTask answers with the index plus one, so no boarder gives -1. This comes before the
  // task check, so a pick-up is dropped once nobody is waiting to board.
  const int boarder = lastWithTask(KRVCAiTaskBoardCarrier, i, i) - 1;
  if (boarder < 0) return false;
  if (isTaskValid(i, KRVCAiTaskPickUpBoarder)) return true;
  KRVCTroop& t = troop(i);
  std::unique_ptr<KRVCOptimizeProc> boarderSearch;
  {
    const KRVCFloodSiteScope site(KRVCFloodSite::TransportSearch);
    boarderSearch = makeSearch(boarder, false);
  }
  // The meeting search floods afresh with the troop's own settings.
  const std::unique_ptr<KRVCOptimizeProc> own = makeTroopSearch(m_world, m_country, i, false);
  KRVCPoint meet(-1, -1);
  {
    const KRVCFloodSiteScope site(KRVCFloodSite::TransportMeeting);
    own->findCheapestMeetingHex(meet, boarderSearch.get(), t.m_weapon);
  }
  if (meet.x < 0) return false;
  const bool here = meet.x == t.m_col && meet.y == t.m_row;
  if (m_world.isRuleOn(KRVCRuleStoring)) {
    const KRVCBuilding* b = m_world.findBuildingAt(meet.x, meet.y);
    if (b != nullptr && b->canStation(m_country, m_tables.getServiceGroup(t.m_weapon), true)) {
      // A carrier already stored at the meeting hex gets no new order, but the task is still set
      // below and holds the hex.
      if (!(t.hasFlag(KRVCTroop::Stored) && here)) issue(i, meet.x, meet.y, KRVCActionStore);
    } else {
      issue(i, meet.x, meet.y, KRVCActionMove);
    }
  } else if (!here) {
    issue(i, meet.x, meet.y, KRVCActionMove);
  }
  setTask(i, KRVCAiTaskPickUpBoarder, boarder, meet.x, meet.y);
  return true;
}

// Looks for a hex from which the cargo can go on to an enemy headquarters, and falls back to other
// loading hexes or an advance by sea. While another troop is still due to board, no such goal is
// chosen and the carrier just goes to the first loading hex.
bool KRVCThinkProc::tryUnloadCargo(int i) {
  if (!canCommand(i)) return false;
  KRVCTroop& t = troop(i);
  if (!t.hasFlag(KRVCTroop::Carrying)) return false;
  if (isTaskValid(i, KRVCAiTaskUnloadCargo)) return true;
  const bool storing = m_world.isRuleOn(KRVCRuleStoring);
  const int group = m_tables.getServiceGroup(t.m_weapon);
  // Stores the carrier where the rule is on and a building at the hex can station it; elsewhere it
  // simply moves there.
  auto orderAt = [&](const KRVCPoint& hex) {
    const KRVCBuilding* b = m_world.findBuildingAt(hex.x, hex.y);
    const bool store = storing && b != nullptr && b->canStation(m_country, group, false);
    issue(i, hex.x, hex.y, store ? KRVCActionStore : KRVCActionMove);
  };
  // Aircraft look no farther than two fifths of their fuel: with 50 left, 20.
  const int radius = isAircraft(i) ? t.m_fuel * 2 / 5 : t.m_fuel;
  int cargo = -1;
  // Cargo slots hold the troop index plus one, with 0 for empty. The first live troop found stands
  // for the whole load when the movement type and air unloading are decided below.
  for (int s = 0; s < KRVCTroop::kCargoSlots && cargo < 0; ++s)
    if (t.m_cargo[s] != 0 && findTroop(t.m_cargo[s] - 1) != nullptr) cargo = t.m_cargo[s] - 1;
  const bool airUnload = cargo >= 0 && (m_tables.getWeaponFlags(troop(cargo).m_weapon) & KRVCWeaponAirborne) != 0;
  if (!hasTaskOn(KRVCAiTaskBoardCarrier, i, i) && cargo >= 0) {
    const int cargoMoveType = m_tables.getMoveType(troop(cargo).m_weapon);
    KRVCCarrierLoadHexScan scan(m_country, i, scanRadius(i, radius), decisionSearch(), t.m_weapon, airUnload);
    scan.runAroundTroop();
    const std::vector<KRVCHexScanResult>& results = scan.getResults();
    std::vector<KRVCPoint> collected;
    for (const KRVCHexScanResult& r : results) {
      if (r.col == t.m_col && r.row == t.m_row) continue;
      bool reachesEnemy = false;
      for (int c = 0; c < KRVCGame::kCountries && !reachesEnemy; ++c) {
        // A negative headquarters distance means that the cargo's movement type cannot get there
        // from this hex. One enemy country within reach is enough.
        if (isEnemyCountry(c) && !m_world.isFriendlyCountry(m_country, c))
          reachesEnemy = m_world.getHqDistance(c, cargoMoveType, r.col, r.row) >= 0;
      }
      if (reachesEnemy) collected.push_back(KRVCPoint(r.col, r.row));
      if (static_cast<int>(collected.size()) >= kUnloadCandidates) break;
    }
    KRVCPoint hex(-1, -1);
    bool ordered = false;
    if (!collected.empty()) {
      hex = m_world.getRandomItem(collected);
    } else if (results.size() < 2) {
      KRVCPoint chosen(-1, -1);
      if (advanceBySea(i, &chosen) && chosen.x >= 0) {
        hex = chosen;
        ordered = true;
      }
    } else {
      // The draw starts at index 1 and so leaves out the first result: of three results, the
      // second or third is taken. The branch above ensures that there are at least two.
      const KRVCHexScanResult& r = results[static_cast<std::size_t>(m_world.getRandom(1, static_cast<int>(results.size()) - 1))];
      hex = KRVCPoint(r.col, r.row);
    }
    if (hex.x >= 0) {
      if (!ordered) orderAt(hex);
      setTask(i, KRVCAiTaskUnloadCargo, hex.x, hex.y, 0);
      for (int s = 0; s < KRVCTroop::kCargoSlots; ++s) {
        KRVCTroop* c = t.m_cargo[s] != 0 ? m_world.findLiveTroop(m_country, t.m_cargo[s] - 1) : nullptr;
        // Passes the goal on to troops that boarded with event kind 23. Row and column share 16
        // bits, so column 12, row 3 becomes 3 * 256 + 12 = 780; both must stay below 256.
        if (c != nullptr && c->aiEvent.kind == 23) c->aiEvent.hex = static_cast<std::uint16_t>(hex.y * 256 + hex.x);
      }
      return true;
    }
  }
  // Reached when a boarder is still expected, no live cargo was found or no hex was chosen. No
  // task is set, so the next decision chooses afresh.
  KRVCCarrierLoadHexScan scan(m_country, i, scanRadius(i, radius), decisionSearch(), t.m_weapon, airUnload);
  scan.runAroundTroop();
  if (scan.getResults().empty()) return false;
  orderAt(KRVCPoint(scan.getResults().front().col, scan.getResults().front().row));
  return true;
}

// Starts the cooperation with infantry: an empty carrier approaches the first infantry not already
// being fetched. The task set here is what tryMeetCarrier and tryBoardWaitingCarrier look for on
// the infantry's side.
bool KRVCThinkProc::tryFetchInfantry(int i) {
  if (!canCommand(i)) return false;
  KRVCTroop& t = troop(i);
  if (t.hasFlag(KRVCTroop::Carrying) || m_tables.getCargoSlotMask(t.m_weapon, 0) == 0) return false;
  if (isTaskValid(i, KRVCAiTaskFetchInfantry)) return true;
  KRVCUnitClassTroopScan scan(m_country, i, scanRadius(i, t.m_fuel), decisionSearch(), KRVCClassInfantry);
  scan.runAroundTroop();
  for (const KRVCHexScanResult& r : scan.getResults()) {
    if (r.extra == i || hasTaskOn(KRVCAiTaskFetchInfantry, r.extra, i)) continue;
    issue(i, r.col, r.row, KRVCActionApproach, packTroopRef(m_country, r.extra));
    setTask(i, KRVCAiTaskFetchInfantry, r.extra, 0, 0);
    return true;
  }
  return false;
}

// Boards a carrier that is fetching this very troop and stands on its hex or next to it. For a
// troop already aboard a ground or low-air carrier, it renews the task instead, with the carrier's
// present strength.
bool KRVCThinkProc::tryBoardWaitingCarrier(int i) {
  if (!canCommand(i)) return false;
  KRVCTroop& t = troop(i);
  if (t.hasFlag(KRVCTroop::Carried)) {
    const KRVCTroop* carrier = findTroop(t.m_carrier - 1);
    if (carrier == nullptr) return false;
    const int d = m_tables.getDomain(carrier->m_weapon);
    if (d != KRVCDomainGround && d != KRVCDomainLowAir) return false;
    // tryStayAboard compares this strength with the carrier's later one to notice losses.
    setTask(i, KRVCAiTaskBoardWaitingCarrier, t.m_carrier - 1, carrier->getFineUnits(), 0);
    return true;
  }
  // Infantry at most one hex from the place it is to occupy goes on by foot.
  if (t.m_command.code == KRVCActionOccupy &&
      getHexDistance(KRVCPoint(t.m_col, t.m_row), KRVCPoint(t.m_command.targetCol, t.m_command.targetRow)) <= 1) {
    return false;
  }
  if (isTaskValid(i, KRVCAiTaskBoardWaitingCarrier)) return true;
  // The loop runs one past the last direction: in that extra turn no neighbour is looked up, and h
  // remains the troop's own hex.
  for (int d = 0; d <= kHexDirections; ++d) {
    KRVCPoint h(t.m_col, t.m_row);
    if (d < kHexDirections) m_world.getNeighbourHex(h, t.m_col, t.m_row, d);
    if (h.x < 0) continue;
    std::vector<KRVCTroopRef> here;
    m_world.listHexTroops(h.x, h.y, here);
    for (const KRVCTroopRef& ref : here) {
      if (ref.list != m_country || ref.index == i) continue;
      const KRVCTroop& c = troop(ref.index);
      if (c.aiTask.kind != KRVCAiTaskFetchInfantry || c.aiTask.targetA != i) continue;
      // If the carrier that came for this troop cannot take it, the search ends here without
      // trying another.
      if (!c.canTakeAboardNested(m_country, i, false, true)) return false;
      issue(i, h.x, h.y, KRVCActionBoard, m_country, ref.index);
      setTask(i, KRVCAiTaskBoardWaitingCarrier, ref.index, c.getFineUnits(), 0);
      return true;
    }
  }
  return false;
}

// The infantry's part while the carrier is still on its way: it walks to a hex it can reach beside
// one where the carrier's weapon can load. Boarding itself is left to tryBoardWaitingCarrier.
bool KRVCThinkProc::tryMeetCarrier(int i) {
  if (!canCommand(i)) return false;
  KRVCTroop& t = troop(i);
  if (t.hasFlag(KRVCTroop::Carried)) return false;
  if (isTaskValid(i, KRVCAiTaskMeetCarrier)) return true;
  const int carrier = lastWithTask(KRVCAiTaskFetchInfantry, i, i) - 1;
  if (carrier < 0 || !hasDecisionSearch()) return false;
  // The radius comes from this troop's fuel, cut to two fifths when the carrier is an aircraft: 50
  // becomes 20.
  const int radius = isAircraft(carrier) ? t.m_fuel * 2 / 5 : t.m_fuel;
  // The scan is given no search, as it concerns the carrier's loading hexes; whether the infantry
  // can get near them is checked for each result against its own search.
  KRVCCarrierLoadHexScan scan(m_country, i, radius, nullptr, troop(carrier).m_weapon);
  scan.runAroundTroop();
  for (const KRVCHexScanResult& r : scan.getResults()) {
    KRVCPoint best(-1, -1);
    if (!findCheapestReachedNeighbour(m_world, *decisionSearch(), r.col, r.row, t.m_fuel + 1, best)) continue;
    issue(i, best.x, best.y, KRVCActionMove);
    setTask(i, KRVCAiTaskMeetCarrier, 0, 0, 0);
    return true;
  }
  return false;
}

// Gives no order of its own: true means that the troop remains aboard. It stays while the carrier
// is fetching or capturing, or while its own capture task is valid.
bool KRVCThinkProc::tryStayAboard(int i) {
  if (!canCommand(i)) return false;
  KRVCTroop& t = troop(i);
  if (!t.hasFlag(KRVCTroop::Carried)) return false;
  if (isTaskValid(i, KRVCAiTaskCapture)) return true;
  const KRVCTroop* carrier = findTroop(t.m_carrier - 1);
  if (carrier == nullptr) return false;
  // A carrier weaker than when the boarding task was last set is no longer worth staying in: with
  // 80 noted and 70 now, the result is false.
  if (t.aiTask.kind == KRVCAiTaskBoardWaitingCarrier && t.aiTask.targetA == t.m_carrier - 1 &&
      carrier->getFineUnits() < t.aiTask.targetB) {
    return false;
  }
  return carrier->aiTask.kind == KRVCAiTaskFetchInfantry || carrier->aiTask.kind == KRVCAiTaskCapture;
}

// Takes infantry aboard to a building it can occupy. Targets are scanned for the infantry, but
// distances and unloading hexes are judged by the carrier's search, since the carrier does the
// travelling.
bool KRVCThinkProc::tryDeliverInfantry(int i) {
  if (!canCommand(i)) return false;
  KRVCTroop& t = troop(i);
  if (!t.hasFlag(KRVCTroop::Carrying)) return false;
  if (isTaskValid(i, KRVCAiTaskCapture)) return true;
  int infantry = -1;
  for (int s = 0; s < KRVCTroop::kCargoSlots && infantry < 0; ++s) {
    const KRVCTroop* c = t.m_cargo[s] != 0 ? findTroop(t.m_cargo[s] - 1) : nullptr;
    if (c != nullptr && m_tables.getUnitClass(c->m_weapon) == KRVCClassInfantry) infantry = t.m_cargo[s] - 1;
  }
  if (infantry < 0 || !hasDecisionSearch()) return false;
  // Only with stacking allowed, and for a carrier outside the ground domain, may the target hex
  // itself be used; the loop below then begins at -1 instead of 0.
  const bool stacking = m_world.isRuleOn(KRVCRuleStacking) && domainOf(i) != KRVCDomainGround;
  KRVCOccupyTargetScan scan(m_country, infantry, t.m_fuel, nullptr);
  scan.run(t.m_col, t.m_row, ringsOnMap(t.m_col, t.m_row, t.m_fuel));
  const KRVCClaimHolders claims(m_world, m_country, KRVCAiTaskCapture);
  for (const KRVCHexScanResult& r : scan.getResults()) {
    if (!claimTarget(r.value, i, r.extra, claims)) continue;
    KRVCPoint best(-1, -1);
    int bestCost = 100000;
    for (int d = stacking ? -1 : 0; d < kHexDirections; ++d) {
      KRVCPoint h(r.col, r.row);
      if (d >= 0) m_world.getNeighbourHex(h, r.col, r.row, d);
      if (h.x < 0) continue;
      const int cost = decisionSearch()->getCost(h.x, h.y);
      // Dropping equal costs keeps the earlier hex, so the target hex, tried first, wins a tie
      // against its neighbours.
      if (cost < 0 || cost >= bestCost || m_world.getMoveCost(h.x, h.y, 9) <= 0) continue;
      // On the target hex itself the carrier must be able to load there, unless the infantry is
      // airborne and the hex allows air unloading. Neighbouring hexes are not held to this.
      if (d < 0 && !m_tables.canTransportLoadAt(t.m_weapon, h.x, h.y, m_country) &&
          !((m_tables.getWeaponFlags(troop(infantry).m_weapon) & KRVCWeaponAirborne) && m_world.canAirUnloadAt(h.x, h.y))) {
        continue;
      }
      best = h;
      bestCost = cost;
    }
    if (best.x < 0) continue;
    // A carrier already on the chosen hex needs no order, but still takes the task and passes the
    // hex to its cargo.
    if (best.x != t.m_col || best.y != t.m_row) issue(i, best.x, best.y, KRVCActionMove);
    setTask(i, KRVCAiTaskCapture, r.extra, 0, bestCost);
    for (int s = 0; s < KRVCTroop::kCargoSlots; ++s) {
      KRVCTroop* c = t.m_cargo[s] != 0 ? m_world.findLiveTroop(m_country, t.m_cargo[s] - 1) : nullptr;
      if (c != nullptr && c->aiEvent.kind == 23) c->aiEvent.hex = static_cast<std::uint16_t>(best.y * 256 + best.x);
    }
    return true;
  }
  return false;
}

// Sends the troop to a hex within two rings of the infantry's goal. Without keptRead it reads the
// decision search; with it, kept distances, and if those cannot answer it sets unsure and returns
// false. Each false return leaves orders and task unchanged, so a caller may try the same infantry
// again.
bool KRVCThinkProc::escortInfantry(int i, int infantry, KeptEscortRead* keptRead) {
  const KRVCTroop* inf = findTroop(infantry);
  if (inf == nullptr) return false;
  // Infantry aboard a carrier can be escorted, but not if that carrier is missing or is itself
  // being carried.
  if (inf->hasFlag(KRVCTroop::Carried)) {
    const KRVCTroop* carrier = findTroop(inf->m_carrier - 1);
    if (carrier == nullptr || carrier->hasFlag(KRVCTroop::Carried)) return false;
  }
  const KRVCPoint goal(inf->m_command.targetCol, inf->m_command.targetRow);
  if (!m_world.isOnMap(goal.x, goal.y) || !hasDecisionSearch()) return false;
  KRVCKeptDecisionReads kept;
  if (keptRead != nullptr && !readKeptReachRing(i, goal, kEscortRing, keptRead->newMaps, kept)) {
    keptRead->unsure = true;
    return false;
  }
  // The scan draws at random for each hex it finds reached, and once it has drawn it has a hex: a
  // try that gives up here has drawn nothing.
  KRVCHqApproachHexScan scan = keptRead != nullptr ? KRVCHqApproachHexScan(targetCountry(), -1, kEscortRing, kept)
                                                 : KRVCHqApproachHexScan(targetCountry(), -1, kEscortRing, *decisionSearch());
  scan.run(goal.x, goal.y, kEscortRing);
  const KRVCPoint hex = scan.getBestHex();
  if (hex.x < 0) return false;
  issue(i, hex.x, hex.y, unitClassOf(i) == KRVCClassScoutCar ? KRVCActionWait : chooseMoveCode(i));
  // The packed goal lets tryEscortInfantry notice a change: column 10, row 4 is kept as 4 * 256 +
  // 10 = 1034.
  setTask(i, KRVCAiTaskEscortInfantry, infantry, goal.y * 256 + goal.x, 0);
  return true;
}

// A running escort holds while the infantry's goal is unchanged. When the goal moves, the same
// infantry is followed again and that result is returned, without looking for another in this
// decision.
bool KRVCThinkProc::tryEscortInfantry(int i) {
  if (!canCommand(i)) return false;
  KRVCTroop& t = troop(i);
  if (isTaskValid(i, KRVCAiTaskEscortInfantry)) {
    const KRVCTroop& inf = troop(t.aiTask.targetA);
    if (t.aiTask.targetB == inf.m_command.targetRow * 256 + inf.m_command.targetCol) return true;
    return escortInfantry(i, t.aiTask.targetA);
  }
  // The nearest infantry mostly stands close, and many share a goal (a building, or none yet), whose
  // distances are kept: a flood a few rings wide gives the first candidates as the whole flood orders
  // them, up to the cost it is exact to. Where it cannot say, the candidates are taken again from the
  // whole flood, from the first: each given up so far changed nothing.
  if (KRVCOptimizeProc* near = mayReadKeptDistances() ? decisionSearchWithin(kEscortCandidateRings) : nullptr) {
    const int exactTo = exactCostLimit(m_world, *near);
    KRVCUnitClassTroopScan scan(m_country, i, scanRadius(i, t.m_fuel), near, KRVCClassInfantry);
    scan.runAroundTroop();
    KeptEscortRead keptRead;
    for (const KRVCHexScanResult& r : scan.getResults()) {
      // Beyond this cost the narrow flood may order candidates differently from the whole one, so
      // the rest are left to the second pass.
      if (r.value > exactTo) break;
      if (hasTaskOnWhere(KRVCAiTaskEscortInfantry, r.extra, i, 0, unitClassOf(i))) continue;
      if (escortInfantry(i, r.extra, &keptRead)) return true;
      // Going on to the next candidate could pass over infantry that the whole flood would have
      // accepted.
      if (keptRead.unsure) break;
    }
    // The whole flood itself found none.
    if (exactTo >= kWholeFloodCost && !keptRead.unsure) return false;
  }
  KRVCUnitClassTroopScan scan(m_country, i, scanRadius(i, t.m_fuel), decisionSearch(), KRVCClassInfantry);
  scan.runAroundTroop();
  for (const KRVCHexScanResult& r : scan.getResults()) {
    if (hasTaskOnWhere(KRVCAiTaskEscortInfantry, r.extra, i, 0, unitClassOf(i))) continue;
    if (escortInfantry(i, r.extra)) return true;
  }
  return false;
}

// A troop outside the transport role does not count as idle, even when it stands still.
bool KRVCThinkProc::isTransportIdle(int transport) {
  if (m_tables.getRole(weaponOf(transport)) != kTransportRole) return false;
  return !hasMovementGoal(transport) || isAtOrderTarget(transport);
}

// Works like escortInfantry for a transport under way, but reads the decision search directly.
// Returns false, with nothing changed, when the transport has no goal on the map or no hex near it
// is reached.
bool KRVCThinkProc::escortTransport(int i, int transport) {
  if (!hasMovementGoal(transport) || !hasDecisionSearch()) return false;
  const KRVCTroop& tr = troop(transport);
  const KRVCPoint goal(tr.m_command.targetCol, tr.m_command.targetRow);
  if (!m_world.isOnMap(goal.x, goal.y)) return false;
  KRVCHqApproachHexScan scan(targetCountry(), -1, 2, *decisionSearch());
  scan.run(goal.x, goal.y, 2);
  if (scan.getBestHex().x < 0) return false;
  issue(i, scan.getBestHex().x, scan.getBestHex().y, chooseMoveCode(i));
  setTask(i, KRVCAiTaskEscortTransport, transport, goal.y * 256 + goal.x, 0);
  return true;
}

// Follows a transport until it becomes idle, then looks for another one. The escort order is
// renewed only when the packed goal in the task differs from the transport's present target.
bool KRVCThinkProc::tryEscortTransport(int i) {
  if (!canCommand(i)) return false;
  KRVCTroop& t = troop(i);
  if (isTaskValid(i, KRVCAiTaskEscortTransport) && !isTransportIdle(t.aiTask.targetA)) {
    const KRVCTroop& tr = troop(t.aiTask.targetA);
    if (t.aiTask.targetB != tr.m_command.targetRow * 256 + tr.m_command.targetCol) escortTransport(i, t.aiTask.targetA);
    return true;
  }
  const bool air = isAircraft(i);
  KRVCNavalTransportScan scan(m_country, i, scanRadius(i, t.m_fuel), decisionSearch());
  scan.runAroundTroop();
  for (const KRVCHexScanResult& r : scan.getResults()) {
    const int transport = r.extra;
    if (transport == i || findTroop(transport) == nullptr || isTransportIdle(transport)) continue;
    int escorts = 0;
    const int count = m_world.getTroopCount(m_country);
    for (int j = 0; j < count; ++j) {
      // The troop itself is left out, so an old task of its own on this transport does not fill a
      // place.
      if (j == i || !isAlive(j)) continue;
      const KRVCTroop& o = troop(j);
      if (o.aiTask.kind != KRVCAiTaskEscortTransport || o.aiTask.targetA != transport) continue;
      const int d = m_tables.getDomain(o.m_weapon);
      const bool oAir = d == KRVCDomainHighAir || d == KRVCDomainLowAir;
      // An aircraft counts high and low air escorts together; any other troop counts those of its
      // own domain. One aircraft thus closes a transport to further aircraft, but not to ships.
      if (air ? oAir : d == domainOf(i)) ++escorts;
    }
    if (escorts >= (air ? kEscortableLimitAir : kEscortableLimitSea)) continue;
    // The result is not looked at: the first transport with a free place ends the decision, even
    // if no hex near its goal can be reached.
    escortTransport(i, transport);
    return true;
  }
  return false;
}
