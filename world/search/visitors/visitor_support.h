// Small pieces the ring-scan visitors share: the packed troop reference of their results and the
// lookups of a hex's building and of its cheapest reached neighbour.
#pragma once

#include <cstdint>
#include <functional>

#include "world/model/point.h"
#include "world/model/troop_ref.h"

class KRVCGame;
class KRVCOptimizeProc;
struct KRVCBuilding;


// The 1-based number of the building on the hex, 0 none.
int getBuildingNumberAt(const KRVCGame& world, int col, int row);
const KRVCBuilding* getBuildingAt(const KRVCGame& world, int col, int row);

// The on-map neighbour of (col, row) with the lowest cost in the search that is reached and below
// limit, leaving out those skip refuses; ties keep the first in direction order. False when none.
bool findCheapestReachedNeighbour(const KRVCGame& world, const KRVCOptimizeProc& search, int col, int row, int limit,
                                  KRVCPoint& out, const std::function<bool(const KRVCPoint&)>& skip = {});
