/*
 * Enters one troop's order by driving a range search and painting flag bits onto the world's
 * hexes. beginTroopCommand creates the search and lends the world a raw pointer to it.
 * addRouteStep traces a path from the latest search result, moves the search's start to the new
 * route end and searches again with the fuel that is left. The hex marks are state as well as
 * display: refreshTroopCommand and isInMoveRange read them back. A search must have run before a
 * step is added or a range is marked, and when an entry ends the world's pointer is cleared before
 * the search is freed.
 */
#include "engine/orders/order_entry.h"

#include <algorithm>

#include "world/model/game.h"
#include "world/rules/target_scans.h"
#include "world/search/optimize_proc.h"

namespace {

constexpr int kReachMarks = KRVCOrderEntry::MarkReach | KRVCOrderEntry::MarkReachFast;
// 0x2000 + 0x0400 + 0x0002 + 0x0001, that is MarkLateNormal, MarkLateFast, MarkReachFast and
// MarkReach; one of the four is enough for isInMoveRange.
constexpr int kMoveRangeMarks = 0x2403;
constexpr int kRuleStorage = 6;
constexpr int kRuleClockWhileCommanding = 36;
constexpr int kStepPause = 20;  // milliseconds between two shown steps of the route preview

}  // namespace

KRVCOrderEntry::KRVCOrderEntry(KRVCGame& world, KRVCOrderEntryView& view) : m_world(world), m_view(view) {}

// The world holds a plain pointer to the search, so it is withdrawn here before the unique_ptr
// member frees the object.
KRVCOrderEntry::~KRVCOrderEntry() {
  if (m_pSearch) m_world.setRouteSearch(nullptr);
}

// Gives (-1, -1) when the troop cannot be found, which is why callers test isOnMap before they
// mark the result.
KRVCPoint KRVCOrderEntry::troopHex() const {
  const KRVCTroop* t = m_world.findTroop(m_nList, m_nIndex);
  return t ? KRVCPoint{t->m_col, t->m_row} : KRVCPoint{-1, -1};
}

KRVCPoint KRVCOrderEntry::getRouteEnd() const {
  if (!m_steps.empty()) return {m_steps.back().col, m_steps.back().row};
  return troopHex();
}

std::vector<KRVCPoint> KRVCOrderEntry::getRoutePoints() const {
  std::vector<KRVCPoint> out;
  for (const KRVCRouteStep& s : m_steps) out.emplace_back(s.col, s.row);
  return out;
}

// A troop that is not live leaves the current entry untouched. Otherwise the old route is dropped
// before the first range search, since getRouteEnd and getRouteCostTo build on the stored steps.
void KRVCOrderEntry::beginTroopCommand(int list, int index) {
  const KRVCTroop* t = m_world.findLiveTroop(list, index);
  if (t == nullptr) return;
  m_world.setSaved(false);
  m_world.clearVictoryFlags();
  clearRoute();
  m_view.showPanelTroop(list, index);
  m_nList = list;
  m_nIndex = index;
  m_pSearch = std::make_unique<KRVCOptimizeProc>(list, index);
  m_pSearch->refreshWeapon();
  m_pSearch->m_bHighSpeed = m_world.isHighSpeedMove(list, index) ? 1 : 0;
  m_pSearch->m_nTargetCol = -1;
  m_pSearch->m_nTargetRow = -1;
  m_world.setRouteSearch(m_pSearch.get());
  // A troop with no move range gets a budget of 0 whatever fuel it carries, so the search below
  // runs with a step limit of 0.
  m_nFuelBudget = t->getMoveRange() != 0 ? t->m_fuel : 0;
  m_world.setHexMark(t->m_col, t->m_row, MarkStart | MarkRouteEnd);
  showMoveRange(0, 0, false);
  showQueuedRoute(list, index);
}

// Needs a finished search, whose step limit is the upper bound of the marked range. The minutes
// are capped at 60 so that the remainder cannot go negative: 45 travelled minutes leave 15, and 80
// leave 0.
void KRVCOrderEntry::markReach(int lastMinutes) {
  const bool fast = m_world.isHighSpeedMove(m_nList, m_nIndex);
  m_pSearch->markStepRange(0, m_pSearch->m_nStepLimit, fast ? MarkReachFast : MarkReach);
  m_pSearch->markRemainingMoves(60 - std::min(lastMinutes, 60));
  m_pSearch->clearBlockedTargetMarks();
}

// Searches again from the search's current start after a route of the given accumulated steps and
// minutes. With a budget of 30 and 12 steps used, the new limit is 18.
void KRVCOrderEntry::showMoveRange(int steps, int minutes, bool keepMarks) {
  if (!m_pSearch) return;
  const int remaining = m_nFuelBudget - steps;
  if (!keepMarks) m_world.clearHexMarkAll(kReachMarks);
  m_pSearch->m_nStepLimit = remaining;
  m_pSearch->searchRange();
  m_world.setRouteSearch(m_pSearch.get(), steps);
  // The result is still needed for tracing the next step, but marking and redrawing are left to
  // the caller, so refreshTroopCommand can replay several steps and mark the range once.
  if (keepMarks) return;
  markReach(minutes);
  m_view.refreshMap();
}

// Paints the order the troop already has, leg by leg. Each leg uses its own local search, so the
// search of the order being entered keeps its start and its results.
void KRVCOrderEntry::showQueuedRoute(int list, int index) {
  const KRVCTroop* t = m_world.findTroop(list, index);
  if (t == nullptr) return;
  const KRVCTroopCommand* pending = m_world.getCommandQueue().findPlayerCommand(list, index);
  // A player command still waiting in the queue takes precedence over the one stored in the troop.
  const KRVCTroopCommand& order = pending ? *pending : t->m_command;
  const bool fast = m_world.isHighSpeedMove(list, index);
  const int pathMark = fast ? MarkQueuedFast : MarkQueued;
  const int lastMark = fast ? MarkQueuedFastEnd : MarkQueuedEnd;
  KRVCPoint previous{t->m_col, t->m_row};
  for (const KRVCPoint& p : order.points) {
    // Stored points count from 1, and an x of 0 or less means an unused entry: (5, 9) stands for
    // hex (4, 8).
    if (p.x <= 0) continue;
    const KRVCPoint point{p.x - 1, p.y - 1};
    KRVCOptimizeProc leg(list, index);
    leg.m_nStartCol = previous.x;
    leg.m_nStartRow = previous.y;
    leg.m_nStepLimit = t->m_fuel;
    leg.m_nTargetCol = -1;
    leg.m_nTargetRow = -1;
    leg.searchRange();
    std::vector<KRVCPoint> path;
    if (m_world.isOnMap(point.x, point.y) && leg.tracePath(point.x, point.y, path)) {
      for (std::size_t i = 0; i < path.size(); ++i)
        m_world.setHexMark(path[i].x, path[i].y, i + 1 == path.size() ? lastMark : pathMark);
    }
    // The next leg starts at this point even when no path to it was found, so one untraceable leg
    // does not shift the ones after it.
    previous = point;
  }
  // For this code the two arguments are the target's hex itself, so the target troop lookup below
  // is skipped.
  if (order.code == 7) {
    if (m_world.isOnMap(order.argument1, order.argument2)) m_world.setHexMark(order.argument1, order.argument2, MarkPendingTarget);
    return;
  }
  int targetList = 0, targetIndex = 0;
  if (t->getCommandTargetTroop(targetList, targetIndex)) {
    if (const KRVCTroop* target = m_world.findLiveTroop(targetList, targetIndex))
      m_world.setHexMark(target->m_col, target->m_row, MarkPendingTarget);
  }
}

// The search starts at the route's end, so its own count covers just the new leg. With 12
// accumulated steps and 5 more to the hex the result is 17; without a search or off the map it is
// 0.
int KRVCOrderEntry::getRouteCostTo(int col, int row) const {
  if (!m_pSearch || !m_world.isOnMap(col, row)) return 0;
  const int steps = m_pSearch->getSteps(col, row);
  return m_steps.empty() ? steps : steps + m_steps.back().steps;
}

// Appends a leg to the hex, or changes nothing when the search has no path there. With markPath
// set, the hexes are marked but the range marks are left for the caller to draw.
void KRVCOrderEntry::addRouteStep(int col, int row, bool markPath) {
  if (!m_pSearch || !m_world.isOnMap(col, row)) return;
  std::vector<KRVCPoint> path;
  if (!m_pSearch->tracePath(col, row, path)) return;
  const std::size_t first = m_path.size();
  for (const KRVCPoint& p : path) {
    m_path.push_back(p);
    if (markPath) m_world.setHexMark(p.x, p.y, MarkPath);
  }
  KRVCRouteStep step;
  step.col = col;
  step.row = row;
  const int previousSteps = m_steps.empty() ? 0 : m_steps.back().steps;
  const int previousMinutes = m_steps.empty() ? 0 : m_steps.back().minutes;
  // The leg's steps and minutes must be read before the start moves and showMoveRange replaces the
  // search result they come from.
  step.steps = static_cast<std::int16_t>(m_pSearch->getSteps(col, row) + previousSteps);
  step.minutes = static_cast<std::int16_t>(m_pSearch->getTravelMinutes(col, row) + previousMinutes);
  step.firstPoint = static_cast<std::uint16_t>(first);
  m_steps.push_back(step);
  m_pSearch->m_nStartCol = col;
  m_pSearch->m_nStartRow = row;
  showMoveRange(step.steps, step.minutes, markPath);
}

// Undoes the last addRouteStep, including its effect on the search. With no steps left it just
// puts the end marker back on the troop's hex.
KRVCPoint KRVCOrderEntry::removeRouteStep() {
  const KRVCPoint own = troopHex();
  if (m_steps.empty()) {
    if (m_world.isOnMap(own.x, own.y)) m_world.setHexMark(own.x, own.y, MarkRouteEnd);
    m_view.refreshMap();
    return own;
  }
  const KRVCRouteStep last = m_steps.back();
  m_world.clearHexMark(last.col, last.row, MarkRouteEnd);
  // firstPoint is the path's length before the step was added: with 7 points and a firstPoint of
  // 4, points 4 to 6 go and 0 to 3 stay.
  for (std::size_t i = last.firstPoint; i < m_path.size(); ++i) m_world.clearHexMark(m_path[i].x, m_path[i].y, MarkPath);
  m_path.resize(std::min<std::size_t>(last.firstPoint, m_path.size()));
  if (m_world.isOnMap(own.x, own.y)) {
    // The step has not been popped yet, so a size of 1 means the route is about to become empty
    // and the troop's hex loses its path mark too.
    if (m_steps.size() == 1) m_world.clearHexMark(own.x, own.y, MarkPath);
    else m_world.setHexMark(own.x, own.y, MarkPath);
  }
  // The removed leg may have crossed earlier ones, and clearing it wiped the mark on the shared
  // hexes, so the remaining path is painted again.
  for (const KRVCPoint& p : m_path) m_world.setHexMark(p.x, p.y, MarkPath);
  m_steps.pop_back();
  const KRVCPoint end = getRouteEnd();
  const int steps = m_steps.empty() ? 0 : m_steps.back().steps;
  const int minutes = m_steps.empty() ? 0 : m_steps.back().minutes;
  if (m_world.isOnMap(end.x, end.y)) {
    if (!m_steps.empty()) m_world.setHexMark(end.x, end.y, MarkPath);
    m_world.setHexMark(end.x, end.y, MarkRouteEnd);
  }
  // The start has to go back to the new end before the search below, or the range would still
  // spread from the removed hex.
  if (m_pSearch) {
    m_pSearch->m_nStartCol = end.x;
    m_pSearch->m_nStartRow = end.y;
  }
  showMoveRange(steps, minutes, false);
  return end;
}

// Brings the entry in line with a world that may have changed since the last call. The list code
// is checked before the lookup because it is -1 until a troop has been chosen.
bool KRVCOrderEntry::refreshTroopCommand() {
  const int side = KRVCGame::countryOfList(m_nList);
  const KRVCTroop* t = KRVCGame::isValidListCode(m_nList) ? m_world.findTroop(m_nList, m_nIndex) : nullptr;
  if (t == nullptr || !m_world.isCountryAlive(side) || t->getAliveState() != 1) {
    m_world.clearHexMarkAll(0xFFFF);
    m_world.setRouteSearch(nullptr);
    m_pSearch.reset();
    return false;
  }
  if (!m_pSearch) return false;
  // The end marker on the troop's present hex means the route still ends where the troop stands,
  // so the range marks are kept and just the targets are renewed.
  if (m_world.getHexMark(t->m_col, t->m_row) & MarkRouteEnd) {
    m_world.clearHexMarkAll(MarkTarget);
    markCommandTargets(t->m_col, t->m_row);
    return true;
  }
  m_world.clearHexMarkAll(0xFFFF);
  m_pSearch->m_nStartCol = t->m_col;
  m_pSearch->m_nStartRow = t->m_row;
  // clearRoute empties m_steps, so the replay below works from a copy.
  const std::vector<KRVCRouteStep> copy = m_steps;
  clearRoute();
  // addRouteStep traces through the latest result, so a search from the troop's present hex has to
  // run before the first step is replayed.
  showMoveRange(0, 0, true);
  // The troop's hex is where its route starts: the map draws the troop at the route's end only.
  m_world.setHexMark(t->m_col, t->m_row, copy.empty() ? MarkStart : MarkStart | MarkPath);
  // Steps and minutes are worked out afresh from the new start. A step that can no longer be
  // reached is dropped, and the following one is tried from the end reached so far.
  for (const KRVCRouteStep& s : copy) addRouteStep(s.col, s.row, true);
  const KRVCPoint end = getRouteEnd();
  if (m_world.isOnMap(end.x, end.y)) m_world.setHexMark(end.x, end.y, MarkRouteEnd);
  m_pSearch->m_nStepLimit = m_nFuelBudget;
  markReach(m_steps.empty() ? 0 : m_steps.back().minutes);
  showQueuedRoute(m_nList, m_nIndex);
  markCommandTargets(end.x, end.y);
  return true;
}

void KRVCOrderEntry::markCommandTargets(int col, int row) {
  if (m_world.findLiveTroop(m_nList, m_nIndex) == nullptr || !m_world.isOnMap(col, row)) return;
  markTargetsOfMode(col, row);
}

// Relies on markCommandTargets having checked that the troop is live and the hex is on the map.
// Fire and attack targets do not depend on the given hex; the other modes look from it, which lets
// targets be shown for the route's end.
void KRVCOrderEntry::markTargetsOfMode(int col, int row) {
  const KRVCTroop& t = m_world.getTroop(m_nList, m_nIndex);
  const KRVCWorldTables& tables = m_world.getTables();
  const int side = KRVCGame::countryOfList(m_nList);
  auto mark = [&](int c, int r) {
    if (m_world.isOnMap(c, r)) m_world.setHexMark(c, r, MarkTarget);
  };
  auto markTroops = [&](const std::vector<std::uint32_t>& refs) {
    for (const std::uint32_t ref : refs) {
      if (const KRVCTroop* target = m_world.findTroop(unpackTroopRef(ref)))
        mark(target->m_col, target->m_row);
    }
  };
  switch (m_nMode) {
    // Both modes look at the adjacent hexes only. A split needs a hex whose layer no other troop
    // holds and which this weapon's move type can enter at a cost above 0; a bridge needs land
    // flagged as buildable.
    case ModeSplit:
    case ModeBridge:
      for (int d = 0; d < kHexDirections; ++d) {
        KRVCPoint n;
        m_world.getNeighbourHex(n, col, row, d);
        if (n.x < 0) continue;
        if (m_nMode == ModeSplit) {
          if (!m_world.isHexLayerHeldByOther(n.x, n.y, tables.getDomain(t.m_weapon), m_nList, m_nIndex) &&
              m_world.getMoveCost(n.x, n.y, tables.getMoveType(t.m_weapon)) > 0)
            mark(n.x, n.y);
        } else if (!m_world.isHexLayerHostile(n.x, n.y, 2, side) &&
                   (tables.getLandFlags(m_world.getCell(n.x, n.y).m_land) & KRVCLandBridgeBuildable)) {
          mark(n.x, n.y);
        }
      }
      break;
    case ModeFire: {
      KRVCMissileTargetScan scan(m_nList, m_nIndex, true);
      scan.runForShooter();
      for (const KRVCHexScanResult& r : scan.getResults()) mark(r.col, r.row);
      break;
    }
    case ModeDestroy: {
      // Either of the bits 0x01 and 0x10 is enough to take the hex list; other weapons go through
      // the scan, whose hits are filtered by canDestroyAt.
      if (tables.getWeaponFlags(t.m_weapon) & 0x11) {
        std::vector<KRVCPoint> hexes;
        m_world.listDestroyTargets(hexes, m_nList, m_nIndex, col, row);
        for (const KRVCPoint& p : hexes) mark(p.x, p.y);
      } else {
        KRVCDestroyTargetScan scan(m_nList, m_nIndex);
        scan.runForTroop(col, row);
        for (const KRVCHexScanResult& r : scan.getResults())
          if (m_world.canDestroyAt(side, r.col, r.row, false)) mark(r.col, r.row);
      }
      break;
    }
    case ModeAttack: {
      std::vector<std::uint32_t> refs;
      m_world.listAttackTargets(side, m_nIndex, refs, false);
      markTroops(refs);
      break;
    }
    case ModeMerge: {
      std::vector<KRVCPoint> hexes;
      m_world.listMergePartners(m_nList, m_nIndex, col, row, hexes);
      for (const KRVCPoint& p : hexes) mark(p.x, p.y);
      break;
    }
    case ModeRepair: {
      std::vector<KRVCPoint> hexes;
      m_world.listRepairTargets(hexes, m_nList, m_nIndex, col, row);
      for (const KRVCPoint& p : hexes) mark(p.x, p.y);
      break;
    }
    case ModeSupply: {
      // Supply from a building concerns the hex itself, so that hex is marked in addition to the
      // troops found below.
      if (!m_world.isRuleOn(kRuleStorage) && m_world.canSupplyAtBuilding(m_nList, m_nIndex, col, row, true)) mark(col, row);
      std::vector<std::uint32_t> refs;
      m_world.listSupplyTargets(m_nList, m_nIndex, col, row, refs, true);
      markTroops(refs);
      break;
    }
    default: break;
  }
}

// Clears the marks and frees the search, so isActive turns false. The route, the troop's list and
// index and the mode keep their values.
void KRVCOrderEntry::endTroopCommand() {
  m_world.clearHexMarkAll(0xFFFF);
  if (m_pSearch) {
    m_world.setRouteSearch(nullptr);
    m_pSearch.reset();
  }
  if (KRVCHexMask* mask = m_world.getRedrawMask()) mask->setAll();
  m_view.refreshMap();
  m_view.entryEnded();
  if (m_world.hasHourStatsChanged()) m_world.clearHourStatsChanged();
}

// Wipes the marks but keeps the search and the route, so the entry stays active and
// refreshTroopCommand can paint them again.
void KRVCOrderEntry::cancelCommandMarks() {
  m_world.clearHexMarkAll(0xFFFF);
  if (KRVCHexMask* mask = m_world.getRedrawMask()) mask->setAll();
  m_view.refreshMap();
}

// Changes marks alone: m_steps, m_path and the search stay as they are until addRouteStep is
// called for the hex.
void KRVCOrderEntry::previewRouteTo(int col, int row) {
  const KRVCPoint own = troopHex();
  if (!m_pSearch || !m_world.isOnMap(col, row)) return;
  if (col == own.x && row == own.y && m_path.empty()) {
    m_world.setHexMark(col, row, MarkStart | MarkRouteEnd);
    m_view.redrawHexes({KRVCPoint{col, row}});
    return;
  }
  std::vector<KRVCPoint> path;
  if (!m_pSearch->tracePath(col, row, path)) return;
  const KRVCPoint end = getRouteEnd();
  // The old end becomes an ordinary path hex, so that the route does not show two end markers.
  m_world.clearHexMark(end.x, end.y, MarkRouteEnd);
  m_world.setHexMark(end.x, end.y, MarkPath);
  for (const KRVCPoint& p : path) m_world.setHexMark(p.x, p.y, MarkPath);
  if (path.empty() || !m_world.isRuleOn(kRuleClockWhileCommanding)) {
    // Without the animation the marker goes straight to the new end.
    m_world.setHexMark(col, row, MarkRouteEnd);
    m_view.refreshMap();
    return;
  }
  const KRVCEnvironment& settings = m_world.environment();
  if (settings.PlaySE == 1) {
    if (const KRVCGameTables* data = m_world.getGameTables()) {
      const KRVCTroop& t = m_world.getTroop(m_nList, m_nIndex);
      if (t.m_weapon < data->weapons.size()) m_view.playSound(data->weapons[t.m_weapon].moveSound + 2);
    }
  }
  // The old end is in the first redraw because its marker was just taken away.
  std::vector<KRVCPoint> redraw{end};
  std::uint32_t started = m_view.now();
  KRVCPoint shown{-1, -1};
  const int n = static_cast<int>(path.size());
  for (int i = 0; i < n; ++i) {
    redraw.push_back(path[i]);
    const int mode = settings.TroopMoveAnim;
    const bool last = i == n - 1;
    // Mode 0 shows every hex, mode 1 every second one and the last, mode 2 the last alone. For a
    // path of 5 hexes mode 1 shows the indexes 1, 3 and 4; skipped hexes stay in the redraw list
    // until the next shown one.
    const bool show = mode == 0 || (mode == 1 && (i % 2 == 1 || last)) || (mode == 2 && last);
    if (!show) continue;
    if (shown.x >= 0) m_world.clearHexMark(shown.x, shown.y, MarkRouteEnd);
    m_world.setHexMark(path[i].x, path[i].y, MarkRouteEnd);
    shown = path[i];
    m_view.redrawHexes(redraw);
    // The time spent on redrawing counts towards the pause: after 7 ms it sleeps 13. Unsigned
    // subtraction keeps the difference right when the clock value wraps round.
    const std::uint32_t elapsed = m_view.now() - started;
    if (elapsed < kStepPause) m_view.sleep(kStepPause - elapsed);
    started = m_view.now();
    // The hex just shown goes into the next redraw, since that step removes the marker from it.
    redraw.assign(1, shown);
  }
}

// Answers from the painted marks, not from the search, so it is false for the whole map once the
// marks are cleared.
bool KRVCOrderEntry::isInMoveRange(int col, int row) const {
  return m_world.isOnMap(col, row) && (m_world.getHexMark(col, row) & kMoveRangeMarks) != 0;
}

bool KRVCOrderEntry::isTargetMarked(int col, int row) const {
  return m_world.isOnMap(col, row) && (m_world.getHexMark(col, row) & MarkTarget) != 0;
}

// List 3 and index 5 are packed as 0x00050003. The result is the position getMenuTroop expects,
// valid until clearMenuTroops.
int KRVCOrderEntry::addMenuTroop(int list, int index) {
  m_menuTroops.push_back(static_cast<std::uint32_t>(list & 0xFFFF) | static_cast<std::uint32_t>(index) << 16);
  return static_cast<int>(m_menuTroops.size()) - 1;
}

// The outputs are left untouched when the position is out of range.
bool KRVCOrderEntry::getMenuTroop(int position, int& list, int& index) const {
  if (position < 0 || position >= static_cast<int>(m_menuTroops.size())) return false;
  list = static_cast<int>(m_menuTroops[position] & 0xFFFF);
  index = static_cast<int>(m_menuTroops[position] >> 16);
  return true;
}

namespace {

// Stops at the first troop in use that fails the test; slots not in use are passed over, and with
// no troops at all the answer is true.
template <class F>
bool allTroopsInUse(const KRVCGame& world, F test) {
  for (int list = 0; list < KRVCGame::kCountries; ++list)
    for (int i = 0; i < world.getTroopCount(list); ++i) {
      const KRVCTroop& t = world.getTroop(list, i);
      if (t.m_inUse && !test(t)) return false;
    }
  return true;
}

}  // namespace

bool isMapFreeOfTroops(const KRVCGame& world) {
  return allTroopsInUse(world, [](const KRVCTroop& t) { return t.hasFlag(KRVCTroop::Carried | KRVCTroop::Stored); });
}

bool hasNoStoredTroop(const KRVCGame& world) {
  return allTroopsInUse(world, [](const KRVCTroop& t) { return !t.hasFlag(KRVCTroop::Stored); });
}
