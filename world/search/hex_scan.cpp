#include "world/search/hex_scan.h"

#include <algorithm>
#include <utility>

#include "world/model/game.h"

namespace {

// The sides of a ring in walking order, starting from its south-west corner.
constexpr int kRingSides[kHexDirections] = {DirUpperLeft, DirUpperRight, DirRight, DirLowerRight, DirLowerLeft, DirLeft};

}  // namespace

void KRVCHexScan::run(int col, int row, int radius) {
  const KRVCGame& world = *getGame();
  if (!world.isOnMap(col, row)) return;
  m_nCentreCol = col;
  m_nCentreRow = row;
  m_nRadius = radius;
  begin();
  m_bStop = 0;
  if (m_nMinimumRing == 0) visitHex(col, row);
  KRVCPoint p(col, row);
  for (int k = 1; k <= radius && m_bStop == 0; ++k) {
    ++m_nRing;
    m_nSide = 0;
    p = stepHex(p.x, p.y, DirLowerLeft);
    for (int s = 0; s < kHexDirections && m_bStop == 0; ++s) {
      m_nSide = s;
      for (int j = 0; j < k; ++j) {
        m_nStep = j;
        p = stepHex(p.x, p.y, kRingSides[s]);
        if (k >= m_nMinimumRing && world.isOnMap(p.x, p.y)) {
          visitHex(p.x, p.y);
          if (m_bStop != 0) break;
        }
      }
    }
  }
  end();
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
