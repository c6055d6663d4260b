/*
 * Finds what a shooter could demolish or hit with missiles by walking the rings around it. The
 * entry points work out the range, and for missiles also the firing country and the destructive
 * range, then call run, which hands hexes on the map to visit. There the game's rules decide which
 * hexes or troops become results. The shooter fields must be set before run, because visit reads
 * them while the walk is under way.
 */
#include "world/rules/target_scans.h"

#include <vector>

#include "world/model/game.h"
#include "world/rules/combat_rules.h"

void KRVCDestroyTargetScan::runForTroop(int col, int row) {
  run(col, row, getGame()->getCombatRules().getMaxDestroyRange(m_noList, m_noTroop));
}

void KRVCDestroyTargetScan::visit(int col, int row) {
  if (getGame()->canDestroyAt(KRVCGame::countryOfList(m_noList), col, row, false)) addResult(col, row, 0, 0);
}

void KRVCMissileTargetScan::runForShooter() {
  const KRVCGame& world = *getGame();
  if (m_noList == kBuildingShooter) {
    const auto& buildings = world.getBuildings();
    if (m_noTroop < 0 || m_noTroop >= static_cast<int>(buildings.size())) return;
    const KRVCBuilding& b = buildings[static_cast<std::size_t>(m_noTroop)];
    // The building stores its weapon counted from 1, so 0 gives -1 here and the range test below
    // turns a building without a missile away.
    const int weapon = b.m_missileWeapon - 1;
    // An unowned building fires for nobody.
    if (b.m_owner == 0 || weapon < 0 || weapon >= world.getTables().getWeaponCount()) return;
    m_bBuildingShooter = true;
    m_nCountry = b.m_owner - 1;
    const auto& tables = world.getTables();
    m_nDestroyRange = tables.getPackFuelCapacity(weapon, tables.getDefaultPack(weapon));
    run(b.m_col, b.m_row, m_nDestroyRange);
    return;
  }
  const KRVCTroop* t = world.findTroop(m_noList, m_noTroop);
  if (t == nullptr) return;
  m_nCountry = KRVCGame::countryOfList(m_noList);
  const KRVCCombatRules& combat = world.getCombatRules();
  m_nDestroyRange = combat.getMaxMissileDestroyRange(m_noList, m_noTroop);
  // The walk covers the full missile range, while visitBuildings stops at m_nDestroyRange: with
  // ranges 8 and 5, a troop 6 hexes away can be a target but a building there cannot.
  run(t->m_col, t->m_row, combat.getMaxMissileRange(m_noList, m_noTroop));
}

void KRVCMissileTargetScan::visit(int col, int row) {
  const KRVCGame& world = *getGame();
  const int distance = getHexDistance({m_nCentreCol, m_nCentreRow}, {col, row});
  if (!m_bTroopsOnly && world.isRuleOn(KRVCRuleBombing) && m_nDestroyRange > 0) visitBuildings(col, row, distance);
  std::vector<KRVCTroopRef> troops;
  world.listHexTroops(col, row, troops);
  for (const KRVCTroopRef& ref : troops) {
    const bool target = m_bBuildingShooter ? world.canBuildingAttackTroop(m_noTroop, ref.list, ref.index, m_bGuard)
                                           : world.canAttackTroop(m_nCountry, m_noTroop, ref.list, ref.index, m_bGuard, true);
    if (target) {
      addResult(col, row, distance, packTroopRef(ref.list, ref.index));
    }
  }
}

void KRVCMissileTargetScan::visitBuildings(int col, int row, int distance) {
  const KRVCGame& world = *getGame();
  const int country = m_nCountry;
  const KRVCBuilding* b = world.findBuildingAt(col, row);
  if (b == nullptr) {
    const int pillbox = world.findPillbox(col, row);
    if (pillbox >= 0 && world.getPillboxes()[pillbox].m_durability != 0 && distance <= m_nDestroyRange) {
      // Pillbox 3 packs as 3 * 65536 + 9 = 196617.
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
    // An own building is never a target; an allied one is only with the guard off and the rule for
    // attacking allies on.
    target = owner != country &&
             (!world.isFriendlyCountry(country, owner) || (!m_bGuard && world.isRuleOn(KRVCRuleAttackAllies)));
  }
  if (!target) return;
  const int number = world.getOccupancy(col, row).m_building;
  // The occupancy counts buildings from 1, so number 4 packs as index 3: 3 * 65536 + 8 = 196616.
  addResult(col, row, distance, ((number - 1) << 16) + 8);
}
