#include "world/search/hex_scan.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "world/model/game.h"

namespace {

// The sides of a ring in walking order, starting from its south-west corner.
constexpr int kRingSides[kHexDirections] = {DirUpperLeft, DirUpperRight, DirRight, DirLowerRight, DirLowerLeft, DirLeft};

// The column on axial axes, where a step right adds one, a step down-right keeps it and a step
// down-left takes one away.
int axialColumn(int col, int row) { return col - (row - (row & 1)) / 2; }

// The axial steps of the ring's sides, in walking order.
constexpr int kSideStepQ[kHexDirections] = {0, 1, 1, 0, -1, -1};
constexpr int kSideStepR[kHexDirections] = {-1, -1, 0, 1, 1, 0};

// The hex a side of the given ring ends on when it starts from p.
KRVCPoint sideEnd(const KRVCPoint& p, int side, int ring) {
  const int q = axialColumn(p.x, p.y) + kSideStepQ[side] * ring;
  const int r = p.y + kSideStepR[side] * ring;
  return {q + (r - (r & 1)) / 2, r};
}

// Whether no hex from a to b along one side lies on the map: along a side the column and the row
// each move one way only, so the hexes lie in the box of its two ends.
bool missesMap(const KRVCPoint& a, const KRVCPoint& b, const KRVCMapSize& size) {
  return std::max(a.x, b.x) < 0 || std::min(a.x, b.x) >= size.width || std::max(a.y, b.y) < 0 ||
         std::min(a.y, b.y) >= size.height;
}

// Where the hex (dq, dr) from the centre, on axial axes, comes in the walk of its ring: the walk
// starts from the corner ring steps down-left and goes up-left, up-right, right, down-right,
// down-left and left, ring steps each, the corner it started from coming last.
int placeInRing(int dq, int dr, int ring) {
  int side = 5;
  int step = -dq - 1;
  if (dq == -ring && dr >= 0 && dr < ring) {
    side = 0;
    step = ring - 1 - dr;
  } else if (dq + dr == -ring && dr < 0) {
    side = 1;
    step = -dr - 1;
  } else if (dr == -ring && dq > 0) {
    side = 2;
    step = dq - 1;
  } else if (dq == ring && dr > -ring && dr <= 0) {
    side = 3;
    step = dr + ring - 1;
  } else if (dq + dr == ring && dr > 0) {
    side = 4;
    step = dr - 1;
  }
  return side * ring + step;
}

}  // namespace

void KRVCHexScan::run(int col, int row, int radius) {
  const KRVCGame& world = *getGame();
  if (!world.isOnMap(col, row)) return;
  m_nCentreCol = col;
  m_nCentreRow = row;
  m_nRadius = radius;
  begin();
  m_bStop = 0;
  std::vector<KRVCPoint> candidates;
  if (listCandidateHexes(candidates)) {
    visitCandidates(col, row, radius, candidates);
  } else {
    walkRings(col, row, radius);
  }
  end();
}

void KRVCHexScan::walkRings(int col, int row, int radius) {
  const KRVCGame& world = *getGame();
  const KRVCMapSize size = world.getMapSize();
  if (m_nMinimumRing == 0) visitHex(col, row);
  const int firstRing = m_nRing;
  KRVCPoint p(col, row);
  for (int k = 1; k <= radius && m_bStop == 0; ++k) {
    ++m_nRing;
    m_nSide = 0;
    p = stepHex(p.x, p.y, DirLowerLeft);
    bool touchesMap = false;
    for (int s = 0; s < kHexDirections && m_bStop == 0; ++s) {
      m_nSide = s;
      // A side wholly off the map is stepped over in one go.
      const KRVCPoint end = sideEnd(p, s, k);
      if (missesMap(p, end, size)) {
        p = end;
        m_nStep = k - 1;
        continue;
      }
      touchesMap = true;
      for (int j = 0; j < k; ++j) {
        m_nStep = j;
        p = stepHex(p.x, p.y, kRingSides[s]);
        if (k >= m_nMinimumRing && world.isOnMap(p.x, p.y)) {
          visitHex(p.x, p.y);
          if (m_bStop != 0) break;
        }
      }
    }
    // The map is connected, so once a ring lies wholly off it every ring beyond does too. The
    // ring and place are left as the walk to the end would leave them.
    if (!touchesMap) {
      m_nRing = firstRing + radius;
      m_nSide = kHexDirections - 1;
      m_nStep = radius - 1;
      break;
    }
  }
}

void KRVCHexScan::visitCandidates(int col, int row, int radius, const std::vector<KRVCPoint>& hexes) {
  const KRVCGame& world = *getGame();
  struct Place {
    int ring;
    int order;  // side * ring + step: the place in the ring's walk
    KRVCPoint hex;
  };
  std::vector<Place> places;
  places.reserve(hexes.size());
  const int centreQ = axialColumn(col, row);
  for (const KRVCPoint& p : hexes) {
    if (!world.isOnMap(p.x, p.y)) continue;
    const int dq = axialColumn(p.x, p.y) - centreQ;
    const int dr = p.y - row;
    const int ring = std::max({std::abs(dq), std::abs(dr), std::abs(dq + dr)});
    if (ring == 0 ? m_nMinimumRing != 0 : (ring > radius || ring < m_nMinimumRing)) continue;
    places.push_back({ring, ring == 0 ? 0 : placeInRing(dq, dr, ring), p});
  }
  std::sort(places.begin(), places.end(),
            [](const Place& a, const Place& b) { return a.ring != b.ring ? a.ring < b.ring : a.order < b.order; });
  const int firstRing = m_nRing;
  for (const Place& place : places) {
    m_nRing = firstRing + place.ring;
    if (place.ring > 0) {
      m_nSide = place.order / place.ring;
      m_nStep = place.order % place.ring;
    }
    visitHex(place.hex.x, place.hex.y);
    if (m_bStop != 0) return;
  }
  // As the full walk leaves them after its last ring.
  if (radius >= 1) {
    m_nRing = firstRing + radius;
    m_nSide = kHexDirections - 1;
    m_nStep = radius - 1;
  } else {
    m_nRing = firstRing;
  }
}

bool KRVCHexScan::getResultHex(int i, int& col, int& row) const {
  if (i < 0 || i >= static_cast<int>(m_results.size())) return false;
  col = m_results[i].col;
  row = m_results[i].row;
  return true;
}

// Values compare as signed numbers: the few scans that produce -1 mean "worse than anything reached"
// only when sorted descending, and an unreached -1 must never rank above every real cost.
void KRVCHexScan::sortByValue() {
  std::stable_sort(m_results.begin(), m_results.end(),
                   [](const KRVCHexScanResult& a, const KRVCHexScanResult& b) { return a.value < b.value; });
}

void KRVCHexScan::sortByValueDescending() {
  std::stable_sort(m_results.begin(), m_results.end(),
                   [](const KRVCHexScanResult& a, const KRVCHexScanResult& b) { return a.value > b.value; });
}

void KRVCHexScan::addResult(int col, int row, std::int32_t value, std::int32_t extra) {
  m_results.push_back({static_cast<std::int16_t>(col), static_cast<std::int16_t>(row), value, extra});
}

const std::vector<KRVCTroopRef>& KRVCHexScan::listTroopsAt(int col, int row) {
  m_hexTroops.clear();
  getGame()->listHexTroops(col, row, m_hexTroops);
  return m_hexTroops;
}

void KRVCHexScan::pickRandomResult(std::int32_t& col, std::int32_t& row) {
  if (m_results.empty()) return;
  const int i = getGame()->getRandom(0, static_cast<int>(m_results.size()) - 1);
  col = m_results[i].col;
  row = m_results[i].row;
}

void KRVCHexScan::sortAndShuffle() {
  sortByValue();
  const int count = static_cast<int>(m_results.size());
  if (count < 2) return;
  KRVCGame& world = *getGame();
  for (int i = 0; i < count; ++i) {
    if (world.getRandom(0, 3) != 0) continue;
    const int j = world.getRandom(0, count - 1);
    std::swap(m_results[i], m_results[j]);
  }
}
