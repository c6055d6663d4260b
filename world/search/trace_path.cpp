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
  KRVCPoint here(col, row);
  for (int moves = 0;; ++moves) {
    const int cost = getCost(here.x, here.y);
    if (cost == 0) {
      std::reverse(route.begin(), route.end());
      return true;
    }
    route.push_back(here);
    int best = cost;
    KRVCPoint bestHex(-1, -1);
    for (int k = 0; k < kHexDirections; ++k) {
      const int direction = kDescentOrder[moves % 2 == 0 ? k : kHexDirections - 1 - k];
      const KRVCPoint next = stepHex(here.x, here.y, direction);
      const int nextCost = getCost(next.x, next.y);  // off the map reads as unreached
      if (nextCost == kUnreachedCost) continue;
      if (nextCost < best) {
        best = nextCost;
        bestHex = next;
      }
    }
    if (bestHex.x < 0) {
      route.clear();
      return false;
    }
    here = bestHex;
  }
}
