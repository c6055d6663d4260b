#include "world/model/troop_positions.h"

#include <cstdint>

#include "world/model/game.h"

static_assert(KRVCTroopPositions::kTroopsPerList == KRVCGame::kTroopsPerList);
static_assert(KRVCTroopPositions::kLists == 2 * KRVCGame::kCountries);

int KRVCTroopPositions::slotOf(int list) {
  return list >= KRVCGame::kSecondListBase ? KRVCGame::kCountries + list - KRVCGame::kSecondListBase : list;
}

void KRVCTroopPositions::beginKeeping(const KRVCGame& world) {
  if (m_nKeepers++ != 0) return;
  m_keeper = std::this_thread::get_id();
  m_watchedTaken.fill(false);
  refreshAll(world);
}

const std::uint8_t* KRVCTroopPositions::watchedHexes(const KRVCGame& world, int country, int plane) const {
  if (country < 0 || country >= KRVCGame::kCountries || plane < 0 || plane >= kWatchPlanes) return nullptr;
  const int key = country * kWatchPlanes + plane;
  std::vector<std::uint8_t>& hexes = m_watched[key];
  if (!m_watchedTaken[key]) {
    const KRVCMapSize size = world.getMapSize();
    hexes.resize(static_cast<std::size_t>(size.width) * size.height);
    for (int row = 0; row < size.height; ++row) {
      for (int col = 0; col < size.width; ++col) hexes[hexIndex(col, row, size)] = world.isHexWatched(country, col, row, plane) ? 1 : 0;
    }
    m_watchedTaken[key] = true;
  }
  return hexes.data();
}

void KRVCTroopPositions::endKeeping() {
  if (--m_nKeepers != 0) return;
  endStep();
  m_keeper = std::thread::id();
}

void KRVCTroopPositions::endStep() {
  for (const std::uint16_t at : m_touchedList) m_touched[at / kTroopsPerList][at % kTroopsPerList] = 0;
  m_touchedList.clear();
}

void KRVCTroopPositions::forgetFacts() const {
  for (auto& list : m_facts) list.fill(0);
}

void KRVCTroopPositions::checkStamp(std::uint64_t stamp) const {
  if (stamp == m_nStamp) return;
  m_nStamp = stamp;
  forgetFacts();
}

void KRVCTroopPositions::refreshAll(const KRVCGame& world) {
  forgetFacts();
  for (int c = 0; c < KRVCGame::kCountries; ++c) {
    for (int list : {c, KRVCGame::kSecondListBase + c}) {
      auto& positions = m_positions[slotOf(list)];
      const int count = world.getTroopCount(list);
      for (int i = 0; i < count; ++i) {
        const KRVCTroop& t = world.getTroop(list, i);
        positions[i] = pack(t.m_col, t.m_row);
      }
    }
  }
}

bool KRVCTroopPositions::matchesRecords(const KRVCGame& world, int& badList, int& badIndex) const {
  for (int c = 0; c < KRVCGame::kCountries; ++c) {
    for (int list : {c, KRVCGame::kSecondListBase + c}) {
      const auto& positions = m_positions[slotOf(list)];
      const int count = world.getTroopCount(list);
      for (int i = 0; i < count; ++i) {
        const KRVCTroop& t = world.getTroop(list, i);
        if (t.getAliveState() != 1 || t.hasFlag(KRVCTroop::Carried) || t.hasFlag(KRVCTroop::Stored)) continue;
        if (positions[i] == pack(t.m_col, t.m_row)) continue;
        badList = list;
        badIndex = i;
        return false;
      }
    }
  }
  return true;
}

KRVCTroopPositionsKept::KRVCTroopPositionsKept(KRVCGame& world) : m_world(world) {
  m_world.getTroopPositions().beginKeeping(world);
  m_world.getTerrainCostRows().beginKeeping();
}

KRVCTroopPositionsKept::~KRVCTroopPositionsKept() {
  m_world.getTerrainCostRows().endKeeping();
  m_world.getTroopPositions().endKeeping();
}

void KRVCGame::noteTroopPlaced(const KRVCTroop& troop) {
  if (!m_troopPositions.isKept()) return;
  // The record is found by its address: the writers hold the record, not always its list and index.
  const auto at = reinterpret_cast<std::uintptr_t>(&troop);
  for (int c = 0; c < kCountries; ++c) {
    for (int list : {c, kSecondListBase + c}) {
      const KRVCTroop* first = list >= kSecondListBase ? m_secondLists[c].get() : m_firstLists[c].get();
      if (first == nullptr) continue;
      const auto begin = reinterpret_cast<std::uintptr_t>(first);
      if (at < begin || at >= begin + sizeof(KRVCTroop) * kTroopsPerList) continue;
      const int index = static_cast<int>((at - begin) / sizeof(KRVCTroop));
      m_troopPositions.set(KRVCTroopPositions::slotOf(list), index, troop.m_col, troop.m_row);
      return;
    }
  }
}

void KRVCGame::noteTroopListsReplaced() {
  if (m_troopPositions.isKept()) m_troopPositions.refreshAll(*this);
}
