// The hourly statistics of each country and the troop counters.
#include <mutex>

#include "world/model/game.h"

// Appends one record, which stays the current one until the next call; the other recording
// functions correct that last record as things change. A country no longer alive keeps the values
// of a fresh record.
void KRVCGame::recordHourStats() {
  KRVCHourStats record;
  for (int c = 0; c < kCountries; ++c) {
    if (!isCountryAlive(c)) continue;
    record.m_country[c].buildings = countBuildings(c);
    record.m_country[c].income = getIncome(c);
  }
  {
    // The windows read the list under this lock: a growing list moves its storage.
    const std::lock_guard<std::mutex> lock(m_criticalSection);
    m_hourStats.push_back(record);
  }
  m_bHourStatsChanged = 1;
}

// Fills in the troop figures of the newest record, so recordHourStats must have run first; with no
// record it does nothing.
void KRVCGame::recordTroopStats() {
  if (m_hourStats.empty()) return;
  for (int c = 0; c < kCountries; ++c) {
    if (!isCountryAlive(c)) continue;
    auto& block = m_hourStats.back().m_country[c];
    block.troops = countLiveTroops(c);
    int value = 0;
    for (int i = 0; i < getTroopCount(c); ++i) {
      const KRVCTroop& t = getTroop(c, i);
      // The value is ten times the price, so a troop priced 25 adds 250.
      if (t.m_inUse == 1) value += m_tables.getPrice(t.m_weapon) * 10;
    }
    block.troopValue = value;
  }
  m_bHourStatsChanged = 1;
}

// Owners count from 1 here, and 0, for nobody, changes no country's figures. Income moves only
// with an intact building. If the land changes too, oldLand sets what the loser gives up: from
// land worth 50 to land worth 30, one side loses 50 and the other gains 30.
void KRVCGame::recordBuildingTransfer(int newOwner, int land, int oldOwner, bool intact, int oldLand) {
  if (m_hourStats.empty()) return;
  auto& record = m_hourStats.back();
  if (oldOwner >= 1 && oldOwner <= kCountries) {
    record.m_country[oldOwner - 1].buildings -= 1;
    if (intact) record.m_country[oldOwner - 1].income -= m_tables.getLandIncome(oldLand >= 0 ? oldLand : land);
  }
  if (newOwner >= 1 && newOwner <= kCountries) {
    record.m_country[newOwner - 1].buildings += 1;
    if (intact) record.m_country[newOwner - 1].income += m_tables.getLandIncome(land);
  }
  m_bHourStatsChanged = 1;
}

// Unlike in recordBuildingTransfer, the country counts from 0, so callers take 1 off an owner.
void KRVCGame::recordIncomeLoss(int country, int land) {
  if (m_hourStats.empty() || country < 0 || country >= kCountries) return;
  m_hourStats.back().m_country[country].income -= m_tables.getLandIncome(land);
  m_bHourStatsChanged = 1;
}

void KRVCGame::recordIncomeGain(int country, int land) {
  if (m_hourStats.empty() || country < 0 || country >= kCountries) return;
  m_hourStats.back().m_country[country].income += m_tables.getLandIncome(land);
  m_bHourStatsChanged = 1;
}

int KRVCGame::countUnits(int list) const {
  if (!isValidListCode(list)) return 0;
  int units = 0;
  for (int i = 0; i < getTroopCount(list); ++i) {
    const KRVCTroop& t = getTroop(list, i);
    if (t.m_inUse != 0) units += t.getUnits();
  }
  return units;
}

// The scan stops once atMost is reached, so a result equal to atMost means that many or more.
int KRVCGame::countActiveTroops(int list, int atMost) const {
  if (!isValidListCode(list)) return 0;
  int n = 0;
  for (int i = 0; i < getTroopCount(list) && n < atMost; ++i) n += getTroop(list, i).getAliveState() != 0 ? 1 : 0;
  return n;
}

// Counts the records that are in use but whose alive state is 0, which countActiveTroops leaves
// out.
int KRVCGame::countPlacementTroops(int list) const {
  if (!isValidListCode(list)) return 0;
  int n = 0;
  for (int i = 0; i < getTroopCount(list); ++i) {
    const KRVCTroop& t = getTroop(list, i);
    n += t.m_inUse != 0 && t.getAliveState() == 0 ? 1 : 0;
  }
  return n;
}
