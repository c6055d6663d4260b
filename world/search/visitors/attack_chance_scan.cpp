/*
 * Lists enemy troops worth attacking around one troop. For each visible, unfriendly troop on a hex
 * with a known cost, visit estimates the damage dealt and taken, applies both minimums, and then
 * asks canGetInRange whether a firing position exists. It reads m_pSearch directly, so a search
 * must be set before the run.
 */
#include "world/search/visitors/attack_chance_scan.h"

#include <vector>

#include "world/model/game.h"
#include "world/rules/combat_rules.h"
#include "world/search/visitors/reach_scans.h"
#include "world/search/visitors/visitor_support.h"

bool KRVCAttackChanceScan::canGetInRange(const KRVCTroopRef& target, int col, int row) const {
  const KRVCGame& world = *getGame();
  const int kind = world.getTables().getTargetKind(world.getTroop(target.list, target.index).m_weapon);
  KRVCReachableHexProbe probe(*m_pSearch);
  // The probe walks around the target, not around our troop, out to our greatest range against
  // that kind of target.
  probe.run(col, row, world.getCombatRules().getMaxRangeAgainst(m_noList, m_noTroop, kind));
  return probe.isFound();
}

void KRVCAttackChanceScan::visit(int col, int row) {
  if (m_pSearch->getCost(col, row) < 0 || m_pTroop == nullptr) return;
  const KRVCGame& world = *getGame();
  const KRVCCombatRules& combat = world.getCombatRules();
  for (const KRVCTroopRef& t : listTroopsAt(col, row)) {
    if (world.isFriendlyCountry(m_noList, t.country) || !world.isTroopVisibleTo(m_noList, t)) continue;
    const int slot = combat.chooseAttackWeapon(m_noList, m_noTroop, t.list, t.index, false, true, 0, false);
    if (slot < 0) continue;
    const int w = combat.estimateWeaponDamage(m_noList, m_noTroop, t.list, t.index, col, row, slot);
    const int back = combat.chooseAttackWeapon(t.list, t.index, m_noList, m_noTroop, false, true, 0, false);
    // No answering weapon counts as no damage taken. The reply is estimated against the troop
    // where it stands now, not at a future firing hex.
    const int u = back < 0 ? 0
                           : combat.estimateWeaponDamage(t.list, t.index, m_noList, m_noTroop, m_pTroop->m_col,
                                                         m_pTroop->m_row, back);
    if (w < m_nMinimumDamage || w - u < m_nMinimumMargin) continue;
    // Tested last because it walks a whole ring area for each target.
    if (!canGetInRange(t, col, row)) continue;
    // Dealing 6 and taking 4 gives the value 6 with the default margin, but 2 with a margin of 0.
    addResult(col, row, m_nMinimumMargin == kDamageOnlyMargin ? w : w - u, packTroopRef(t.list, t.index));
    if (m_bStopAtFirst != 0) {
      stopWalk();
      return;
    }
  }
}
