#include "ai/think/decision_search.h"

#include <algorithm>

#include "world/model/game.h"
#include "world/model/hex_geometry.h"
#include "world/search/flood_count.h"
#include "world/search/optimize_proc.h"

namespace {

// The troop's search, in reuse's memory when given, with every switch at its default.
std::unique_ptr<KRVCOptimizeProc> troopSearch(int country, int troop, std::unique_ptr<KRVCOptimizeProc> reuse) {
  if (reuse == nullptr) return std::make_unique<KRVCOptimizeProc>(country, troop);
  reuse->setTroop(country, troop);
  return reuse;
}

}  // namespace

namespace {

void setUpTroopSearch(const KRVCGame& world, int country, int troop, bool troopAware, KRVCOptimizeProc& search) {
  search.m_nStepLimit = world.getTroop(country, troop).m_fuel;
  search.m_bMarkAllTroops = troopAware ? 1 : 0;
}

}  // namespace

std::unique_ptr<KRVCOptimizeProc> makeTroopSearch(const KRVCGame& world, int country, int troop, bool troopAware) {
  std::unique_ptr<KRVCOptimizeProc> search = troopSearch(country, troop, nullptr);
  setUpTroopSearch(world, country, troop, troopAware, *search);
  return search;
}

std::unique_ptr<KRVCOptimizeProc> runTroopSearch(const KRVCGame& world, int country, int troop, bool troopAware,
                                                 std::unique_ptr<KRVCOptimizeProc> reuse) {
  std::unique_ptr<KRVCOptimizeProc> search = troopSearch(country, troop, std::move(reuse));
  setUpTroopSearch(world, country, troop, troopAware, *search);
  const KRVCFloodSiteScope site(troopAware ? KRVCFloodSite::OwnSearch : KRVCFloodSite::DecisionWhole, true);
  search->searchRange();
  return search;
}

int boundedStepLimit(int rings) { return rings >= kWholeMapRings / 4 ? kWholeMapRings : 2 * rings + 8; }

int leastEntryCost(const KRVCWorldTables& tables, int moveType) {
  int least = 255;
  auto take = [&](int cost) {
    if (cost > 0) least = std::min(least, cost);
  };
  for (int land = 0; land < tables.getLandCount(); ++land) take(tables.getLandMoveCost(land, moveType));
  const int road = tables.getSpecialLand(KRVCWorldTables::RoadLand);
  if (road >= 0) take(tables.getLandMoveCost(road, moveType));
  return least;
}

// m * L above, and no further than a flood stopped at its wanted hexes settled.
int exactCostLimit(const KRVCGame& world, const KRVCOptimizeProc& search) {
  const KRVCTroop* t = world.findTroop(search.m_noList, search.m_noTroop);
  int limit = kWholeFloodCost;
  // No troop: nothing is reached whatever the limit. A troop that cannot move reaches its hex alone.
  if (t != nullptr && search.m_nStepLimit < t->m_fuel && t->getMoveRange() != 0) {
    // Where every step costs at least `least`, a way has no more steps than its cost over `least`.
    const int least = leastEntryCost(world.getTables(), search.m_noMoveType);
    const long long bound = static_cast<long long>(std::max(search.m_nStepLimit, 0)) * least;
    limit = static_cast<int>(std::min<long long>(bound, kWholeFloodCost - 1));
  }
  if (search.getSettledCost() != KRVCOptimizeProc::kAllSettled) limit = std::min(limit, search.getSettledCost());
  return limit;
}

namespace {

// A hex read by a search exact up to `limit`: reached at no more than that, or closed by its terrain
// (unreached in both). So is a hex a stopped flood knows closed, as a bridge closed to the searcher:
// the whole flood closes it too, and a flood stopped at its wanted hexes counts it as final.
bool isExactBelow(const KRVCGame& world, const KRVCOptimizeProc& search, int limit, int col, int row) {
  const int cost = search.getCost(col, row);
  if (cost >= 0 && cost <= limit) return true;
  if (cost < 0 && search.getSettledCost() != KRVCOptimizeProc::kAllSettled && search.isCostFinal(col, row)) return true;
  return world.getMoveCost(col, row, search.m_noMoveType) <= 0;
}

}  // namespace

bool isExactWithin(const KRVCGame& world, const KRVCOptimizeProc& search, int rings) {
  const int limit = exactCostLimit(world, search);
  if (limit == kWholeFloodCost) return true;
  if (rings >= kWholeMapRings) return false;
  const KRVCPoint start(search.m_nStartCol, search.m_nStartRow);
  for (int row = start.y - rings; row <= start.y + rings; ++row) {
    for (int col = start.x - rings; col <= start.x + rings; ++col) {
      if (!world.isOnMap(col, row) || getHexDistance(start, KRVCPoint(col, row)) > rings) continue;
      if (!isExactBelow(world, search, limit, col, row)) return false;
    }
  }
  return true;
}

bool isExactAt(const KRVCGame& world, const KRVCOptimizeProc& search, int col, int row) {
  const int limit = exactCostLimit(world, search);
  return limit == kWholeFloodCost || !world.isOnMap(col, row) || isExactBelow(world, search, limit, col, row);
}

std::unique_ptr<KRVCOptimizeProc> runTroopSearchAt(const KRVCGame& world, int country, int troop,
                                                   const std::vector<KRVCPoint>& hexes,
                                                   std::unique_ptr<KRVCOptimizeProc> reuse) {
  std::unique_ptr<KRVCOptimizeProc> search = troopSearch(country, troop, std::move(reuse));
  const KRVCTroop* t = world.findTroop(country, troop);
  search->m_nStepLimit = t != nullptr ? t->m_fuel : 0;
  search->m_wantedHexes = hexes;
  // Without any, the start alone is wanted: it is final at once.
  if (hexes.empty()) search->m_wantedHexes.emplace_back(search->m_nStartCol, search->m_nStartRow);
  const KRVCFloodSiteScope site(KRVCFloodSite::DecisionAt, true);
  search->searchRange();
  return search;
}

std::unique_ptr<KRVCOptimizeProc> runTroopSearchWithin(const KRVCGame& world, int country, int troop, int rings,
                                                       std::unique_ptr<KRVCOptimizeProc> reuse) {
  const KRVCTroop* t = world.findTroop(country, troop);
  const int limit = boundedStepLimit(rings);
  if (t == nullptr || limit >= t->m_fuel) return runTroopSearch(world, country, troop, false, std::move(reuse));
  std::unique_ptr<KRVCOptimizeProc> search = troopSearch(country, troop, std::move(reuse));
  search->m_nStepLimit = limit;
  {
    const KRVCFloodSiteScope site(KRVCFloodSite::DecisionWithin, true);
    search->searchRange();
  }
  if (isExactWithin(world, *search, rings)) return search;
  const KRVCFloodSiteScope site(KRVCFloodSite::DecisionAgainWithin, true);
  return runTroopSearch(world, country, troop, false, std::move(search));
}
