// Who may attack whom: between troops, from a given hex, and from a building that can fire.
#include "world/model/game.h"
#include "world/rules/combat_rules.h"

namespace {

constexpr int kAttackUseFlag = 0x08;

// The country and ally tests before any weapon is looked at; allies need not be seen.
bool mayTarget(const KRVCGame& game, int country, int targetList, int targetIndex, bool ignoreAllyRule) {
  // A list number is not always a country number: listAttackTargets also passes second lists, so
  // the list is turned into its country before the ownership and alliance tests.
  const int target = KRVCGame::countryOfList(targetList);
  if (target == country) return false;
  // An ally is decided here, without the visibility test below. With ignoreAllyRule set every ally
  // is refused; without it the attack-allies rule decides. With an alliance mask of 5 (bits 0 and
  // 2), target country 2 takes this branch and country 1 goes on to the visibility test.
  if ((game.getCountry(country).m_alliance >> target) & 1) return !ignoreAllyRule && game.isRuleOn(KRVCRuleAttackAllies);
  return game.isTroopVisibleTo(country, targetList, targetIndex);
}

}  // namespace

// The attacker is looked up in the list numbered as its country.
bool KRVCGame::canAttackTroop(int country, int index, int targetList, int targetIndex, bool ignoreAllyRule,
                              bool ballisticOnly) const {
  // The country range is tested first because mayTarget indexes the countries with it.
  if (country < 0 || country >= kCountries || findLiveTroop(country, index) == nullptr || findLiveTroop(targetList, targetIndex) == nullptr) return false;
  if (!mayTarget(*this, country, targetList, targetIndex, ignoreAllyRule)) return false;
  // Range checking is off in this call, so true means that some slot could be used on the target,
  // not that the target is within reach.
  return getCombatRules().chooseAttackWeapon(country, index, targetList, targetIndex, false, true, 0, ballisticOnly) >= 0;
}

bool KRVCGame::canAttackTroopFrom(int country, int index, int col, int row, int targetList, int targetIndex,
                                  bool ballisticOnly, bool ignoreAllyRule) const {
  if (country < 0 || country >= kCountries || findLiveTroop(country, index) == nullptr) return false;
  const KRVCTroop* target = findLiveTroop(targetList, targetIndex);
  if (target == nullptr || !mayTarget(*this, country, targetList, targetIndex, ignoreAllyRule)) return false;
  // Measured from the proposed hex, not from where the troop stands. It is passed explicitly
  // because a distance of -1 would be measured from the troop's present position.
  const int distance = getHexDistance({col, row}, {target->m_col, target->m_row});
  return getCombatRules().chooseWeaponByFlags(country, index, targetList, targetIndex, target->m_col, target->m_row,
                                              kAttackUseFlag, 0, distance, ballisticOnly, true) >= 0;
}

// Distance plays no part in this answer.
bool KRVCGame::canBuildingAttackTroop(int building, int targetList, int targetIndex, bool ignoreAllyRule) const {
  if (building < 0 || building >= static_cast<int>(m_buildings.size())) return false;
  const KRVCBuilding& b = m_buildings[building];
  const KRVCTroop* target = findLiveTroop(targetList, targetIndex);
  // Owners are stored as country + 1, with 0 for nobody: owner 3 is country 2. An unowned building
  // must leave here, before owner - 1 becomes a country index.
  if (b.m_owner == 0 || target == nullptr) return false;
  if (!mayTarget(*this, b.m_owner - 1, targetList, targetIndex, ignoreAllyRule)) return false;
  // Stored plus one in the same way, so 0 gives -1 and fails the next test.
  const int weapon = b.m_missileWeapon - 1;
  if (weapon < 0 || weapon >= m_tables.getWeaponCount()) return false;
  const int kind = m_tables.getTargetKind(target->m_weapon);
  for (int s = 0; s < KRVCTroop::kSlotCount; ++s) {
    if (m_tables.hasArmament(weapon, s) && m_tables.getSlotAttack(weapon, s, kind) > 0) return true;
  }
  return false;
}

// Targets are appended and out is not cleared. With firstOnly the search ends at the first hit,
// which is enough to learn whether there is one.
void KRVCGame::listAttackTargets(int country, int index, std::vector<std::uint32_t>& out, bool firstOnly) const {
  if (country < 0 || country >= kCountries) return;
  for (int other = 0; other < kCountries; ++other) {
    if (other == country || !isCountryAlive(other)) continue;
    for (const int list : {other, other + kSecondListBase}) {
      for (int i = 0; i < getTroopCount(list); ++i) {
        if (getTroop(list, i).getAliveState() == 0 || isAboard(list, i)) continue;
        if (!canAttackTroop(country, index, list, i, false, false)) continue;
        out.push_back(packTroopRef(list, i));
        if (firstOnly) return;
      }
    }
  }
}

void KRVCGame::listAttackTargetsAt(int country, int index, int col, int row, std::vector<std::uint32_t>& out) const {
  if (!isOnMap(col, row)) return;
  std::vector<KRVCTroopRef> troops;
  listHexTroops(col, row, troops);
  for (const KRVCTroopRef& ref : troops) {
    // Own troops on the hex drop out here, through mayTarget.
    if (canAttackTroop(country, index, ref.list, ref.index, false, false)) out.push_back(packTroopRef(ref.list, ref.index));
  }
}
