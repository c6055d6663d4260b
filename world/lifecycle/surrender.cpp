// A side gives up: its capital becomes a neutral large city and the victory check runs.
#include "world/model/game.h"

void KRVCGame::surrenderCountry(int country) {
  if (country < 0 || country >= kCountries) return;
  if (m_pHooks->canShowNotices()) m_pHooks->showDefeatNotice(country, 3);
  setUserPaused(false);
  const KRVCPoint hq = getHqPosition(country);
  if (isOnMap(hq.x, hq.y)) {
    KRVCBuilding* building = findBuildingAt(hq.x, hq.y);
    turnIntoLargeCity(hq.x, hq.y);
    recordBuildingTransfer(0, getCell(hq.x, hq.y).m_land, country + 1, building == nullptr || building->isIntact(), -1);
    if (building) {
      building->m_owner = 0;
      removeTroopsAtBuilding(*building);
    }
  }
  raiseVictoryFlags(HeadquartersFell);
  checkVictory(false);
  updateInterceptJamMaps();
  if (m_gameStatus.m_gameOver == 0) selectLocalCountry();
  updateSupplyLines();
  if (m_pRedrawMask) m_pRedrawMask->setAll();
  m_pHooks->refreshMap();
  m_pHooks->refreshViewsAfterSurrender();
  if (m_gameStatus.m_gameOver != 0) m_pHooks->resumeClock();
}
