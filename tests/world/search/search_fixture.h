// Small hand-made maps for the map searches: terrain by letter, troops and buildings placed by hand,
// and grids of a search's results printed the way the tests compare them.
#pragma once

#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/world/model/world_fixture.h"
#include "world/search/optimize_proc.h"

// Boarding allowed only on the listed hexes when any are listed.
class SearchTables : public FakeTables {
 public:
  std::set<std::pair<int, int>> boardingHexes;
  bool canTransportLoadAt(int w, int col, int row, int country) const override {
    if (boardingHexes.empty()) return FakeTables::canTransportLoadAt(w, col, row, country);
    return boardingHexes.count({col, row}) != 0;
  }
};

class SearchTest : public ::testing::Test {
 protected:
  // Terrain letters: '.' cost 1, 'h' cost 3, '#' closed; 'b' a bridge building site (cost 1).
  enum Land { Plain = 0, Hill, Wall, Bridge, Road, Capital, Depot };

  SearchTest() {
    FakeWeapon tank;
    tank.packs[0].movePoints = 1;
    tank.packs[0].fastMovePoints = 3;
    tank.packs[0].fuel = 100;
    tables.weapons.push_back(tank);
    tables.lands.assign(7, FakeLand{});
    tables.lands[Plain].moveCost = 1;
    tables.lands[Hill].moveCost = 3;
    tables.lands[Wall].moveCost = 0;
    tables.lands[Bridge].moveCost = 1;
    tables.lands[Bridge].category = 19;
    tables.lands[Road].moveCost = 1;
    tables.lands[Capital].moveCost = 1;
    tables.lands[Capital].category = 11;
    tables.lands[Depot].moveCost = 1;
    tables.lands[Depot].category = 12;
  }

  // Also called again by table tests for a fresh world per case.
  void SetUp() override {
    world.reset();
    world = std::make_unique<KRVCGame>(tables, settings);
    for (int c = 0; c < KRVCGame::kCountries; ++c) {
      KRVCCountry& country = world->getCountry(c);
      country.m_alliance = static_cast<std::uint8_t>(1 << c);
      country.m_control = c < 3 ? KRVCCountry::Computer : KRVCCountry::NotTakingPart;
      country.m_playState = c < 3 ? KRVCCountry::InPlay : KRVCCountry::NotInPlay;
    }
  }

  // Sets the map from rows of terrain letters, all rows of one length.
  void setMap(const std::vector<std::string>& rows) {
    ASSERT_TRUE(world->setMapSize(static_cast<int>(rows[0].size()), static_cast<int>(rows.size())));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
      for (int c = 0; c < static_cast<int>(rows[r].size()); ++c) {
        const char ch = rows[r][c];
        world->getCell(c, r).m_land = static_cast<std::uint8_t>(ch == 'h' ? Hill : ch == '#' ? Wall : Plain);
      }
    }
  }

  // A troop of the weapon with full fuel, standing on its layer.
  int placeTroop(int list, int weapon, int col, int row) {
    const int index = world->allocateTroop(list);
    KRVCTroop& t = world->getTroop(list, index);
    t.m_weapon = static_cast<std::uint16_t>(weapon);
    t.m_col = static_cast<std::uint8_t>(col);
    t.m_row = static_cast<std::uint8_t>(row);
    t.m_strength = static_cast<std::uint8_t>(t.getFullStrength());
    t.m_fuel = 100;
    world->setHexTroop(col, row, tables.weapons[weapon].domain, list >= 100 ? list : list + 1, index);
    return index;
  }

  // A building of the land on the hex; owner is country + 1 (0 none).
  KRVCBuilding& placeBuilding(int land, int col, int row, int owner) {
    KRVCBuilding b;
    b.m_land = static_cast<std::uint8_t>(land);
    b.m_owner = static_cast<std::uint8_t>(owner);
    b.m_col = col;
    b.m_row = row;
    world->getBuildings().push_back(b);
    world->getOccupancy(col, row).m_building = static_cast<std::uint16_t>(world->getBuildings().size());
    world->getCell(col, row).m_land = static_cast<std::uint8_t>(land);
    return world->getBuildings().back();
  }

  // One line per row, values right-aligned in three columns, unreached hexes as " .".
  std::string grid(const std::function<int(int, int)>& value, int unreached) const {
    std::ostringstream out;
    const KRVCMapSize size = world->getMapSize();
    for (int r = 0; r < size.height; ++r) {
      for (int c = 0; c < size.width; ++c) {
        const int v = value(c, r);
        std::string cell = v == unreached ? "." : std::to_string(v);
        out << std::string(3 - std::min<std::size_t>(3, cell.size()), ' ') << cell;
      }
      out << '\n';
    }
    return out.str();
  }
  std::string costs(const KRVCOptimizeProc& s) const { return grid([&](int c, int r) { return s.getCost(c, r); }, -1); }
  std::string steps(const KRVCOptimizeProc& s) const { return grid([&](int c, int r) { return s.getSteps(c, r); }, 65535); }
  std::string minutes(const KRVCOptimizeProc& s) const { return grid([&](int c, int r) { return s.getTravelMinutes(c, r); }, 255); }

  SearchTables tables;
  CountingSettings settings;
  std::unique_ptr<KRVCGame> world;
};

// Joins rows into the form grid() prints.
inline std::string rows(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) out += line + "\n";
  return out;
}
