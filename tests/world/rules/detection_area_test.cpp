// The detection map's sight areas: every hex within the range of the centre, as the ring walk
// visits them, and the whole map after a full update, pinned by a digest and checked against the rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/world/rules/rules_fixture.h"
#include "world/data/rule_set.h"
#include "world/search/hex_scan.h"

namespace {

class DetectionAreaTest : public RulesTest {
 protected:
  // Bit c of the hex's byte in the plane: country c detects it.
  int sidesAt(int col, int row, int plane) const {
    int bits = 0;
    for (int c = 0; c < KRVCGame::kCountries; ++c) bits |= world->getDetectionMap().testMask(1 << c, col, row, plane) ? 1 << c : 0;
    return bits;
  }

  std::string digest() const {
    std::uint64_t h = 1469598103934665603ull;
    const KRVCMapSize size = world->getMapSize();
    for (int plane = 0; plane < KRVCDetectionMap::kPlanes; ++plane) {
      for (int r = 0; r < size.height; ++r) {
        for (int c = 0; c < size.width; ++c) {
          h ^= static_cast<std::uint64_t>(sidesAt(c, r, plane));
          h *= 1099511628211ull;
        }
      }
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
  }
};

// The hexes the ring walk visits around a centre.
class CollectingScan : public KRVCHexScan {
 public:
  std::set<std::pair<int, int>> hexes;

 protected:
  void visit(int col, int row) override { hexes.insert({col, row}); }
};

// Every centre of a small map, including its edges and corners, every radius up to beyond the map.
TEST_F(DetectionAreaTest, AnAreaIsWhatTheRingWalkVisits) {
  ASSERT_TRUE(world->setMapSize(13, 11));
  world->setRuleValue(KRVCRuleSearchByLayer, 1);
  for (int row = 0; row < 11; ++row) {
    for (int col = 0; col < 13; ++col) {
      for (int radius = -1; radius <= 14; ++radius) {
        KRVCDetectionMap map(*world);
        map.markArea(3, col, row, 2, radius);
        CollectingScan scan;
        scan.run(col, row, radius);
        for (int r = 0; r < 11; ++r) {
          for (int c = 0; c < 13; ++c) {
            const bool expected = scan.hexes.count({c, r}) != 0;
            ASSERT_EQ(map.testMask(1 << 3, c, r, 2), expected) << col << "," << row << " radius " << radius << " at " << c << "," << r;
            ASSERT_FALSE(map.testMask(~(1 << 3), c, r, 2));
            ASSERT_FALSE(map.testMask(0xFF, c, r, 1));
          }
        }
      }
    }
  }
}

TEST_F(DetectionAreaTest, AreasRefuseWhatSetBitRefuses) {
  KRVCDetectionMap map(*world);
  map.markArea(8, 5, 5, 2, 3);
  map.markArea(-1, 5, 5, 2, 3);
  map.markArea(0, 5, 5, 7, 3);
  map.markArea(0, 5, 5, -1, 3);
  map.markArea(0, -1, 5, 2, 3);  // a centre off the map marks nothing, as the ring walk visits nothing
  map.markArea(0, 5, 10, 2, 3);
  for (int plane = 0; plane < KRVCDetectionMap::kPlanes; ++plane) {
    for (int r = 0; r < 10; ++r) {
      for (int c = 0; c < 10; ++c) EXPECT_FALSE(map.testMask(0xFF, c, r, plane));
    }
  }
}

// Many overlapping areas gathered and drawn at once give the bytes of drawing each alone, on maps
// of odd and even sizes, thin ones, every side and plane, radii from none to beyond the map, and
// with marks already on the planes kept. Thousands of small areas are grown ring by ring; a few,
// or wide ones among few, are drawn alone.
TEST_F(DetectionAreaTest, GatheredAreasDrawAsEachAlone) {
  struct Case {
    int width, height;
    int areas;
    int wideEvery;  // every so many areas one reaches up to beyond the map; 0 for none
  };
  std::uint32_t seed = 12345;
  auto next = [&seed](int below) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(below));
  };
  for (const Case& test : {Case{13, 11, 400, 40}, Case{1, 7, 400, 40}, Case{9, 1, 400, 40}, Case{40, 30, 400, 40},
                          Case{128, 128, 3000, 0}, Case{128, 128, 6, 3}}) {
    for (const bool layered : {true, false}) {
      SCOPED_TRACE(std::to_string(test.width) + "x" + std::to_string(test.height) + " " + std::to_string(test.areas) +
                   (layered ? " layered" : ""));
      ASSERT_TRUE(world->setMapSize(test.width, test.height));
      world->setRuleValue(KRVCRuleSearchByLayer, layered ? 1 : 0);
      KRVCDetectionMap alone(*world);
      KRVCDetectionMap gathered(*world);
      for (int k = 0; k < 20; ++k) {
        const int col = next(test.width), row = next(test.height), side = next(8), plane = next(7);
        alone.setBit(side, col, row, plane);
        gathered.setBit(side, col, row, plane);
      }
      gathered.gatherAreas();
      for (int k = 0; k < test.areas; ++k) {
        // A few centres off the map, sides and planes out of range, which mark nothing either way.
        const int col = next(test.width + 2) - 1, row = next(test.height + 2) - 1;
        const int side = next(9), plane = next(8) - (k % 50 == 0 ? 1 : 0);
        const int radius = test.wideEvery != 0 && k % test.wideEvery == 0 ? next(300) : next(9) - 1;
        alone.markArea(side, col, row, plane, radius);
        gathered.markArea(side, col, row, plane, radius);
      }
      auto expectSameBytes = [&] {
        for (int plane = 0; plane < KRVCDetectionMap::kPlanes; ++plane) {
          for (int r = 0; r < test.height; ++r) {
            for (int c = 0; c < test.width; ++c) {
              ASSERT_EQ(gathered.getSides(c, r, plane), alone.getSides(c, r, plane)) << c << "," << r << " plane " << plane;
            }
          }
        }
      };
      gathered.drawGatheredAreas();
      expectSameBytes();
      // After drawing, an area is drawn at once again.
      alone.markArea(2, test.width - 1, 0, 3, 2);
      gathered.markArea(2, test.width - 1, 0, 3, 2);
      expectSameBytes();
    }
  }
}

// A generated world: troops of three sides with ranges 0..6 on every layer, deep sight, jammed
// troops, troops aboard, and owned buildings with sight, by day and by night, layered or not.
TEST_F(DetectionAreaTest, FullUpdatesPinTheirMaps) {
  ASSERT_TRUE(world->setMapSize(40, 30));
  FakeLand town;
  town.sight = {1, 2, 3, 0, 1};
  const int townLand = addLand(town);
  for (int k = 0; k < 12; ++k) placeBuilding(townLand, (k * 7) % 40, (k * 11) % 30, k % 4 - 1);
  for (int w = 0; w < 6; ++w) {
    FakeWeapon weapon;
    weapon.domain = w % 5;
    weapon.layerSearch = {w % 3, (w + 1) % 4, w, 6 - w, (w * 2) % 7};
    weapon.flags = w == 4 ? KRVCWeaponDeepSight : 0;
    addWeapon(weapon);
  }
  for (int side = 0; side < 3; ++side) {
    for (int k = 0; k < 60; ++k) {
      const int n = side * 60 + k;
      const int weapon = 1 + n % 6;
      const int index = placeTroop(side, weapon, (n * 17 + 3) % 40, (n * 13 + side) % 30, weapon % 5);
      KRVCTroop& t = troop(side, index);
      if (k % 9 == 0) t.m_jammedBy = 1;
      if (k % 23 == 0) t.m_flags |= KRVCTroop::Carried;
    }
  }
  world->setRuleValue(KRVCRuleSearch, 1);
  struct Case {
    bool layered, night;
    const char* expected;
  };
  for (const Case& c : {Case{false, false, "3481125318a8ed49"}, Case{true, false, "e5a045a48fd79b7a"},
                      Case{false, true, "ff99772374b6f8fc"}, Case{true, true, "ac9149c1e2cd9596"}}) {
    SCOPED_TRACE(std::to_string(c.layered) + std::to_string(c.night));
    world->setRuleValue(KRVCRuleSearchByLayer, c.layered ? 1 : 0);
    world->setRuleValue(KRVCRuleDayAndNight, c.night ? 1 : 0);
    world->getGameStatus().m_clock = 2 * 60;  // two in the morning
    world->updateVisibility();
    EXPECT_EQ(digest(), c.expected);
  }
}


// The rebuild against its rules written out plainly: each intact owned building and each present
// troop not aboard, of all eight sides and both lists, marks on every plane the hexes the ring walk
// visits within its range, with jammed troops, deep sight, ranges of 0 and the night's edges.
TEST_F(DetectionAreaTest, FullUpdatesMarkWhatTheRulesMark) {
  constexpr int kWidth = 37, kHeight = 29;  // odd sizes, so the last row and column are odd too
  ASSERT_TRUE(world->setMapSize(kWidth, kHeight));
  std::uint32_t seed = 777;
  auto next = [&seed](int below) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(below));
  };
  for (int c = 0; c < KRVCGame::kCountries; ++c) {
    world->getCountry(c).m_control = KRVCCountry::Computer;
    world->getCountry(c).m_playState = KRVCCountry::InPlay;
  }
  std::vector<int> lands;
  for (int k = 0; k < 3; ++k) {
    FakeLand town;
    for (int& range : town.sight) range = next(6);
    lands.push_back(addLand(town));
  }
  for (int k = 0; k < 24; ++k) {
    const int col = k % 4 == 0 ? (k % 8 == 0 ? 0 : kWidth - 1) : next(kWidth);
    const int row = k % 3 == 0 ? (k % 6 == 0 ? 0 : kHeight - 1) : next(kHeight);
    if (world->getOccupancy(col, row).m_building != 0) continue;
    const int number = placeBuilding(lands[k % 3], col, row, next(9) - 1);
    world->getBuildings()[number - 1].m_destroyed = static_cast<std::uint8_t>(k % 5 == 0 ? 1 : 0);
  }
  std::vector<int> weapons;
  for (int w = 0; w < 8; ++w) {
    FakeWeapon weapon;
    weapon.domain = w % 5;
    for (int& range : weapon.layerSearch) range = next(8);
    weapon.flags = w % 3 == 0 ? KRVCWeaponDeepSight : 0;
    weapons.push_back(addWeapon(weapon));
  }
  for (int side = 0; side < KRVCGame::kCountries; ++side) {
    for (const int list : {side, side + KRVCGame::kSecondListBase}) {
      const int count = list == side ? 25 : 3;
      for (int k = 0; k < count; ++k) {
        const int weapon = weapons[next(8)];
        const int layer = tables.weapons[weapon].domain;
        int col = next(kWidth), row = next(kHeight);
        if (k % 7 == 0) col = kWidth - 1;
        if (k % 11 == 0) row = k % 2 == 0 ? 0 : kHeight - 1;
        if (world->isHexLayerTaken(col, row, layer)) continue;
        KRVCTroop& t = troop(list, placeTroop(list, weapon, col, row, layer));
        switch (next(12)) {
          case 0: t.m_jammedBy = static_cast<std::uint8_t>(1 << next(8)); break;
          case 1: t.m_flags |= KRVCTroop::Carried; break;
          case 2: t.m_flags |= KRVCTroop::Stored; break;
          case 3: t.m_actionState = KRVCStateOrdered; break;
          case 4: t.m_actionState = KRVCStateProducing; break;
          case 5: t.m_inUse = 0; break;
          default: break;
        }
      }
    }
  }
  world->setRuleValue(KRVCRuleSearch, 1);

  // The planes by the rules; a plane below 5 is plane 0 when detection is not layered.
  std::vector<std::uint8_t> planes[KRVCDetectionMap::kPlanes];
  class MarkingScan : public KRVCHexScan {
   public:
    MarkingScan(std::vector<std::uint8_t>& plane, int side) : m_plane(plane), m_bit(1 << side) {}

   protected:
    void visit(int col, int row) override { m_plane[col + row * kWidth] |= static_cast<std::uint8_t>(m_bit); }

   private:
    std::vector<std::uint8_t>& m_plane;
    int m_bit;
  };
  struct Case {
    bool layered, dayAndNight;
    int minute, nightPercent;
  };
  const Case cases[] = {{true, true, 5 * 60 + 59, 50},  {false, true, 5 * 60 + 59, 50}, {true, true, 6 * 60, 50},
                        {true, true, 17 * 60 + 59, 30}, {false, true, 18 * 60, 30},     {true, true, 18 * 60, 0},
                        {true, false, 2 * 60, 50},      {false, false, 23 * 60, 50},    {true, true, 3 * 1440 + 60, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "layered " << c.layered << " day and night " << c.dayAndNight << " minute " << c.minute
                                    << " night percent " << c.nightPercent);
    world->setRuleValue(KRVCRuleSearchByLayer, c.layered ? 1 : 0);
    world->setRuleValue(KRVCRuleDayAndNight, c.dayAndNight ? 1 : 0);
    world->getGameStatus().m_clock = c.minute;
    tables.counts[13] = c.nightPercent;
    world->updateVisibility();

    for (auto& plane : planes) plane.assign(kWidth * kHeight, 0);
    auto mark = [&](int side, int col, int row, int plane, int radius) {
      MarkingScan scan(planes[plane < 5 && !c.layered ? 0 : plane], side);
      scan.run(col, row, radius);
    };
    for (const KRVCBuilding& b : world->getBuildings()) {
      if (b.m_owner == 0 || b.m_destroyed != 0) continue;
      for (int p = 0; p < 5; ++p) mark(b.m_owner - 1, b.m_col, b.m_row, p, tables.lands[b.m_land].sight[p]);
      mark(b.m_owner - 1, b.m_col, b.m_row, 5, 1);
      mark(b.m_owner - 1, b.m_col, b.m_row, 6, 1);
    }
    const int hour = c.minute / 60 % 24;
    const bool night = c.dayAndNight && (hour < 6 || hour > 17);
    auto reduced = [&](int d) { return night ? std::max(1, d * c.nightPercent / 100) : d; };
    for (int side = 0; side < KRVCGame::kCountries; ++side) {
      for (const int list : {side, side + KRVCGame::kSecondListBase}) {
        for (int i = 0; i < world->getTroopCount(list); ++i) {
          const KRVCTroop& t = troop(list, i);
          if (t.getAliveState() == 0 || t.hasFlag(KRVCTroop::Carried) || t.hasFlag(KRVCTroop::Stored)) continue;
          const FakeWeapon& w = tables.weapons[t.m_weapon];
          const bool jammed = t.m_jammedBy != 0;
          for (int p = 0; p < 5; ++p) mark(side, t.m_col, t.m_row, p, reduced(jammed ? 1 : w.layerSearch[p]));
          if (!jammed) mark(side, t.m_col, t.m_row, 5, reduced((w.flags & KRVCWeaponDeepSight) ? w.layerSearch[4] : 1));
          mark(side, t.m_col, t.m_row, 6, 1);
        }
      }
    }
    int differing = 0;
    for (int p = 0; p < KRVCDetectionMap::kPlanes; ++p) {
      const std::vector<std::uint8_t>& plane = planes[p < 5 && !c.layered ? 0 : p];
      for (int r = 0; r < kHeight; ++r) {
        for (int col = 0; col < kWidth; ++col) {
          if (sidesAt(col, r, p) == plane[col + r * kWidth]) continue;
          if (++differing <= 3) {
            ADD_FAILURE() << "plane " << p << " (" << col << ", " << r << "): " << sidesAt(col, r, p) << ", by the rules "
                          << int{plane[col + r * kWidth]};
          }
        }
      }
    }
    EXPECT_EQ(differing, 0);
  }
}

}  // namespace
