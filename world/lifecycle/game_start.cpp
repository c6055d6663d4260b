// Bringing a loaded map or saved game into play, and emptying the world when a game ends.
#include <algorithm>

#include "world/model/game.h"

void KRVCGame::startGame(bool loaded) {
  resetRedrawMask();
  m_capturePair[0] = m_capturePair[1] = 255;
  if (!loaded) {
    // The final participants decide: buildings of a side that left become neutral (its capital a
    // large city), and troops stationed with an owner that is no friend of theirs are removed.
    for (KRVCBuilding& b : m_buildings) {
      if (b.m_owner != 0 && !takesPart(b.m_owner - 1)) {
        b.m_owner = 0;
        if (m_tables.getLandCategory(b.m_land) == KRVCLandCapital) turnIntoLargeCity(b.m_col, b.m_row);
      }
      for (int s = 0; s < KRVCBuilding::kSlots; ++s) {
        if (b.m_slotList[s] == 0) continue;
        const int list = b.m_slotList[s] - 1;
        const int country = countryOfList(list);
        if (b.m_owner == 0 || !isFriendlyCountry(b.m_owner - 1, country)) {
          eraseTroop(list, b.m_slotIndex[s]);
          b.m_slotList[s] = 0;
          b.m_slotIndex[s] = 0;
        }
      }
    }
    removeTroopsOfAbsentSides();
  }
  m_localRequests = 0;
  const int savedLocal = getLocalCountry();
  selectLocalCountry();
  if (loaded) adoptAllianceTimesOf(savedLocal);
  updateViewerMasks();
  if (!loaded) {
    for (int n = 0; n < kCountries; ++n) {
      if (!isCountryAlive(n)) continue;
      for (int i = 0; i < getTroopCount(n); ++i) {
        KRVCTroop& t = getTroop(n, i);
        if (t.m_inUse == 0) continue;
        t.m_command.flags |= KRVCTroopCommand::Intercept;
        if (m_countries[n].m_control == KRVCCountry::Human) t.setManualControl();
      }
    }
  }
  resetSelectionCursors();
  rebuildHqCache();
  updateSupplyLines();
  reopenDisplayWait();
  m_bRunning = 1;
  if (!loaded || m_bNetworkSession) centreViewOnHeadquarters();
  m_pendingNegotiations = 0;
  m_pendingRequests.fill(PendingRequest{});
  m_netHoldMask = 0;
  if (isNetworkGame()) {
    for (int n = 0; n < kCountries; ++n) {
      if (m_countries[n].m_control == KRVCCountry::Human) m_netHoldMask = static_cast<std::uint16_t>(m_netHoldMask | 1 << n);
    }
  }
  m_pHooks->startGameThread();
}

void KRVCGame::removeTroopsOfAbsentSides() {
  // Such a side never moves, fights or counts in the victory check; its troops left standing would
  // be seen on the map, hold hexes and yet could never be attacked.
  unsigned absent = 0;
  for (int n = 0; n < kCountries; ++n)
    if (!takesPart(n)) absent |= 1u << n;
  if (absent == 0) return;
  auto isAbsentList = [absent](int list) { return isValidListCode(list) && ((absent >> countryOfList(list)) & 1) != 0; };
  // A hex slot holds country + 1 for a first-list troop and the list code for a second-list one.
  auto isAbsentHexSlot = [&](int value) { return value != 0 && isAbsentList(value >= kSecondListBase ? value : value - 1); };
  const int hexes = m_mapInfo.m_width * m_mapInfo.m_height;
  for (int h = 0; h < hexes; ++h) {
    KRVCHexOccupancy& o = m_pOccupancy[h];
    for (int layer = 0; layer < KRVCHexOccupancy::kLayers; ++layer) {
      if (isAbsentHexSlot(o.m_troopList[layer])) o.m_troopList[layer] = o.m_troopIndex[layer] = 0;
      if (isAbsentHexSlot(o.m_producingList[layer])) o.m_producingList[layer] = o.m_producingIndex[layer] = 0;
    }
  }
  for (KRVCBuilding& b : m_buildings)
    for (int s = 0; s < KRVCBuilding::kSlots; ++s)
      if (b.m_slotList[s] != 0 && isAbsentList(b.m_slotList[s] - 1)) b.m_slotList[s] = b.m_slotIndex[s] = 0;
  for (int n = 0; n < kCountries; ++n) {
    if (!((absent >> n) & 1)) continue;
    m_firstCounts[n] = 0;
    m_secondCounts[n] = 0;
    std::fill_n(m_firstLists[n].get(), kTroopsPerList, KRVCTroop{});
    std::fill_n(m_secondLists[n].get(), kTroopsPerList, KRVCTroop{});
  }
  noteTroopListsReplaced();
}

void KRVCGame::centreViewOnHeadquarters() {
  int col = 0, row = 0, width = 0, height = 0;
  if (!m_pHooks->getViewArea(col, row, width, height)) return;
  int country = getLocalCountry();
  if (country < 0) {
    for (int n = 0; n < kCountries; ++n) {
      if (isCountryAlive(n) && ((m_gameStatus.m_viewerMask >> n) & 1)) {
        country = n;
        break;
      }
    }
  }
  // With nobody to centre on the view stays where it is.
  if (country < 0 || getHqPosition(country).x < 0) return;
  setViewOrigin(getHqPosition(country).x - width / 2, getHqPosition(country).y - height / 2);
}

void KRVCGame::resetGame() {
  cancelDisplayWait();
  if (m_bRunning) m_pHooks->stopGameThread();
  m_bRunning = 0;
  m_bCommandPause = 0;
  setRouteSearch(nullptr);
  // The next game's headquarters may stand elsewhere: no distance of this one is kept.
  for (KRVCHqCache& cache : m_hqCaches) cache.clearDistances();
  m_buildings.clear();
  noteTerrainChanged();
  m_pillboxes.clear();
  m_hourStats.clear();
  for (int n = 0; n < kCountries; ++n) {
    m_firstCounts[n] = 0;
    m_secondCounts[n] = 0;
    std::fill_n(m_firstLists[n].get(), kTroopsPerList, KRVCTroop{});
    std::fill_n(m_secondLists[n].get(), kTroopsPerList, KRVCTroop{});
  }
  clearLabels();
  m_pRedrawMask.reset();
  m_queue.clear();
  m_history.clear();
}
