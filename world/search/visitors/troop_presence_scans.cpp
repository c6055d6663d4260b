#include "world/search/visitors/troop_presence_scans.h"

#include "world/model/game.h"
#include "world/rules/combat_rules.h"
#include "world/search/visitors/visitor_support.h"

namespace {

constexpr int kInfantryClass = 37;

}  // namespace

void KRVCEnemyPresenceScan::visit(int col, int row) {
  if (m_bCollect == 0 && m_bKeepScanning == 0 && m_bFound != 0) return;
  const KRVCGame& world = *getGame();
  for (const KRVCTroopRef& ref : listTroopsAt(col, row)) {
    if (world.isFriendlyCountry(m_noCountry, ref.country)) continue;
    if (m_bVisibleOnly != 0 && !world.isTroopVisibleTo(m_noCountry, ref)) continue;
    const int weapon = world.getTroop(ref.list, ref.index).m_weapon;
    if (((m_nDomainMask >> world.getTables().getDomain(weapon)) & 1) == 0) continue;
    m_bFound = 1;
    if (m_nFirstInfantryRing == -1 && world.getTables().getUnitClass(weapon) == kInfantryClass) m_nFirstInfantryRing = m_nRing;
    if (m_bCollect != 0) addResult(col, row, 0, packTroopRef(ref.list, ref.index));
  }
}

void KRVCInterceptorScan::visit(int col, int row) {
  const KRVCGame& world = *getGame();
  const KRVCCombatRules& combat = world.getCombatRules();
  const int d = getHexDistance({m_nCentreCol, m_nCentreRow}, {col, row});
  for (const KRVCTroopRef& ref : listTroopsAt(col, row)) {
    if (world.isFriendlyCountry(m_noCountry, ref.country)) continue;
    const KRVCTroop& t = world.getTroop(ref.list, ref.index);
    if ((t.m_command.flags & KRVCTroopCommand::Intercept) == 0) continue;
    const int intercept = world.getTables().getInterceptRange(t.m_weapon, m_nLayer);
    if (intercept == 0 || intercept < d) continue;
    const int range = combat.getMaxRangeAgainst(ref.list, ref.index, m_noTargetKind);
    if (range <= 0 || range < d) continue;
    if (d == 1 && !combat.canAttackAdjacent(ref.list, ref.index, m_noTargetKind)) continue;
    addResult(col, row, d, packTroopRef(ref.list, ref.index));
  }
}

void KRVCAttackTargetScan::runForTroop() {
  run(m_nCol, m_nRow, getGame()->getCombatRules().getMaxWeaponRange(m_noList, m_noTroop));
}

void KRVCAttackTargetScan::visit(int col, int row) {
  const KRVCGame& world = *getGame();
  for (const KRVCTroopRef& ref : listTroopsAt(col, row)) {
    if (world.canAttackTroopFrom(m_noList, m_noTroop, m_nCol, m_nRow, ref.list, ref.index, false, true)) {
      m_targets.push_back(packTroopRef(ref.list, ref.index));
    }
  }
}
