#include "world/rules/target_scans.h"

#include <vector>

#include "world/model/game.h"
#include "world/rules/combat_rules.h"

namespace {

std::int32_t packRef(int list, int index) { return static_cast<std::int32_t>((list & 0xFFFF) | (index << 16)); }

}  // namespace

void KRVCDestroyTargetScan::runForTroop(int col, int row) {
  run(col, row, getGame()->getCombatRules().getMaxDestroyRange(m_noList, m_noTroop));
}

void KRVCDestroyTargetScan::visit(int col, int row) {
  if (getGame()->canDestroyAt(KRVCGame::countryOfList(m_noList), col, row, false)) addResult(col, row, 0, 0);
}

void KRVCMissileTargetScan::runForShooter() {
  const KRVCGame& world = *getGame();
  const KRVCTroop* t = world.findTroop(m_noList, m_noTroop);
  if (t == nullptr) return;
  const KRVCCombatRules& combat = world.getCombatRules();
  m_nDestroyRange = combat.getMaxMissileDestroyRange(m_noList, m_noTroop);
  run(t->m_col, t->m_row, combat.getMaxMissileRange(m_noList, m_noTroop));
}

void KRVCMissileTargetScan::visit(int col, int row) {
  const KRVCGame& world = *getGame();
  const int distance = getHexDistance({m_nCentreCol, m_nCentreRow}, {col, row});
  if (world.isRuleOn(KRVCRuleBombing) && m_nDestroyRange > 0) visitBuildings(col, row, distance);
  std::vector<KRVCTroopRef> troops;
  world.listHexTroops(col, row, troops);
  const int country = KRVCGame::countryOfList(m_noList);
  for (const KRVCTroopRef& ref : troops) {
    if (world.canAttackTroop(country, m_noTroop, ref.list, ref.index, m_bGuard, true)) {
      addResult(col, row, distance, packRef(ref.list, ref.index));
    }
  }
}

void KRVCMissileTargetScan::visitBuildings(int col, int row, int distance) {
  const KRVCGame& world = *getGame();
  const int country = KRVCGame::countryOfList(m_noList);
  const KRVCBuilding* b = world.findBuildingAt(col, row);
  if (b == nullptr) {
    const int pillbox = world.findPillbox(col, row);
    if (pillbox >= 0 && world.getPillboxes()[pillbox].m_durability != 0 && distance <= m_nDestroyRange) {
      addResult(col, row, distance, (pillbox << 16) + 9);
    }
    return;
  }
  if (m_bGuard && world.hasFriendlyTroopAt(col, row, 5, country)) return;
  if (b->m_durability == 0 || distance > m_nDestroyRange) return;
  if (!world.isRuleOn(KRVCRuleCapitalDestruction) && world.getTables().getLandCategory(b->m_land) == KRVCLandCapital) return;
  bool target;
  if (b->m_owner == 0) {
    target = !m_bGuard;
  } else {
    const int owner = b->m_owner - 1;
    target = owner != country &&
             (!world.isFriendlyCountry(country, owner) || (!m_bGuard && world.isRuleOn(KRVCRuleAttackAllies)));
  }
  if (!target) return;
  const int number = world.getOccupancy(col, row).m_building;
  addResult(col, row, distance, ((number - 1) << 16) + 8);
}
