// The orders whose actions change the map or the troop's arms: demolition, arms change, pillbox
// and bridge building, and the two troop-seeking orders (seek supply, approach).
#include <algorithm>

#include "engine/executor/troop_executor.h"
#include "world/model/game.h"
#include "world/rules/combat_rules.h"

namespace {
// Either flag is enough, because isDemolitionUnit tests the masked bits against 0 rather than
// against the whole mask.
constexpr int kDemolitionUnit = KRVCWeaponWorksBuildings | KRVCWeaponEngineering;
// A bit of the troop's m_actionPhase byte. The marks 0x01 and 0x02 of action_states.cpp live in
// the same byte, so a new mark needs a bit of its own.
constexpr std::uint8_t kArmsChangeRecorded = 0x04;
constexpr std::uint8_t kHold = 255;

// Clamping comes before the narrowing to 16 bits: a duration of 0 becomes 1, and 70000 becomes
// 65535 where a bare cast would wrap it to 4464.
std::uint16_t timedCountdown(int minutes) { return static_cast<std::uint16_t>(std::clamp(minutes, 1, 65535)); }
}  // namespace

// Returns true when the order code belongs to this table, even if the order was cleared on the
// way; startAction then leaves the troop alone. False hands the order on to the table in
// startAction.
bool KRVCWorldTroopExecutor::startWorksAction(int list, int index) {
  KRVCTroop& t = m_world->getTroop(list, index);
  switch (t.m_command.code) {
    case KRVCActionFire:
      // The start of a standing order can come round again. The state test keeps it from launching
      // a second time; retries of a delayed launch come from completeWorksAction instead.
      if (t.m_actionState != KRVCStateFiring) {
        t.m_actionState = KRVCStateFiring;
        fireMissile(list, index);
      }
      return true;
    case KRVCActionDestroy:
      beginDestroy(list, index);
      return true;
    case KRVCActionChangeArms:
      startArmsChange(list, index);
      return true;
    case KRVCActionPillbox:
      t.m_actionState = KRVCStateBuildingPillbox;
      t.m_countdown = timedCountdown(t.getPillboxDuration());
      return true;
    case KRVCActionBridge:
      t.m_actionState = KRVCStateBuildingBridge;
      t.m_countdown = timedCountdown(t.getBridgeDuration());
      return true;
    case KRVCActionSeekSupply:
      t.m_actionState = KRVCStateSeekingSupply;
      seekSupplyTarget(list, index);
      return true;
    case KRVCActionApproach:
      t.m_actionState = KRVCStateMoving;
      approachTroop(list, index);
      return true;
    default:
      return false;
  }
}

// Chooses by action state, not by order code, since one order passes through several states. True
// tells completeAction that the state has been dealt with here.
bool KRVCWorldTroopExecutor::completeWorksAction(int list, int index) {
  KRVCTroop& t = m_world->getTroop(list, index);
  switch (t.m_actionState) {
    case KRVCStateChangingArms:
      finishArmsChange(list, index);
      return true;
    case KRVCStateBuildingPillbox:
      m_world->buildPillbox(list, index);
      m_world->getHistory().addPillbox(list, index);
      t.clearCommand();
      return true;
    case KRVCStateBuildingBridge:
      m_world->buildBridge(list, index, lowHalf(t.m_command.argument1), highHalf(t.m_command.argument1));
      m_world->getHistory().addBridge(list, index);
      t.clearCommand();
      return true;
    case KRVCStateDestroying:
      destroyStep(list, index);
      return true;
    case KRVCStateFiring:
      // A launch that had to wait (missile reloading, no free launch hex) is tried again.
      if (t.m_command.code == KRVCActionFire) fireMissile(list, index);
      return true;
    case KRVCStateMissileInFlight:
      missileFlightStep(list, index);
      return true;
    case KRVCStateSeekingSupply:
      seekSupplyTarget(list, index);
      return true;
    default:
      return false;
  }
}

bool KRVCWorldTroopExecutor::isDemolitionUnit(const KRVCTroop& t) const {
  return (m_world->getTables().getWeaponFlags(t.m_weapon) & kDemolitionUnit) != 0;
}

// Also the way destroyStep repeats itself: it sets the countdown anew. A demolition unit needs its
// full destroy duration for each try, while other troops, which use weapons, try again after one
// minute.
void KRVCWorldTroopExecutor::beginDestroy(int list, int index) {
  KRVCTroop& t = m_world->getTroop(list, index);
  t.m_actionState = KRVCStateDestroying;
  t.m_countdown = isDemolitionUnit(t) ? timedCountdown(t.getDestroyDuration()) : 1;
}

void KRVCWorldTroopExecutor::destroyStep(int list, int index) {
  KRVCTroop& t = m_world->getTroop(list, index);
  // The destroy order keeps column and row in two separate arguments, unlike the split order,
  // which packs both into argument1.
  const int col = t.m_command.argument1;
  const int row = t.m_command.argument2;
  if (!m_world->isOnMap(col, row)) {
    t.clearCommand();
    return;
  }
  // A demolition unit works without a range or weapon check here. If destroyAt reports the work
  // unfinished, the whole duration starts over.
  if (isDemolitionUnit(t)) {
    if (m_world->destroyAt(list, index, col, row))
      t.clearCommand();
    else
      beginDestroy(list, index);
    return;
  }
  const int distance = getHexDistance(KRVCPoint{t.m_col, t.m_row}, KRVCPoint{col, row});
  const KRVCCombatRules& combat = m_world->getCombatRules();
  // The weapon test must stand first, because destroyAt acts on the map. With a target 3 hexes off
  // and the one fitting weapon reloading, this choice gives -1 and nothing is fired; the second
  // choice below, which admits reloading weapons, then keeps the order for another minute.
  if (combat.chooseDestroyWeapon(list, index, distance, true) >= 0 && m_world->destroyAt(list, index, col, row)) {
    t.clearCommand();
    return;
  }
  // Keep firing while some demolition weapon reaches, even one still reloading.
  if (combat.chooseDestroyWeapon(list, index, distance, false) < 0)
    t.clearCommand();
  else
    beginDestroy(list, index);
}

void KRVCWorldTroopExecutor::startArmsChange(int list, int index) {
  KRVCTroop& t = m_world->getTroop(list, index);
  // Argument2 holds the packed carrier plus 1, so that 0 can mean no carrier; getBoardingCarrier
  // takes the 1 off again.
  if (t.m_command.argument2 != 0) {
    // Changing arms aboard a carrier: board it first; the change follows once aboard.
    t.m_actionState = KRVCStateApproachingArmsCarrier;
    boardStep(list, index);
    return;
  }
  const bool storing = m_world->isRuleOn(KRVCRuleStoring);
  // Under the storing rule the troop must already be inside the building. Without it, a building
  // able to serve the troop's hex is enough.
  const bool canStart =
      storing ? t.hasFlag(KRVCTroop::Stored) : m_world->canSupplyAtBuilding(list, index, t.m_col, t.m_row, false);
  if (canStart) {
    t.m_actionState = KRVCStateChangingArms;
    t.m_countdown = timedCountdown(getArmsChangeDuration(list, index));
    return;
  }
  // Without storing the order waits where it is, tried again every minute: a building that comes
  // to serve the hex (its supply line restored, say) still rearms the troop.
  if (!storing) return;
  if (!m_world->canStore(list, index, t.m_col, t.m_row)) {
    t.clearCommand();
    return;
  }
  const KRVCBuilding* b = m_world->findBuildingAt(t.m_col, t.m_row);
  // storeTroop starts no service here, because the order is an arms change and not a store order.
  // The order stays, and its next start finds the Stored flag and begins the change.
  if (b != nullptr && b->hasFreeSlot()) storeTroop(list, index);
  // Otherwise the building is full: the start is tried again next minute.
}

// A change that takes 30 minutes for a troop whose supply takes 20 lasts 50 when the building can
// supply it as well, and 30 otherwise. Callers clamp the sum.
int KRVCWorldTroopExecutor::getArmsChangeDuration(int list, int index) {
  const KRVCTroop& t = m_world->getTroop(list, index);
  int minutes = t.getArmsChangeDuration();
  if (m_world->canSupplyAtBuilding(list, index, t.m_col, t.m_row, true)) minutes += t.getSupplyDuration();
  return minutes;
}

void KRVCWorldTroopExecutor::finishArmsChange(int list, int index) {
  KRVCTroop& t = m_world->getTroop(list, index);
  const int before = t.m_pack;
  const int wanted = t.m_command.argument1;
  m_world->changeArms(list, index, wanted);
  // Success is read from the pack itself: if it is the same after changeArms, the event is
  // recorded with equal old and new packs, and the mark keeps that event from being written twice.
  if (t.m_pack != before) {
    m_world->getHistory().addArmsChange(list, index, t.m_pack, before);
  } else if ((t.m_actionPhase & kArmsChangeRecorded) == 0) {
    m_world->getHistory().addArmsChange(list, index, before, before);
    t.m_actionPhase |= kArmsChangeRecorded;
  }
  // A stored troop goes straight on to supply or replenishment. serviceStoredTroops clears the
  // order itself when neither is needed.
  if (t.hasFlag(KRVCTroop::Stored))
    serviceStoredTroops(list, index, 0);
  else
    t.clearCommand();
}

void KRVCWorldTroopExecutor::seekSupplyTarget(int list, int index) {
  KRVCTroop& t = m_world->getTroop(list, index);
  if (t.m_nextCol != 0) moveStep(list, index);
  // The step just made may have ended the order or cost the troop its strength, so both are tested
  // before the arguments are used.
  if (t.m_command.code == 0 || t.m_strength == 0) return;
  const int targetList = lowHalf(t.m_command.argument1);
  const int target = highHalf(t.m_command.argument1);
  const KRVCTroop* other = isPresent(targetList, target) ? m_world->findTroop(targetList, target) : nullptr;
  // stepToward must stay last: it acts on the troop, and is reached just when the target is
  // present, still needs fuel or ammunition and is not yet adjacent. If it finds no step, the
  // order ends too.
  if (other == nullptr || (!other->needsFuel() && !other->needsAmmo()) ||
      m_world->isTroopAdjacent(t.m_col, t.m_row, targetList, target, false) ||
      !stepToward(list, index, targetList, target))
    t.clearCommand();
}

void KRVCWorldTroopExecutor::approachTroop(int list, int index) {
  KRVCTroop& t = m_world->getTroop(list, index);
  const int targetList = lowHalf(t.m_command.argument1);
  const int target = highHalf(t.m_command.argument1);
  if (!isPresent(targetList, target)) {
    t.clearCommand();
    return;
  }
  const KRVCTroop& other = m_world->getTroop(targetList, target);
  const auto& tables = m_world->getTables();
  const int country = KRVCGame::countryOfList(list);
  bool carrier = false;
  // One cargo slot with a non-empty mask makes the troop a carrier.
  for (int s = 0; s < KRVCTroop::kCargoSlots; ++s) carrier |= tables.getCargoSlotMask(t.m_weapon, s) != 0;
  const bool otherDomain = domainOf(t) != domainOf(other);
  // A carrier of another domain that can load where the target stands must stand on its hex.
  const bool ownHexOnly = m_world->isRuleOn(KRVCRuleStacking) && carrier && otherDomain &&
                          tables.canTransportLoadAt(t.m_weapon, other.m_col, other.m_row, country);
  const int distance = getHexDistance(KRVCPoint{t.m_col, t.m_row}, KRVCPoint{other.m_col, other.m_row});
  // The approach normally ends one hex away, but at distance 0 when the carrier has to share the
  // target's hex.
  if (distance > (ownHexOnly ? 0 : 1)) {
    if (!stepToward(list, index, targetList, target)) t.clearCommand();
    return;
  }
  // Within reach the order is kept and looked at again after a minute. The hold is written before
  // the search below, so that it cannot overwrite a step planned there.
  t.m_countdown = 1;
  t.m_nextCol = kHold;
  if (!otherDomain || !carrier || tables.canTransportLoadAt(t.m_weapon, t.m_col, t.m_row, country)) return;
  // The loop runs one pass past the directions: in the last pass no neighbour is taken and h stays
  // the target's own hex, which is thus tried after all its neighbours. A hex with a negative
  // column is passed over.
  for (int d = 0; d <= kHexDirections; ++d) {
    KRVCPoint h{other.m_col, other.m_row};
    if (d < kHexDirections) m_world->getNeighbourHex(h, other.m_col, other.m_row, d);
    if (h.x >= 0 && tables.canTransportLoadAt(t.m_weapon, h.x, h.y, country)) {
      planStepTo(list, index, h.x, h.y);
      return;
    }
  }
}
