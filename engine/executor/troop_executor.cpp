// The per-minute pass over every side's troops and missiles.
#include "engine/executor/troop_executor.h"

#include <algorithm>

#include "world/model/game.h"
#include "world/search/optimize_proc.h"

namespace {
constexpr int kServiceVtol = 1;
constexpr int kServiceHelicopter = 2;
}  // namespace

KRVCWorldTroopExecutor::KRVCWorldTroopExecutor(KRVCExecutorDisplay* display)
    : m_display(display ? display : &m_noDisplay) {}

// Defined here, where KRVCOptimizeProc is a complete type: the header only forward-declares it,
// and the unique_ptr member could not delete it there.
KRVCWorldTroopExecutor::~KRVCWorldTroopExecutor() = default;

bool KRVCWorldTroopExecutor::isSideInPlay(int side) const { return m_world->isCountryAlive(side); }

bool KRVCWorldTroopExecutor::isPresent(int list, int index) const {
  const KRVCTroop* t = m_world->findTroop(list, index);
  return t != nullptr && t->getAliveState() == 1;
}

int KRVCWorldTroopExecutor::domainOf(const KRVCTroop& troop) const {
  return m_world->getTables().getDomain(troop.m_weapon);
}

// Runs one minute in a fixed order: jamming, reload and fatigue housekeeping, production, then the
// troops' steps. Production comes before the steps, so a troop finished in this pass can already
// be stepped in it. A game over found after a step ends the pass at once.
void KRVCWorldTroopExecutor::runMinute(KRVCGame& world) {
  m_world = &world;
  m_engaged = 0;
  m_interceptRangesKnown = false;
  // The movement searches of this pass read where the troops stand from the compact copy.
  const KRVCTroopPositionsKept positionsKept(world);
  // The marks are wiped first and laid again by the troops still jamming, so a jammer whose
  // countdown has ended leaves none behind.
  world.clearJammingMarks();
  advanceJamming();
  for (int side = 0; side < KRVCGame::kCountries; ++side) {
    if (!isSideInPlay(side)) continue;
    const int count = world.getTroopCount(side);
    for (int i = 0; i < count; ++i) {
      if (!isPresent(side, i)) continue;
      KRVCTroop& t = world.getTroop(side, i);
      t.tickReloadCounters();
      // The counter climbs from 0 to 60 in 60 passes and the next pass takes off 10 fatigue, so
      // relief comes every 61st minute. The result is held at 0: a fatigue of 7 becomes 0 instead
      // of wrapping round in 16 bits.
      if (t.m_fatigueRecovery < 60) {
        ++t.m_fatigueRecovery;
      } else {
        t.m_fatigue = static_cast<std::uint16_t>(std::max(0, t.m_fatigue - 10));
        t.m_fatigueRecovery = 0;
      }
    }
  }
  m_display->refreshPanelTroop();
  advanceProduction();
  // Missiles in flight are stepped after every side's troops, in a second round over the sides.
  for (int base : {0, KRVCGame::kSecondListBase}) {
    for (int side = 0; side < KRVCGame::kCountries; ++side) {
      if (!isSideInPlay(side)) continue;
      const int list = base + side;
      const int count = world.getTroopCount(list);
      m_steppedList = list;
      m_madeInStep.assign(static_cast<std::size_t>(count), 0);
      for (int i = 0; i < count; ++i) {
        // Each troop's step is a step of the compact copy: the records touched in it are read
        // afresh by the searches of the next steps.
        world.getTroopPositions().endStep();
        if (i < world.getTroopCount(list) && m_madeInStep[static_cast<std::size_t>(i)] == 0) stepTroop(list, i);
        if (world.getGameStatus().m_gameOver != 0) {
          m_steppedList = -1;
          world.checkGhostTroops();
          return;
        }
      }
      m_steppedList = -1;
    }
  }
  world.checkGhostTroops();
}

// Marks a record only when it lies in the list being stepped and within the count taken before its
// loop. An index past that count belongs to an appended troop, which the loop does not reach
// anyway.
void KRVCWorldTroopExecutor::noteTroopMade(int list, int index) {
  if (list == m_steppedList && index >= 0 && static_cast<std::size_t>(index) < m_madeInStep.size())
    m_madeInStep[static_cast<std::size_t>(index)] = 1;
}

// A countdown of 3 gives two passes with marks (3 to 2, 2 to 1), and the third ends the jamming
// without marking. Being carried or stored ends it at once, whatever is left.
void KRVCWorldTroopExecutor::advanceJamming() {
  for (int side = 0; side < KRVCGame::kCountries; ++side) {
    if (!isSideInPlay(side)) continue;
    const int count = m_world->getTroopCount(side);
    for (int i = 0; i < count; ++i) {
      if (!isPresent(side, i)) continue;
      KRVCTroop& t = m_world->getTroop(side, i);
      if (t.m_jammingCountdown == 0) continue;
      if (t.m_jammingCountdown == 1 || t.hasFlag(KRVCTroop::Carried | KRVCTroop::Stored)) {
        t.m_jammingCountdown = 0;
        endJamming(side, i);
      } else {
        --t.m_jammingCountdown;
        applyJamming(side, i);
      }
    }
  }
}

void KRVCWorldTroopExecutor::applyJamming(int list, int index) { m_world->applyJammingMarks(list, index); }

void KRVCWorldTroopExecutor::endJamming(int list, int index) { m_world->getHistory().addJammingEnd(list, index); }

void KRVCWorldTroopExecutor::advanceProduction() {
  const auto& tables = m_world->getTables();
  for (int side = 0; side < KRVCGame::kCountries; ++side) {
    if (!isSideInPlay(side)) continue;
    const int count = m_world->getTroopCount(side);
    for (int i = 0; i < count; ++i) {
      KRVCTroop& t = m_world->getTroop(side, i);
      if (t.m_inUse != 1) continue;
      if (t.m_actionState == KRVCStateOrdered) {
        const bool initial = m_world->isRuleOn(KRVCRuleInitialProduction) && m_world->getGameStatus().m_clock == 1;
        // The countdown set here is already lowered in this same pass: initial production, set to
        // 1, runs out now, and a production time of 5 runs out on the fifth pass, counting this
        // one.
        t.m_countdown = static_cast<std::uint16_t>(initial ? 1 : tables.getProductionTime(t.m_weapon));
        t.m_actionState = KRVCStateProducing;
      }
      if (t.m_actionState != KRVCStateProducing) continue;
      if (t.m_countdown > 0) --t.m_countdown;
      if (t.m_countdown != 0) continue;
      if (!m_world->isRuleOn(KRVCRuleStoring)) {
        const int layer = domainOf(t);
        if (m_world->isHexLayerTaken(t.m_col, t.m_row, layer)) {
          t.m_countdown = 1;  // the hex is held: try again next minute
          continue;
        }
        // The map takes the list number plus one, because 0, 0 is what empties a layer: side 0's
        // first troop would otherwise look like no troop.
        m_world->setHexTroop(t.m_col, t.m_row, layer, side + 1, i);
        m_world->setHexProducingTroop(t.m_col, t.m_row, layer, 0, 0);
        m_world->addTroopSight(t.m_col, t.m_row, side, i);
      }
      t.clearCommand();
      t.m_actionState = 0;
      m_world->getHistory().addProductionDone(side, i);
    }
    if (m_world->getGameStatus().m_gameOver != 0) return;
  }
}

void KRVCWorldTroopExecutor::stepTroop(int list, int index) {
  m_engaged = 0;
  if (!isPresent(list, index) || m_world->getTroop(list, index).m_strength == 0) return;
  KRVCTroop& t = m_world->getTroop(list, index);
  int startCol = t.m_col;
  int startRow = t.m_row;
  // A start of -1, -1 tells burnHoverFuel that the troop began the step aboard a carrier or in
  // storage and owes no hover fuel.
  if (t.hasFlag(KRVCTroop::Carried | KRVCTroop::Stored)) startCol = startRow = -1;
  m_world->clearVictoryFlags();

  bool held = false;
  if (t.m_activityLock != 0) {
    if (t.isActivityLockHeld(list, index))
      held = true;
    else
      m_world->unlockTroopChain(list, index);
  }
  if (!held) {
    if (t.m_countdown > 0) {
      --t.m_countdown;
      if (t.m_countdown == 0) {
        if (m_display->isPanelTroop(list, index)) m_display->refreshPanelTroop();
        completeAction(list, index, startCol);
      } else {
        continueAction(list, index);
      }
    }
    if (t.m_countdown == 0 && t.m_strength > 0 && t.m_command.code != 0) runOrder(list, index);
    burnHoverFuel(list, index, startCol, startRow);
  }
  // crashForFuel only zeroes the strength; here such a troop leaves the map and its record is
  // destroyed. The hex is cleared only while this troop holds it, so that another troop's entry is
  // not wiped.
  if (t.m_inUse != 0 && t.getUnits() <= 0) {
    if (m_world->isOnMap(t.m_col, t.m_row) && m_world->isHexLayerHeldBy(t.m_col, t.m_row, domainOf(t), list, index))
      m_world->setHexTroop(t.m_col, t.m_row, domainOf(t), 0, 0);
    m_world->destroyTroop(list, index);
  }
  if (m_world->getVictoryFlags() != 0) {
    const bool headquartersFell = (m_world->getVictoryFlags() & KRVCGame::HeadquartersFell) != 0;
    int aliveBefore = 0;
    for (int c = 0; c < KRVCGame::kCountries; ++c) aliveBefore += m_world->isCountryAlive(c) ? 1 : 0;
    m_world->checkVictory(true);
    int aliveAfter = 0;
    for (int c = 0; c < KRVCGame::kCountries; ++c) aliveAfter += m_world->isCountryAlive(c) ? 1 : 0;
    // A fallen headquarters becomes a large city, whose terrain may hide troops standing there: the
    // searches work out anew who sees whom.
    if (headquartersFell || aliveAfter != aliveBefore) m_world->getTroopPositions().forgetFacts();
  }
  m_engaged = 0;
}

// Plans a step to the next waypoint, or starts the order's action when none is left. The loop body
// runs at most once. An unreachable waypoint is dropped; if more remain, the next is tried in a
// later minute, since planStepTo left a countdown of 1. If it was the last, an attack still starts
// from where the troop stands, and other orders are cancelled.
void KRVCWorldTroopExecutor::runOrder(int list, int index) {
  KRVCTroop& t = m_world->getTroop(list, index);
  int col = 0;
  int row = 0;
  while (t.getNextWaypoint(col, row)) {
    if (planStepTo(list, index, col, row)) {
      t.m_actionState = 1;
      // m_carrier holds the carrier's index plus one, with 0 for no carrier, hence the test and
      // the subtraction.
      if (t.hasFlag(KRVCTroop::Carried) && t.m_carrier != 0) m_world->lockTroopChain(list, t.m_carrier - 1, 7);
      return;
    }
    t.removeWaypoint(col, row);
    if (!t.hasNoFurtherWaypoints()) return;
    if (t.m_command.code != KRVCActionAttack) {
      t.clearCommand();
      return;
    }
    break;
  }
  t.m_nextCol = t.m_nextRow = 0;
  t.m_workValue = 0;
  startAction(list, index);
}

// Charges one fuel each time m_fuelCountdown runs out for a troop of domain 0 or 1 that stays on
// its hex. Moving restarts the countdown, as moveStep has already charged for the hex. Resting at
// a loading place or supply building returns before the countdown is touched, so it pauses there
// instead of restarting.
void KRVCWorldTroopExecutor::burnHoverFuel(int list, int index, int startCol, int startRow) {
  KRVCTroop& t = m_world->getTroop(list, index);
  if (t.m_inUse == 0 || t.getUnits() <= 0) return;
  const bool aboard = t.hasFlag(KRVCTroop::Carried | KRVCTroop::Stored);
  if (startCol == -1 && startRow == -1) {
    if (!aboard) t.resetFuelCountdown();
    return;
  }
  const auto& tables = m_world->getTables();
  const int domain = domainOf(t);
  if (domain != 0 && domain != 1) return;
  if (t.m_col != startCol || t.m_row != startRow || t.m_actionState == KRVCStateBuildingSupply || aboard) {
    t.resetFuelCountdown();
    return;
  }
  const int country = KRVCGame::countryOfList(list);
  const int group = tables.getServiceGroup(t.m_weapon);
  bool canRest = (group == kServiceVtol && m_world->canVtolLoadAt(t.m_col, t.m_row)) ||
                 (group == kServiceHelicopter && m_world->canHeliLoadAt(t.m_col, t.m_row));
  if (canRest) {
    const KRVCBuilding* b = m_world->findBuildingAt(t.m_col, t.m_row);
    // m_owner is also one above the country number, so an owner of 3 means country 2 and 0 means
    // nobody, whose building gives no rest unless the rule is on.
    canRest = b == nullptr || m_world->isRuleOn(KRVCRuleLoadingBuildingOwner) ||
              (b->m_owner != 0 && (b->m_owner - 1 == country || m_world->isFriendlyCountry(country, b->m_owner - 1)));
  }
  if (canRest) return;
  if (!m_world->isRuleOn(KRVCRuleStoring) && m_world->canSupplyAtBuilding(list, index, t.m_col, t.m_row, false)) return;
  // A countdown of 0 is refilled first; otherwise the decrement would step past 0 and miss the
  // test.
  if (t.m_fuelCountdown == 0) t.resetFuelCountdown();
  if (--t.m_fuelCountdown != 0) return;
  if (t.m_fuel > 0) --t.m_fuel;
  if (t.m_fuel > 0) {
    t.resetFuelCountdown();
    return;
  }
  crashForFuel(list, index);
}

// Shared by moveStep and burnHoverFuel. The units are counted before the strength is zeroed, while
// there is still something to record, and only lists below kCountries add to a country's losses.
// The record stays in place, so callers can still read it until stepTroop removes it.
void KRVCWorldTroopExecutor::crashForFuel(int list, int index) {
  KRVCTroop& t = m_world->getTroop(list, index);
  const int country = KRVCGame::countryOfList(list);
  t.m_fuel = 0;
  m_world->getHistory().addCrash(list, index);
  if (m_world->isCommandedHere(country)) m_display->showEventNotice(0, list, index);
  if (list < KRVCGame::kCountries) {
    const int units = t.getUnits();
    m_world->recordLosses(list, t.m_weapon, units);
    m_world->getCountry(list).m_unitsLost += units;
  }
  t.m_strength = 0;
}
