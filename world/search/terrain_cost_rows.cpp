/*
 * Fills tables of hex entry costs per move type, one map row at a time when first asked, and a
 * list of bridges sorted by row. A request goes through costsOfRows, which sizes the tables, and
 * on to the land costs, which ask the world once per pair of terrain and road. Keepers are
 * counted: the first to begin and the last to end drop what was built. The const queries fill
 * mutable tables without a lock, so they belong to the keeping thread alone.
 */
#include "world/search/terrain_cost_rows.h"

#include <algorithm>
#include <iterator>

#include "world/model/game.h"

// -1 means not asked yet; 0 cannot serve, being the real answer for a hex that cannot be entered.
void KRVCLandCosts::forget() { std::fill(std::begin(m_costs), std::end(m_costs), -1); }

std::int16_t KRVCLandCosts::askTables(const KRVCGame& world, int col, int row, int moveType) {
  // The clamp makes the cost fit a row's byte, so 300 is kept as 255, and keeps a negative answer
  // from reading as not asked.
  return static_cast<std::int16_t>(std::clamp(world.getMoveCost(col, row, moveType), 0, 255));
}

void KRVCTerrainCostRows::beginKeeping() {
  // Only the step from 0 to 1 goes on, so a nested keeper leaves the thread and the built rows
  // alone.
  if (m_nKeepers++ != 0) return;
  m_keeper = std::this_thread::get_id();
  forget();
}

void KRVCTerrainCostRows::endKeeping() {
  if (--m_nKeepers != 0) return;
  m_keeper = std::thread::id();
  forget();
}

void KRVCTerrainCostRows::forget() const {
  // The memory is kept for the next pass; only what says a row is built is cleared.
  for (auto& built : m_rowBuilt) std::fill(built.begin(), built.end(), 0);
  std::fill(m_rowsBuilt.begin(), m_rowsBuilt.end(), 0);
  m_bridges.clear();
  m_bBridgesTaken = false;
  // No valid move type equals -1, so the next row built empties the land costs first.
  m_nLandCostsMoveType = -1;
}

const std::uint8_t* KRVCTerrainCostRows::costsOfRow(const KRVCGame& world, int moveType, int row) const {
  const std::uint8_t* costs = costsOfRows(world, moveType, row, row);
  return costs != nullptr ? costs + static_cast<std::size_t>(row) * m_nWidth : nullptr;
}

const std::uint8_t* KRVCTerrainCostRows::costsOfRows(const KRVCGame& world, int moveType, int firstRow, int lastRow) const {
  if (moveType < 0 || moveType >= kMoveTypes) return nullptr;
  const KRVCMapSize size = world.getMapSize();
  if (size.width != m_nWidth || size.height != m_nHeight) {
    m_nWidth = size.width;
    m_nHeight = size.height;
    // Emptying the outer vectors leaves every move type without a table, so each is allocated
    // again at the new size when next asked.
    m_costs.clear();
    m_rowBuilt.clear();
    m_rowsBuilt.clear();
  }
  if (static_cast<std::size_t>(moveType) >= m_costs.size()) {
    m_costs.resize(static_cast<std::size_t>(moveType) + 1);
    m_rowBuilt.resize(static_cast<std::size_t>(moveType) + 1);
    m_rowsBuilt.resize(static_cast<std::size_t>(moveType) + 1);
  }
  std::vector<std::uint8_t>& costs = m_costs[static_cast<std::size_t>(moveType)];
  std::vector<std::uint8_t>& built = m_rowBuilt[static_cast<std::size_t>(moveType)];
  if (built.empty()) {
    costs.assign(static_cast<std::size_t>(m_nWidth) * m_nHeight, 0);
    built.assign(static_cast<std::size_t>(m_nHeight), 0);
    m_rowsBuilt[static_cast<std::size_t>(moveType)] = 0;
  }
  // Once every row is built (early in a pass) nothing is left to look at.
  int& rowsBuilt = m_rowsBuilt[static_cast<std::size_t>(moveType)];
  if (rowsBuilt == m_nHeight) return costs.data();
  for (int row = std::max(firstRow, 0); row <= lastRow && row < m_nHeight; ++row) {
    if (built[static_cast<std::size_t>(row)] != 0) continue;
    // The land costs are indexed by terrain and road only, so costs left from another move type
    // would be taken for this one's.
    if (moveType != m_nLandCostsMoveType) {
      m_landCosts.forget();
      m_nLandCostsMoveType = moveType;
    }
    std::uint8_t* const costsOfRow = costs.data() + static_cast<std::size_t>(row) * m_nWidth;
    const KRVCMapCell* cells = &world.getCell(0, row);
    for (int col = 0; col < m_nWidth; ++col) {
      costsOfRow[col] = static_cast<std::uint8_t>(m_landCosts.costOf(world, cells[col], col, row, moveType));
    }
    built[static_cast<std::size_t>(row)] = 1;
    ++rowsBuilt;
  }
  return costs.data();
}

const std::vector<KRVCTerrainCostRows::Bridge>& KRVCTerrainCostRows::bridges(const KRVCGame& world) const {
  // A flag is needed because an empty list is a valid result: a map without bridges is searched
  // only once.
  if (!m_bBridgesTaken) {
    m_bridges = findBridges(world);
    m_bBridgesTaken = true;
  }
  return m_bridges;
}

bool KRVCTerrainCostRows::isBridge(const KRVCGame& world, const KRVCBuilding& building) {
  const KRVCWorldTables& tables = world.getTables();
  return building.m_land < tables.getLandCount() && tables.getLandCategory(building.m_land) == KRVCLandBridge;
}

std::vector<KRVCTerrainCostRows::Bridge> KRVCTerrainCostRows::findBridges(const KRVCGame& world) {
  const std::vector<KRVCBuilding>& buildings = world.getBuildings();
  std::vector<Bridge> found;
  for (std::size_t i = 0; i < buildings.size(); ++i) {
    const KRVCBuilding& b = buildings[i];
    if (isBridge(world, b)) found.push_back({b.m_col, b.m_row, static_cast<int>(i)});
  }
  // Stability keeps the world's order within a row: buildings 0, 1 and 2 on rows 5, 2 and 5 come
  // out as 1, 0, 2.
  std::stable_sort(found.begin(), found.end(), [](const Bridge& a, const Bridge& b) { return a.row < b.row; });
  return found;
}
