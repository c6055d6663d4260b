// Supply lines: which buildings a road network joins to their country's headquarters or to one of
// its big cities, and which road links the local player is shown as supply lines.
#include "world/model/game.h"
#include "world/search/road_flood.h"

void KRVCGame::clearSupplyLineBytes() {
  const KRVCMapSize size = getMapSize();
  for (int row = 0; row < size.height; ++row) {
    for (int col = 0; col < size.width; ++col) getOccupancy(col, row).m_supplyLine = 0;
  }
}

void KRVCGame::updateSupplyLines() {
  clearSupplyLineBytes();
  if (isRuleOn(kRuleSupplyLines)) {
    for (int c = 0; c < kCountries; ++c) {
      if (isCountryAlive(c)) markSupplyNetwork(c);
    }
  } else {
    for (KRVCBuilding& b : m_buildings) b.m_flags |= KRVCBuilding::SupplyLine;
  }
  m_bSupplyLinesDirty = 0;
}

void KRVCGame::markSupplyNetwork(int country) {
  if (country < 0 || country >= kCountries) return;
  KRVCRoadFlood flood(country);
  const KRVCPoint hq = getHqPosition(country);
  flood.floodFrom(hq.x, hq.y);  // a country without headquarters floods nothing from it
  for (const KRVCBuilding& b : m_buildings) {
    if (b.m_owner == country + 1 && m_tables.getLandCategory(b.m_land) == KRVCLandLargeCity) flood.floodFrom(b.m_col, b.m_row);
  }
  if (country == getLocalCountry()) {
    const KRVCMapSize size = getMapSize();
    for (int row = 0; row < size.height; ++row) {
      for (int col = 0; col < size.width; ++col) {
        getOccupancy(col, row).m_supplyLine = flood.isReached(col, row) ? flood.getRoadBits(col, row) : 0;
      }
    }
  }
  for (KRVCBuilding& b : m_buildings) {
    if (b.m_owner != country + 1) continue;
    if (flood.isReached(b.m_col, b.m_row)) {
      b.m_flags |= KRVCBuilding::SupplyLine;
    } else {
      b.m_flags &= static_cast<std::uint8_t>(~KRVCBuilding::SupplyLine);
    }
  }
}
