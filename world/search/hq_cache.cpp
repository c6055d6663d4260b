// The world's cache of movement distances from each country's headquarters.
#include "world/search/hq_cache.h"

#include <algorithm>

#include "world/model/game.h"
#include "world/search/optimize_proc.h"
#include "world/search/search_rules.h"

void KRVCHqDistanceMap::assign(const std::vector<std::int32_t>& costs) {
  clear();
  // -1 (unreached) takes the top value; every other cost is at least 0.
  const bool fits = std::all_of(costs.begin(), costs.end(), [](std::int32_t c) { return c >= -1 && c < kUnreached; });
  if (!fits) {
    m_wide = costs;
    return;
  }
  m_narrow.resize(costs.size());
  std::transform(costs.begin(), costs.end(), m_narrow.begin(),
                 [](std::int32_t c) { return c < 0 ? kUnreached : static_cast<std::uint16_t>(c); });
}

namespace {

// A flood from the headquarters walks as far as the map allows.
constexpr int kHqStepLimit = 10000;

}  // namespace

KRVCPoint KRVCGame::getHqPosition(int country) const {
  if (country < 0 || country >= kCountries) return {-1, -1};
  return m_hqCaches[country].m_position;
}

void KRVCGame::setHqPosition(int country, const KRVCPoint& hex) {
  if (country < 0 || country >= kCountries) return;
  m_hqCaches[country].m_position = hex;
  m_hqCaches[country].clearDistances();
}

KRVCPoint KRVCGame::findCapitalHex(int country) const {
  const KRVCMapSize size = getMapSize();
  for (int row = 0; row < size.height; ++row) {
    for (int col = 0; col < size.width; ++col) {
      const KRVCBuilding* b = findBuildingAt(col, row);
      if (b == nullptr || b->m_owner != country + 1 || b->m_land >= m_tables.getLandCount()) continue;
      if (m_tables.getLandCategory(b->m_land) == KRVCLandCapital) return {col, row};
    }
  }
  return {-1, -1};
}

void KRVCGame::rebuildHqCache() {
  for (int c = 0; c < kCountries; ++c) setHqPosition(c, findCapitalHex(c));
}

int KRVCGame::getHqDistance(int country, int moveType, int col, int row) {
  if (country < 0 || country >= kCountries || moveType < 0 || moveType >= KRVCHqCache::kMoveTypes) return -1;
  if (!isOnMap(col, row)) return -1;
  KRVCHqCache& cache = m_hqCaches[country];
  // A country without headquarters has nothing to measure from: no flood from outside the map.
  if (!isOnMap(cache.m_position.x, cache.m_position.y)) return -1;
  const KRVCMapSize size = getMapSize();
  KRVCHqDistanceMap& map = cache.m_distances[moveType];
  std::atomic<bool>& built = cache.m_built[moveType];
  const std::size_t hexes = static_cast<std::size_t>(size.width) * size.height;
  if (!built.load(std::memory_order_acquire) || map.size() != hexes) {
    const std::lock_guard<std::mutex> lock(cache.m_buildLock);
    // Another thread may have built it while this one waited for the lock.
    if (!built.load(std::memory_order_acquire) || map.size() != hexes) {
      built.store(false, std::memory_order_release);
      KRVCOptimizeProc search(country, cache.m_position.x, cache.m_position.y, moveType, 0);
      search.m_nStepLimit = kHqStepLimit;
      search.searchRange();
      std::vector<std::int32_t> costs(hexes, -1);
      search.copyCosts(costs.data());
      map.assign(costs);
      cache.m_builds.fetch_add(1, std::memory_order_relaxed);
      built.store(true, std::memory_order_release);
    }
  }
  return map[hexIndex(col, row, size)];
}
