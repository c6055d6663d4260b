// The player's selection cursors, the new-game test and the clock speed.
#include "world/model/game.h"

bool KRVCGame::canStartNewGame() const {
  if (!isRunning()) return true;
  // While a game runs, all three must hold: commands are paused, no route is being entered, and
  // the hooks still wait for the local country.
  return isCommandPaused() && !isRouteEntryActive() && m_pHooks->isWaitingForLocalCountry();
}

void KRVCGame::selectNextTroop() {
  const int country = getLocalCountry();
  if (country < 0 || country >= kCountries) return;
  const int count = getTroopCount(country);
  if (count <= 0) return;
  int& cursor = m_selectionCursors[0][country];
  for (int k = 0; k < count; ++k) {
    // The search starts one past the cursor and ends on the cursor itself, so a lone candidate is
    // chosen again. With 5 troops and cursor 4 the first index is 0; the second modulo lifts a
    // negative cursor into range.
    const int index = ((cursor + k + 1) % count + count) % count;
    const KRVCTroop& troop = getTroop(country, index);
    if (troop.getAliveState() != 1 || !canCommandTroop(country, index)) continue;
    cursor = index;
    m_pHooks->showSelectedTroop(country, index, troop.m_col, troop.m_row);
    return;
  }
}

void KRVCGame::selectNextBuilding() {
  const int country = getLocalCountry();
  if (country < 0 || country >= kCountries) return;
  const int count = static_cast<int>(m_buildings.size());
  if (count == 0) return;
  int& cursor = m_selectionCursors[1][country];
  for (int k = 0; k < count; ++k) {
    const int index = ((cursor + k + 1) % count + count) % count;
    const KRVCBuilding& building = m_buildings[index];
    // Owners are stored as country + 1. When nothing matches, the cursor stays and nothing is
    // shown.
    if (building.m_owner != country + 1) continue;
    cursor = index;
    m_pHooks->showSelectedHex(building.m_col, building.m_row);
    return;
  }
}

void KRVCGame::setGameSpeed(int speed) {
  environment().GameSpeed = speed;
  m_pHooks->setClockSpeed(speed);
}

int getSeVolume() {
  KRVCGame* game = getGame();
  // 0 before a game exists.
  return game ? game->environment().SeVolume : 0;
}
