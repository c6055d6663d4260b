// Engagement: the attack, intercept-standby and escort orders, the area weapons' choice of target,
// and the fire of interceptors and hidden enemies on a troop that enters a hex. Each fight is filled
// into a combat record and handed to the battle step, after the forecast window when the player
// asked to choose weapons.
#include <algorithm>
#include <vector>

#include "engine/combat/battle_step.h"
#include "engine/combat/combat_values.h"
#include "engine/executor/troop_executor.h"
#include "world/model/game.h"
#include "world/rules/target_scans.h"
#include "world/search/visitors/attack_chance_scan.h"
#include "world/search/visitors/troop_presence_scans.h"

namespace {
constexpr int kAreaFlag = 0x04;
constexpr int kMissileVehicleClass = 33;
constexpr int kPlayerOrder = KRVCTroopCommand::Player;

void unpackRef(std::int32_t packed, int& list, int& index) {
  const KRVCUnpackedTroopRef ref = unpackTroopRef(packed);
  list = ref.list;
  index = ref.index;
}

// How far the interceptors of a moving troop are looked for.
constexpr int kInterceptorSearchRadius = 10;
}  // namespace

// The longest interception range that any weapon has on the layer: no interceptor further away can
// fire, so the search for them need not go beyond it.
int KRVCWorldTroopExecutor::longestInterceptRange(int layer) {
  // An unknown layer gets the fixed radius, so the std::min in interceptMovingTroop then leaves
  // the search at its full 10 hexes.
  if (layer < 0 || layer >= static_cast<int>(m_longestInterceptRange.size())) return kInterceptorSearchRadius;
  // The first call with a valid layer fills the maxima of all layers at once; as long as the flag
  // stays set, later calls only read the table, and a change in the weapon tables would not show
  // here.
  if (!m_interceptRangesKnown) {
    const auto& tables = m_world->getTables();
    // Zero is the floor of each maximum, so a layer on which no weapon can intercept gives 0 and
    // shrinks the interceptor search to radius 0.
    m_longestInterceptRange.fill(0);
    for (int l = 0; l < static_cast<int>(m_longestInterceptRange.size()); ++l)
      for (int w = 0; w < tables.getWeaponCount(); ++w)
        m_longestInterceptRange[l] = std::max(m_longestInterceptRange[l], tables.getInterceptRange(w, l));
    m_interceptRangesKnown = true;
  }
  return m_longestInterceptRange[static_cast<std::size_t>(layer)];
}

// Expects a record whose slots are set and whose forecast is done, since the forecast is repeated
// here only after the player has chosen. The result is true whether the fight took place or was
// called off, so it cannot be used to tell the two apart.
bool KRVCWorldTroopExecutor::startBattle(KRVCCombatRecord& record) {
  const auto& env = m_world->environment();
  const int local = m_world->getLocalCountry();
  // A bit mask: bit 0 asks when the local country attacks, bit 1 when it defends. With 2 the
  // window opens only for defence, with 3 for both.
  const int kind = env.SelArmsKind;
  const bool asks = (local == record.attacker().country && (kind & 1) != 0) ||
                    (record.defender().list >= 0 && local == record.defender().country && (kind & 2) != 0);
  // A network game goes straight to the battle with the slots already in the record.
  if (!m_world->isNetworkGame() && env.SelArms == 1 && asks) {
    const int fight = m_battleDisplay->chooseAttackWeapons(record);
    m_battleDisplay->bringMainWindowToFront();
    // A fight called off here is neither stored nor run, so the world keeps its state from before
    // it.
    if (fight == 0) return true;
    // The player's choice of slots changes what each side brings.
    record.forecast(*m_world);
  }
  // runBattle gets the world and the display but not the record, so the record has to be in the
  // world first.
  record.storeInto(*m_world);
  runBattle(*m_world, *m_battleDisplay);
  return true;
}

// Fills the record in a fixed order: both sides, the defender's counter weapon, the attacker's
// slot, and last the forecast, which has to see the final slots.
void KRVCWorldTroopExecutor::fightTarget(int list, int index, int targetList, int targetIndex, int slot) {
  const KRVCTroop& t = m_world->getTroop(list, index);
  KRVCCombatRecord record;
  record.setAttackerAt(*m_world, list, index, t.m_col, t.m_row);
  record.setDefender(*m_world, targetList, targetIndex);
  record.chooseCounterWeapon(*m_world);
  record.attacker().slot = static_cast<std::int16_t>(slot);
  record.forecast(*m_world);
  startBattle(record);
}

// Works on the packed target in argument1, list in the low half and index in the high half. An
// absent or unseen target, or one that no weapon suits, ends the order; the later returns leave it
// standing, so a following step can try again.
void KRVCWorldTroopExecutor::attackStep(int list, int index, bool rangeSwitch) {
  if (!isPresent(list, index) || m_world->getTroop(list, index).getUnits() <= 0) return;
  KRVCTroop& t = m_world->getTroop(list, index);
  const int country = KRVCGame::countryOfList(list);
  int targetList = lowHalf(t.m_command.argument1);
  int targetIndex = highHalf(t.m_command.argument1);
  const bool seen = isPresent(targetList, targetIndex) && m_world->isTroopVisibleTo(country, targetList, targetIndex);
  // The slot found here may still be out of range: it only shows that the target can be attacked
  // and sets the distance to aim for below.
  const int slot = seen ? chooseAttackWeapon(*m_world, list, index, targetList, targetIndex, false, true, 1, false) : -1;
  if (slot < 0) {
    t.clearCommand();
    return;
  }
  const auto& tables = m_world->getTables();
  // Only a troop whose pack has move points adjusts its distance, toward the slot's exact range.
  // With range 3 it steps closer from distance 5, steps back from distance 1 and stays put at 3.
  if (rangeSwitch && tables.getPackMovePoints(t.m_weapon, t.m_pack) > 0) {
    const KRVCTroop& target = m_world->getTroop(targetList, targetIndex);
    const int range = tables.getSlotRange(t.m_weapon, slot);
    const int distance = getHexDistance(KRVCPoint{t.m_col, t.m_row}, KRVCPoint{target.m_col, target.m_row});
    if (range < distance)
      stepToward(list, index, targetList, targetIndex);
    else if (range > distance)
      stepAway(list, index, targetList, targetIndex);
  }
  // Chosen again because the step may have changed the distance. No slot now means no shot this
  // time, but the order is kept.
  const int fireSlot = chooseAttackWeapon(*m_world, list, index, targetList, targetIndex, true, true, 1, false);
  if (fireSlot < 0) return;
  if (!t.isFitForAction()) return;
  // A player's order keeps the target it names. For other orders an area weapon may shift to a
  // neighbouring troop, and the new target is written back so that the next step goes on with it.
  if ((t.m_command.flags & kPlayerOrder) == 0) {
    if (!chooseAreaTarget(list, index, targetList, targetIndex, fireSlot)) return;
    t.m_command.argument1 = packOrderArgument(targetList, targetIndex);
  }
  if (t.hasFlag(KRVCTroop::Stored | KRVCTroop::Carried)) {
    // A stored or carried attacker comes out onto its hex first.
    const int layer = domainOf(t);
    // With its layer of the hex occupied the troop cannot come out, so it stays sheltered and
    // keeps its order.
    if (m_world->isHexLayerTaken(t.m_col, t.m_row, layer)) return;
    m_world->leaveShelter(list, index);
    // Country lists are passed one higher, so list 0 goes in as 1, while lists from kCountries up
    // go in unchanged.
    m_world->setHexTroop(t.m_col, t.m_row, layer, list < KRVCGame::kCountries ? list + 1 : list, index);
  }
  if (rangeSwitch) m_world->hooks().refreshMap();
  fightTarget(list, index, targetList, targetIndex, fireSlot);
  // The fight may have changed the troop and its order, so both are read afresh; an order still in
  // force is dropped once its target is gone.
  KRVCTroop& after = m_world->getTroop(list, index);
  const int nowList = lowHalf(after.m_command.argument1);
  const int nowIndex = highHalf(after.m_command.argument1);
  if (after.m_command.code != 0 && !isPresent(nowList, nowIndex)) after.clearCommand();
}

// Takes the first hit of the attack target scan and turns to the chance scan only when that one is
// empty. On false the output arguments are left untouched.
bool KRVCWorldTroopExecutor::findStandbyTarget(int list, int index, int& targetList, int& targetIndex) {
  const KRVCTroop& t = m_world->getTroop(list, index);
  KRVCAttackTargetScan targets(list, index, t.m_col, t.m_row);
  targets.runForTroop();
  if (!targets.getTargets().empty()) {
    unpackRef(targets.getTargets().front(), targetList, targetIndex);
    return true;
  }
  KRVCAttackChanceScan chances(list, index, -1, nullptr);
  chances.setMinimumMargin(-1);
  chances.runAroundTroop();
  if (chances.getResults().empty()) return false;
  unpackRef(chances.getResults().front().extra, targetList, targetIndex);
  return true;
}

// Here argument1 holds the target's list plus one and argument2 its index, so 0 in argument1 means
// no target while list 0 is still a valid one, stored as 1. This differs from the packed form that
// attackStep reads.
void KRVCWorldTroopExecutor::interceptStandbyStep(int list, int index, bool searchSwitch) {
  KRVCTroop& t = m_world->getTroop(list, index);
  const int country = KRVCGame::countryOfList(list);
  if (m_world->getTables().getUnitClass(t.m_weapon) == kMissileVehicleClass) {
    KRVCMissileTargetScan scan(list, index, true);
    scan.runForShooter();
    const auto& found = scan.getResults();
    // The check also keeps the upper bound of the random pick from becoming -1.
    if (!found.empty()) {
      const int pick = m_world->getRandom(0, static_cast<int>(found.size()) - 1);
      m_world->issueTroopCommand(country, index, t.m_col, t.m_row, KRVCActionFire, 0, found[pick].extra, 0, true, nullptr);
    }
    return;
  }
  // The post is copied out of the order, so the way back stays known even if the order changes
  // during the fight.
  const int standbyCol = t.m_command.targetCol;
  const int standbyRow = t.m_command.targetRow;
  // Does nothing when the troop is already at its post; if no step back can be planned, the
  // standby order ends.
  auto returnToStandby = [&] {
    KRVCTroop& self = m_world->getTroop(list, index);
    if (self.m_col == standbyCol && self.m_row == standbyRow) return;
    if (!planStepTo(list, index, standbyCol, standbyRow)) self.clearCommand();
  };
  if (t.m_command.argument1 == 0) {
    int targetList = 0;
    int targetIndex = 0;
    if (findStandbyTarget(list, index, targetList, targetIndex)) {
      t.m_command.argument1 = targetList + 1;
      t.m_command.argument2 = targetIndex;
    }
  }
  if (t.m_command.argument1 == 0) {
    if (searchSwitch) returnToStandby();
    return;
  }
  // True means the target is still worth holding, so it stays in the order for the next step.
  if (engageTarget(list, index, t.m_command.argument1 - 1, t.m_command.argument2, standbyCol, standbyRow, searchSwitch))
    return;
  KRVCTroop& self = m_world->getTroop(list, index);
  // The order may have ended during the engagement; without this check a step back would be
  // planned for a troop that is no longer on standby.
  if (self.m_command.code == 0) return;
  self.m_command.argument1 = 0;
  self.m_command.argument2 = 0;
  returnToStandby();
}

// The hex col, row is the anchor, the standby post or the escorted troop's place. Reach is
// measured from it and not from the troop itself, which keeps the pursuit from drifting away. True
// tells the caller to keep the target, even if no shot was fired.
bool KRVCWorldTroopExecutor::engageTarget(int list, int index, int targetList, int targetIndex, int col, int row,
                                          bool searchSwitch) {
  KRVCTroop& t = m_world->getTroop(list, index);
  const int country = KRVCGame::countryOfList(list);
  if (!isPresent(targetList, targetIndex)) return false;
  const KRVCTroop& target = m_world->getTroop(targetList, targetIndex);
  const KRVCPoint targetHex{target.m_col, target.m_row};
  // With weapon range 3 and move range 6, a target 6 hexes from the anchor is still engaged and
  // one at 7 is given up.
  const int reach = std::max(getMaxWeaponRange(*m_world, list, index), t.getMoveRange());
  if (getHexDistance(KRVCPoint{col, row}, targetHex) > reach) return false;
  if (!m_world->isTroopVisibleTo(country, targetList, targetIndex)) return false;
  const int slot = chooseAttackWeapon(*m_world, list, index, targetList, targetIndex, false, true, 1, false);
  if (slot < 0) return false;
  // The order of the tests matters: a step is tried only when the target is out of range and
  // searchSwitch is set, and only a failed step gives the target up.
  if (m_world->getTables().getSlotRange(t.m_weapon, slot) < getHexDistance(KRVCPoint{t.m_col, t.m_row}, targetHex) &&
      searchSwitch && !stepToward(list, index, targetList, targetIndex))
    return false;
  const int fireSlot = chooseAttackWeapon(*m_world, list, index, targetList, targetIndex, true, true, 1, false);
  if (fireSlot >= 0 && t.isFitForAction()) {
    // The area choice works on copies, so the fire may fall on a neighbour while the return value
    // still speaks of the target held in the order.
    int fightList = targetList;
    int fightIndex = targetIndex;
    if (chooseAreaTarget(list, index, fightList, fightIndex, fireSlot)) {
      m_world->hooks().refreshMap();
      fightTarget(list, index, fightList, fightIndex, fireSlot);
    }
  }
  return isPresent(targetList, targetIndex);
}

// argument1 packs the escorted troop and argument2 the enemy being fought, plus one, so that 0 can
// stand for no enemy.
void KRVCWorldTroopExecutor::escortStep(int list, int index, bool searchSwitch) {
  KRVCTroop& t = m_world->getTroop(list, index);
  const int escortedList = lowHalf(t.m_command.argument1);
  const int escortedIndex = highHalf(t.m_command.argument1);
  if (!isPresent(escortedList, escortedIndex)) {
    // Nothing left to escort: the step toward it could not be planned.
    if (searchSwitch) t.clearCommand();
    return;
  }
  if (t.m_command.argument2 == 0) {
    int targetList = 0;
    int targetIndex = 0;
    if (!findStandbyTarget(list, index, targetList, targetIndex)) {
      if (searchSwitch && !stepToward(list, index, escortedList, escortedIndex)) t.clearCommand();
      return;
    }
    t.m_command.argument2 = packOrderArgument(targetList, targetIndex) + 1;
  }
  int targetList = 0;
  int targetIndex = 0;
  unpackRef(t.m_command.argument2 - 1, targetList, targetIndex);
  // The escorted troop's present hex is the anchor, so the area the escort covers moves along with
  // it.
  const KRVCTroop& escorted = m_world->getTroop(escortedList, escortedIndex);
  if (engageTarget(list, index, targetList, targetIndex, escorted.m_col, escorted.m_row, searchSwitch)) return;
  KRVCTroop& self = m_world->getTroop(list, index);
  if (self.m_command.code == 0) return;
  self.m_command.argument2 = 0;
  // The step back is tried whatever searchSwitch says; the switch only decides whether a failure
  // ends the order.
  if (!stepToward(list, index, escortedList, escortedIndex) && searchSwitch) self.clearCommand();
}

// Lets the interceptors found around the hex fire one after another, a battle each, until the
// mover is out of action.
void KRVCWorldTroopExecutor::interceptMovingTroop(int list, int index, int col, int row) {
  const KRVCTroop& mover = m_world->getTroop(list, index);
  const auto& tables = m_world->getTables();
  const int layer = domainOf(mover);
  KRVCInterceptorScan scan(KRVCGame::countryOfList(list), tables.getTargetKind(mover.m_weapon), layer);
  // The radius is the smaller of the two limits: a longest range of 4 searches 4 hexes, one of 14
  // only 10.
  scan.run(col, row, std::min(kInterceptorSearchRadius, longestInterceptRange(layer)));
  for (const KRVCHexScanResult& found : scan.getResults()) {
    int interceptorList = 0;
    int interceptorIndex = 0;
    unpackRef(found.extra, interceptorList, interceptorIndex);
    // The results were gathered before the first fight, so a troop on the list may have been lost
    // since.
    if (!isPresent(interceptorList, interceptorIndex)) continue;
    const int slot = chooseAttackWeapon(*m_world, interceptorList, interceptorIndex, list, index, true, true, 0, false);
    if (slot >= 0 && m_world->isTroopVisibleTo(KRVCGame::countryOfList(interceptorList), list, index)) {
      const KRVCTroop& interceptor = m_world->getTroop(interceptorList, interceptorIndex);
      KRVCCombatRecord record;
      record.setAttackerAt(*m_world, interceptorList, interceptorIndex, interceptor.m_col, interceptor.m_row);
      record.attacker().slot = static_cast<std::int16_t>(slot);
      record.setDefender(*m_world, list, index);
      record.forecast(*m_world);
      m_world->hooks().refreshMap();
      startBattle(record);
      m_engaged = 1;
    }
    // Tested after every interceptor, so none fires on a troop that is already gone.
    if (!isStillMoving(list, index)) break;
  }
}

// A moving troop fired on is done with when its strength is gone or, for a missile whose strength
// the fight leaves as it was, when it was shot down and removed.
bool KRVCWorldTroopExecutor::isStillMoving(int list, int index) const {
  return isPresent(list, index) && m_world->getTroop(list, index).m_strength > 0;
}

// Looks only at the six hexes around col, row, and only troops the mover's country cannot see take
// part; the visible ones are passed over.
void KRVCWorldTroopExecutor::ambushMovingTroop(int list, int index, int col, int row) {
  const int country = KRVCGame::countryOfList(list);
  const int alliance = m_world->getCountry(country).m_alliance;
  std::vector<KRVCTroopRef> troops;
  for (int d = 0; d < 6; ++d) {
    KRVCPoint n;
    m_world->getNeighbourHex(n, col, row, d);
    if (!m_world->isOnMap(n.x, n.y)) continue;
    troops.clear();
    m_world->listHexTroops(n.x, n.y, troops);
    for (const KRVCTroopRef& ref : troops) {
      // The alliance value has one bit per country number: a mask of 4 spares the troops of list
      // 2. Lists from kCountries up never ambush.
      if (ref.list >= KRVCGame::kCountries || ref.list == country || (alliance & (1 << ref.list)) != 0) continue;
      if (!isPresent(ref.list, ref.index) || m_world->isTroopVisibleTo(country, ref.list, ref.index)) continue;
      const int slot = chooseAttackWeapon(*m_world, ref.list, ref.index, list, index, true, true, 0, false);
      if (slot < 0) continue;
      const KRVCTroop& hidden = m_world->getTroop(ref.list, ref.index);
      KRVCCombatRecord record;
      record.setAttackerAt(*m_world, ref.list, ref.index, hidden.m_col, hidden.m_row);
      record.attacker().slot = static_cast<std::int16_t>(slot);
      record.setDefender(*m_world, list, index);
      record.forecast(*m_world);
      m_engaged = 1;
      m_world->hooks().refreshMap();
      startBattle(record);
      // Leaves both loops, since the remaining hexes have nothing left to fire on.
      if (!isStillMoving(list, index)) return;
    }
  }
}

// Gives the target arguments a new value only when a candidate scores at least 1. A weapon without
// the area flag passes with its target unchanged; false means that no hex around the target is
// worth the shot.
bool KRVCWorldTroopExecutor::chooseAreaTarget(int list, int index, int& targetList, int& targetIndex, int slot) {
  const KRVCTroop& t = m_world->getTroop(list, index);
  const auto& tables = m_world->getTables();
  if ((tables.getSlotFlags(t.m_weapon, slot) & kAreaFlag) == 0) return true;
  const int country = KRVCGame::countryOfList(list);
  const KRVCTroop& target = m_world->getTroop(targetList, targetIndex);
  const int domain = domainOf(target);
  const int range = tables.getSlotRange(t.m_weapon, slot);
  const KRVCPoint from{t.m_col, t.m_row};
  int best = 0;
  KRVCTroopRef winner{};
  // Pass -1 is the target's own hex. As it comes first and a later hex must score strictly higher,
  // a tie keeps the original target: 2 against 2 stays, 3 wins.
  for (int d = -1; d < 6; ++d) {
    KRVCPoint hex{target.m_col, target.m_row};
    if (d >= 0) m_world->getNeighbourHex(hex, target.m_col, target.m_row, d);
    if (!m_world->isOnMap(hex.x, hex.y)) continue;
    KRVCTroopRef ref;
    if (!m_world->getHexTroop(hex.x, hex.y, domain, ref) || !isPresent(ref.list, ref.index)) continue;
    if (domainOf(m_world->getTroop(ref.list, ref.index)) != domain) continue;
    if (m_world->isFriendlyCountry(country, KRVCGame::countryOfList(ref.list))) continue;
    const int distance = getHexDistance(from, hex);
    // An area weapon is not fired at its own or an adjacent hex, nor beyond the slot's range. A
    // target at distance 1 drops out this way, though a neighbour of it at distance 2 may still be
    // chosen.
    if (distance <= 1 || distance > range) continue;
    const int score = scoreAreaTarget(hex.x, hex.y, domain, country);
    if (score > best) {
      best = score;
      winner = ref;
    }
  }
  if (best < 1) return false;
  targetList = winner.list;
  targetIndex = winner.index;
  return true;
}

// Counts the troop aimed at as 1 and adds 1 for each hostile troop of the same domain next to it,
// so the score runs from 1 to 7; three hostile neighbours give 4.
int KRVCWorldTroopExecutor::scoreAreaTarget(int col, int row, int domain, int side) {
  int score = 1;
  for (int d = 0; d < 6; ++d) {
    KRVCPoint n;
    m_world->getNeighbourHex(n, col, row, d);
    if (!m_world->isOnMap(n.x, n.y)) continue;
    KRVCTroopRef ref;
    if (!m_world->getHexTroop(n.x, n.y, domain, ref) || !isPresent(ref.list, ref.index)) continue;
    if (domainOf(m_world->getTroop(ref.list, ref.index)) != domain) continue;
    if (m_world->isFriendlyCountry(side, KRVCGame::countryOfList(ref.list))) {
      // Under the friendly fire rule a single friend beside the hex rules it out, however many
      // enemies stand there, because 0 can never beat the starting best. With the rule off,
      // friends simply do not count.
      if (m_world->isRuleOn(KRVCRuleFriendlyFireDamage)) return 0;
    } else {
      ++score;
    }
  }
  return score;
}
