#include "ai/think/hostile_presence.h"

#include <algorithm>

#include "world/model/game.h"

KRVCHostilePresence::KRVCHostilePresence(const KRVCGame& world, int country) {
  const KRVCMapSize size = world.getMapSize();
  m_width = std::max(size.width, 0);
  m_height = std::max(size.height, 0);
  m_sums.assign(static_cast<std::size_t>(m_width + 1) * static_cast<std::size_t>(m_height + 1), 0);
  std::vector<KRVCTroopRef> troops;
  const std::size_t stride = static_cast<std::size_t>(m_width + 1);
  for (int row = 0; row < m_height; ++row) {
    std::int32_t rowCount = 0;
    for (int col = 0; col < m_width; ++col) {
      // The troops a scan lists on the hex, taken as the scans that fight them take them.
      troops.clear();
      world.listHexTroops(col, row, troops);
      for (const KRVCTroopRef& t : troops) {
        if (world.isFriendlyCountry(country, t.country) || !world.isTroopVisibleTo(country, t)) continue;
        ++rowCount;
        break;
      }
      const std::size_t at = static_cast<std::size_t>(row + 1) * stride + static_cast<std::size_t>(col + 1);
      m_sums[at] = m_sums[at - stride] + rowCount;
    }
  }
}

bool KRVCHostilePresence::mayBeWithin(int col, int row, int rings) const {
  if (rings < 0) return false;
  rings = std::min(rings, std::max(m_width, m_height));
  const int col0 = std::max(col - rings, 0);
  const int row0 = std::max(row - rings, 0);
  const int col1 = std::min(col + rings, m_width - 1);
  const int row1 = std::min(row + rings, m_height - 1);
  if (col0 > col1 || row0 > row1) return false;
  return sumBefore(col1 + 1, row1 + 1) - sumBefore(col0, row1 + 1) - sumBefore(col1 + 1, row0) + sumBefore(col0, row0) > 0;
}
