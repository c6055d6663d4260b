/*
 * Resolves a hex to its building and picks the cheapest reached hex beside it, only reading the
 * world and the search.
 */
#include "world/search/visitors/visitor_support.h"

#include "world/model/game.h"
#include "world/search/optimize_proc.h"

int getBuildingNumberAt(const KRVCGame& world, int col, int row) {
  const int number = world.getOccupancy(col, row).m_building;
  // A number beyond the list counts as no building: with 5 buildings, 6 gives 0, so getBuildingAt
  // cannot index past the end.
  return number <= static_cast<int>(world.getBuildings().size()) ? number : 0;
}

const KRVCBuilding* getBuildingAt(const KRVCGame& world, int col, int row) {
  const int number = getBuildingNumberAt(world, col, row);
  return number == 0 ? nullptr : &world.getBuildings()[number - 1];
}

bool findCheapestReachedNeighbour(const KRVCGame& world, const KRVCOptimizeProc& search, int col, int row, int limit,
                                  KRVCPoint& out, const std::function<bool(const KRVCPoint&)>& skip) {
  int best = limit;
  bool found = false;
  for (int d = 0; d < kHexDirections; ++d) {
    KRVCPoint n;
    world.getNeighbourHex(n, col, row, d);
    if (n.x < 0) continue;
    const int cost = search.getCost(n.x, n.y);
    // Negative cost means not reached; skip runs only for hexes that would beat the best so far.
    if (cost < 0 || cost >= best) continue;
    if (skip && skip(n)) continue;
    best = cost;
    out = n;
    found = true;
  }
  return found;
}
