/*
 * Clamps a difficulty level to one of the star strings, tests the game clock against the autosave
 * interval, and decides whether two troops may merge.
 */
#include "world/model/small_services.h"

#include "world/data/environment.h"
#include "world/model/country.h"
#include "world/model/game.h"

const char* getDifficultyStars(int level) {
  static const char* const kStars[6] = {"☆☆☆☆☆", "★☆☆☆☆", "★★☆☆☆", "★★★☆☆", "★★★★☆", "★★★★★"};
  if (level < 0) level = 0;
  if (level > 5) level = 5;
  return kStars[level];
}

bool KRVCGameStatus::isAutosaveDue() const {
  // The interval is never 0 or below, so it always divides.
  return m_clock > 0 && m_clock % readAutoSaveInterval() == 0;
}

bool KRVCGame::canMergeTroops(int listA, int troopA, int listB, int troopB) const {
  if (listA != listB || troopA == troopB) return false;
  const KRVCTroop* a = findLiveTroop(listA, troopA);
  const KRVCTroop* b = findLiveTroop(listB, troopB);
  if (a == nullptr || b == nullptr) return false;
  if (a->hasFlag(KRVCTroop::Carrying) || b->hasFlag(KRVCTroop::Carrying)) return false;
  const int unitsPerTroop = m_tables.getUnitsPerTroop(a->m_weapon);
  // Only b needs room for more units; a may be full. A weapon of one unit per troop never merges.
  return unitsPerTroop > 1 && b->getUnits() < unitsPerTroop && a->m_weapon == b->m_weapon && a->m_pack == b->m_pack;
}
