/*
 * Works out orders for one country's troops at the current clock value. think() picks a hostile
 * country, gauges danger at the headquarters, then passes a slice of the troops to thinkTroop,
 * which tries a fixed ladder of actions until one succeeds. The tries of a decision share one
 * movement search, flooded only when first read and flooded again when a read needs it exact
 * farther out; costs around buildings may instead come from distances kept between decisions. What
 * a troop is busy with is stored as a kind and three numbers on the troop itself, and the queries
 * at the end scan those. An abort travels as an exception that think() turns into a return code.
 */
#include "ai/think/think_proc.h"

#include <algorithm>

#include "ai/think/kept_building_distances.h"
#include "ai/think/search_prefetch.h"
#include "engine/clock/engine_ports.h"
#include "world/data/rule_set.h"
#include "world/model/game.h"
#include "world/model/hex_geometry.h"
#include "world/rules/combat_rules.h"
#include "world/search/flood_count.h"
#include "world/search/optimize_proc.h"
#include "world/search/visitors/building_target_scans.h"
#include "world/search/visitors/troop_presence_scans.h"
#include "world/search/visitors/visitor_support.h"

namespace {
// Stands for "no route" when target countries are compared. It is also the ceiling for real
// distances, so a distance of 65535 or more counts as unreachable too.
constexpr int kUnreachableHq = 65535;
// The kept building distances a decision's read may flood at most.
constexpr int kNewMapsPerRead = 1;
constexpr int kGroundDomainMask = 1 << 2;
}  // namespace

// The tests run upward, so each line covers only the classes above the previous bound: class 18
// gives 30, class 19 gives 25, class 40 gives 10. thinkTroop passes the result to tryResupply.
int getFuelThreshold(int unitClass) {
  if (unitClass == 0) return 50;
  if (unitClass <= 10) return 25;
  if (unitClass <= 18) return 30;
  if (unitClass <= 35) return 25;
  if (unitClass == 36) return 30;
  if (unitClass <= 39) return 20;
  if (unitClass <= 46) return 10;
  if (unitClass <= 52) return 25;
  if (unitClass == 53) return 30;
  if (unitClass == 54) return 25;
  if (unitClass == 55) return 15;
  return 25;
}

namespace {

// The distance from (col, row) to the farthest hex of the map.
int farthestOnMap(const KRVCMapSize& size, int col, int row) {
  // Away from the centre every inner hex has a farther neighbour, so the farthest hex is on the edge.
  const KRVCPoint centre(col, row);
  int farthest = 0;
  for (int c = 0; c < size.width; ++c) {
    farthest = std::max({farthest, getHexDistance(centre, KRVCPoint(c, 0)), getHexDistance(centre, KRVCPoint(c, size.height - 1))});
  }
  for (int r = 0; r < size.height; ++r) {
    farthest = std::max({farthest, getHexDistance(centre, KRVCPoint(0, r)), getHexDistance(centre, KRVCPoint(size.width - 1, r))});
  }
  return farthest;
}

}  // namespace

// Rings beyond the farthest hex hold nothing, so they are cut off: a radius of 100 around a hex
// whose farthest hex is 30 away becomes 30. A radius that already fits is returned unchanged.
int cutRadiusToMap(const KRVCMapSize& size, int col, int row, int radius) {
  return std::min(radius, farthestOnMap(size, col, row));
}

// The game object must exist before this runs, as its address is dereferenced here. The abort flag
// may be null; otherwise it stays the caller's and must outlive this object.
KRVCThinkProc::KRVCThinkProc(int country, const std::atomic<bool>* abortFlag)
    : m_world(*getGame()), m_tables(m_world.getTables()), m_country(country), m_abortFlag(abortFlag) {
  const KRVCCountry& c = m_world.getCountry(country);
  // Levels above 2 are treated as 2.
  m_aiLevel = std::min<int>(c.m_aiLevel, 2);
  m_localHuman = m_world.isCommandedHere(country);
}

KRVCThinkProc::~KRVCThinkProc() = default;

// Gives the first of ten consecutive slots out of a hundred. Country 2 at clock 1 gets (0 + 2) *
// 10 = 20, at clock 2 it gets 30, and after ten steps every slot has had its turn. Countries whose
// numbers differ by less than ten work on different slots at the same clock.
int KRVCThinkProc::windowStart(int clock, int country) {
  // The clock is taken unsigned, so minute 0 gives (2^32 - 1) mod 10 = 5.
  const std::uint32_t before = static_cast<std::uint32_t>(clock) - 1u;
  return static_cast<int>(((before % 10u) + static_cast<std::uint32_t>(country)) * 10u % 100u);
}

// Troops are matched by their index modulo 100, so a start of 20 selects 20 to 29, 120 to 129 and
// so on. The start is at most 90, so the ten slots never wrap past 99, and no index below the
// start can match, which is why the loop begins there.
std::vector<int> KRVCThinkProc::passTroops(const KRVCGame& world, int country) {
  std::vector<int> troops;
  const bool localHuman = world.isCommandedHere(country);
  const int start = windowStart(world.getGameStatus().m_clock, country);
  const int count = world.getTroopCount(country);
  for (int i = start; i < count; ++i) {
    const int slot = i % 100;
    if (slot < start || slot > start + 9) continue;
    const KRVCTroop& t = world.getTroop(country, i);
    if (t.m_inUse != 1 || t.getAliveState() != 1) continue;
    if (localHuman && isSteeredByPlayer(t)) continue;
    troops.push_back(i);
  }
  return troops;
}

// A player's mark on a command counts only while the command has a code; left behind on an empty
// command it does not keep the AI away. Manual control counts with or without a command.
bool KRVCThinkProc::isSteeredByPlayer(const KRVCTroop& t) {
  return t.hasFlag(KRVCTroop::ManualControl) || (t.m_command.code != 0 && (t.m_command.flags & KRVCTroopCommand::Player) != 0);
}

// Returns 0 after a full pass, or the code carried by the exception that ended it early.
int KRVCThinkProc::think() {
  // -1 means not yet known, so hasObjectiveBase scans the map again at most once in this pass.
  m_objectiveBase = -1;
  m_keptChecked = false;
  forgetPassTables();
  m_inPass = true;
  // The destructor ends the pass on every way out, including exceptions that the catch below does
  // not take. Otherwise m_inPass would stay set and later single decisions would reuse tables from
  // this pass.
  struct PassEnd {
    KRVCThinkProc& proc;
    ~PassEnd() {
      proc.m_inPass = false;
      proc.forgetPassTables();
    }
  } passEnd{*this};
  try {
    chooseTargetCountry();
    checkHqThreat();
    // Comes before the troop loop, so troops decided on in this same pass already carry their
    // pairing.
    if (m_world.getGameStatus().m_clock == 0) pairCarriedTroops();
    // The list is built once, before the first decision, and is not refreshed as decisions change
    // the world.
    for (int i : passTroops(m_world, m_country)) {
      if (!thinkTroop(i)) troop(i).clearActionState(7);
      // Polled after each troop, so a decision is not cut short here and at least one troop is
      // handled even when the flag was set beforehand.
      if (m_abortFlag != nullptr && m_abortFlag->load()) throw KRVCThinkProcActionExp{kAbortResult};
    }
  } catch (const KRVCThinkProcActionExp& abort) {
    // Orders already submitted in the pass stay submitted.
    m_search.reset();
    // With no search held and none due, a later read cannot flood for the troop whose decision was
    // interrupted.
    m_searchTroop = -1;
    return abort.code;
  }
  return 0;
}

// Goes from strict to loose: a random pick among countries near enough, then the best score from
// building and headquarters distances, then plain hex distance. Each later stage runs only if the
// earlier ones left no target, so a target is found whenever a hostile country is alive.
void KRVCThinkProc::chooseTargetCountry() {
  KRVCCountry& own = m_world.getCountry(m_country);
  const int clock = m_world.getGameStatus().m_clock;
  const int current = own.targetCountry;
  // A target is kept between multiples of 5 on the clock, unless it has died or become an ally.
  // The range test comes before the shift and the country lookup because the stored value may be
  // kNoTarget.
  if (clock != 0 && clock % 5 != 0 && current < KRVCGame::kCountries && !((own.m_alliance >> current) & 1) &&
      m_world.isCountryAlive(current)) {
    return;
  }
  std::vector<int> candidates;
  std::vector<int> distances;
  const KRVCPoint hq = hqPosition();
  for (int c = 0; c < KRVCGame::kCountries; ++c) {
    if (c == m_country || !m_world.isCountryAlive(c) || ((own.m_alliance >> c) & 1)) continue;
    const KRVCPoint other = m_world.getHqPosition(c);
    const int d = m_world.getHqDistance(m_country, 6, other.x, other.y);
    candidates.push_back(c);
    // A negative distance means no route and is raised to the ceiling, so that it cannot pass for
    // the nearest.
    distances.push_back(d < 0 ? kUnreachableHq : std::min(d, kUnreachableHq));
  }
  int target = -1;
  if (candidates.size() == 1) {
    target = candidates[0];
  } else {
    // The random draw moves the limit, so the short list varies from one choice to the next. With
    // r = 12 a country at distance 23 enters and one at 24 does not.
    const int r = m_world.getRandom(9, 15);
    std::vector<int> shortList;
    for (std::size_t k = 0; k < candidates.size(); ++k)
      if (distances[k] < r + 12) shortList.push_back(candidates[k]);
    if (!shortList.empty()) target = m_world.getRandomItem(shortList);
  }
  if (target < 0 && !candidates.empty()) {
    // Per owner the nearest of its buildings, as seen from the own headquarters.
    std::int32_t nearest[KRVCGame::kCountries] = {};
    for (const KRVCBuilding& b : m_world.getBuildings()) {
      if (b.m_owner == 0 || b.m_owner > KRVCGame::kCountries) continue;
      const int owner = b.m_owner - 1;
      const int d = m_world.getHqDistance(m_country, 6, b.m_col, b.m_row);
      // A stored 0 means that no building of this owner has been recorded yet, so the first one
      // found is taken whatever its distance.
      if (nearest[owner] == 0 || d < nearest[owner]) nearest[owner] = d;
    }
    std::int64_t best = 0;
    for (std::size_t k = 0; k < candidates.size(); ++k) {
      const std::uint32_t d = static_cast<std::uint32_t>(distances[k]);
      if (distances[k] >= kUnreachableHq) continue;
      const std::int32_t n = nearest[candidates[k]];
      const std::uint32_t twice = static_cast<std::uint32_t>(2 * n);
      // The headquarters distance counts for at most twice the distance of the nearest building.
      // With n = 20 and d = 30 the score is 50; with n = 10 and d = 50 it is 10 + 20 = 30, so the
      // country with the closer building wins although its headquarters is farther away.
      const std::int32_t score = n + static_cast<std::int32_t>(d <= twice ? d : twice);
      // The strict comparison keeps the earlier country when scores are equal.
      if (target < 0 || score < best) {
        target = candidates[k];
        best = score;
      }
    }
  }
  // Reached only when no candidate's headquarters has a usable route distance. Hex distance always
  // gives an answer, so one of them is still chosen.
  if (target < 0 && !candidates.empty()) {
    int bestDistance = 0;
    for (int c : candidates) {
      const int d = getHexDistance(hq, m_world.getHqPosition(c));
      if (target < 0 || d < bestDistance) {
        target = c;
        bestDistance = d;
      }
    }
  }
  own.targetCountry = static_cast<std::uint16_t>(target < 0 ? kNoTarget : target);
}

// The watched radius is a fifth of the distance to the nearest hostile headquarters, rounded up
// and at least 1: distance 23 gives (23 + 4) / 5 = 5. If no such headquarters is on the map, the
// starting 1000 gives 200. Both flags are cleared first, so they stay 0 when the own headquarters
// is off the map.
void KRVCThinkProc::checkHqThreat() {
  m_enemyNearHq = m_enemyInfantryAtHq = 0;
  const KRVCPoint hq = hqPosition();
  if (!m_world.isOnMap(hq.x, hq.y)) return;
  int d = 1000;
  for (int c = 0; c < KRVCGame::kCountries; ++c) {
    if (c == m_country || !m_world.isCountryAlive(c) || ((m_world.getCountry(c).m_alliance >> m_country) & 1)) continue;
    const KRVCPoint other = m_world.getHqPosition(c);
    if (m_world.isOnMap(other.x, other.y)) d = std::min(d, getHexDistance(hq, other));
  }
  const int radius = std::max(1, (d + 4) / 5);
  KRVCEnemyPresenceScan scan(m_country, kGroundDomainMask, false, true, true);
  scan.run(hq.x, hq.y, radius);
  m_enemyNearHq = scan.isFound() ? 1 : 0;
  const int ring = scan.getFirstInfantryRing();
  // Ring 0 is the headquarters hex and ring 1 its neighbours; infantry first met farther out sets
  // only the wider flag, if anything.
  m_enemyInfantryAtHq = ring == 0 || ring == 1 ? 1 : 0;
}

// Gives troops that are already aboard and their carriers tasks that point at each other. A
// carrier has room for one task, so with several passengers it ends up paired with the one of
// highest index.
void KRVCThinkProc::pairCarriedTroops() {
  const int count = m_world.getTroopCount(m_country);
  for (int i = 0; i < count; ++i) {
    if (!isAlive(i) || !troop(i).hasFlag(KRVCTroop::Carried)) continue;
    // m_carrier holds the index plus one.
    const int carrier = troop(i).m_carrier - 1;
    if (findTroop(carrier) == nullptr) continue;
    const int carrierDomain = domainOf(carrier);
    const bool infantry = unitClassOf(i) == KRVCClassInfantry;
    // Infantry in a ground or low air carrier gets the pair in which the carrier comes to fetch
    // it. Infantry in other carriers, and ground troops in any, get the pair that also records the
    // passenger's hex as the meeting place. Other passengers keep their task as it is.
    if (infantry && (carrierDomain == KRVCDomainGround || carrierDomain == KRVCDomainLowAir)) {
      setTask(i, KRVCAiTaskBoardWaitingCarrier, carrier, 10, 0);
      setTask(carrier, KRVCAiTaskFetchInfantry, i, 0, 0);
    } else if (infantry || domainOf(i) == KRVCDomainGround) {
      setTask(i, KRVCAiTaskBoardCarrier, carrier, 10, 0);
      setTask(carrier, KRVCAiTaskPickUpBoarder, i, troop(i).m_col, troop(i).m_row);
    }
  }
}

// Searches at once and marks the result exact over the whole map, so later reads take it without
// another check or flood.
void KRVCThinkProc::prepareSearch(int i) {
  m_keptChecked = false;
  m_search = makeSearch(i, false);
  m_searchTroop = -1;
  m_searchExactRings = kWholeMapRings;
  m_searchAtHexes.clear();
}

// Does nothing when a search is already held or no troop is waiting for one. A search made ahead
// is preferred; otherwise run floods now, reusing a spare search object if there is one.
void KRVCThinkProc::startDueSearch(
    const std::function<std::unique_ptr<KRVCOptimizeProc>(std::unique_ptr<KRVCOptimizeProc>)>& run) {
  if (m_search != nullptr || m_searchTroop < 0) return;
  if (m_prefetch != nullptr) m_search = m_prefetch->take(m_country, m_searchTroop);
  if (m_search == nullptr) m_search = run(m_prefetch != nullptr ? m_prefetch->spare() : nullptr);
  // Nothing is assumed about how far the new search is exact; the calling read checks that for the
  // area it needs.
  m_searchExactRings = 0;
  m_searchAtHexes.clear();
  // Cleared last, because the callers' run functions read m_searchTroop to know which troop to
  // flood for.
  m_searchTroop = -1;
}

// Returns the decision's search, exact at least as far as the given rings, or null if none is held
// or due. The pointer must not be kept across another read, since that read may flood again and
// replace the object.
KRVCOptimizeProc* KRVCThinkProc::decisionSearchWithin(int rings) {
  startDueSearch([&](std::unique_ptr<KRVCOptimizeProc> spare) {
    return runTroopSearchWithin(m_world, m_country, m_searchTroop, rings, std::move(spare));
  });
  if (m_search == nullptr) return nullptr;
  // Remembers the widest read of the decision, which thinkTroop reports to the prefetch at the
  // end.
  m_searchReadRings = std::max(m_searchReadRings, rings);
  if (rings > m_searchExactRings) {
    if (!isExactWithin(m_world, *m_search, rings)) {
      // Flooded again as far as the rings need: bounded where that is exact there.
      const int troopIndex = m_search->m_noTroop;
      const KRVCFloodSiteScope site(KRVCFloodSite::DecisionAgainWithin);
      // The old search is handed over for reuse, so the troop index had to be copied out of it
      // beforehand.
      m_search = runTroopSearchWithin(m_world, m_country, troopIndex, rings, std::move(m_search));
      // A flood that turned out exact everywhere is recorded as such, which spares all later
      // checks. Otherwise only the rings asked for are vouched for.
      if (isExactWithin(m_world, *m_search, kWholeMapRings)) rings = kWholeMapRings;
      m_searchAtHexes.clear();
    }
    m_searchExactRings = rings;
  }
  return m_search.get();
}

// Like decisionSearchWithin, but promises final costs only at the listed hexes, which lets a flood
// stop early when those are few. The same limit on keeping the pointer applies.
KRVCOptimizeProc* KRVCThinkProc::decisionSearchAt(const std::vector<KRVCPoint>& hexes, int rings) {
  startDueSearch([&](std::unique_ptr<KRVCOptimizeProc> spare) {
    return runTroopSearchAt(m_world, m_country, m_searchTroop, hexes, std::move(spare));
  });
  if (m_search == nullptr) return nullptr;
  m_searchReadRings = std::max(m_searchReadRings, rings);
  if (m_searchExactRings >= kWholeMapRings) return m_search.get();
  // Hexes pile up over the decision. If A and B were read before and C now needs a new flood, that
  // flood covers all three; made for C alone it could leave unfinished costs at A and B, which are
  // still in use.
  m_searchAtHexes.insert(m_searchAtHexes.end(), hexes.begin(), hexes.end());
  for (const KRVCPoint& hex : hexes) {
    if (isExactAt(m_world, *m_search, hex.x, hex.y)) continue;
    // Flooded again until every hex asked of this search so far is final.
    const int troopIndex = m_search->m_noTroop;
    const KRVCFloodSiteScope site(KRVCFloodSite::DecisionAgainAt);
    m_search = runTroopSearchAt(m_world, m_country, troopIndex, m_searchAtHexes, std::move(m_search));
    // A flood aimed at single hexes says nothing about whole rings, so the ring guarantee falls
    // back to 0 unless the entire map came out exact.
    m_searchExactRings = isExactWithin(m_world, *m_search, kWholeMapRings) ? kWholeMapRings : 0;
    // One flood is enough, as all the new hexes were added to the list before the loop.
    break;
  }
  return m_search.get();
}

// Feeds the scan from one source only: kept distances if every accepted hex can be read from them
// with certainty, otherwise the decision's search for all of them. Costs gathered before a failed
// read stay in kept but are not given to the scan.
void KRVCThinkProc::giveBuildingCosts(int i, KRVCBuildingCostScan& scan, int rings, KRVCKeptDecisionReads& kept) {
  const std::vector<KRVCPoint> accepted = scan.acceptedHexesAroundTroop();
  if (mayReadKeptDistances()) {
    KRVCKeptBuildingDistances& distances = keptDistances();
    bool sure = true;
    // Counts hexes without a kept map. The first is flooded and read; at the second the counter
    // already stands at 1 and the loop gives up.
    int newMaps = 0;
    for (const KRVCPoint& hex : accepted) {
      // A decision floods few new maps: at first, before the maps of a side's buildings are kept,
      // a try that would flood many of them floods once from the troop instead.
      if (!distances.isKept(m_world, m_country, i, hex) && newMaps++ == kNewMapsPerRead) {
        sure = false;
        break;
      }
      const KRVCKeptRead read = distances.costTo(m_world, m_country, i, hex);
      if (!read.sure) {
        sure = false;
        break;
      }
      kept.add(hex, read.cost);
    }
    if (sure) {
      // The scan gets the address of kept, so the caller must keep it alive while the scan reads
      // costs.
      scan.setCostReads(&kept);
      return;
    }
  }
  scan.setSearch(decisionSearchAt(accepted, rings));
}

// The caller supplies the cost to the building itself, from which the kept distances judge the
// hexes around it. An unknown building number leaves the hex list empty, and the scan then gets
// the search with no hex asked of it.
void KRVCThinkProc::giveReachAround(int i, int b, int costToBuilding, int radius, KRVCTroopRangeScan& scan,
                                    KRVCKeptDecisionReads& kept) {
  const KRVCBuilding* around = building(b);
  const std::vector<KRVCPoint> read = around != nullptr ? hexesWithin(around->m_col, around->m_row, radius) : std::vector<KRVCPoint>{};
  if (around != nullptr && mayReadKeptDistances() &&
      readKeptReachNear(i, KRVCPoint(around->m_col, around->m_row), costToBuilding, read, kept)) {
    scan.setCostReads(&kept);
    return;
  }
  scan.setSearch(decisionSearchAt(read, kWholeMapRings));
}

// Stops at the first hex that is not certain. On false, kept may hold part of the hexes and must
// not be used as an answer for the area.
bool KRVCThinkProc::readKeptReachNear(int i, KRVCPoint centre, int costToCentre, const std::vector<KRVCPoint>& hexes,
                                      KRVCKeptDecisionReads& kept) {
  KRVCKeptBuildingDistances& distances = keptDistances();
  for (const KRVCPoint& hex : hexes) {
    const KRVCKeptRead reach = distances.reachesNear(m_world, m_country, i, centre, costToCentre, hex);
    if (!reach.sure) return false;
    kept.add(hex, reach.cost);
  }
  return true;
}

// Reads only the hexes at exactly the given distance from the centre; ring 0 is the centre alone.
// newMaps belongs to the caller, so one allowance of new floods can be spread over several
// centres.
bool KRVCThinkProc::readKeptReachRing(int i, KRVCPoint centre, int ring, int& newMaps, KRVCKeptDecisionReads& kept) {
  if (!m_world.isOnMap(centre.x, centre.y)) return false;
  KRVCKeptBuildingDistances& distances = keptDistances();
  if (!distances.isKept(m_world, m_country, i, centre) && newMaps++ == kNewMapsPerRead) return false;
  const KRVCKeptRead toCentre = distances.costTo(m_world, m_country, i, centre);
  // A negative cost means the centre cannot be reached, so no cost can be carried on from it to
  // the ring.
  if (!toCentre.sure || toCentre.cost < 0) return false;
  std::vector<KRVCPoint> hexes = hexesWithin(centre.x, centre.y, ring);
  std::erase_if(hexes, [&](const KRVCPoint& hex) { return getHexDistance(centre, hex) < ring; });
  return readKeptReachNear(i, centre, toCentre.cost, hexes, kept);
}

bool KRVCThinkProc::mayReadKeptDistances() const {
  // Once the decision holds its whole flood, reading it costs nothing more.
  return hasDecisionSearch() && !(m_search != nullptr && m_searchExactRings >= kWholeMapRings);
}

// The distances belong to the thread, not to this object, so they must be compared with the
// current world before use. That happens once per pass, or once per decision outside a pass.
KRVCKeptBuildingDistances& KRVCThinkProc::keptDistances() {
  KRVCKeptBuildingDistances& distances = KRVCKeptBuildingDistances::ofThisThread();
  if (!m_keptChecked) distances.check(m_world);
  m_keptChecked = true;
  return distances;
}

// Walks a square box and drops its corners and whatever lies off the map: radius 1 tests 9
// positions and keeps 7 away from the edges. The order is row by row, and a negative radius gives
// an empty list.
std::vector<KRVCPoint> KRVCThinkProc::hexesWithin(int col, int row, int radius) const {
  std::vector<KRVCPoint> hexes;
  const KRVCPoint centre(col, row);
  for (int r = row - radius; r <= row + radius; ++r) {
    for (int c = col - radius; c <= col + radius; ++c) {
      if (m_world.isOnMap(c, r) && getHexDistance(centre, KRVCPoint(c, r)) <= radius) hexes.emplace_back(c, r);
    }
  }
  return hexes;
}

// Takes the largest range against any kind of target that some weapon in the tables can be, so the
// result holds whoever the opponent is. It is never below 0.
int KRVCThinkProc::farthestFiringRange(int i) {
  if (m_targetKinds.empty()) {
    for (int w = 0; w < m_tables.getWeaponCount(); ++w) m_targetKinds.push_back(m_tables.getTargetKind(w));
    // Many weapons share a kind, and unique drops only adjacent repeats, hence the sort. The short
    // list is then kept for the life of this object.
    std::sort(m_targetKinds.begin(), m_targetKinds.end());
    m_targetKinds.erase(std::unique(m_targetKinds.begin(), m_targetKinds.end()), m_targetKinds.end());
  }
  // The attack scan asks the combat rules, the try the troop's record: the larger of the two.
  const KRVCCombatRules& combat = m_world.getCombatRules();
  int farthest = 0;
  for (int kind : m_targetKinds) {
    farthest = std::max({farthest, troop(i).getMaxRangeAgainst(kind), combat.getMaxRangeAgainst(m_country, i, kind)});
  }
  return farthest;
}

// The troop being decided on gets the shared search, flooded now if still due. For another troop a
// new search is made and owned by the caller's pointer, so the reference lasts only as long as
// that.
const KRVCOptimizeProc& KRVCThinkProc::ownSearch(int i, std::unique_ptr<KRVCOptimizeProc>& made) {
  if (m_searchTroop == i || (m_search != nullptr && m_search->m_noTroop == i)) return *decisionSearch();
  made = makeSearch(i, false);
  return *made;
}

// The order of the tries is their priority: merging, replenishing, resupply, making way, reacting
// to an event, and last the general strategy. The first that returns true ends the ladder.
bool KRVCThinkProc::thinkTroop(int i) {
  // Outside a pass the world may have changed since the last decision, so the kept distances must
  // be checked again.
  if (!m_inPass) m_keptChecked = false;
  m_search.reset();
  // Only notes that a search is due. A decision settled without movement costs never pays for a
  // flood.
  m_searchTroop = i;
  m_searchReadRings = -1;
  if (m_prefetch != nullptr) m_prefetch->reach(m_country, i);
  const int k = unitClassOf(i);
  bool done = false;
  // Merging is tried only for weapons with several units per troop, and only when the troop is
  // down to 5 fine units or fewer.
  if (m_world.isRuleOn(KRVCRuleMerging) && m_tables.getUnitsPerTroop(weaponOf(i)) > 1 && troop(i).getFineUnits() <= 5) {
    done = tryMerge(i);
  }
  if (!done) done = tryReplenish(i, 4);
  if (!done) done = tryResupply(i, getFuelThreshold(k), 0);
  if (!done) done = tryMakeWay(i);
  if (!done) done = tryAnswerEvent(i);
  if (!done) done = runStrategy(i);
  if (!done) troop(i).clearActionState(7);
  if (m_prefetch != nullptr) {
    // Must be worked out before the search is handed back for reuse below, since a null m_search
    // is what shows that the decision read none.
    const int readRings = m_search != nullptr ? m_searchReadRings : KRVCSearchHistory::kNotSearched;
    m_prefetch->finishDecision(m_country, i, weaponOf(i), readRings);
    m_prefetch->recycle(std::move(m_search));
  }
  m_search.reset();
  m_searchTroop = -1;
  if (!m_inPass) forgetPassTables();
  return done;
}

// Tells whether a stored task may go on: the troop must still have a command, the task must be of
// the asked kind, and its target must still make sense. What targetA, targetB and extra mean
// depends on the kind.
bool KRVCThinkProc::isTaskValid(int i, int kind) {
  const KRVCTroop& t = troop(i);
  if (t.m_command.code == 0 || t.aiTask.kind != kind) return false;
  const int a = t.aiTask.targetA;
  auto troopAlive = [&](int index) { return isAlive(index); };
  // Here targetA is a list code and targetB an index in that list. Both are checked before the
  // lookup, and the task also ends when the own country can no longer see the target.
  auto targetTroopValid = [&]() {
    const int list = a;
    const int index = t.aiTask.targetB;
    if (!KRVCGame::isValidListCode(list) || index >= m_world.getTroopCount(list)) return false;
    const KRVCTroop& target = m_world.getTroop(list, index);
    return target.m_inUse == 1 && target.getAliveState() == 1 && m_world.isTroopVisibleTo(m_country, list, index);
  };
  // Target 0 means the task is tied to no building and stays valid; otherwise the building must
  // still be the country's own.
  auto ownOrNone = [&]() {
    if (a == 0) return true;
    const KRVCBuilding* b = building(a);
    return b != nullptr && b->m_owner == m_country + 1;
  };
  switch (kind) {
    case KRVCAiTaskAdvance:
    case KRVCAiTaskAttackFromPlace:
    case KRVCAiTaskPackUp:
    case KRVCAiTaskResupply:
    case KRVCAiTaskGarrison:
    case KRVCAiTaskMeetCarrier:
    case KRVCAiTaskMakeWay:
    case KRVCAiTaskPatrolPort:
    case KRVCAiTaskGuardHq:
      return true;
    case KRVCAiTaskAttackChance:
    case KRVCAiTaskDefendHq:
      return targetTroopValid();
    case KRVCAiTaskCapture: {
      const KRVCBuilding* b = building(a);
      if (b == nullptr) return false;
      // Taking the building does not end the capture at once when the occupation rule is on. With
      // a full value of 20, it goes on at 12 and ends at 20.
      if (b->m_owner == m_country + 1) {
        return m_world.isRuleOn(KRVCRuleOccupationStrength) && b->m_occupation < m_tables.getLandOccupation(b->m_land);
      }
      return isBuildingNeutralOrForeign(a);
    }
    case KRVCAiTaskDeploy:
    case KRVCAiTaskReplenish:
    case KRVCAiTaskGuardObjective:
    case KRVCAiTaskDefendBase:
      return ownOrNone();
    case KRVCAiTaskSupplyTroops: {
      if (!troopAlive(a)) return false;
      const KRVCTroop& s = troop(a);
      // targetB packs two limits, fuel in the low byte and ammunition above it: 12825 is 50 * 256
      // + 25, so the task holds while fuel is at most 25 percent and ammunition at most 50. It
      // lapses as soon as either rises above its limit.
      return s.getFuelPercent() <= (t.aiTask.targetB & 0xFF) && s.getAmmoPercent() <= (t.aiTask.targetB >> 8);
    }
    case KRVCAiTaskDestroyBuilding: {
      const KRVCBuilding* b = building(a);
      return b != nullptr && isBuildingNeutralOrForeign(a) && b->m_durability > 0 && !m_world.isOccupyTargeted(m_country, a);
    }
    // The two sides of this pair end on different signs: the fetching carrier when its passenger
    // is aboard, the waiting passenger when the carrier has anything aboard.
    case KRVCAiTaskFetchInfantry:
      return troopAlive(a) && !troop(a).hasFlag(KRVCTroop::Carried);
    case KRVCAiTaskBoardWaitingCarrier:
      return troopAlive(a) && !troop(a).hasFlag(KRVCTroop::Carrying);
    case KRVCAiTaskBoardCarrier:
      return troopAlive(a) && troop(a).canCarry(m_tables.getCarryClass(weaponOf(i)), m_country);
    // targetB and extra are the column and row of the meeting hex, as pairCarriedTroops stores
    // them.
    case KRVCAiTaskPickUpBoarder:
      return troopAlive(a) && m_tables.canTransportLoadAt(weaponOf(i), t.aiTask.targetB, t.aiTask.extra, m_country);
    // Here targetA and targetB are a hex, not a troop. A hex without a building will do; one with
    // a building must allow this transport to load there.
    case KRVCAiTaskUnloadCargo:
      return m_world.isOnMap(a, t.aiTask.targetB) &&
             (m_world.getOccupancy(a, t.aiTask.targetB).m_building == 0 ||
              m_tables.canTransportLoadAt(weaponOf(i), a, t.aiTask.targetB, m_country));
    case KRVCAiTaskDeployRadar: {
      const KRVCBuilding* b = building(a);
      return b != nullptr && (b->m_owner == 0 || isBuildingFriendly(a));
    }
    case KRVCAiTaskRepairBuilding: {
      const KRVCBuilding* b = building(a);
      return b != nullptr && b->m_durability < m_tables.getLandDurability(b->m_land) && (b->m_owner == 0 || isBuildingFriendly(a));
    }
    case KRVCAiTaskEscortTransport:
    case KRVCAiTaskEscortInfantry:
    case KRVCAiTaskMerge:
      return troopAlive(a);
    case KRVCAiTaskWatchBuilding:
    case KRVCAiTaskScoutBuilding:
      return building(a) != nullptr && isBuildingNeutralOrForeign(a);
    default:
      return false;
  }
}

// Overwrites the whole task. The fields are 16 bits wide and unsigned, so a value of -1 would be
// stored as 65535.
void KRVCThinkProc::setTask(int i, int kind, int targetA, int targetB, int extra) {
  KRVCAiTask& task = troop(i).aiTask;
  task.kind = static_cast<std::uint16_t>(kind);
  task.targetA = static_cast<std::uint16_t>(targetA);
  task.targetB = static_cast<std::uint16_t>(targetB);
  task.extra = static_cast<std::uint16_t>(extra);
}

// ---- world access -------------------------------------------------------------------------------

KRVCTroop& KRVCThinkProc::troop(int i) { return m_world.getTroop(m_country, i); }

const KRVCTroop* KRVCThinkProc::findTroop(int i) const { return m_world.findLiveTroop(m_country, i); }

int KRVCThinkProc::weaponOf(int i) { return troop(i).m_weapon; }
int KRVCThinkProc::unitClassOf(int i) { return m_tables.getUnitClass(weaponOf(i)); }
int KRVCThinkProc::domainOf(int i) { return m_tables.getDomain(weaponOf(i)); }

bool KRVCThinkProc::isAlive(int i) const {
  const KRVCTroop* t = findTroop(i);
  return t != nullptr && t->m_inUse == 1 && t->getAliveState() == 1;
}

bool KRVCThinkProc::hasOrder(int i) { return troop(i).m_command.code != 0; }

// The last of the command's points is the final goal. (0, 0) stands for none, so the map's corner
// hex cannot be told apart from no goal.
bool KRVCThinkProc::hasMovementGoal(int i) {
  const KRVCPoint& goal = troop(i).m_command.points[KRVCTroopCommand::kPointCount - 1];
  return goal.x != 0 || goal.y != 0;
}

bool KRVCThinkProc::isAtOrderTarget(int i) {
  const KRVCTroop& t = troop(i);
  return t.m_col == t.m_command.targetCol && t.m_row == t.m_command.targetRow;
}

void KRVCThinkProc::issue(int i, int col, int row, int code, int argument1, int argument2) {
  m_world.issueTroopCommand(m_country, i, col, row, code, 0, argument1, argument2, true, nullptr);
}

bool KRVCThinkProc::canCommand(int i) { return m_world.canCommandTroop(m_country, i); }

int KRVCThinkProc::targetCountry() const { return m_world.getCountry(m_country).targetCountry; }

KRVCPoint KRVCThinkProc::hqPosition() const { return m_world.getHqPosition(m_country); }

// Building numbers start at 1 and 0 means none, so building 1 is element 0. Numbers out of range
// give null, which callers must test.
const KRVCBuilding* KRVCThinkProc::building(int number) const {
  const std::vector<KRVCBuilding>& buildings = m_world.getBuildings();
  if (number < 1 || number > static_cast<int>(buildings.size())) return nullptr;
  return &buildings[static_cast<std::size_t>(number - 1)];
}

bool KRVCThinkProc::isBuildingFriendly(int number) const {
  const KRVCBuilding* b = building(number);
  return b != nullptr && b->m_owner != 0 && ((m_world.getCountry(m_country).m_alliance >> (b->m_owner - 1)) & 1);
}

// False for a number without a building, as isBuildingFriendly is too, so neither answer can be
// taken as the opposite of the other.
bool KRVCThinkProc::isBuildingNeutralOrForeign(int number) const {
  const KRVCBuilding* b = building(number);
  return b != nullptr && (b->m_owner == 0 || !isBuildingFriendly(number));
}

// Reads the alliance from the other country's mask, like checkHqThreat, while chooseTargetCountry
// reads the own country's. The two views agree as long as alliances are mutual.
bool KRVCThinkProc::isEnemyCountry(int other) const {
  return other != m_country && m_world.isCountryAlive(other) && !((m_world.getCountry(other).m_alliance >> m_country) & 1);
}

// Bits follow building owner numbers, which are the country plus one: enemies 0 and 2 give 2 + 8 =
// 10. Bit 0, for neutral, is never set.
int KRVCThinkProc::enemyOwnerMask() const {
  int mask = 0;
  for (int c = 0; c < KRVCGame::kCountries; ++c)
    if (isEnemyCountry(c)) mask |= 1 << (c + 1);
  return mask;
}

std::unique_ptr<KRVCOptimizeProc> KRVCThinkProc::makeSearch(int i, bool troopAware) {
  return runTroopSearch(m_world, m_country, i, troopAware);
}

int KRVCThinkProc::ringsOnMap(int col, int row, int radius) const {
  const KRVCMapSize size = m_world.getMapSize();
  // A hex off the map has no place in the table, so its distance is worked out afresh.
  if (!m_world.isOnMap(col, row)) return cutRadiusToMap(size, col, row, radius);
  // A pass cuts radii around the same few hexes again and again: each hex's farthest distance is
  // worked out once.
  if (size.width != m_farthestSize.width || size.height != m_farthestSize.height) {
    m_farthestSize = size;
    // A new map size changes both the table's length and the position of each hex, so all entries
    // go back to -1, meaning not worked out.
    m_farthest.assign(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height), -1);
  }
  // Rows lie one after another: on a map 40 wide, column 5 of row 3 is entry 125.
  int& farthest = m_farthest[static_cast<std::size_t>(row) * static_cast<std::size_t>(size.width) + static_cast<std::size_t>(col)];
  if (farthest < 0) farthest = farthestOnMap(size, col, row);
  return std::min(radius, farthest);
}

int KRVCThinkProc::scanRadius(int i, int radius) {
  if (!hasDecisionSearch()) return radius;
  const KRVCTroop& t = troop(i);
  return ringsOnMap(t.m_col, t.m_row, radius);
}

// Uses one random draw per item, even when an item stays where it is, so the length of the list
// decides how far the game's random sequence moves on.
void KRVCThinkProc::shuffle(std::vector<int>& items) {
  const int n = static_cast<int>(items.size());
  for (int k = 0; k < n; ++k) {
    const int d = m_world.getRandom(0, n - 1);
    if (d != k) std::swap(items[static_cast<std::size_t>(k)], items[static_cast<std::size_t>(d)]);
  }
}

bool KRVCThinkProc::isAircraft(int i) {
  const int d = domainOf(i);
  return d == KRVCDomainHighAir || d == KRVCDomainLowAir;
}

// True if one of the country's own buildings stands on a hex with a victory condition label. The
// answer is remembered as 0 or 1 until think() sets it back to -1.
bool KRVCThinkProc::hasObjectiveBase() {
  if (m_objectiveBase < 0) {
    // Set before the loops because they run only while the value is 0; finding a base turns it to
    // 1 and stops both.
    m_objectiveBase = 0;
    const KRVCMapSize size = m_world.getMapSize();
    for (int row = 0; row < size.height && m_objectiveBase == 0; ++row) {
      for (int col = 0; col < size.width && m_objectiveBase == 0; ++col) {
        const KRVCBuilding* b = getBuildingAt(m_world, col, row);
        const int label = m_world.getLabelAt(col, row);
        // Label numbers start at 1, so the range test also guards the label - 1 lookup below.
        if (b == nullptr || b->m_owner != m_country + 1 || label < 1 || label > KRVCGame::kLabelSlots) continue;
        if (m_world.getLabel(label - 1).m_kind == KRVCMapLabel::VictoryCondition) m_objectiveBase = 1;
      }
    }
  }
  return m_objectiveBase == 1;
}

// Builds a list on first request and returns the same one until forgetPassTables. Neither list
// checks whether a troop is alive, and the cargo list goes by weapon alone without looking at
// m_inUse, so callers must check that themselves.
const std::vector<int>& KRVCThinkProc::sideTroopsWith(SideTroops kind) {
  const std::size_t k = static_cast<std::size_t>(kind);
  std::vector<int>& troops = m_sideTroops[k];
  if (m_sideTroopsKnown[k]) return troops;
  m_sideTroopsKnown[k] = true;
  troops.clear();
  const int count = m_world.getTroopCount(m_country);
  for (int j = 0; j < count; ++j) {
    const KRVCTroop& t = m_world.getTroop(m_country, j);
    bool listed = false;
    if (kind == SideTroops::HighAir) {
      listed = t.m_inUse == 1 && m_tables.getDomain(t.m_weapon) == KRVCDomainHighAir;
    } else {
      for (int s = 0; s < KRVCTroop::kCargoSlots && !listed; ++s) listed = m_tables.getCargoSlotMask(t.m_weapon, s) != 0;
    }
    if (listed) troops.push_back(j);
  }
  return troops;
}

// Only the marks are cleared; the lists keep their memory and are refilled on the next request.
void KRVCThinkProc::forgetPassTables() {
  for (bool& known : m_sideTroopsKnown) known = false;
}

bool KRVCThinkProc::hasBuildingNextTo(int col, int row) const {
  if (m_world.isOnMap(col, row) && getBuildingNumberAt(m_world, col, row) != 0) return true;
  for (int d = 0; d < kHexDirections; ++d) {
    KRVCPoint n;
    m_world.getNeighbourHex(n, col, row, d);
    // A negative column means there is no neighbour in this direction.
    if (n.x >= 0 && getBuildingNumberAt(m_world, n.x, n.y) != 0) return true;
  }
  return false;
}

// ---- task queries -------------------------------------------------------------------------------
// Each loop asks whether a troop lives only after its task matched: most troops' tasks do not.

bool KRVCThinkProc::hasTaskOn(int kind, int target, int except) const { return firstWithTask(kind, target, except) != 0; }

// A field other than 0 or 1 compares targetB. An except of -1 leaves no troop out.
bool KRVCThinkProc::hasTaskOnWhere(int kind, int target, int except, int field, int value) const {
  // field 0 unit class, 1 move type, 2 detection layer (the task's targetB).
  const int count = m_world.getTroopCount(m_country);
  for (int j = 0; j < count; ++j) {
    if (j == except) continue;
    const KRVCTroop& t = m_world.getTroop(m_country, j);
    if (t.aiTask.kind != kind || t.aiTask.targetA != target || !isAlive(j)) continue;
    const int w = t.m_weapon;
    const int mine = field == 0 ? m_tables.getUnitClass(w) : field == 1 ? m_tables.getMoveType(w) : t.aiTask.targetB;
    if (mine == value) return true;
  }
  return false;
}

// A negative attackGroup counts the matching troops of all groups.
int KRVCThinkProc::countTaskOn(int kind, int target, int except, int attackGroup) const {
  int n = 0;
  const int count = m_world.getTroopCount(m_country);
  for (int j = 0; j < count; ++j) {
    if (j == except) continue;
    const KRVCTroop& t = m_world.getTroop(m_country, j);
    if (t.aiTask.kind != kind || t.aiTask.targetA != target || !isAlive(j)) continue;
    if (attackGroup >= 0 && getAttackGroupOfClass(m_tables.getUnitClass(t.m_weapon)) != attackGroup) continue;
    ++n;
  }
  return n;
}

// Returns the troop's index plus one, so that 0 can mean none; callers must subtract one before
// using it as an index.
int KRVCThinkProc::firstWithTask(int kind, int target, int except) const {
  const int count = m_world.getTroopCount(m_country);
  for (int j = 0; j < count; ++j) {
    if (j == except) continue;
    const KRVCTroop& t = m_world.getTroop(m_country, j);
    if (t.aiTask.kind == kind && t.aiTask.targetA == target && isAlive(j)) return j + 1;
  }
  return 0;
}

// Same result form, searched from the end. If troops 2, 5 and 9 match, firstWithTask gives 3 and
// this gives 10, or 6 when troop 9 is excepted.
int KRVCThinkProc::lastWithTask(int kind, int target, int except) const {
  for (int j = m_world.getTroopCount(m_country) - 1; j >= 0; --j) {
    if (j == except) continue;
    const KRVCTroop& t = m_world.getTroop(m_country, j);
    if (t.aiTask.kind == kind && t.aiTask.targetA == target && isAlive(j)) return j + 1;
  }
  return 0;
}
