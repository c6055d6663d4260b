// The action states a troop's order drives: how an order starts, what runs while its countdown
// runs, and what finishes it.
#include <algorithm>

#include "engine/executor/troop_executor.h"
#include "world/model/game.h"

namespace {
// The three arrival values are the kind that startAction hands to the history's addArrival, one
// for each order whose arrival is told.
constexpr int kArrivalWait = 1;
constexpr int kArrivalMove = 0;
constexpr int kArrivalIntercept = 4;

// Once-per-order marks in the troop's action-phase byte.
constexpr std::uint8_t kSupplyRecorded = 0x01;
// Shares m_actionPhase with the supply mark and with the arms-change mark 0x04 of
// action_effects.cpp, so each must keep a separate bit.
constexpr std::uint8_t kReplenishFailRecorded = 0x02;
// The four lock values are given to lockTroopChain and read back from m_activityLock, where 0
// means free. boardStep compares with 2 by name, but supplyStep tests the supplier's 3 as a bare
// number, so a change here must be made there too.
constexpr int kLockMergePartner = 1;
constexpr int kLockBoardedCarrier = 2;
constexpr int kLockCarrierOfBoarder = 6;
constexpr int kLockSupplier = 3;
// The computer player's tasks of a troop on its way aboard a carrier (the carrier in targetA) and of
// the carrier that sets out to fetch it (the hex where they meet in targetB and extra).
constexpr std::uint16_t kAiTaskBoardCarrier = 15;
constexpr std::uint16_t kAiTaskPickUpBoarder = 16;

// A timed action lasts at least one minute: a countdown of 0 would never reach its completion.
std::uint16_t timedCountdown(int minutes) { return static_cast<std::uint16_t>(std::clamp(minutes, 1, 65535)); }
}  // namespace

// Finishes the step whose countdown has run out, chosen by action state. A branch clears the
// order, sets a new state and countdown, or leaves the order standing so that startAction takes it
// up again.
void KRVCWorldTroopExecutor::completeAction(int list, int index, int& startCol) {
  if (completeWorksAction(list, index)) return;
  KRVCTroop& t = m_world->getTroop(list, index);
  switch (t.m_actionState) {
    case KRVCStateMoving:
    case KRVCStateAttacking:
      moveStep(list, index);
      break;
    case KRVCStateInterceptStandby:
      // A planned step is finished first. The order and the strength are then tested again, since
      // the step may have ended either. The true tells the standby step that the countdown is
      // over; continueAction passes false.
      if (t.m_nextCol != 0) moveStep(list, index);
      if (t.m_command.code != 0 && t.m_strength > 0) interceptStandbyStep(list, index, true);
      break;
    case KRVCStateEscorting:
      if (t.m_nextCol != 0) moveStep(list, index);
      if (t.m_command.code != 0 && t.m_strength > 0) escortStep(list, index, true);
      break;
    case KRVCStateSeekingSupply:
      seekSupplyTarget(list, index);
      break;
    case KRVCStateRepairing:
      // An unfinished repair begins another full period, with the duration worked out afresh.
      if (m_world->repairBuilding(list, index, t.m_command.argument1, t.m_command.argument2))
        t.clearCommand();
      else
        t.m_countdown = timedCountdown(t.getRepairDuration());
      break;
    case KRVCStateTransforming: {
      // The old weapon is saved because the history needs it after transformTroop has replaced it.
      const int before = t.m_weapon;
      m_world->transformTroop(list, index);
      m_world->getHistory().addTransform(list, index, before);
      t.clearCommand();
      break;
    }
    case KRVCStateBuildingSupply:
      buildingSupplyStep(list, index);
      break;
    case KRVCStateReplenishing:
      replenishStep(list, index);
      break;
    case KRVCStateOccupying:
      // An occupation still under way leaves the order in place; the start table begins the next step.
      if (!m_world->canOccupy(list, index, t.m_col, t.m_row, false) || m_world->occupyBuilding(list, index))
        t.clearCommand();
      break;
    case KRVCStateSplitting:
      finishSplit(list, index);
      break;
    case KRVCStateApproachingPartner:
      mergeStep(list, index);
      break;
    case KRVCStateMerging:
      finishMerge(list, index);
      break;
    case KRVCStateApproachingCarrier:
    case KRVCStateApproachingArmsCarrier:
      boardStep(list, index);
      break;
    case KRVCStateApproachingSupplier:
      supplyStep(list, index);
      break;
    case KRVCStateTroopSupply: {
      startCol = -2;  // a hovering aircraft supplied here starts its fuel countdown over
      const int supplier = highHalf(t.m_command.argument1);
      const KRVCTroop* s = m_world->findTroop(list, supplier);
      // The supplier is checked again because the countdown gave it time to change: it must belong
      // to this list, be present, still hold supply ammunition and still be locked. Failing one of
      // these, the order ends with no supply and no event.
      if (lowHalf(t.m_command.argument1) == list && isPresent(list, supplier) && s->hasSupplyAmmo() &&
          s->m_activityLock != 0) {
        m_world->supplyFromTroop(list, index, supplier);
        m_world->getHistory().addSupply(list, index, true);
      }
      t.clearCommand();
      break;
    }
    case KRVCStateGoingAboard:
    case KRVCStateGoingAboardForArms:
      finishBoarding(list, index);
      break;
    case KRVCStateCarrierSupply:
      // m_carrier holds the carrier's index plus 1, with 0 for none: a value of 6 names troop 5.
      if (t.hasFlag(KRVCTroop::Carried) && t.m_carrier != 0) {
        if (const KRVCTroop* carrier = m_world->findLiveTroop(list, t.m_carrier - 1); carrier && carrier->hasSupplyAmmo()) {
          m_world->supplyFromTroop(list, index, t.m_carrier - 1);
          m_world->getHistory().addSupply(list, index, true);
        }
      }
      t.clearCommand();
      break;
    case KRVCStateDisbanding:
      // The event is written while the troop still exists; disbandTroop comes after it.
      m_world->getHistory().addDisband(list, index);
      m_world->disbandTroop(list, index);
      break;
    default:
      break;
  }
}

// Runs while the countdown has not yet ended. Standby, attack and escort do their running work
// here; boarding, merging and supply watch whether the other troop is still there to complete
// them.
void KRVCWorldTroopExecutor::continueAction(int list, int index) {
  KRVCTroop& t = m_world->getTroop(list, index);
  switch (t.m_actionState) {
    case KRVCStateInterceptStandby:
      interceptStandbyStep(list, index, false);
      return;
    case KRVCStateAttacking:
      attackStep(list, index, false);
      return;
    case KRVCStateEscorting:
      escortStep(list, index, false);
      return;
    default:
      break;
  }
  // If the carrier is gone, has no room left or has moved off, the troop drops back to
  // approaching, and a countdown of 1 soon brings it to boardStep. Boarding for an arms change is
  // not watched here; finishBoarding tests the same conditions at its end.
  if (t.m_actionState == KRVCStateGoingAboard) {
    int carrier = -1;
    const KRVCTroop* c = getBoardingCarrier(list, index, carrier) ? m_world->findLiveTroop(list, carrier) : nullptr;
    if (c == nullptr || !c->canTakeAboardNested(list, index, false, true) ||
        !m_world->isTroopAdjacent(t.m_col, t.m_row, list, carrier, true)) {
      t.m_actionState = KRVCStateApproachingCarrier;
      t.m_countdown = 1;
    }
    return;
  }
  // From here on both remaining states keep the other troop packed in argument1 and depend on the
  // lock it was given at the start.
  if (t.m_actionState != KRVCStateMerging && t.m_actionState != KRVCStateTroopSupply) return;
  const int partnerList = lowHalf(t.m_command.argument1);
  const int partnerIndex = highHalf(t.m_command.argument1);
  const KRVCTroop* partner = m_world->findTroop(partnerList, partnerIndex);
  // A partner without a lock is no longer held for this action, so there is nothing to unlock and
  // the order just ends.
  if (partner == nullptr || partner->m_activityLock == 0) {
    t.clearCommand();
    return;
  }
  // A destroyed partner keeps its lock in its freed record: the action ends, and the lock with it so
  // that no carrier of the partner stays busy.
  if (!isPresent(partnerList, partnerIndex)) {
    m_world->unlockTroopChain(partnerList, partnerIndex);
    t.clearCommand();
  }
}

// Brings the troop beside its partner, locks the partner and starts the merging countdown. It is
// called at the start of the order and again after each step, until the two are adjacent or the
// order ends.
void KRVCWorldTroopExecutor::mergeStep(int list, int index) {
  KRVCTroop& t = m_world->getTroop(list, index);
  if (t.m_nextCol != 0) moveStep(list, index);
  if (t.m_command.code == 0 || t.m_strength == 0) return;
  const int partnerList = lowHalf(t.m_command.argument1);
  const int partnerIndex = highHalf(t.m_command.argument1);
  const KRVCTroop* partner = m_world->findTroop(partnerList, partnerIndex);
  // Merging happens inside one list; anything else names no partner.
  if (partner == nullptr || partnerList != list || partnerIndex == index) {
    t.clearCommand();
    return;
  }
  if (m_world->isTroopAdjacent(t.m_col, t.m_row, partnerList, partnerIndex, false)) {
    // The merging troop still has to cover the last hex to its partner, so one without fuel cannot
    // go on.
    if (t.m_fuel < 1) {
      t.clearCommand();
      return;
    }
    t.m_nextCol = t.m_nextRow = 0;
    // Unlike boarding and supply, which wait for a busy troop, merging gives up at once and tells
    // the history so with -1.
    if (partner->m_activityLock != 0) {
      t.clearCommand();
      m_world->getHistory().addMerge(list, index, -1);
      return;
    }
    // The lock holds until finishMerge or continueAction releases it. Both take a partner whose
    // lock is 0 as a reason not to merge.
    m_world->lockTroopChain(partnerList, partnerIndex, kLockMergePartner);
    t.m_actionState = KRVCStateMerging;
    // The countdown covers the last step and the merging itself: a step of 12 minutes and a merge
    // of 30 give 42.
    t.m_countdown = timedCountdown(getStepDuration(list, index, partner->m_col, partner->m_row) + t.getMergeDuration());
    return;
  }
  if (!stepToward(list, index, partnerList, partnerIndex)) t.clearCommand();
}

void KRVCWorldTroopExecutor::finishMerge(int list, int index) {
  KRVCTroop& t = m_world->getTroop(list, index);
  const int partnerIndex = highHalf(t.m_command.argument1);
  const KRVCTroop* partner = m_world->findTroop(list, partnerIndex);
  // A lock of 0 means that the partner is no longer held for this merge, so its strength and lock
  // are both left alone.
  if (partner != nullptr && partner->m_activityLock != 0 && lowHalf(t.m_command.argument1) == list) {
    // Strength is never merged into a partner destroyed meanwhile.
    if (isPresent(list, partnerIndex) &&
        partner->getUnits() < m_world->getTables().getUnitsPerTroop(partner->m_weapon)) {
      m_world->mergeTroops(list, index, partnerIndex, highHalf(t.m_command.argument2));
      m_world->getHistory().addMerge(list, partnerIndex, t.getUnits());
    }
    // Stands outside the inner test, so that a partner which is already full or was destroyed is
    // released as well.
    m_world->unlockTroopChain(list, partnerIndex);
  }
  t.clearCommand();
}

// Begins the order by its code, and begins it again when a finished step leaves the order in
// place. Branches that record an event therefore test the action state first. The works table has
// the first choice of codes.
void KRVCWorldTroopExecutor::startAction(int list, int index) {
  if (startWorksAction(list, index)) return;
  KRVCTroop& t = m_world->getTroop(list, index);
  auto& history = m_world->getHistory();
  const int country = KRVCGame::countryOfList(list);
  switch (t.m_command.code) {
    case KRVCActionWait:
      // The state change makes the arrival a single event although the waiting order is started
      // again and again.
      if (t.m_actionState != KRVCStateWaiting) {
        history.addArrival(list, index, kArrivalWait);
        t.m_actionState = KRVCStateWaiting;
      }
      break;
    case KRVCActionMove:
      // A troop still idle has made no move under this order, so the order ends without an arrival
      // event.
      if (t.m_actionState != KRVCStateIdle) history.addArrival(list, index, kArrivalMove);
      t.clearCommand();
      break;
    case KRVCActionIntercept:
      if (t.m_actionState != KRVCStateInterceptStandby) {
        history.addArrival(list, index, kArrivalIntercept);
        t.m_actionState = KRVCStateInterceptStandby;
      }
      // Outside the state test on purpose: each start has to set the countdown again, or the
      // standby would lose its next turn.
      t.m_countdown = 1;
      break;
    case KRVCActionAttack:
      t.m_actionState = KRVCStateAttacking;
      // True marks the call that starts the attack; continueAction calls the same step with false.
      attackStep(list, index, true);
      break;
    case KRVCActionEscort:
      t.m_actionState = KRVCStateEscorting;
      t.m_countdown = 1;
      break;
    case KRVCActionSeekSupply:
      t.m_actionState = KRVCStateSeekingSupply;
      seekSupplyTarget(list, index);
      break;
    case KRVCActionRepair:
      t.m_actionState = KRVCStateRepairing;
      t.m_countdown = timedCountdown(t.getRepairDuration());
      break;
    case KRVCActionTransform:
      t.m_actionState = KRVCStateTransforming;
      t.m_countdown = timedCountdown(t.getTransformDuration());
      break;
    case KRVCActionSupplyAtBuilding:
      startBuildingSupply(list, index);
      break;
    case KRVCActionOccupy:
      t.m_actionState = KRVCStateOccupying;
      t.m_countdown = timedCountdown(t.getCaptureDuration());
      break;
    case KRVCActionSupply:
      t.m_actionState = KRVCStateApproachingSupplier;
      supplyStep(list, index);
      break;
    case KRVCActionBoard:
      t.m_actionState = KRVCStateApproachingCarrier;
      boardStep(list, index);
      break;
    case KRVCActionMerge:
      t.m_actionState = KRVCStateApproachingPartner;
      mergeStep(list, index);
      break;
    case KRVCActionSplit:
      // The limit must leave room for one more troop: with a limit of 100, 99 live troops may
      // split and 100 may not. finishSplit counts again, as other troops may have been made during
      // the countdown.
      if (t.m_fuel >= 1 && m_world->countLiveTroops(list) < m_world->getCountry(country).m_troopLimit) {
        t.m_actionState = KRVCStateSplitting;
        t.m_countdown = timedCountdown(t.getSplitDuration());
      } else {
        t.clearCommand();
      }
      break;
    case KRVCActionStore:
      storeTroop(list, index);
      break;
    case KRVCActionDisband:
      t.m_actionState = KRVCStateDisbanding;
      t.m_countdown = timedCountdown(t.getDisbandDuration());
      break;
    case KRVCActionJam:
      // The countdown is a single byte, so 300 minutes become 255 instead of wrapping to 44. It is
      // separate from m_countdown, which lets the order be cleared at once while the jamming goes
      // on.
      t.m_jammingCountdown = static_cast<std::uint8_t>(std::clamp(t.getJammingDuration(), 0, 255));
      m_world->startJamming(list, index);
      applyJamming(list, index);
      t.clearCommand();
      break;
    default:
      break;  // the troop keeps its order and stays as it is
  }
}

// Serves both the store order and an arms change under the storing rule. A full building leaves
// the order in place; a building that cannot store the troop at all ends it.
void KRVCWorldTroopExecutor::storeTroop(int list, int index) {
  KRVCTroop& t = m_world->getTroop(list, index);
  if (!m_world->canStore(list, index, t.m_col, t.m_row)) {
    t.clearCommand();
    return;
  }
  // Has to be read before stationTroop, since being stationed changes what these flags say.
  const bool wasAboard = t.hasFlag(KRVCTroop::Carried | KRVCTroop::Stored);
  if (!m_world->stationTroop(list, index)) {
    t.m_countdown = 1;  // the building is full: try again next minute
    return;
  }
  // A troop seen going into the building is shown once more on its hex before it disappears.
  if (!wasAboard) flashTroopIfSeen(list, index);
  // An arms change stops here with its order intact, so that startArmsChange can go on with the
  // troop now inside. Servicing it at this point would replace its state or clear its order.
  if (t.m_command.code == KRVCActionStore) {
    m_world->getHistory().addStore(list, index);
    serviceStoredTroops(list, index, 0);
  }
}

void KRVCWorldTroopExecutor::flashTroopIfSeen(int list, int index) {
  const KRVCTroop& t = m_world->getTroop(list, index);
  if (!m_world->isVisibleToMask(m_world->getGameStatus().m_viewerMask, list, index, t.m_col, t.m_row)) return;
  m_world->showTroopFlash(t.m_col, t.m_row, list, index);
}

// Follows the carrier links outward until a troop is not carried, and answers with that troop's
// Stored flag. If carrier 4 is carried with m_carrier 8, the search goes on to troop 7; if 7 is
// not carried, its flag decides. A link to no troop gives false.
bool KRVCWorldTroopExecutor::isOutermostCarrierStored(int list, int carrier) const {
  // Cargo chains are checked when files are read; the bound keeps a broken one finite.
  for (int hops = 0; hops < KRVCGame::kTroopsPerList; ++hops) {
    const KRVCTroop* c = m_world->findTroop(list, carrier);
    if (c == nullptr) return false;
    if (!c->hasFlag(KRVCTroop::Carried) || c->m_carrier == 0) return c->hasFlag(KRVCTroop::Stored);
    carrier = c->m_carrier - 1;
  }
  return false;
}

// Gives the troop and, through its cargo links, the troops aboard it their building service.
// Supply goes before replenishment, because buildingSupplyStep passes on to replenishment by
// itself, while replenishStep never goes back to supply. A troop aboard that needs nothing keeps
// its order; the troop at depth 0 has its order cleared.
void KRVCWorldTroopExecutor::serviceStoredTroops(int list, int index, int depth) {
  // Cargo chains are checked when files are read; the depth bound keeps a broken one finite.
  if (depth > KRVCTroop::kCargoSlots * 4) return;
  KRVCTroop& t = m_world->getTroop(list, index);
  if (m_world->canSupplyAtBuilding(list, index, t.m_col, t.m_row, true))
    startBuildingSupply(list, index);
  else if (t.needsReplenishment() && m_world->canRefillAtBuilding(list, index, t.m_col, t.m_row))
    startReplenish(list, index);
  else if (depth == 0)
    t.clearCommand();
  for (std::uint16_t link : t.m_cargo) {
    // Cargo links are indexes plus 1, with 0 for an empty slot. A link to a troop no longer alive
    // is skipped.
    if (link != 0 && m_world->findLiveTroop(list, link - 1) != nullptr) serviceStoredTroops(list, link - 1, depth + 1);
  }
}

// Sets the state and countdown without touching the order. The value returned is the clamped
// countdown, so it is at least 1.
int KRVCWorldTroopExecutor::startBuildingSupply(int list, int index) {
  KRVCTroop& t = m_world->getTroop(list, index);
  t.m_actionState = KRVCStateBuildingSupply;
  t.m_countdown = timedCountdown(t.getSupplyDuration());
  return t.m_countdown;
}

int KRVCWorldTroopExecutor::startReplenish(int list, int index) {
  KRVCTroop& t = m_world->getTroop(list, index);
  t.m_actionState = KRVCStateReplenishing;
  t.m_countdown = timedCountdown(t.getReplenishDuration());
  return t.m_countdown;
}

void KRVCWorldTroopExecutor::buildingSupplyStep(int list, int index) {
  KRVCTroop& t = m_world->getTroop(list, index);
  const int country = KRVCGame::countryOfList(list);
  const int group = m_world->getTables().getServiceGroup(t.m_weapon);
  const KRVCBuilding* b = m_world->findBuildingAt(t.m_col, t.m_row);
  if (b != nullptr && (b->canRefuel(country, group) || b->canRearm(country, group))) {
    // Turns the pointer into the building's index by its distance from the start of the array,
    // which holds as long as findBuildingAt points into that same array.
    m_world->supplyAtBuilding(static_cast<int>(b - m_world->getBuildings().data()), list, index);
    // Counts just what this building can give. A troop with full fuel but short of ammunition is
    // complete at a building that can refuel and not rearm, and may go on to replenishment.
    const bool complete = !(b->canRefuel(country, group) && t.needsFuel()) && !(b->canRearm(country, group) && t.needsAmmo());
    if ((t.m_actionPhase & kSupplyRecorded) == 0) {
      m_world->getHistory().addSupply(list, index, complete);
      t.m_actionPhase |= kSupplyRecorded;
    }
    // Supply that fell short ends the order here, before replenishment is considered.
    if (!complete) {
      t.clearCommand();
      return;
    }
  }
  if (t.needsReplenishment() && m_world->canRefillAtBuilding(list, index, t.m_col, t.m_row))
    startReplenish(list, index);
  else
    t.clearCommand();
}

// Adds one portion of strength for each countdown and starts over until the troop is full. The
// values from before are kept because the return value alone does not show whether strength was
// added.
void KRVCWorldTroopExecutor::replenishStep(int list, int index) {
  KRVCTroop& t = m_world->getTroop(list, index);
  const int unitsBefore = t.getUnits();
  const int strengthBefore = t.m_strength;
  if (m_world->replenishTroop(list, index)) {
    // Nothing could be added (a carried troop may not outgrow its carrier): the action ends here,
    // with no event, instead of repeating without progress.
    if (t.m_strength == strengthBefore) {
      t.clearCommand();
      return;
    }
    m_world->getHistory().addReplenish(list, index, unitsBefore);
    if (t.needsReplenishment())
      startReplenish(list, index);
    else
      t.clearCommand();
    return;
  }
  // Reached when replenishTroop refuses. The mark holds the failure to one event, and the order
  // ends either way.
  if ((t.m_actionPhase & kReplenishFailRecorded) == 0) {
    m_world->getHistory().addReplenishFailed(list, index);
    t.m_actionPhase |= kReplenishFailRecorded;
  }
  t.clearCommand();
}

// Argument1 packs the new troop's hex and argument2 holds the amount to split off. Hex and troop
// limit are both tested here again, after the countdown.
void KRVCWorldTroopExecutor::finishSplit(int list, int index) {
  KRVCTroop& t = m_world->getTroop(list, index);
  const int country = KRVCGame::countryOfList(list);
  const int col = lowHalf(t.m_command.argument1);
  const int row = highHalf(t.m_command.argument1);
  const int layer = domainOf(t);
  auto& history = m_world->getHistory();
  const int amount = t.m_command.argument2;
  // Another troop may have taken the hex in this layer meanwhile. The failed split is told with -1
  // and nothing is taken from the troop.
  if (!m_world->isOnMap(col, row) || m_world->isHexLayerTaken(col, row, layer)) {
    t.clearCommand();
    history.addSplit(list, index, -1);
    return;
  }
  if (m_world->countLiveTroops(list) < m_world->getCountry(country).m_troopLimit) {
    const int made = m_world->splitTroop(list, index, col, row, amount);
    if (made >= 0) {
      noteTroopMade(list, made);
      KRVCTroop& copy = m_world->getTroop(list, made);
      history.addSplit(list, made, m_world->getTroop(list, index).getUnits());
      // A new troop that starts with no fuel is lost at once. The event and the notice come first,
      // while its record still describes it.
      if (copy.m_fuel == 0) {
        history.addCrash(list, made);
        if (m_world->isCommandedHere(country)) {
          // The player sees the new troop on the map while the notice tells of its loss.
          m_world->hooks().refreshMap();
          m_display->showEventNotice(0, list, made);
        }
        // The hex is emptied before the troop is destroyed, so that the map does not go on naming
        // a record that holds no troop.
        m_world->setHexTroop(col, row, layer, 0, 0);
        m_world->destroyTroop(list, made);
      } else {
        // The new troop steps onto its hex as a moving troop does: hidden enemies beside it fire.
        ambushMovingTroop(list, made, col, row);
      }
    }
  }
  m_world->getTroop(list, index).clearCommand();
}

// Reads the carrier from either of two order layouts. The carrier output is written even when the
// answer is false, so callers must use it just after a true. A troop that names itself is refused.
bool KRVCWorldTroopExecutor::getBoardingCarrier(int list, int index, int& carrier) const {
  // Boarding stays within the troop's own list: cargo links name troops of the carrier's list.
  const KRVCTroopCommand& order = m_world->getTroop(list, index).m_command;
  if (order.code == KRVCActionChangeArms) {
    // The 1 that marks a carrier as given is taken off before unpacking. For example, 327683
    // becomes 327682, which is 5 * 65536 + 2: list 2, troop 5.
    const std::uint32_t packed = static_cast<std::uint32_t>(order.argument2) - 1;
    carrier = highHalf(packed);
    return lowHalf(packed) == list && carrier != index;
  }
  // Other boarding orders are not packed: the list stands in argument1 and the index in argument2.
  carrier = order.argument2;
  return order.argument1 == list && carrier != index;
}

// Shared by plain boarding and boarding for an arms change, told apart by the action state alone.
// It makes the planned step, then either starts going aboard, waits for a busy carrier or plans
// the next step.
void KRVCWorldTroopExecutor::boardStep(int list, int index) {
  KRVCTroop& t = m_world->getTroop(list, index);
  if (t.m_nextCol != 0) moveStep(list, index);
  if (t.m_command.code == 0 || t.m_strength == 0) return;
  int carrier = -1;
  KRVCTroop* c = getBoardingCarrier(list, index, carrier) ? m_world->findLiveTroop(list, carrier) : nullptr;
  if (c == nullptr) {
    t.clearCommand();
    return;
  }
  if (m_world->isTroopAdjacent(t.m_col, t.m_row, list, carrier, true)) {
    if (t.m_fuel < 1) {
      t.clearCommand();
      return;
    }
    // A carrier that is adjacent but cannot take the troop now does not end the order here;
    // control falls through to the movement attempt at the end.
    if (c->canTakeAboardNested(list, index, false, true)) {
      t.m_nextCol = t.m_nextRow = 0;
      // A carrier locked for boarding may take further troops at the same time. With another lock
      // the state stays as it is, so boardStep is tried again after a minute.
      if (c->m_activityLock != 0 && c->m_activityLock != kLockBoardedCarrier) {
        t.m_countdown = 1;  // the carrier is busy: wait
        return;
      }
      m_world->lockTroopChain(list, carrier, kLockBoardedCarrier);
      // Keeps the purpose of the boarding in the state, since finishBoarding learns from it
      // whether the arms change follows.
      t.m_actionState = t.m_actionState == KRVCStateApproachingArmsCarrier ? KRVCStateGoingAboardForArms : KRVCStateGoingAboard;
      t.m_countdown = timedCountdown(getStepDuration(list, index, c->m_col, c->m_row) + t.getLoadDuration());
      // A troop changing from one carrier to another locks its present carrier as well, under a
      // value of its own, so that both ends are held during the transfer.
      if (t.hasFlag(KRVCTroop::Carried) && t.m_carrier != 0) m_world->lockTroopChain(list, t.m_carrier - 1, kLockCarrierOfBoarder);
      return;
    }
  }
  // The direct way is tried first and the meeting hex next; the order is cleared when both fail.
  if (!stepToward(list, index, list, carrier) && !headForMeetingHex(list, index)) t.clearCommand();
}

// A computer player's troop that cannot make its way to its carrier keeps its order while the
// carrier comes to fetch it: it heads for the hex where the two are to meet.
bool KRVCWorldTroopExecutor::headForMeetingHex(int list, int index) {
  // Network games do not use the meeting hex, so there a blocked troop loses its order.
  if (m_world->isNetworkGame()) return false;
  const KRVCTroop& t = m_world->getTroop(list, index);
  if (t.aiTask.kind != kAiTaskBoardCarrier || !isPresent(list, t.aiTask.targetA)) return false;
  const KRVCTroop& fetcher = m_world->getTroop(list, t.aiTask.targetA);
  // Both tasks must match: the troop waits to board, and the carrier it names is on its way to
  // fetch a troop. Otherwise targetB and extra may mean something else and are not read as a hex.
  if (fetcher.aiTask.kind != kAiTaskPickUpBoarder) return false;
  const int col = fetcher.aiTask.targetB;
  const int row = fetcher.aiTask.extra;
  if (!m_world->isOnMap(col, row)) return false;
  // The result of the planning is not looked at: true just tells boardStep to keep the order while
  // the carrier comes.
  planStepTo(list, index, col, row);
  return true;
}

// Carrier, room and distance are all tested again, because the countdown gave them time to change.
// Then the troop moves over, and what follows is an arms change, supply from the carrier or the
// end of the order.
void KRVCWorldTroopExecutor::finishBoarding(int list, int index) {
  KRVCTroop& t = m_world->getTroop(list, index);
  int carrier = -1;
  KRVCTroop* c = getBoardingCarrier(list, index, carrier) ? m_world->findLiveTroop(list, carrier) : nullptr;
  if (c == nullptr || !c->canTakeAboardNested(list, index, false, true)) {
    t.clearCommand();
    return;
  }
  // Read before the state is overwritten below, because the state is the one place that tells the
  // two kinds of boarding apart.
  const bool toChangeArms = t.m_actionState == KRVCStateGoingAboardForArms;
  // The carrier has moved away: the troop goes back to the approach that fits its purpose and
  // takes up the chase in the same call.
  if (!m_world->isTroopAdjacent(t.m_col, t.m_row, list, carrier, true)) {
    t.m_actionState = toChangeArms ? KRVCStateApproachingArmsCarrier : KRVCStateApproachingCarrier;
    boardStep(list, index);
    return;
  }
  // Taken before the old shelter is left and the carrier boarded, as both change where the troop
  // is. A troop that was already aboard or stored was not on the map and needs no flash.
  const bool wasAboard = t.hasFlag(KRVCTroop::Carried | KRVCTroop::Stored);
  m_world->leaveShelter(list, index);
  m_world->boardCarrier(list, index, carrier);
  // Boarding a carrier that waits inside a building takes the troop off the map as storing does.
  if (!wasAboard && isOutermostCarrierStored(list, carrier)) flashTroopIfSeen(list, index);
  m_world->getHistory().addBoard(list, index, list, carrier);
  // The arms change begins directly aboard the carrier, without passing through startArmsChange,
  // which would ask for boarding again as long as argument2 is set.
  if (toChangeArms) {
    t.m_actionState = KRVCStateChangingArms;
    t.m_countdown = timedCountdown(getArmsChangeDuration(list, index));
  } else if (c->hasSupplyAmmo()) {
    t.m_actionState = KRVCStateCarrierSupply;
    t.m_countdown = timedCountdown(t.getSupplyDuration());
  } else {
    t.clearCommand();
  }
}

// Brings the receiver beside its supplier, and starts the supply countdown once the hex, the
// supplier's stock and its lock allow it. The supply itself is given by completeAction.
void KRVCWorldTroopExecutor::supplyStep(int list, int index) {
  KRVCTroop& t = m_world->getTroop(list, index);
  if (t.m_nextCol != 0) moveStep(list, index);
  if (t.m_command.code == 0 || t.m_strength == 0) return;
  const int supplierList = lowHalf(t.m_command.argument1);
  const int supplier = highHalf(t.m_command.argument1);
  // Supply comes from a troop of the receiver's own list.
  KRVCTroop* s = supplierList == list && supplier != index ? m_world->findLiveTroop(list, supplier) : nullptr;
  if (s == nullptr) {
    t.clearCommand();
    return;
  }
  if (!m_world->isTroopAdjacent(t.m_col, t.m_row, list, supplier, false)) {
    if (!stepToward(list, index, list, supplier)) t.clearCommand();
    return;
  }
  const auto& tables = m_world->getTables();
  const int domain = domainOf(t);
  // For a receiver in domain 0 or 1 and a supplier in domain 2, being adjacent is not enough: in
  // service groups 1 and 2 the receiver's own hex must also allow loading. If it does not, the
  // receiver keeps moving toward the supplier, and the order ends when no step is possible.
  if ((domain == 0 || domain == 1) && domainOf(*s) == 2) {
    const int group = tables.getServiceGroup(t.m_weapon);
    const bool canLand = group == 1   ? m_world->canVtolLoadAt(t.m_col, t.m_row)
                         : group == 2 ? m_world->canHeliLoadAt(t.m_col, t.m_row)
                                      : true;
    if (!canLand) {
      if (!stepToward(list, index, list, supplier)) t.clearCommand();
      return;
    }
  }
  t.m_nextCol = t.m_nextRow = 0;
  // Tested before the lock, so that a supplier with nothing to give ends the order at once instead
  // of being waited for.
  if (!s->hasSupplyAmmo()) {
    t.clearCommand();
    return;
  }
  // Lock 3 is the supplier lock set just below, so one supplier can serve several receivers at a
  // time. A supplier held as a merge partner, with lock 1, makes the receiver wait a minute in its
  // present state.
  if (s->m_activityLock == 0 || s->m_activityLock == 3 || s->m_activityLock == 4) {
    m_world->lockTroopChain(list, supplier, kLockSupplier);
    t.m_actionState = KRVCStateTroopSupply;
    t.m_countdown = timedCountdown(t.getSupplyDuration());
  } else {
    t.m_countdown = 1;  // the supplier is busy: wait
  }
}

