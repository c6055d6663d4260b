// Small worlds for the ring-scan visitors: plain terrain of cost 1 per hex, a wall terrain, a seeded
// random pool and the results of a scan printed as "col,row:value:extra" entries.
#pragma once

#include <sstream>
#include <string>

#include "platform/core/crt_random.h"
#include "tests/world/rules/rules_fixture.h"
#include "world/search/hex_scan.h"

class VisitorTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    tables.lands.resize(1);
    tables.lands[0].moveCost = 1;
    FakeLand wall;
    wall.moveCost = 0;
    wallLand = addLand(wall);
    FakePack& pack = tables.weapons[0].packs[0];
    pack.movePoints = 1;
    pack.fastMovePoints = 3;
    pack.fuel = 100;
    platform::crtSrand(7);
    world->getRandomPool().fill();
  }

  void wallAt(int col, int row) { world->getCell(col, row).m_land = static_cast<std::uint8_t>(wallLand); }

  // A troop with fuel that moves over the scans' searches.
  int placeMover(int list, int weapon, int col, int row) {
    const int index = placeArmed(list, weapon, col, row, tables.weapons[weapon].domain);
    troop(list, index).m_fuel = 100;
    return index;
  }

  static std::string results(const KRVCHexScan& scan) {
    std::ostringstream out;
    for (const KRVCHexScanResult& r : scan.getResults()) {
      out << (out.tellp() > 0 ? " " : "") << r.col << "," << r.row << ":" << r.value << ":" << r.extra;
    }
    return out.str();
  }
  static std::string hex(const KRVCPoint& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

  // The draw the scan is expected to make next from the pool, made on a copy of its cursor.
  int peekRandom(int low, int high) {
    KRVCRandomPool& pool = world->getRandomPool();
    const int position = pool.getPosition(0);
    const int permutation = pool.getPermutation(0);
    const int value = pool.draw(0, low, high);
    pool.setCursor(0, position, permutation);
    return value;
  }

  int wallLand = 0;
};

constexpr std::int32_t packed(int list, int index) { return (list & 0xFFFF) | (index << 16); }
