// A side that gives up: its headquarters becomes a neutral large city and the victory check takes
// the side out of the game.
#include "world/model/game.h"

namespace {
// Takes a side out of the game by showing a notice, giving up its headquarters and then running
// the shared victory check, which does the actual destruction; the jam maps, supply lines and
// views are refreshed afterwards because ownership has changed by then.
constexpr int kSurrendered = 3;
}

void KRVCGame::surrenderCountry(int country) {
  if (country < 0 || country >= kCountries || !isCountryAlive(country)) return;
  showSurrenderNotice(country);
  takeOutSurrenderedCountry(country);
}

void KRVCGame::showSurrenderNotice(int country) {
  if (country >= 0 && country < kCountries && m_pHooks->canShowNotices()) m_pHooks->showDefeatNotice(country, kSurrendered);
}

void KRVCGame::takeOutSurrenderedCountry(int country) {
  if (country < 0 || country >= kCountries || !isCountryAlive(country)) return;
  setUserPaused(false);
  const KRVCPoint hq = getHqPosition(country);
  if (isOnMap(hq.x, hq.y)) {
    KRVCBuilding* b = findBuildingAt(hq.x, hq.y);
    recordBuildingTransfer(0, getCell(hq.x, hq.y).m_land, country + 1, b == nullptr || b->isIntact(), -1);
    turnIntoLargeCity(hq.x, hq.y);
    if (b != nullptr) {
      // destroyCountry takes the heir from this owner, so 0 leaves the side's other buildings
      // neutral as well.
      b->m_owner = 0;
      removeTroopsAtBuilding(*b);
    }
  }
  m_victoryFlags |= HeadquartersFell;
  // False keeps a headquarters notice from following the surrender notice.
  checkVictory(false);
  updateInterceptJamMaps();
  if (m_gameStatus.m_gameOver == 0) selectLocalCountry();
  updateSupplyLines();
  if (m_pRedrawMask) m_pRedrawMask->setAll();
  m_pHooks->refreshMap();
  m_pHooks->refreshViewsAfterSurrender();
  if (m_gameStatus.m_gameOver != 0) m_pHooks->resumeClock();
}
