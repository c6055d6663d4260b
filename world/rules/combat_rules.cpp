#include "world/rules/combat_rules.h"

#include <stdexcept>

#include "world/model/game.h"

void KRVCGame::setCombatRules(std::unique_ptr<KRVCCombatRules> rules) { m_pCombatRules = std::move(rules); }

const KRVCCombatRules& KRVCGame::getCombatRules() const {
  // A world that answers weapon questions without combat would answer them wrongly.
  if (!m_pCombatRules) throw std::logic_error("combat rules are not installed on the world");
  return *m_pCombatRules;
}
