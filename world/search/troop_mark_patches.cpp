#include "world/search/troop_mark_patches.h"

#include <algorithm>
#include <utility>

void KRVCTroopMarkPatches::use(const Way& way) {
  if (!m_ways.empty() && m_ways.front().way == way) return;
  auto kept = std::find_if(m_ways.begin(), m_ways.end(), [&](const WayPatches& w) { return w.way == way; });
  if (kept == m_ways.end()) {
    // The way used longest ago makes room.
    if (m_ways.size() == kWaysKept) m_ways.pop_back();
    m_ways.push_back(WayPatches{way, {}});
    m_ways.back().tiles.resize(kTiles);
    kept = m_ways.end() - 1;
  }
  std::rotate(m_ways.begin(), kept, kept + 1);
}

KRVCTroopMarkPatches::Patch& KRVCTroopMarkPatches::make(int tile) {
  std::unique_ptr<Patch>& patch = m_ways.front().tiles[static_cast<std::size_t>(tile)];
  if (patch == nullptr) patch = std::make_unique<Patch>();
  return *patch;
}

std::uint8_t* KRVCTroopMarkPatches::scratchFlags(std::size_t hexes) {
  if (m_scratchFlags.size() != hexes) m_scratchFlags.assign(hexes, 0);
  return m_scratchFlags.data();
}

std::uint16_t* KRVCTroopMarkPatches::scratchOccupants(std::size_t hexes) {
  if (m_scratchOccupants.size() != hexes) m_scratchOccupants.assign(hexes, 0);
  return m_scratchOccupants.data();
}

KRVCTroopMarkPatches::Span KRVCTroopMarkPatches::spanOf(int tile, int width, int height) {
  const int col0 = (tile % KRVCTroopPositions::kTilesPerSide) * KRVCTroopPositions::kTileSize;
  const int row0 = (tile / KRVCTroopPositions::kTilesPerSide) * KRVCTroopPositions::kTileSize;
  return {std::max(col0 - 1, 0), std::max(row0 - 1, 0), std::min(col0 + KRVCTroopPositions::kTileSize, width - 1),
          std::min(row0 + KRVCTroopPositions::kTileSize, height - 1)};
}
