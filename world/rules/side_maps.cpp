/*
 * Keeps, for each hex, which sides' interceptor and jammer ranges cover it, and answers questions
 * about that cover. A range comes in through markRange, which replays learnt offsets around the
 * centre or, when there are none, walks the rings with a mark scan; both ways end in mark. Mark
 * sets one bit per side in byte grids, and for confirmed ranges also the border pieces of the
 * given relation. Bits are only ever added, so a range that has gone or moved stays until clear is
 * called, and a refill must start with it.
 */
#include "world/rules/side_maps.h"

#include <algorithm>

#include "world/model/game.h"
#include "world/rules/mark_scans.h"

KRVCInterceptMap::KRVCInterceptMap(const KRVCGame& game)
    : m_game(game), m_nWidth(game.getMapSize().width), m_nHeight(game.getMapSize().height) {
  for (int p = 0; p < kPlanes; ++p) {
    m_side[p].resize(m_nWidth, m_nHeight);
    m_confirmed[p].resize(m_nWidth, m_nHeight);
    m_flag[p].resize(m_nWidth, m_nHeight);
  }
  for (auto& kind : m_kind) kind.resize(m_nWidth, m_nHeight);
}

void KRVCInterceptMap::clear() {
  for (int p = 0; p < kPlanes; ++p) {
    m_side[p].clear();
    m_confirmed[p].clear();
    m_flag[p].clear();
  }
  for (auto& kind : m_kind) kind.clear();
}

bool KRVCInterceptMap::isValid(int col, int row, int plane) const {
  return col >= 0 && row >= 0 && col < m_nWidth && row < m_nHeight && plane >= 0 && plane < kPlanes;
}

// Side 3 sets the bit worth 8, and a byte has room for sides 0 to 7. The flag bits are stored for
// unconfirmed ranges too, and isWatched reads them by side, so they must be laid out the same way.
// A relation out of range loses only the border pieces, not the cover.
void KRVCInterceptMap::mark(int side, int col, int row, int plane, bool confirmed, int flagBits, std::uint32_t edgeBits,
                            int relation) {
  if (!isValid(col, row, plane) || side < 0 || side >= 8) return;
  const auto bit = static_cast<std::uint8_t>(1 << side);
  m_side[plane].at(col, row) |= bit;
  m_flag[plane].at(col, row) |= static_cast<std::uint8_t>(flagBits);
  if (!confirmed) return;
  m_confirmed[plane].at(col, row) |= bit;
  if (relation >= 0 && relation < kRelations) m_kind[relation].at(col, row) |= edgeBits;
}

void KRVCInterceptMap::markRange(int side, int col, int row, int plane, int radius, bool innerRings, bool confirmed,
                                 int flagBits, int relation) {
  // The parity of the centre row picks the stencil, since the offsets of neighbours differ between
  // even and odd rows.
  const std::vector<KRVCRingHex>* hexes = m_stencils.find(radius, row & 1);
  if (hexes == nullptr) {
    KRVCInterceptMarkScan scan(*this, side, plane, confirmed, innerRings, flagBits, relation);
    scan.run(col, row, radius);
    return;
  }
  // Without this test a centre just off the map would still mark the hexes its offsets bring back
  // onto it.
  if (!isValid(col, row, plane)) return;
  for (const KRVCRingHex& h : *hexes) {
    // KRVCInterceptMarkScan skips the same rings; the two must agree, or the marks would depend on
    // which way was taken.
    if (!innerRings && h.ring <= 1) continue;
    // For radius 3 with inner rings, the last step of side 0 on ring 3 gives bits 6 and 12, which
    // is 64 + 4096 = 4160. An inner hex gives just 1.
    const std::uint32_t bits = confirmed ? getInterceptEdgeBits(innerRings, radius, h.ring, h.side, h.step) : 0;
    // Offsets that fall beyond the map edge are dropped by the bounds test in mark.
    mark(side, col + h.dx, row + h.dy, plane, confirmed, flagBits, bits, relation);
  }
}

// Only confirmed ranges count. If side 2 is allied with side 1, its friends are 4 | 2 = 6;
// confirmed cover of 12 then leaves 8, so side 3 covers the hex.
bool KRVCInterceptMap::isCoveredByOthers(int side, int col, int row, int plane) const {
  if (!isValid(col, row, plane) || side < 0 || side >= 8) return false;
  const int friends = m_game.getCountry(side).m_alliance | (1 << side);
  return (m_confirmed[plane].at(col, row) & ~friends) != 0;
}

bool KRVCInterceptMap::isWatched(int side, int col, int row, int plane) const {
  if (!isValid(col, row, plane) || side < 0 || side >= 8) return false;
  return (m_flag[plane].at(col, row) >> side) & 1;
}

// Gives the answers of isWatched for a whole plane at once, one byte of 0 or 1 per hex, row by
// row. The buffer must hold width times height bytes; it is zeroed before the arguments are
// tested, so a refused side or plane still yields a defined result.
void KRVCInterceptMap::takeWatched(int side, int plane, int width, int height, std::uint8_t* out) const {
  std::fill_n(out, static_cast<std::size_t>(width) * height, 0);
  if (side < 0 || side >= 8 || plane < 0 || plane >= kPlanes) return;
  // Hexes beyond this map's size are not watched, as isWatched says of them.
  const int cols = std::min(width, m_nWidth);
  for (int row = 0; row < std::min(height, m_nHeight); ++row) {
    const std::uint8_t* const flags = m_flag[plane].rowOf(row);
    // Rows are spaced by the caller's width, which may differ from the map's.
    std::uint8_t* const watched = out + static_cast<std::size_t>(row) * width;
    for (int col = 0; col < cols; ++col) watched[col] = static_cast<std::uint8_t>((flags[col] >> side) & 1);
  }
}

// Unconfirmed ranges count here, unlike in isCoveredByOthers.
bool KRVCInterceptMap::isSideCovering(int side, int col, int row, int plane) const {
  if (!isValid(col, row, plane) || side < 0 || side >= 8) return false;
  return (m_side[plane].at(col, row) >> side) & 1;
}

// The bits stand for sides, not planes: a side is set if its confirmed range covers the hex on at
// least one plane.
int KRVCInterceptMap::getLayerBits(int col, int row) const {
  if (!isValid(col, row, 0)) return 0;
  int bits = 0;
  for (int p = 0; p < kPlanes; ++p) bits |= m_confirmed[p].at(col, row);
  return bits;
}

std::uint32_t KRVCInterceptMap::getKindBits(int col, int row, int relation) const {
  if (!isValid(col, row, 0) || relation < 0 || relation >= kRelations) return 0;
  return m_kind[relation].at(col, row);
}

KRVCJammingMap::KRVCJammingMap(const KRVCGame& game)
    : m_nWidth(game.getMapSize().width), m_nHeight(game.getMapSize().height) {
  m_side.resize(m_nWidth, m_nHeight);
  m_confirmed.resize(m_nWidth, m_nHeight);
  for (auto& kind : m_kind) kind.resize(m_nWidth, m_nHeight);
}

void KRVCJammingMap::clear() {
  m_side.clear();
  m_confirmed.clear();
  for (auto& kind : m_kind) kind.clear();
}

void KRVCJammingMap::mark(int side, int col, int row, bool confirmed, std::uint32_t edgeBits, int relation) {
  if (!contains(col, row) || side < 0 || side >= 8) return;
  const auto bit = static_cast<std::uint8_t>(1 << side);
  m_side.at(col, row) |= bit;
  if (!confirmed) return;
  m_confirmed.at(col, row) |= bit;
  if (relation >= 0 && relation < kRelations) m_kind[relation].at(col, row) |= edgeBits;
}

// Unlike interceptor ranges, jamming has no gap in the middle, so the centre and the ring next to
// it are marked too.
void KRVCJammingMap::markRange(int side, int col, int row, int radius, bool confirmed, int relation) {
  const std::vector<KRVCRingHex>* hexes = m_stencils.find(radius, row & 1);
  if (hexes == nullptr) {
    KRVCJammingMarkScan scan(*this, side, confirmed, relation);
    scan.run(col, row, radius);
    return;
  }
  if (!contains(col, row)) return;
  for (const KRVCRingHex& h : *hexes) {
    const std::uint32_t bits = confirmed ? getJammingEdgeBits(radius, h.ring, h.side, h.step) : 0;
    mark(side, col + h.dx, row + h.dy, confirmed, bits, relation);
  }
}

bool KRVCJammingMap::testSide(int side, int col, int row) const {
  return contains(col, row) && side >= 0 && side < 8 && ((m_side.at(col, row) >> side) & 1);
}

int KRVCJammingMap::getConfirmedBits(int col, int row) const { return contains(col, row) ? m_confirmed.at(col, row) : 0; }

std::uint32_t KRVCJammingMap::getKindBits(int col, int row, int relation) const {
  if (!contains(col, row) || relation < 0 || relation >= kRelations) return 0;
  return m_kind[relation].at(col, row);
}
