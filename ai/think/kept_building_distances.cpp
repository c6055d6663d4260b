#include "ai/think/kept_building_distances.h"

#include <algorithm>
#include <array>

#include "ai/think/decision_search.h"
#include "world/model/game.h"
#include "world/model/hex_geometry.h"
#include "world/search/flood_count.h"
#include "world/search/optimize_proc.h"
#include "world/search/terrain_cost_rows.h"

namespace {

// A flood with this step limit is never cut by it: no cheapest way on a map has as many steps.
constexpr int kUnlimitedSteps = 65534;
// The kept maps' hexes at most (some 32 MB): the oldest maps go first.
constexpr std::size_t kMaxKeptHexes = std::size_t{8} << 20;

}  // namespace

// Who floods: the cost of each hex depends on the move type, whether bridges close to it (its
// domain) and whose bridges are foreign (its country, -1 on a map without bridges).
struct KRVCKeptBuildingDistances::Searcher {
  int moveType = 0;
  int domain = 0;
  int country = 0;
  std::uint64_t keyAt(KRVCPoint hex) const {
    return static_cast<std::uint64_t>(moveType & 0xFFFF) << 48 | static_cast<std::uint64_t>(domain & 0xFF) << 40 |
           static_cast<std::uint64_t>(country & 0xFF) << 32 | static_cast<std::uint64_t>(hex.y & 0xFFFF) << 16 |
           static_cast<std::uint64_t>(hex.x & 0xFFFF);
  }
};

struct KRVCKeptBuildingDistances::DistanceMap {
  int width = 0;
  std::vector<std::int32_t> costs;  // from the building to each hex, row by row; -1 unreached
  std::int32_t entryCost = -1;      // of the building's hex; -1 closed to the searcher
  int leastEntry = 1;               // the searcher's cheapest entry cost anywhere (leastEntryCost)
  std::int32_t at(KRVCPoint hex) const { return costs[static_cast<std::size_t>(hex.x + hex.y * width)]; }
};

// Everything a searcher's entry costs are made of: the map's cells (terrain and roads), what the
// tables say of each terrain, the bridges with their owners and state, and the alliances.
struct KRVCKeptBuildingDistances::WorldStamp {
  int width = 0;
  int height = 0;
  std::vector<std::uint16_t> cells;
  std::vector<int> lands;  // per terrain: category, then the entry cost of each move type asked so far
  std::vector<int> moveTypes;
  int roadLand = -1;
  std::vector<std::array<int, 6>> bridges;
  std::array<int, KRVCGame::kCountries> alliances{};

  static void addLandsOf(const KRVCWorldTables& tables, int moveType, std::vector<int>& lands) {
    for (int land = 0; land < tables.getLandCount(); ++land) lands.push_back(tables.getLandMoveCost(land, moveType));
  }
  static WorldStamp of(const KRVCGame& world, const std::vector<int>& moveTypes) {
    WorldStamp stamp;
    const KRVCMapSize size = world.getMapSize();
    stamp.width = size.width;
    stamp.height = size.height;
    stamp.cells.reserve(static_cast<std::size_t>(size.width) * size.height);
    for (int row = 0; row < size.height; ++row) {
      for (int col = 0; col < size.width; ++col) {
        const KRVCMapCell& cell = world.getCell(col, row);
        stamp.cells.push_back(static_cast<std::uint16_t>(cell.m_land << 8 | (cell.m_roads != 0 ? 1 : 0)));
      }
    }
    const KRVCWorldTables& tables = world.getTables();
    for (int land = 0; land < tables.getLandCount(); ++land) stamp.lands.push_back(tables.getLandCategory(land));
    stamp.roadLand = tables.getSpecialLand(KRVCWorldTables::RoadLand);
    stamp.moveTypes = moveTypes;
    for (int moveType : moveTypes) addLandsOf(tables, moveType, stamp.lands);
    const std::vector<KRVCBuilding>& buildings = world.getBuildings();
    for (const KRVCTerrainCostRows::Bridge& b : KRVCTerrainCostRows::findBridges(world)) {
      const KRVCBuilding& building = buildings[static_cast<std::size_t>(b.building)];
      stamp.bridges.push_back({b.col, b.row, b.building, building.m_land, building.m_owner, building.m_destroyed});
    }
    for (int c = 0; c < KRVCGame::kCountries; ++c) stamp.alliances[static_cast<std::size_t>(c)] = world.getCountry(c).m_alliance;
    return stamp;
  }
  bool operator==(const WorldStamp&) const = default;
};

KRVCKeptBuildingDistances& KRVCKeptBuildingDistances::ofThisThread() {
  static thread_local KRVCKeptBuildingDistances kept;
  return kept;
}

void KRVCKeptBuildingDistances::forget() {
  m_maps.clear();
  m_order.clear();
  m_keptHexes = 0;
  m_stamp.reset();
}

void KRVCKeptBuildingDistances::check(const KRVCGame& world) {
  if (m_stamp != nullptr && WorldStamp::of(world, m_stamp->moveTypes) == *m_stamp) return;
  forget();
}

long long KRVCKeptBuildingDistances::exactBound(const KRVCTroop& troop, const DistanceMap& map) {
  return static_cast<long long>(troop.m_fuel) * map.leastEntry;
}

bool KRVCKeptBuildingDistances::keyOf(const KRVCGame& world, int list, int troop, KRVCPoint target, std::uint64_t& key) const {
  const KRVCTroop* t = world.findTroop(list, troop);
  // A troop that cannot move floods nothing: its own flood reaches its hex alone.
  if (t == nullptr || t->getMoveRange() == 0 || !world.isOnMap(target.x, target.y)) return false;
  key = searcherOf(world, list, *t).keyAt(target);
  return true;
}

KRVCKeptBuildingDistances::Searcher KRVCKeptBuildingDistances::searcherOf(const KRVCGame& world, int list,
                                                                          const KRVCTroop& troop) const {
  const KRVCWorldTables& tables = world.getTables();
  // The side counts only where bridges stand: where none does, every side's searchers of a kind
  // flood alike and share their maps.
  const bool bridges = m_stamp != nullptr ? !m_stamp->bridges.empty() : !KRVCTerrainCostRows::findBridges(world).empty();
  return {tables.getMoveType(troop.m_weapon), tables.getDomain(troop.m_weapon), bridges ? KRVCGame::countryOfList(list) : -1};
}

bool KRVCKeptBuildingDistances::isKept(const KRVCGame& world, int list, int troop, KRVCPoint target) const {
  std::uint64_t key = 0;
  return keyOf(world, list, troop, target, key) && m_maps.count(key) != 0;
}

const KRVCKeptBuildingDistances::DistanceMap* KRVCKeptBuildingDistances::mapTo(const KRVCGame& world, int list, int troop,
                                                                                KRVCPoint target) {
  std::uint64_t key = 0;
  if (!keyOf(world, list, troop, target, key)) return nullptr;
  if (auto kept = m_maps.find(key); kept != m_maps.end()) return kept->second.get();
  const KRVCTroop* t = world.findTroop(list, troop);
  const KRVCWorldTables& tables = world.getTables();
  const Searcher who{tables.getMoveType(t->m_weapon), tables.getDomain(t->m_weapon), KRVCGame::countryOfList(list)};

  if (m_stamp == nullptr) m_stamp = std::make_unique<WorldStamp>(WorldStamp::of(world, {}));
  if (std::find(m_stamp->moveTypes.begin(), m_stamp->moveTypes.end(), who.moveType) == m_stamp->moveTypes.end()) {
    m_stamp->moveTypes.push_back(who.moveType);
    WorldStamp::addLandsOf(tables, who.moveType, m_stamp->lands);
  }
  // The troop's own search, started at the building: the same entry costs and closed bridges.
  const KRVCFloodSiteScope site(KRVCFloodSite::KeptDistance);
  auto map = std::make_shared<DistanceMap>();
  const KRVCMapSize size = world.getMapSize();
  map->width = size.width;
  map->leastEntry = leastEntryCost(tables, who.moveType);
  map->costs.resize(static_cast<std::size_t>(size.width) * size.height);
  KRVCOptimizeProc search(list, troop);
  search.m_nStartCol = target.x;
  search.m_nStartRow = target.y;
  search.m_nStepLimit = kUnlimitedSteps;
  search.searchRange();
  search.copyCosts(map->costs.data());
  // The building's own entry cost: one step onto it from any hex next to it.
  for (int d = 0; d < kHexDirections; ++d) {
    KRVCPoint n;
    world.getNeighbourHex(n, target.x, target.y, d);
    if (n.x < 0) continue;
    search.setTroop(list, troop);
    search.m_nStartCol = n.x;
    search.m_nStartRow = n.y;
    search.m_nStepLimit = 1;
    search.searchRange();
    map->entryCost = search.getCost(target.x, target.y);
    break;
  }
  ++m_flooded;
  m_keptHexes += map->costs.size();
  while (m_keptHexes > kMaxKeptHexes && !m_order.empty()) {
    auto oldest = m_maps.find(m_order.front());
    m_keptHexes -= oldest->second->costs.size();
    m_maps.erase(oldest);
    m_order.erase(m_order.begin());
  }
  m_order.push_back(key);
  return m_maps.emplace(key, std::move(map)).first->second.get();
}

KRVCKeptRead KRVCKeptBuildingDistances::costTo(const KRVCGame& world, int list, int troop, KRVCPoint target) {
  const KRVCTroop* t = world.findTroop(list, troop);
  if (t == nullptr) return {};
  const KRVCPoint from(t->m_col, t->m_row);
  if (!world.isOnMap(from.x, from.y)) return {};
  if (from == target) return {true, 0};
  const DistanceMap* map = mapTo(world, list, troop, target);
  if (map == nullptr) return {};
  // A building the searcher cannot enter is reached from nowhere else.
  if (map->entryCost < 0) return {true, -1};
  std::int32_t least = -1;
  for (int d = 0; d < kHexDirections; ++d) {
    KRVCPoint n;
    world.getNeighbourHex(n, from.x, from.y, d);
    if (n.x < 0) continue;
    const std::int32_t back = map->at(n);
    if (back >= 0 && (least < 0 || back < least)) least = back;
  }
  // No hex next to the troop is joined to the building: no way leads there at all.
  if (least < 0) return {true, -1};
  const long long cost = static_cast<long long>(map->entryCost) + least;
  if (cost > exactBound(*t, *map)) return {};
  return {true, static_cast<std::int32_t>(cost)};
}

KRVCKeptRead KRVCKeptBuildingDistances::reachesNear(const KRVCGame& world, int list, int troop, KRVCPoint building,
                                                   std::int32_t costToBuilding, KRVCPoint hex) {
  const KRVCTroop* t = world.findTroop(list, troop);
  if (t == nullptr || costToBuilding < 0) return {};
  if (!world.isOnMap(hex.x, hex.y)) return {true, -1};
  const KRVCPoint from(t->m_col, t->m_row);
  if (hex == from) return {true, 0};
  const DistanceMap* map = mapTo(world, list, troop, building);
  if (map == nullptr) return {};
  const long long bound = exactBound(*t, *map);
  const std::int32_t beyond = map->at(hex);
  if (from == building) {
    // The map is the troop's own flood without its step limit.
    if (beyond < 0) return {true, -1};
    return beyond <= bound ? KRVCKeptRead{true, 0} : KRVCKeptRead{};
  }
  if (beyond < 0) {
    // The troop's hex joined to the building (open to the searcher) joins it to every hex the troop
    // reaches: a hex the building's flood misses is missed from the troop too.
    return world.isOnMap(from.x, from.y) && map->at(from) >= 0 ? KRVCKeptRead{true, -1} : KRVCKeptRead{};
  }
  // The way there through the building costs no less than the cheapest.
  return static_cast<long long>(costToBuilding) + beyond <= bound ? KRVCKeptRead{true, 0} : KRVCKeptRead{};
}

std::int32_t KRVCKeptDecisionReads::getCost(int col, int row) const {
  for (const Read& read : m_reads) {
    if (read.hex.x == col && read.hex.y == row) return read.cost;
  }
  return -1;
}
