#include "world/rules/detection_map.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "world/model/game.h"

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

}  // namespace

KRVCDetectionMap::KRVCDetectionMap(const KRVCGame& game)
    : m_game(game), m_nWidth(game.getMapSize().width), m_nHeight(game.getMapSize().height) {
  // Eight bytes of slack after the last row let an area's last run be written eight bytes at a time.
  for (auto& plane : m_planes) plane.assign(static_cast<std::size_t>(m_nWidth) * m_nHeight + 8, 0);
}

int KRVCDetectionMap::planeOf(int plane) const {
  return plane < kStealthPlane && !m_game.isRuleOn(KRVCRuleSearchByLayer) ? 0 : plane;
}

void KRVCDetectionMap::setBit(int side, int col, int row, int plane) {
  if (!contains(col, row) || side < 0 || side >= 8 || plane < 0 || plane >= kPlanes) return;
  m_planes[planeOf(plane)][col + row * m_nWidth] |= static_cast<std::uint8_t>(1 << side);
}

void KRVCDetectionMap::markArea(int side, int col, int row, int plane, int radius) {
  if (!contains(col, row) || side < 0 || side >= 8 || plane < 0 || plane >= kPlanes) return;
  const int r = std::max(radius, 0);
  const auto bit = static_cast<std::uint8_t>(1 << side);
  const std::uint64_t spread = bit * 0x0101010101010101ull;
  std::uint8_t* const bytes = m_planes[planeOf(plane)].data();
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

void KRVCDetectionMap::clearPlane(int plane) { std::fill(m_planes[plane].begin(), m_planes[plane].end(), 0); }

void KRVCDetectionMap::fillPlane(int plane) { std::fill(m_planes[plane].begin(), m_planes[plane].end(), 255); }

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
