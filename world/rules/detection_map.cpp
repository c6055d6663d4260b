#include "world/rules/detection_map.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <iterator>

#include "world/model/game.h"
#include "world/model/hex_geometry.h"

namespace {

// Sets the bits of mask in the eight bytes at p, whatever their alignment; the low byte of the
// mask goes to p[0].
static_assert(std::endian::native == std::endian::little);
void orWord(std::uint8_t* p, std::uint64_t mask) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  word |= mask;
  std::memcpy(p, &word, sizeof word);
}

// Working planes of width x height hexes with a border of empty hexes all round.
int paddedIndex(int col, int row, int width) { return col + 1 + (row + 1) * (width + 2); }

// Each hex takes the countries of its six neighbours and its own. The borders stay empty: they are
// read, never written. The sizes come as values so that the byte loops are not reloading them.
void growOneRing(const std::uint8_t* from, std::uint8_t* to, const int width, const int height) {
  for (int row = 0; row < height; ++row) {
    // The neighbours in the rows above and below lie at columns col + shift and col + shift + 1.
    const int shift = stepHex(0, row, DirUpperLeft).x;
    const std::uint8_t* const here = from + paddedIndex(0, row, width);
    const std::uint8_t* const above = from + paddedIndex(shift, row - 1, width);
    const std::uint8_t* const below = from + paddedIndex(shift, row + 1, width);
    std::uint8_t* const out = to + paddedIndex(0, row, width);
    for (int col = 0; col < width; ++col) {
      out[col] = static_cast<std::uint8_t>(here[col - 1] | here[col] | here[col + 1] | above[col] | above[col + 1] |
                                           below[col] | below[col + 1]);
    }
  }
}

// Every map draws its versions from here, so that a new map never repeats an old one's.
std::atomic<std::uint64_t> g_lastVersion{0};

}  // namespace

KRVCDetectionMap::KRVCDetectionMap(const KRVCGame& game)
    : m_game(game), m_nWidth(game.getMapSize().width), m_nHeight(game.getMapSize().height) {
  // Eight bytes of slack after the last row let an area's last run be written eight bytes at a time.
  for (auto& plane : m_planes) plane.assign(static_cast<std::size_t>(m_nWidth) * m_nHeight + 8, 0);
  renewVersion();
}

void KRVCDetectionMap::renewVersion() { m_nVersion = g_lastVersion.fetch_add(1, std::memory_order_relaxed) + 1; }

int KRVCDetectionMap::planeOf(int plane) const {
  return plane < kStealthPlane && !m_game.isRuleOn(KRVCRuleSearchByLayer) ? 0 : plane;
}

void KRVCDetectionMap::setBit(int side, int col, int row, int plane) {
  if (!contains(col, row) || side < 0 || side >= 8 || plane < 0 || plane >= kPlanes) return;
  renewVersion();
  m_planes[planeOf(plane)][col + row * m_nWidth] |= static_cast<std::uint8_t>(1 << side);
}

void KRVCDetectionMap::markArea(int side, int col, int row, int plane, int radius) {
  if (plane < 0 || plane >= kPlanes) return;
  int radii[kPlanes];
  std::fill(std::begin(radii), std::end(radii), kNoArea);
  radii[plane] = radius;
  markAreas(side, col, row, radii);
}

void KRVCDetectionMap::markAreas(int side, int col, int row, const int (&radius)[kPlanes]) {
  if (!contains(col, row) || side < 0 || side >= 8) return;
  renewVersion();
  // No two hexes of the map lie further apart than this, so a wider area is the whole map.
  const int wholeMap = std::max(m_nHeight - 1, m_nWidth - 1 + m_nHeight / 2);
  const auto centre = static_cast<std::uint32_t>(paddedIndex(col, row, m_nWidth)) * 8 + side;
  for (int plane = 0; plane < kPlanes; ++plane) {
    if (radius[plane] == kNoArea) continue;
    const int r = std::clamp(radius[plane], 0, wholeMap);
    if (!m_bGathering) {
      drawArea(side, col, row, planeOf(plane), r);
      continue;
    }
    auto& byRadius = m_centres[planeOf(plane)];
    if (static_cast<int>(byRadius.size()) <= r) byRadius.resize(r + 1);
    byRadius[r].push_back(centre);
  }
}

void KRVCDetectionMap::drawArea(int side, int col, int row, int plane, int r) {
  const auto bit = static_cast<std::uint8_t>(1 << side);
  const std::uint64_t spread = bit * 0x0101010101010101ull;
  std::uint8_t* const bytes = m_planes[plane].data();
  // Row by row the area is one run of hexes. In coordinates where a step down-right keeps the
  // column (q = column - half the even row below), the hexes within r of the centre at row offset
  // dr have q offsets from max(-r, -r - dr) to min(r, r - dr).
  auto halfRow = [](int y) { return (y - (y & 1)) / 2; };
  const int q = col - halfRow(row);
  for (int dr = std::max(-r, -row); dr <= r && row + dr < m_nHeight; ++dr) {
    const int y = row + dr;
    const int first = std::max(q + std::max(-r, -r - dr) + halfRow(y), 0);
    const int last = std::min(q + std::min(r, r - dr) + halfRow(y), m_nWidth - 1);
    std::uint8_t* const line = bytes + static_cast<std::size_t>(y) * m_nWidth;
    const int length = last - first + 1;
    if (length <= 0) continue;
    if (length <= 8) {
      // One eight-byte word whose bytes beyond the run add nothing.
      orWord(line + first, spread & (~std::uint64_t{0} >> (8 * (8 - length))));
    } else if (length <= 16) {
      orWord(line + first, spread);
      orWord(line + first + 8, spread & (~std::uint64_t{0} >> (8 * (16 - length))));
    } else {
      for (int x = first; x <= last; ++x) line[x] |= bit;
    }
  }
}

void KRVCDetectionMap::gatherAreas() { m_bGathering = true; }

void KRVCDetectionMap::drawGatheredAreas() {
  m_bGathering = false;
  renewVersion();
  for (int plane = 0; plane < kPlanes; ++plane) drawGatheredPlane(plane);
}

void KRVCDetectionMap::drawGatheredPlane(int plane) {
  auto& byRadius = m_centres[plane];
  while (!byRadius.empty() && byRadius.back().empty()) byRadius.pop_back();
  if (byRadius.empty()) return;
  const int width = m_nWidth;
  const int height = m_nHeight;
  // Growing costs a pass over the plane per ring, drawing an area alone a run of bytes per row of
  // it, which takes about as long as a pass over 16 hexes: a few areas, or one wide range among
  // few others, are drawn alone.
  constexpr std::int64_t kRunCostInHexes = 16;
  const int widest = static_cast<int>(byRadius.size()) - 1;
  std::int64_t runs = 0;
  for (int r = 0; r <= widest; ++r) runs += static_cast<std::int64_t>(2 * r + 1) * byRadius[r].size();
  if (runs * kRunCostInHexes < static_cast<std::int64_t>(widest) * width * height) {
    for (int r = 0; r <= widest; ++r) {
      for (const std::uint32_t centre : byRadius[r]) {
        const int index = static_cast<int>(centre / 8);
        drawArea(static_cast<int>(centre % 8), index % (width + 2) - 1, index / (width + 2) - 1, plane, r);
      }
      byRadius[r].clear();
    }
    return;
  }
  const std::size_t paddedSize = static_cast<std::size_t>(width + 2) * (height + 2);
  m_grown.assign(paddedSize, 0);
  m_step.assign(paddedSize, 0);
  // Every hex within r of a centre of radius r is within r - 1 of a hex one ring out from it: the
  // widest centres are grown a ring, the next widest join them, and so on down to the centres of
  // radius 0.
  for (int r = widest; r >= 0; --r) {
    if (r < widest) {
      growOneRing(m_grown.data(), m_step.data(), width, height);
      m_grown.swap(m_step);
    }
    std::uint8_t* const grown = m_grown.data();
    for (const std::uint32_t centre : byRadius[r]) grown[centre / 8] |= static_cast<std::uint8_t>(1 << (centre % 8));
    byRadius[r].clear();
  }
  std::uint8_t* const bytes = m_planes[plane].data();
  for (int row = 0; row < height; ++row) {
    const std::uint8_t* const from = m_grown.data() + paddedIndex(0, row, width);
    std::uint8_t* const to = bytes + static_cast<std::size_t>(row) * width;
    for (int col = 0; col < width; ++col) to[col] |= from[col];
  }
}

void KRVCDetectionMap::clearPlane(int plane) {
  std::fill(m_planes[plane].begin(), m_planes[plane].end(), 0);
  renewVersion();
}

void KRVCDetectionMap::fillPlane(int plane) {
  std::fill(m_planes[plane].begin(), m_planes[plane].end(), 255);
  renewVersion();
}

bool KRVCDetectionMap::testMask(int mask, int col, int row, int plane) const { return (getSides(col, row, plane) & mask) != 0; }

int KRVCDetectionMap::getSides(int col, int row, int plane) const {
  if (!contains(col, row) || plane < 0 || plane >= kPlanes) return 0;
  return byteAt(col, row, plane);
}

bool KRVCDetectionMap::testCountry(int country, int col, int row, int plane) const {
  if (country < 0 || country >= KRVCGame::kCountries) return false;
  return testMask(m_game.getCountry(country).m_alliance, col, row, plane);
}

bool KRVCDetectionMap::testMaskOnLayers(int mask, int col, int row, int layerMask) const {
  if (!m_game.isRuleOn(KRVCRuleSearchByLayer)) return testMask(mask, col, row, 0);
  for (int i = 0; i < kStealthPlane; ++i) {
    if (((layerMask >> i) & 1) && testMask(mask, col, row, i)) return true;
  }
  return false;
}
