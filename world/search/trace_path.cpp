// Routes by steepest descent of a movement search's cost map.
#include <algorithm>

#include "world/model/game.h"
#include "world/search/optimize_proc.h"

namespace {

// Neighbours in the order the descent tries them; odd moves try them backwards, so that a route
// across open ground zigzags instead of running along one edge of the ties.
constexpr int kDescentOrder[kHexDirections] = {DirLowerLeft, DirUpperRight, DirLeft, DirRight, DirUpperLeft, DirLowerRight};

}  // namespace

bool KRVCOptimizeProc::tracePath(int col, int row, std::vector<KRVCPoint>& route) const {
  // The route is built in place and reversed at the end, so anything it held before would be
  // reversed with it: it always starts empty.
  route.clear();
  // Room for as many hexes as the flood counted steps to the hex (near the route's length), so that
  // the route is not grown hex by hex.
  if (const std::uint16_t steps = getSteps(col, row); steps != kUnreachedSteps) route.reserve(steps);
  // Away from the map's edge every neighbour is on the map: its cost is read at a fixed distance
  // from the hex's own in the maps, per row parity and direction, instead of through its column
  // and row. The directions and distances are laid out in the order each move tries them.
  const int stride = this->stride();
  int directions[2][kHexDirections];
  int distances[2][2][kHexDirections];
  for (int moveParity = 0; moveParity < 2; ++moveParity) {
    for (int k = 0; k < kHexDirections; ++k) {
      const int direction = kDescentOrder[moveParity == 0 ? k : kHexDirections - 1 - k];
      directions[moveParity][k] = direction;
      for (int rowParity = 0; rowParity < 2; ++rowParity) {
        const KRVCPoint next = stepHex(0, rowParity, direction);
        distances[moveParity][rowParity][k] = next.x + (next.y - rowParity) * stride;
      }
    }
  }
  const bool mapped = hasMaps();
  KRVCPoint here(col, row);
  for (int moves = 0;; ++moves) {
    const int cost = getCost(here.x, here.y);
    if (cost == 0) {
      std::reverse(route.begin(), route.end());
      return true;
    }
    route.push_back(here);
    const int* const tried = directions[moves % 2];
    int best = cost;
    int bestDirection = -1;
    auto consider = [&](int k, int nextCost) {
      // Off the map reads as unreached.
      if (nextCost == kUnreachedCost) return;
      if (nextCost < best) {
        best = nextCost;
        bestDirection = tried[k];
      }
    };
    if (mapped && here.x > 0 && here.y > 0 && here.x < m_nWidth - 1 && here.y < m_nHeight - 1) {
      const HexState* const at = m_hexes.data() + indexOf(here.x, here.y);
      const int* const distance = distances[moves % 2][here.y & 1];
      for (int k = 0; k < kHexDirections; ++k) consider(k, at[distance[k]].cost);
    } else {
      for (int k = 0; k < kHexDirections; ++k) {
        const KRVCPoint next = stepHex(here.x, here.y, tried[k]);
        consider(k, getCost(next.x, next.y));
      }
    }
    if (bestDirection < 0) {
      route.clear();
      return false;
    }
    here = stepHex(here.x, here.y, bestDirection);
  }
}
