// A troop's decision search: the movement flood from where it stands, with its fuel as the step
// limit, that a think pass's tries read; and the cheaper flood that serves a try reading it only
// near the troop.
#pragma once

#include <memory>
#include <vector>

#include "world/model/point.h"

class KRVCGame;
class KRVCOptimizeProc;

// Troop i's own movement search as the think pass makes it: its fuel as the step limit, troops other
// than enemies marked only when troopAware.
// reuse, when given, is a finished search whose maps' memory the new one takes over.
std::unique_ptr<KRVCOptimizeProc> runTroopSearch(const KRVCGame& world, int country, int troop, bool troopAware,
                                                 std::unique_ptr<KRVCOptimizeProc> reuse = nullptr);
// The same search with the same settings, not run: for a caller that runs another kind of flood
// with them (a meeting-hex search), which starts afresh and would throw a range flood away.
std::unique_ptr<KRVCOptimizeProc> makeTroopSearch(const KRVCGame& world, int country, int troop, bool troopAware);

// Rings that stand for the whole map: a search exact within them is the whole flood.
inline constexpr int kWholeMapRings = 1 << 30;

// A decision that reads its search only near the troop needs only the costs there, and a flood with
// a lower step limit is much cheaper. The decision search marks no troops, so every step costs its
// terrain, at least m (the move type's cheapest terrain): a way of cost c has at most c / m steps.
// Hence a flood under the step limit L gives every hex whose cheapest way costs at most m * L that
// cost, and the whole flood (limit at least L) the same; any cost a flood finds is that of some way.
// So a hex that the flood under L reaches at a cost of at most m * L is exact, as is a hex its
// terrain closes (unreached in both); any other hex near the troop makes the search exact only
// inside its ring. The decision search's steps and minutes are read by no try that reads near.

class KRVCWorldTables;
// The least cost of entering any hex that a move type can enter (at least 1): a hex's cost is its
// terrain's or, across a road, the road's where that is cheaper, cut to 255.
int leastEntryCost(const KRVCWorldTables& tables, int moveType);

// The step limit of a cheaper flood for reads within `rings` (terrain a few times dearer than the
// cheapest still leaves every near hex exact).
int boundedStepLimit(int rings);
// Whether the search's costs within `rings` of its start are those of the troop's whole flood
// (runTroopSearch without troopAware); always when the search is that flood.
bool isExactWithin(const KRVCGame& world, const KRVCOptimizeProc& search, int rings);
// The troop's decision search, exact within `rings`: a flood under boundedStepLimit(rings) when that
// is exact there, else the whole flood (in the same memory).
// Whether the search's cost at (col, row) is that of the troop's whole flood.
bool isExactAt(const KRVCGame& world, const KRVCOptimizeProc& search, int col, int row);
// The cost up to which the search's costs are those of the troop's whole flood: a hex it gives a cost
// of at most this has that cost in the whole flood, and every hex the whole flood reaches that
// cheaply it reaches too. kWholeFloodCost when the search is the whole flood.
inline constexpr int kWholeFloodCost = 1 << 30;
int exactCostLimit(const KRVCGame& world, const KRVCOptimizeProc& search);
// The troop's decision search stopped once its costs at the given hexes are final (a hex off the map
// is unreached in any flood). Its costs up to its settled cost are those of the whole flood.
std::unique_ptr<KRVCOptimizeProc> runTroopSearchAt(const KRVCGame& world, int country, int troop,
                                                   const std::vector<KRVCPoint>& hexes,
                                                   std::unique_ptr<KRVCOptimizeProc> reuse = nullptr);
std::unique_ptr<KRVCOptimizeProc> runTroopSearchWithin(const KRVCGame& world, int country, int troop, int rings,
                                                       std::unique_ptr<KRVCOptimizeProc> reuse = nullptr);
