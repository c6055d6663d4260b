/*
 * Keeps the patches of several ways in a list ordered by last use, and tells whether a patch still
 * matches its tile's entries. make and readsAsBefore work on the front way without checking that
 * there is one, so use has to come first.
 */
#include "world/search/troop_mark_patches.h"

#include <algorithm>
#include <utility>

#include "world/search/troop_mark_facts.h"

void KRVCTroopMarkPatches::use(const Way& way) {
  if (!m_ways.empty() && m_ways.front().way == way) return;
  auto kept = std::find_if(m_ways.begin(), m_ways.end(), [&](const WayPatches& w) { return w.way == way; });
  if (kept == m_ways.end()) {
    // The way used longest ago makes room.
    if (m_ways.size() == kWaysKept) m_ways.pop_back();
    // The country selects one of the bits 24 to 31, and the clamp holds the shift within them.
    const std::uint32_t readBits = KRVCTroopMarkFacts::readBitsFor(std::clamp(way.country, 0, 7), way.attackKind, way.stacking);
    m_ways.push_back(WayPatches{way, readBits, std::vector<std::uint64_t>(kTiles, 0), std::vector<std::uint64_t>(kTiles, 0), {}});
    m_ways.back().tiles.resize(kTiles);
    kept = m_ways.end() - 1;
  }
  // With ways A, B, C and C asked for, the order becomes C, A, B, so the last stays the longest
  // unused.
  std::rotate(m_ways.begin(), kept, kept + 1);
}

KRVCTroopMarkPatches::Patch& KRVCTroopMarkPatches::make(int tile) {
  std::unique_ptr<Patch>& patch = m_ways.front().tiles[static_cast<std::size_t>(tile)];
  // A patch already there is returned with its old contents, for the caller to overwrite.
  if (patch == nullptr) patch = std::make_unique<Patch>();
  return *patch;
}

bool KRVCTroopMarkPatches::readsAsBefore(const Patch& patch, const std::uint64_t* first, const std::uint64_t* last) const {
  // Equal lengths are needed before the two lists are walked in step.
  if (static_cast<std::size_t>(last - first) != patch.read.size()) return false;
  const std::uint32_t bits = m_ways.front().readBits;
  const std::uint64_t* before = patch.read.data();
  for (const std::uint64_t* at = first; at != last; ++at, ++before) {
    if (*at == *before) continue;
    // The same troop on the same hex, its facts alike in what the way reads.
    if (static_cast<std::uint32_t>(*at) != static_cast<std::uint32_t>(*before)) return false;
    if (KRVCTroopMarkFacts::asRead(KRVCTroopPositions::factsOfEntry(*at), bits) !=
        KRVCTroopMarkFacts::asRead(KRVCTroopPositions::factsOfEntry(*before), bits))
      return false;
  }
  return true;
}

std::uint8_t* KRVCTroopMarkPatches::scratchFlags(std::size_t hexes) {
  if (m_scratchFlags.size() != hexes) m_scratchFlags.assign(hexes, 0);
  return m_scratchFlags.data();
}

std::uint16_t* KRVCTroopMarkPatches::scratchOccupants(std::size_t hexes) {
  if (m_scratchOccupants.size() != hexes) m_scratchOccupants.assign(hexes, 0);
  return m_scratchOccupants.data();
}
