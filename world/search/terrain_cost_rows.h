// The map's entry costs per move type and the hexes of its bridges, as the movement searches read
// them. Every search builds the terrain of its window; during a troop pass thousands of searches
// cover the same hexes, so the pass keeps each map row's costs per move type, built when first asked,
// and a list of the bridges by row, and the searches copy from those.
//
// They are kept only while a troop pass runs (KRVCTroopPositionsKept keeps them with the troops'
// copy) and only for the thread running it (others ask the terrain themselves), and taken afresh
// when a pass begins. Inside a pass, code that writes a cell's
// terrain or roads, or changes which buildings stand where on what terrain, calls
// KRVCGame::noteTerrainChanged afterwards, which drops them; the searches check them against the
// map in the debug build, so that a write that misses the note shows in the tests. Who owns a bridge
// and whether it stands are read from the building at every search, so they need no note.
#pragma once

#include <cstdint>
#include <thread>
#include <vector>

#include "world/model/map_records.h"

class KRVCGame;
struct KRVCBuilding;

// A hex's entry cost for one move type depends only on its terrain and whether a road crosses it:
// asked of the tables once per pair.
class KRVCLandCosts {
 public:
  void forget();
  // The entry cost of the hex, 0 where the move type cannot enter it, at most 255.
  int costOf(const KRVCGame& world, const KRVCMapCell& cell, int col, int row, int moveType) {
    std::int16_t& known = m_costs[cell.m_land * 2 + (cell.m_roads != 0 ? 1 : 0)];
    if (known < 0) known = askTables(world, col, row, moveType);
    return known;
  }

 private:
  static std::int16_t askTables(const KRVCGame& world, int col, int row, int moveType);
  std::int16_t m_costs[512];
};

class KRVCTerrainCostRows {
 public:
  // A bridge building: its hex and its index in the world's buildings.
  struct Bridge {
    int col = 0;
    int row = 0;
    int building = 0;
    bool operator==(const Bridge&) const = default;
  };

  // Nested keepers share the rows; the first begins them afresh.
  void beginKeeping();
  void endKeeping();
  // Whether the rows are kept for the calling thread.
  bool isKeptHere() const { return m_nKeepers > 0 && std::this_thread::get_id() == m_keeper; }
  // Drops every row and the bridges: the map or its buildings changed.
  void forget() const;

  // The entry costs of the map row by column (0 where the move type cannot enter), for a kept
  // pass; null for a move type the rows do not keep.
  const std::uint8_t* costsOfRow(const KRVCGame& world, int moveType, int row) const;
  // The same for the rows firstRow to lastRow at once: the costs of (col, row) lie at col + row x
  // the map's width from the pointer given.
  const std::uint8_t* costsOfRows(const KRVCGame& world, int moveType, int firstRow, int lastRow) const;
  // The bridges in row order (the world's order within a row), for a kept pass.
  const std::vector<Bridge>& bridges(const KRVCGame& world) const;
  // The bridges of the world as they stand now, in the same order.
  static std::vector<Bridge> findBridges(const KRVCGame& world);
  static bool isBridge(const KRVCGame& world, const KRVCBuilding& building);

  static constexpr int kMoveTypes = 64;

 private:
  int m_nKeepers = 0;
  std::thread::id m_keeper;
  mutable int m_nWidth = 0;
  mutable int m_nHeight = 0;
  // Per move type: the costs, width x height, and per row whether it is built.
  mutable std::vector<std::vector<std::uint8_t>> m_costs;
  mutable std::vector<std::vector<std::uint8_t>> m_rowBuilt;
  mutable std::vector<int> m_rowsBuilt;  // per move type: how many of its rows are built
  mutable std::vector<Bridge> m_bridges;
  mutable bool m_bBridgesTaken = false;
  mutable KRVCLandCosts m_landCosts;
  mutable int m_nLandCostsMoveType = -1;
};
