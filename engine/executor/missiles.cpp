// Ballistic missiles: the fire order launches one, the executor flies it hex by hex to its target,
// and the impact hits the building or pillbox there.
#include <algorithm>

#include "engine/combat/battle_step.h"
#include "engine/combat/combat_record.h"
#include "engine/executor/troop_executor.h"
#include "world/model/game.h"

namespace {
constexpr int kTroopKinds = KRVCGame::kCountries;
}  // namespace

void KRVCWorldTroopExecutor::fireMissile(int list, int index) {
  KRVCTroop& t = m_world->getTroop(list, index);
  const int country = KRVCGame::countryOfList(list);
  const int kind = lowHalf(t.m_command.argument1);
  const int target = highHalf(t.m_command.argument1);
  KRVCPoint aim;
  // A shooter whose weapon names no missile, or a target that names nothing, cannot fire at all.
  if (m_world->getTables().getMissileWeapon(t.m_weapon) < 0 || !m_world->getTargetPosition(aim, kind, target)) {
    t.clearCommand();
    return;
  }
  if (kind < kTroopKinds && (target >= m_world->getTroopCount(kind) || !m_world->isTroopVisibleTo(country, kind, target))) {
    t.clearCommand();
    return;
  }
  if (!t.canFireBallisticMissile()) {
    const int slot = t.findBallisticMissileSlot();
    if (slot >= 0 && t.getAmmo(slot) > 0)
      t.m_countdown = 1;  // reloading: try again next minute
    else
      t.clearCommand();
    return;
  }
  // The order breaks the alliances once: a launch tried again must not break those made since.
  if (t.m_command.argument2 != 0) {
    m_world->breakAlliances(country);
    t.m_command.argument2 = 0;
  }
  if (m_world->launchMissile(list, index, kind, target))
    t.clearCommand();
  else
    t.m_countdown = 1;  // no free launch hex: try again next minute
}

void KRVCWorldTroopExecutor::removeMissile(int list, int index) {
  KRVCTroop& m = m_world->getTroop(list, index);
  const int layer = domainOf(m);
  if (m_world->isOnMap(m.m_col, m.m_row) && m_world->isHexLayerHeldBy(m.m_col, m.m_row, layer, list, index))
    m_world->setHexTroop(m.m_col, m.m_row, layer, 0, 0);
  m = KRVCTroop{};
}

void KRVCWorldTroopExecutor::missileFlightStep(int list, int index) {
  if (!isPresent(list, index) || m_world->getTroop(list, index).getUnits() <= 0) return;
  KRVCTroop& m = m_world->getTroop(list, index);
  const int side = KRVCGame::countryOfList(list);
  int kind = 0;
  int target = 0;
  KRVCGame::getMissileTarget(m, kind, target);
  KRVCPoint aim;
  if (kind == KRVCGame::PillboxTarget) {
    aim = KRVCPoint{target, static_cast<int>(m.deployMemo.row)};
  } else if (kind < kTroopKinds &&
             (target >= m_world->getTroopCount(kind) || !m_world->isTroopVisibleTo(side, kind, target) ||
              !isPresent(kind, target))) {
    removeMissile(list, index);
    return;
  } else if (!m_world->getTargetPosition(aim, kind, target)) {
    removeMissile(list, index);
    return;
  }
  // A pillbox aim read from a damaged saved game may lie off the map: there is nothing to fly to.
  if (!m_world->isOnMap(aim.x, aim.y)) {
    removeMissile(list, index);
    return;
  }
  if (m.m_nextCol != 0) moveStep(list, index);
  // A missile that ran out of fuel on the step has crashed: the end of its step removes it, and it
  // strikes nothing.
  if (!isPresent(list, index) || m.getUnits() <= 0) return;
  if (m.m_nextCol != 0 && m.m_nextCol - 1 == aim.x && m.m_nextRow - 1 == aim.y) {
    missileImpact(list, index);
    return;
  }
  if (m.m_actionState == 0) {
    removeMissile(list, index);
    return;
  }
  if (getHexDistance(KRVCPoint{m.m_col, m.m_row}, aim) == 1) {
    m.m_nextCol = static_cast<std::uint8_t>(aim.x + 1);
    m.m_nextRow = static_cast<std::uint8_t>(aim.y + 1);
    m.m_countdown = static_cast<std::uint16_t>(std::max(1, getStepDuration(list, index, aim.x, aim.y)));
  } else {
    planStepTo(list, index, aim.x, aim.y);
  }
}

void KRVCWorldTroopExecutor::missileImpact(int list, int index) {
  KRVCTroop& m = m_world->getTroop(list, index);
  m_world->hooks().refreshMap();
  int kind = 0;
  int target = 0;
  KRVCGame::getMissileTarget(m, kind, target);
  KRVCPoint hit{m.m_col, m.m_row};
  if (kind == KRVCGame::PillboxTarget) {
    hit = KRVCPoint{target, static_cast<int>(m.deployMemo.row)};
    if (m_world->isOnMap(hit.x, hit.y) && m_world->findPillbox(hit.x, hit.y) >= 0) m_world->destroyAt(list, index, hit.x, hit.y);
  } else if (kind == KRVCGame::BuildingTarget && m_world->getTargetPosition(hit, kind, target)) {
    m_world->destroyAt(list, index, hit.x, hit.y);
  } else if (kind < kTroopKinds) {
    // The warhead fights the troop; the target has no return fire.
    KRVCCombatRecord record;
    record.setAttacker(*m_world, list, index);
    record.setDefender(*m_world, kind, target);
    record.chooseWeapons(*m_world, true);
    record.defender().slot = -1;
    record.forecast(*m_world);
    hit = KRVCPoint{record.attacker().col, record.attacker().row};
    record.storeInto(*m_world);
    runBattleStep(*m_world, *m_battleDisplay);
  }
  const int layer = domainOf(m);
  if (m_world->isOnMap(m.m_col, m.m_row) && m_world->isHexLayerHeldBy(m.m_col, m.m_row, layer, list, index))
    m_world->setHexTroop(m.m_col, m.m_row, layer, 0, 0);
  if (KRVCHexMask* mask = m_world->getRedrawMask(); mask && m_world->isOnMap(hit.x, hit.y)) mask->setBit(hit.x, hit.y);
  m_display->showMissileImpact(hit.x, hit.y);
  m_world->getTroop(list, index) = KRVCTroop{};
}
