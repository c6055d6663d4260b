// Whose eyes the map is seen through, and the buildings that count for a country.
#include "world/model/game.h"

int KRVCGame::getIncome(int country) const {
  int income = 0;
  for (const KRVCBuilding& b : m_buildings) {
    if (b.m_owner == country + 1 && b.isIntact()) income += m_tables.getLandIncome(b.m_land);
  }
  return income;
}

int KRVCGame::countBuildings(int country) const {
  int n = 0;
  for (const KRVCBuilding& b : m_buildings) n += b.m_owner == country + 1 ? 1 : 0;
  return n;
}

void KRVCGame::selectLocalCountry() {
  // A network game's machines each take their own participant's side, from the start on (the game
  // is not running yet when the start chooses) and in a game loaded from another machine's save.
  if (m_bNetworkSession) {
    setLocalCountry(m_pHooks->getLocalParticipantCountry());
    return;
  }
  auto playable = [this](int n) { return n >= 0 && n < kCountries && isCountryAlive(n) && m_countries[n].m_control == KRVCCountry::Human; };
  if (playable(getLocalCountry())) return;
  for (int n = 0; n < kCountries; ++n) {
    if (playable(n)) {
      setLocalCountry(n);
      return;
    }
  }
  setLocalCountry(-1);
}

void KRVCGame::updateViewerMasks() {
  const int local = getLocalCountry();
  if (local >= 0 && local < kCountries && isCountryAlive(local)) {
    m_gameStatus.m_viewerMask = m_countries[local].m_alliance;
    m_gameStatus.m_viewerBit = static_cast<std::uint8_t>(1 << local);
  } else {
    m_gameStatus.m_viewerMask = 255;
    m_gameStatus.m_viewerBit = 255;
  }
}
