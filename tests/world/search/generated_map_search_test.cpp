// The movement search on a generated map large enough for every rule to meet every other: terrain
// costs 1..9, four sides on all five layers, zones of control, stacking and partial sight. Each case
// pins a digest of every per-hex result (cost, steps, minutes, flags, occupants) so that a faster
// search must give exactly the same maps, ties included.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/world/search/search_fixture.h"
#include "world/data/rule_set.h"
#include "world/model/troop_positions.h"
#include "world/rules/side_maps.h"

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr int kSides = 4;
constexpr int kTroopsPerSide = 150;
constexpr int kFirstCostLand = 7;  // lands 7..15 cost 1..9

std::uint32_t mix(std::uint32_t a, std::uint32_t b) {
  std::uint32_t x = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u;
  x ^= x >> 15;
  x *= 0x2C1B3C6Du;
  x ^= x >> 12;
  return x;
}

// A troop's search as the tables below describe it: limit, target and which troops stop it.
struct TroopSearchSetup {
  int limit, targetCol, targetRow;
  bool markAll, markAdjacent, targetBlocks, highSpeed;
};

void setUpTroopSearch(KRVCOptimizeProc& search, const TroopSearchSetup& s) {
  search.refreshWeapon();
  search.m_nStepLimit = s.limit;
  search.m_nTargetCol = s.targetCol;
  search.m_nTargetRow = s.targetRow;
  search.m_bMarkAllTroops = s.markAll ? 1 : 0;
  search.m_bMarkAdjacentTroops = s.markAdjacent ? 1 : 0;
  search.m_bTargetTroopBlocks = s.targetBlocks ? 1 : 0;
  search.m_bHighSpeed = s.highSpeed ? 1 : 0;
}

class GeneratedMapSearchTest : public SearchTest {
 protected:
  void SetUp() override {
    // Weapons 1..5: one per layer (0 high air .. 4 underwater), armed against every kind.
    for (int layer = 0; layer < 5; ++layer) {
      FakeWeapon w;
      w.domain = layer;
      w.targetKind = layer;
      w.slots[0].armed = true;
      w.slots[0].attack.fill(10);
      w.packs[0].ammo[0] = 10;
      w.packs[0].movePoints = 2 + layer;
      w.packs[0].fastMovePoints = 4 + layer;
      w.packs[0].fuel = 200;
      w.searchRange = 1 + layer % 3;
      tables.weapons.push_back(w);
    }
    for (int cost = 1; cost <= 9; ++cost) {
      FakeLand land;
      land.moveCost = cost;
      tables.lands.push_back(land);
    }
    SearchTest::SetUp();
    ASSERT_TRUE(world->setMapSize(kWidth, kHeight));
    world->setRuleValue(KRVCRuleZoc, 1);
    world->setRuleValue(KRVCGame::kRuleStacking, 1);
    world->setRuleValue(KRVCRuleSearch, 1);
    world->setRuleValue(KRVCRuleSearchByLayer, 1);
    for (int r = 0; r < kHeight; ++r) {
      for (int c = 0; c < kWidth; ++c) {
        const std::uint32_t h = mix(c, r);
        // A few closed hexes among the costs.
        world->getCell(c, r).m_land = static_cast<std::uint8_t>(h % 53 == 0 ? static_cast<std::uint32_t>(Wall) : kFirstCostLand + h % 9);
      }
    }
    for (int s = 0; s < kSides; ++s) {
      KRVCCountry& country = world->getCountry(s);
      country.m_alliance = static_cast<std::uint8_t>(s < 2 ? 0x03 : 1 << s);  // sides 0 and 1 allied
      country.m_control = KRVCCountry::Computer;
      country.m_playState = KRVCCountry::InPlay;
      for (int k = 0; k < kTroopsPerSide; ++k) {
        const int weapon = 1 + (k % 7 < 3 ? 2 : k % 5);
        const int layer = weapon - 1;
        const std::uint32_t h = mix(s * 1000 + k, 77);
        int col = static_cast<int>(h % kWidth);
        int row = static_cast<int>((h >> 8) % kHeight);
        while (world->isHexLayerTaken(col, row, layer)) {
          col = (col + 1) % kWidth;
          if (col == 0) row = (row + 1) % kHeight;
        }
        placeTroop(s, weapon, col, row);
      }
    }
    // Some troops stand with their orders locked, for the friendly-locked search.
    for (int k = 0; k < kTroopsPerSide; k += 4) world->getTroop(0, k).m_command.code = KRVCActionMove;
    world->updateVisibility();
  }

  // FNV-1a over every hex's results, row by row.
  static std::string digest(const KRVCOptimizeProc& search) {
    std::uint64_t h = 1469598103934665603ull;
    auto add = [&](std::uint32_t v) {
      for (int b = 0; b < 4; ++b) {
        h ^= (v >> (8 * b)) & 0xFF;
        h *= 1099511628211ull;
      }
    };
    for (int r = 0; r < kHeight; ++r) {
      for (int c = 0; c < kWidth; ++c) {
        add(static_cast<std::uint32_t>(search.getCost(c, r)));
        add(search.getSteps(c, r));
        add(search.getTravelMinutes(c, r));
        add(search.getHexFlags(c, r));
        add(search.getOccupants(c, r));
      }
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
  }
};

TEST_F(GeneratedMapSearchTest, SideFloodsPinTheirResults) {
  struct Case {
    const char* name;
    int list, col, row, moveType, layer, limit;
    bool markAll, stacking;
    const char* expected;
  };
  const Case cases[] = {
      {"whole map from the centre", 0, 32, 24, 2, 2, 10000, true, true, "81a66cb783c2ad1a"},
      {"whole map, stacking off", 2, 10, 40, 2, 2, 10000, true, false, "487a5a5a9e84abd0"},
      {"air layer from a corner", 3, 0, 0, 2, 0, 10000, true, true, "458741feb40a8ad3"},
      {"no troops marked, 15 steps", 1, 50, 5, 2, 3, 15, false, true, "78b82b77f7ed2ba5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world->setRuleValue(KRVCGame::kRuleStacking, c.stacking ? 1 : 0);
    KRVCOptimizeProc search(c.list, c.col, c.row, c.moveType, c.layer);
    search.m_nStepLimit = c.limit;
    search.m_bMarkAllTroops = c.markAll ? 1 : 0;
    search.searchRange();
    EXPECT_EQ(digest(search), c.expected);
  }
}

TEST_F(GeneratedMapSearchTest, TroopSearchesPinTheirResults) {
  struct Case {
    const char* name;
    int list, troop, limit, targetCol, targetRow;
    bool markAll, markAdjacent, targetBlocks, friendlyLocked, highSpeed;
    const char* expected;
  };
  const Case cases[] = {
      {"move range, 12 steps", 0, 0, 12, -1, -1, true, false, true, false, false, "bd43f6d033e93646"},
      {"move range at high speed", 1, 5, 12, -1, -1, true, false, true, false, true, "fdfff173be6426e7"},
      {"route to a far target", 2, 3, 200, 60, 45, true, true, false, false, false, "cd5005f1184b44e6"},
      {"route past adjacent troops only", 3, 7, 200, 5, 5, false, true, false, false, false, "a116e314cb48296b"},
      {"own locked troops only", 0, 9, 30, -1, -1, false, false, true, true, false, "169c6e30ac51958b"},
      {"route, every troop in the way", 1, 2, 200, 3, 46, true, false, true, false, false, "a0b4ff18b30d10f3"},
      {"route to a target beyond the limit", 3, 11, 9, 63, 0, true, false, false, false, false, "fa8220bb1c94e84b"},
      {"route to a target off the map", 2, 8, 25, 70, 10, true, false, false, false, false, "93fc7cf9462a494f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KRVCOptimizeProc search(c.list, c.troop);
    setUpTroopSearch(search, {c.limit, c.targetCol, c.targetRow, c.markAll, c.markAdjacent, c.targetBlocks, c.highSpeed});
    search.m_bFriendlyLockedOnly = c.friendlyLocked ? 1 : 0;
    search.searchRange();
    // The marks of the hexes reached are read first, before any question about the rest of the
    // map, and must not change once the rest is asked about.
    auto reachedMarks = [&] {
      std::vector<int> marks;
      for (int r = 0; r < kHeight; ++r) {
        for (int col = 0; col < kWidth; ++col) {
          if (search.getCost(col, r) >= 0) marks.push_back(search.getHexFlags(col, r) << 16 | search.getOccupants(col, r));
        }
      }
      return marks;
    };
    const std::vector<int> before = reachedMarks();
    EXPECT_EQ(digest(search), c.expected);
    EXPECT_EQ(reachedMarks(), before);
  }
}

// A search run again from elsewhere, or with another limit, leaves nothing of its last run behind.
TEST_F(GeneratedMapSearchTest, ARepeatedSearchMatchesAFreshOne) {
  struct Run {
    int col, row, limit;
  };
  const Run runs[] = {{10, 10, 12}, {50, 40, 12}, {51, 40, 3}, {32, 24, 10000}, {5, 44, 8}, {6, 44, 9}};
  auto search = [&](KRVCOptimizeProc& s, const Run& run) {
    s.m_nStartCol = run.col;
    s.m_nStartRow = run.row;
    s.m_nStepLimit = run.limit;
    s.m_bMarkAllTroops = 1;
    s.searchRange();
  };
  // Each run follows the one before it on the same search, with nothing read in between.
  for (std::size_t i = 1; i < std::size(runs); ++i) {
    SCOPED_TRACE(i);
    KRVCOptimizeProc reused(0, 0, 0, 2, 2);
    search(reused, runs[i - 1]);
    search(reused, runs[i]);
    KRVCOptimizeProc fresh(0, 0, 0, 2, 2);
    search(fresh, runs[i]);
    EXPECT_EQ(digest(reused), digest(fresh));
  }
  // A troop's search marking only its neighbours, first for a near target, then for a far one.
  auto route = [&](KRVCOptimizeProc& s, int col, int row) {
    s.m_bMarkAdjacentTroops = 1;
    s.m_bTargetTroopBlocks = 0;
    s.m_nStepLimit = 200;
    s.m_nTargetCol = col;
    s.m_nTargetRow = row;
    s.searchRange();
  };
  KRVCOptimizeProc reused(1, 4);
  route(reused, world->getTroop(1, 4).m_col + 2, world->getTroop(1, 4).m_row);
  route(reused, 60, 40);
  KRVCOptimizeProc fresh(1, 4);
  route(fresh, 60, 40);
  EXPECT_EQ(digest(reused), digest(fresh));
}

// The step planner's search wants only the route to its target: it may stop before the flood is
// done or not flood at all. Against the whole flood as the reference, it must give the same route
// and target cost, the same cost on every hex not dearer than the target, and nothing cheaper than
// the target anywhere else: that is all the route's descent reads.
TEST_F(GeneratedMapSearchTest, RouteOnlySearchesMatchTheWholeFlood) {
  KRVCOptimizeProc quick(0, 0);  // one search aimed at troop after troop, as the step planner does
  int found = 0;
  int refused = 0;
  int spreadEveryWay = 0;
  for (int list = 0; list < kSides; ++list) {
    for (int i = 0; i < kTroopsPerSide; i += 2) {
      const KRVCTroop& t = world->getTroop(list, i);
      const std::uint32_t h = mix(static_cast<std::uint32_t>(list * 1000 + i), 4242);
      // Targets near and far, on closed and occupied hexes too, and now and then the troop's own.
      int col = t.m_col + static_cast<int>(h % 29) - 14;
      int row = t.m_row + static_cast<int>((h >> 5) % 29) - 14;
      if (h % 11 == 0) col = t.m_col, row = t.m_row;
      if (h % 13 == 1) col = static_cast<int>((h >> 9) % kWidth), row = static_cast<int>((h >> 16) % kHeight);
      const int limit = h % 7 == 0 ? 9 : (h % 7 == 1 ? 14 : 200);
      const bool markAll = (h >> 3) % 4 != 0;
      const bool markAdjacent = (h >> 6) % 3 != 0;
      world->setRuleValue(KRVCGame::kRuleStacking, (h >> 8) % 5 != 0 ? 1 : 0);
      auto configure = [&](KRVCOptimizeProc& s) {
        s.refreshWeapon();
        s.m_bMarkAllTroops = markAll ? 1 : 0;
        s.m_bMarkAdjacentTroops = markAdjacent ? 1 : 0;
        s.m_bTargetTroopBlocks = 0;
        s.m_nStepLimit = limit;
        s.m_nTargetCol = col;
        s.m_nTargetRow = row;
      };
      SCOPED_TRACE(testing::Message() << "troop " << list << "/" << i << " to " << col << "," << row);
      KRVCOptimizeProc whole(list, i);
      configure(whole);
      whole.searchRange();
      quick.setTroop(list, i);
      configure(quick);
      quick.m_bTargetRouteOnly = 1;
      quick.searchRange();

      std::vector<KRVCPoint> wholeRoute;
      std::vector<KRVCPoint> quickRoute;
      const bool reached = whole.tracePath(col, row, wholeRoute);
      ASSERT_EQ(quick.tracePath(col, row, quickRoute), reached);
      EXPECT_EQ(quickRoute, wholeRoute);
      if (!reached) {
        ++refused;
        // A route's flood that spread every way without reaching its target is the whole flood.
        if (!quick.spreadEveryWay()) continue;
        ++spreadEveryWay;
        for (int r = 0; r < kHeight; ++r) {
          for (int c = 0; c < kWidth; ++c) ASSERT_EQ(quick.getCost(c, r), whole.getCost(c, r)) << "hex " << c << "," << r;
        }
        continue;
      }
      ++found;
      const int target = whole.getCost(col, row);
      ASSERT_EQ(quick.getCost(col, row), target);
      for (int r = 0; r < kHeight; ++r) {
        for (int c = 0; c < kWidth; ++c) {
          const int expected = whole.getCost(c, r);
          const int actual = quick.getCost(c, r);
          if (expected != KRVCOptimizeProc::kUnreachedCost && expected <= target) {
            ASSERT_EQ(actual, expected) << "hex " << c << "," << r;
          } else {
            ASSERT_TRUE(actual == KRVCOptimizeProc::kUnreachedCost || actual > target) << "hex " << c << "," << r;
          }
        }
      }
    }
  }
  // Both kinds of case come up often.
  EXPECT_GT(found, 150);
  EXPECT_GT(refused, 20);
  EXPECT_GT(spreadEveryWay, 0);
}

// A route's flood that stops early, its target walled off, has not spread every way: its costs are
// not the whole flood's, and it says so.
TEST_F(GeneratedMapSearchTest, ARouteFloodCutOffFromItsTargetHasNotSpreadEveryWay) {
  const KRVCTroop& t = world->getTroop(0, 0);
  const int col = (t.m_col + 12) % kWidth;
  const int row = std::min(t.m_row + 2, kHeight - 3);
  for (int d = 0; d < kHexDirections; ++d) {
    KRVCPoint n;
    world->getNeighbourHex(n, col, row, d);
    world->getCell(n.x, n.y).m_land = static_cast<std::uint8_t>(Wall);
  }
  world->getCell(col, row).m_land = static_cast<std::uint8_t>(kFirstCostLand);
  KRVCOptimizeProc quick(0, 0);
  KRVCOptimizeProc whole(0, 0);
  for (KRVCOptimizeProc* s : {&quick, &whole}) {
    s->refreshWeapon();
    s->m_bMarkAdjacentTroops = 1;
    s->m_bTargetTroopBlocks = 0;
    s->m_nStepLimit = 200;
    s->m_nTargetCol = col;
    s->m_nTargetRow = row;
  }
  quick.m_bTargetRouteOnly = 1;
  quick.searchRange();
  whole.searchRange();
  EXPECT_EQ(quick.getCost(col, row), KRVCOptimizeProc::kUnreachedCost);
  EXPECT_FALSE(quick.spreadEveryWay());
  EXPECT_TRUE(whole.spreadEveryWay());
  int differing = 0;
  for (int r = 0; r < kHeight; ++r) {
    for (int c = 0; c < kWidth; ++c) differing += quick.getCost(c, r) != whole.getCost(c, r) ? 1 : 0;
  }
  EXPECT_GT(differing, 0);
}

// A flood stopped once its wanted hexes are final gives them, and every hex it calls final, the whole
// flood's cost, steps and minutes, with minutes counted (as the order entry's range) and without
// (as the computer players' decision floods, which spread in the branch-free loop).
TEST_F(GeneratedMapSearchTest, WantedHexSearchesMatchTheWholeFlood) {
  for (const bool countsMinutes : {true, false}) {
    SCOPED_TRACE(countsMinutes ? "minutes counted" : "no minutes");
    KRVCOptimizeProc quick(0, 0);  // one search run for troop after troop, as the think pass does
    int stopped = 0;
    int ranOut = 0;
    for (int list = 0; list < kSides; ++list) {
      for (int i = 0; i < kTroopsPerSide; i += 2) {
        const KRVCTroop& t = world->getTroop(list, i);
        const std::uint32_t h = mix(static_cast<std::uint32_t>(list * 1000 + i), 9191);
        // A few to a score of hexes, near and far, closed, off the map and the troop's own now and then.
        std::vector<KRVCPoint> wanted;
        const int count = 1 + static_cast<int>(h % 20);
        for (int k = 0; k < count; ++k) {
          const std::uint32_t g = mix(h, static_cast<std::uint32_t>(k));
          const int spread = g % 3 == 0 ? 60 : 13;
          wanted.emplace_back(t.m_col + static_cast<int>(g % (2 * spread + 1)) - spread,
                              t.m_row + static_cast<int>((g >> 8) % (2 * spread + 1)) - spread);
          if (g % 17 == 0) wanted.back() = KRVCPoint(t.m_col, t.m_row);
        }
        const int limit = h % 7 == 0 ? 9 : (h % 7 == 1 ? 14 : 200);
        const bool markAll = (h >> 3) % 4 != 0;
        world->setRuleValue(KRVCGame::kRuleStacking, (h >> 8) % 5 != 0 ? 1 : 0);
        auto configure = [&](KRVCOptimizeProc& s) {
          if (countsMinutes) s.refreshWeapon();
          s.m_bMarkAllTroops = markAll ? 1 : 0;
          s.m_nStepLimit = limit;
        };
        SCOPED_TRACE(testing::Message() << "troop " << list << "/" << i);
        KRVCOptimizeProc whole(list, i);
        configure(whole);
        whole.searchRange();
        ASSERT_EQ(whole.getSettledCost(), KRVCOptimizeProc::kAllSettled);
        quick.setTroop(list, i);
        configure(quick);
        quick.m_wantedHexes = wanted;
        quick.searchRange();
        if (quick.getSettledCost() == KRVCOptimizeProc::kAllSettled) {
          ++ranOut;
        } else {
          ++stopped;
        }
        for (const KRVCPoint& p : wanted) ASSERT_TRUE(quick.isCostFinal(p.x, p.y)) << "hex " << p.x << "," << p.y;
        for (int r = 0; r < kHeight; ++r) {
          for (int c = 0; c < kWidth; ++c) {
            if (!quick.isCostFinal(c, r)) continue;
            ASSERT_EQ(quick.getCost(c, r), whole.getCost(c, r)) << "hex " << c << "," << r;
            ASSERT_EQ(quick.getSteps(c, r), whole.getSteps(c, r)) << "hex " << c << "," << r;
            ASSERT_EQ(quick.getTravelMinutes(c, r), whole.getTravelMinutes(c, r)) << "hex " << c << "," << r;
          }
        }
      }
    }
    // Both kinds of run come up often.
    EXPECT_GT(stopped, 50);
    EXPECT_GT(ranOut, 20);
  }
}

// The meeting searches stop on their partner's map; boarding is allowed on every hex.
TEST_F(GeneratedMapSearchTest, MeetingSearchesPinTheirResults) {
  KRVCOptimizeProc partner(0, 20);
  partner.m_nStepLimit = 40;
  partner.m_bMarkAllTroops = 1;
  partner.searchRange();

  KRVCOptimizeProc first(0, 40);
  first.m_nStepLimit = 40;
  first.m_bMarkAllTroops = 1;
  EXPECT_TRUE(first.searchFirstMeetingHex(&partner, 1));
  EXPECT_EQ(digest(first), "b0572b1ffc38795b");

  KRVCOptimizeProc cheapest(0, 40);
  cheapest.m_nStepLimit = 40;
  cheapest.m_bMarkAllTroops = 1;
  KRVCPoint meeting;
  cheapest.findCheapestMeetingHex(meeting, &partner, 1);
  EXPECT_EQ(digest(cheapest), "08ae3c4b79767a47");
  EXPECT_EQ(meeting.x, 30);
  EXPECT_EQ(meeting.y, 3);
}

}  // namespace

// While a troop pass keeps the compact copy, the searches mark from the facts it keeps instead of
// the records. Over steps in which troops move, die, are loaded, run out of ammunition, change
// weapons or orders, and in which alliances and the side maps change, the searches of the copy must
// give every per-hex result that the same searches give from the records alone. Records are taken
// for writing and changed after a search of the same step as well, as a troop's step does.
TEST_F(GeneratedMapSearchTest, MarksFromTheKeptCopyMatchTheRecordsStepByStep) {
  constexpr int kSteps = 12;
  // One scenario, its searches' digests in order; kept says whether a troop pass keeps the copy.
  auto play = [&](std::uint32_t seed, bool kept) {
    SetUp();
    world->setRuleValue(KRVCRuleZocNeedsWeapon, seed % 2);
    world->setRuleValue(KRVCGame::kRuleStacking, seed % 3 != 0 ? 1 : 0);
    std::optional<KRVCTroopPositionsKept> keep;
    if (kept) keep.emplace(*world);
    std::vector<std::string> digests;
    std::uint32_t draw = seed;
    auto next = [&](std::uint32_t range) {
      draw = mix(draw, seed);
      return draw % range;
    };
    auto searchFrom = [&](int list, int troop) {
      KRVCOptimizeProc search(list, troop);
      search.refreshWeapon();
      const KRVCTroop& t = std::as_const(*world).getTroop(list, troop);
      const int mode = static_cast<int>(next(4));
      search.m_nStepLimit = 200;
      search.m_nTargetCol = t.m_col + static_cast<int>(next(25)) - 12;
      search.m_nTargetRow = t.m_row + static_cast<int>(next(25)) - 12;
      search.m_bMarkAllTroops = mode != 2 ? 1 : 0;
      search.m_bMarkAdjacentTroops = mode == 0 || mode == 2 ? 1 : 0;
      search.m_bFriendlyLockedOnly = mode == 2 ? 1 : 0;
      search.m_bTargetTroopBlocks = mode == 3 ? 1 : 0;
      search.m_bTargetRouteOnly = mode == 0 ? 1 : 0;
      search.searchRange();
      digests.push_back(digest(search));
    };
    auto move = [&](KRVCTroop& t, int list, int index) {
      const int layer = tables.weapons[t.m_weapon].domain;
      const int col = std::clamp(t.m_col + static_cast<int>(next(5)) - 2, 0, kWidth - 1);
      const int row = std::clamp(t.m_row + static_cast<int>(next(5)) - 2, 0, kHeight - 1);
      if (world->isHexLayerTaken(col, row, layer)) return;
      if (world->isHexLayerHeldBy(t.m_col, t.m_row, layer, list, index)) world->setHexTroop(t.m_col, t.m_row, layer, 0, 0);
      t.m_col = static_cast<std::uint8_t>(col);
      t.m_row = static_cast<std::uint8_t>(row);
      world->noteTroopPlaced(t);
      world->setHexTroop(col, row, layer, list + 1, index);
    };
    auto change = [&](KRVCTroop& t, int list, int index) {
      switch (next(8)) {
        case 0: t.m_inUse = 0; break;
        case 1: t.m_ammo[0] = static_cast<std::uint8_t>(t.m_ammo[0] == 0 ? 10 : 0); break;
        case 2: t.m_flags ^= KRVCTroop::Carried; break;
        case 3: t.m_command.code = static_cast<std::uint8_t>(t.m_command.code == KRVCActionOccupy ? KRVCActionMove : KRVCActionOccupy); break;
        case 4: t.m_weapon = static_cast<std::uint16_t>(1 + (t.m_weapon + 1) % 5); break;
        default: move(t, list, index); break;
      }
    };
    auto changeAny = [&] {
      const int list = static_cast<int>(next(kSides));
      const int index = static_cast<int>(next(kTroopsPerSide));
      change(world->getTroop(list, index), list, index);
    };
    for (int step = 0; step < kSteps; ++step) {
      world->getTroopPositions().endStep();
      // A step's own troop is taken for writing first and changed only after searches that mark
      // every troop, its own among them; searches follow its change in the same step.
      const int list = static_cast<int>(next(kSides));
      const int index = static_cast<int>(next(kTroopsPerSide));
      KRVCTroop& own = world->getTroop(list, index);
      searchFrom(static_cast<int>(next(kSides)), static_cast<int>(next(kTroopsPerSide)));
      change(own, list, index);
      searchFrom(static_cast<int>(next(kSides)), static_cast<int>(next(kTroopsPerSide)));
      searchFrom(list, index);
      for (int k = 0; k < 6; ++k) changeAny();
      searchFrom(static_cast<int>(next(kSides)), static_cast<int>(next(kTroopsPerSide)));
      searchFrom(list, index);
      if (step % 5 == 2) {
        // Sides 1 and 2 change sides; then who sees whom is drawn anew, as a changed weapon's sight is.
        world->getCountry(1).m_alliance ^= 0x03;
        world->getCountry(0).m_alliance ^= 0x02;
      }
      if (step % 4 == 3) {
        world->updateVisibility();
        world->getTroopPositions().forgetFacts();
      }
      // The tiles through which the searches find the troops near them follow every placement.
      if (kept) {
        EXPECT_TRUE(world->getTroopPositions().tilesMatchCopy()) << "step " << step;
      }
    }
    return digests;
  };
  for (std::uint32_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    const std::vector<std::string> fromRecords = play(seed, false);
    const std::vector<std::string> fromCopy = play(seed, true);
    ASSERT_EQ(fromCopy.size(), fromRecords.size());
    for (std::size_t k = 0; k < fromCopy.size(); ++k) EXPECT_EQ(fromCopy[k], fromRecords[k]) << "search " << k;
  }
}

// The flood written out plainly from its rules, one queue entry at a time, over terrain costs and
// marks of troops and zones also written out from the rules: each optimised run must mark the same
// flags and occupants and reach the same hexes with the same cost, steps and minutes, ties, step
// limit, target and meeting hex included.
class FloodByTheRulesTest : public GeneratedMapSearchTest {
 protected:
  struct Maps {
    std::vector<int> cost, steps, minutes;
    KRVCPoint meeting{-1, -1};
    bool met = false;
  };
  struct Marks {
    std::vector<int> terrain, flags, occupants;
  };

  static int at(int col, int row) { return col + row * kWidth; }
  static bool onMap(int col, int row) { return col >= 0 && row >= 0 && col < kWidth && row < kHeight; }

  Marks plainMarks(const KRVCOptimizeProc& search) const {
    const KRVCGame& w = *world;
    const int hexes = kWidth * kHeight;
    Marks m{std::vector<int>(hexes), std::vector<int>(hexes, 0), std::vector<int>(hexes, 0)};
    const int country = search.m_noCountry;
    const bool stacking = w.isRuleOn(KRVCGame::kRuleStacking);
    m.flags[at(search.m_nStartCol, search.m_nStartRow)] |= 0x01;
    // Terrain, watched hexes and bridges.
    for (int r = 0; r < kHeight; ++r) {
      for (int c = 0; c < kWidth; ++c) {
        m.terrain[at(c, r)] = w.getMoveCost(c, r, search.m_noMoveType);
        if (search.m_bAvoidInterception && search.m_noList < 8 && w.isHexWatched(country, c, r, search.m_noDomain)) m.terrain[at(c, r)] = 0;
      }
    }
    if (search.m_noTroop >= 0) {
      const bool ground = search.m_noDomain == 2 && getMoveGroup(search.m_noMoveType) != KRVCMoveGroupInfantry;
      const bool sea = search.m_noDomain == 3 || search.m_noDomain == 4;
      for (const KRVCBuilding& b : w.getBuildings()) {
        if (tables.lands[b.m_land].category != 19) continue;
        const int owner = b.m_owner - 1;
        const bool foreign = b.m_owner != 0 && owner != country && ((w.getCountry(owner).m_alliance >> country) & 1) == 0;
        if ((ground && (b.m_destroyed == 1 || foreign)) || (sea && foreign)) m.terrain[at(b.m_col, b.m_row)] = 0;
      }
    }
    auto markOne = [&](int list, int index, int flag, int bits) {
      const KRVCTroop& t = w.getTroop(list, index);
      if (t.getAliveState() != 1 || t.hasFlag(KRVCTroop::Carried) || t.hasFlag(KRVCTroop::Stored)) return;
      if (list == search.m_noList && index == search.m_noTroop) return;
      const bool enemy = flag == 0x02;
      bool counts = !enemy || w.isTroopVisibleTo(country, list, index);
      if (search.m_bFriendlyLockedOnly && !t.isCommandLocked()) counts = false;
      if (!search.m_bMarkAdjacentTroops && !search.m_bTargetTroopBlocks && t.m_col == search.m_nTargetCol &&
          t.m_row == search.m_nTargetRow) return;
      if (!counts) return;
      const int here = at(t.m_col, t.m_row);
      m.flags[here] |= flag;
      m.occupants[here] |= stacking ? bits << tables.weapons[t.m_weapon].domain : bits;
      if (!enemy || list >= KRVCGame::kSecondListBase) return;
      const bool zone = w.isRuleOn(KRVCRuleZoc) && (!w.isRuleOn(KRVCRuleZocNeedsWeapon) || t.canAttackKind(search.m_noTargetKind));
      for (int d = 0; d < 6; ++d) {
        KRVCPoint n;
        w.getNeighbourHex(n, t.m_col, t.m_row, d);
        if (n.x >= 0) m.flags[at(n.x, n.y)] |= zone ? 0x10 : 0x20;
      }
      if (zone && stacking) m.flags[here] |= 0x10;
    };
    if (search.m_bMarkAllTroops || search.m_bFriendlyLockedOnly) {
      for (int c = 0; c < KRVCGame::kCountries; ++c) {
        const KRVCCountry& k = w.getCountry(c);
        if (k.m_control == KRVCCountry::NotTakingPart || k.m_playState != KRVCCountry::InPlay) continue;
        // The class is read from the other country's mask: does it hold the searcher's country?
        int flag = 0x02, bits = 0x01;
        if (c == country) {
          flag = 0x04, bits = 0x20;
        } else if ((k.m_alliance >> country) & 1) {
          flag = 0x08, bits = 0x400;
        } else if (search.m_bFriendlyLockedOnly) {
          continue;
        }
        for (const int list : {c, c + KRVCGame::kSecondListBase}) {
          for (int i = 0; i < w.getTroopCount(list); ++i) markOne(list, i, flag, bits);
        }
      }
    } else if (search.m_bMarkAdjacentTroops && search.m_noTroop >= 0) {  // a side's search has no troop to look around
      const KRVCTroop& self = w.getTroop(search.m_noList, search.m_noTroop);
      for (int d = 0; d < 6; ++d) {
        KRVCPoint n;
        w.getNeighbourHex(n, self.m_col, self.m_row, d);
        if (n.x < 0) continue;
        std::vector<KRVCTroopRef> troops;
        w.listHexTroops(n.x, n.y, troops);
        // Here the class is read from the searcher's own mask.
        for (const KRVCTroopRef& ref : troops) {
          if (ref.country == country) {
            markOne(ref.list, ref.index, 0x04, 0x20);
          } else if (w.isFriendlyCountry(country, ref.country)) {
            markOne(ref.list, ref.index, 0x08, 0x400);
          } else {
            markOne(ref.list, ref.index, 0x02, 0x01);
          }
        }
      }
    }
    return m;
  }

  // kind 0 floods all; 1 stops at the first meeting hex taken from the queue; 2 finds the cheapest.
  Maps plainFlood(const KRVCOptimizeProc& search, int points, const Marks& marks, int kind = 0,
                  const KRVCOptimizeProc* partner = nullptr, int boardWeapon = -1) const {
    const int hexes = kWidth * kHeight;
    Maps m{std::vector<int>(hexes, -1), std::vector<int>(hexes, 65535), std::vector<int>(hexes, 255)};
    const bool stacking = world->isRuleOn(KRVCGame::kRuleStacking);
    const int ownLayer = (0x01 | 0x20 | 0x400) << search.m_noDomain;
    int limit = search.m_nStepLimit;
    std::vector<std::pair<int, int>> queue{{search.m_nStartCol, search.m_nStartRow}};
    const int start = at(search.m_nStartCol, search.m_nStartRow);
    m.cost[start] = m.steps[start] = m.minutes[start] = 0;
    if (search.m_noTroop >= 0 && world->getTroop(search.m_noList, search.m_noTroop).getMoveRange() == 0) return m;
    int best = 100000;
    for (std::size_t head = 0; head < queue.size(); ++head) {
      const auto [c, r] = queue[head];
      const int here = at(c, r);
      const int e = m.cost[here], s = m.steps[here], minutes = m.minutes[here];
      if (kind != 0) {
        const int p = partner->getCost(c, r);
        const bool boards = p >= 0 && tables.canTransportLoadAt(boardWeapon, c, r, search.m_noCountry);
        if (kind == 1 && boards) {
          m.met = true;
          return m;
        }
        if (kind == 2) {
          if (boards && e + p < best) {
            best = e + p;
            m.meeting = {c, r};
          }
          if (e >= best) continue;
        }
      }
      const bool zone = (marks.flags[here] & 0x10) != 0;
      const int shifted = c + (r & 1);
      const std::pair<int, int> next[6] = {{c - 1, r},         {c + 1, r},         {shifted - 1, r - 1},
                                           {shifted - 1, r + 1}, {shifted, r - 1}, {shifted, r + 1}};
      for (const auto& [x, y] : next) {
        if (!onMap(x, y)) continue;
        const int there = at(x, y);
        if ((marks.flags[there] & 0x0E) != 0 && (!stacking || (marks.occupants[there] & ownLayer) != 0)) continue;
        const int f = marks.terrain[there];
        if (f == 0 || s + 1 > limit) continue;
        const int n = e + (zone ? 2 * f : f);
        if (m.cost[there] != -1 && n >= m.cost[there]) continue;
        m.cost[there] = n;
        m.steps[there] = s + 1;
        m.minutes[there] = std::min(200, minutes + (points == 0 ? 0 : std::max(1, f / points)));
        if (s + 1 >= limit) continue;
        if (x == search.m_nTargetCol && y == search.m_nTargetRow) limit = s + 1;
        queue.emplace_back(x, y);
      }
    }
    return m;
  }

  void expectSameMarks(const KRVCOptimizeProc& search, const Marks& marks) const {
    int differing = 0;
    for (int r = 0; r < kHeight; ++r) {
      for (int c = 0; c < kWidth; ++c) {
        const int i = at(c, r);
        if (search.getHexFlags(c, r) == marks.flags[i] && search.getOccupants(c, r) == marks.occupants[i]) continue;
        if (++differing <= 3) {
          ADD_FAILURE() << "(" << c << ", " << r << "): flags " << int{search.getHexFlags(c, r)} << " occupants "
                        << search.getOccupants(c, r) << ", by the rules " << marks.flags[i] << " " << marks.occupants[i];
        }
      }
    }
    EXPECT_EQ(differing, 0);
  }

  void expectSameMaps(const KRVCOptimizeProc& search, const Maps& m) const {
    int differing = 0;
    for (int r = 0; r < kHeight; ++r) {
      for (int c = 0; c < kWidth; ++c) {
        const int i = at(c, r);
        const bool same = search.getCost(c, r) == m.cost[i] && search.getSteps(c, r) == m.steps[i] &&
                          search.getTravelMinutes(c, r) == m.minutes[i];
        if (!same && ++differing <= 3) {
          ADD_FAILURE() << "(" << c << ", " << r << "): cost " << search.getCost(c, r) << " steps " << search.getSteps(c, r)
                        << " minutes " << int{search.getTravelMinutes(c, r)} << ", by the rules " << m.cost[i] << " "
                        << m.steps[i] << " " << m.minutes[i];
        }
      }
    }
    EXPECT_EQ(differing, 0);
  }

  void expectSameAsPlainFlood(const KRVCOptimizeProc& search, int points) const {
    const Marks marks = plainMarks(search);
    expectSameMaps(search, plainFlood(search, points, marks));
    expectSameMarks(search, marks);
  }

  // The movement points a troop's search counts its minutes by.
  int pointsOf(const KRVCOptimizeProc& search) const {
    const KRVCTroop& t = world->getTroop(search.m_noList, search.m_noTroop);
    const FakePack& pack = tables.weapons[t.m_weapon].packs[t.m_pack];
    return search.m_bHighSpeed ? pack.fastMovePoints : pack.movePoints;
  }
};

TEST_F(FloodByTheRulesTest, TroopSearchesReachWhatThePlainFloodReaches) {
  struct Case {
    const char* name;
    int list, troop, limit, targetCol, targetRow;
    bool markAll, markAdjacent, targetBlocks, highSpeed, stacking;
  };
  const Case cases[] = {
      {"move range, 12 steps", 0, 0, 12, -1, -1, true, false, true, false, true},
      {"move range at high speed, no stacking", 1, 5, 12, -1, -1, true, false, true, true, false},
      {"route to a far target", 2, 3, 200, 60, 45, true, true, false, false, true},
      {"route past adjacent troops only", 3, 7, 200, 5, 5, false, true, false, false, true},
      {"route to a near target, every troop in the way", 1, 2, 200, 3, 46, true, false, true, false, true},
      {"no troop marked, 40 steps", 0, 9, 40, -1, -1, false, false, true, false, true},
      {"route to a target beyond the limit", 3, 11, 9, 63, 0, true, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world->setRuleValue(KRVCGame::kRuleStacking, c.stacking ? 1 : 0);
    KRVCOptimizeProc search(c.list, c.troop);
    setUpTroopSearch(search, {c.limit, c.targetCol, c.targetRow, c.markAll, c.markAdjacent, c.targetBlocks, c.highSpeed});
    search.searchRange();
    const KRVCTroop& t = world->getTroop(c.list, c.troop);
    const FakePack& pack = tables.weapons[t.m_weapon].packs[t.m_pack];
    expectSameAsPlainFlood(search, c.highSpeed ? pack.fastMovePoints : pack.movePoints);
  }
}

TEST_F(FloodByTheRulesTest, SideFloodsCountNoMinutes) {
  KRVCOptimizeProc search(2, 10, 40, 2, 2);
  search.m_nStepLimit = 10000;
  search.m_bMarkAllTroops = 1;
  search.searchRange();
  expectSameAsPlainFlood(search, 0);
}

// A world with every kind of troop the marking must tell apart: carried, stored, in production,
// freed, unarmed, worn out, holding its place, without fuel, warheads of the second lists, a side out of play, a
// one-sided alliance, infantry and ships beside bridges of every owner, and hexes that interceptors
// watch. Searches of every form, switch and meeting kind, in and out of a troop pass, are compared
// with the rules written out.
TEST_F(FloodByTheRulesTest, MixedWorldSearchesFollowTheRules) {
  world->setRuleValue(KRVCRuleFatigue, 1);
  // Side 2 counts side 3 as its ally; side 3 does not return it.
  world->getCountry(2).m_alliance |= 1 << 3;
  // Infantry on the ground and a ship, both armed like the others.
  FakeWeapon infantry = tables.weapons[3];
  infantry.moveType = 9;
  tables.weapons.push_back(infantry);
  const int kInfantry = static_cast<int>(tables.weapons.size()) - 1;
  FakeWeapon ship = tables.weapons[4];
  ship.moveType = 12;
  tables.weapons.push_back(ship);
  const int kShip = static_cast<int>(tables.weapons.size()) - 1;
  FakeLand bridge;
  bridge.category = 19;
  bridge.moveCost = 2;
  tables.lands.push_back(bridge);
  const int kBridgeLand = static_cast<int>(tables.lands.size()) - 1;

  for (int s = 0; s < kSides; ++s) {
    for (int k = 0; k < kTroopsPerSide; ++k) {
      KRVCTroop& t = world->getTroop(s, k);
      const int layer = tables.weapons[t.m_weapon].domain;
      switch (k % 17) {
        case 1: t.m_flags |= KRVCTroop::Carried; world->setHexTroop(t.m_col, t.m_row, layer, 0, 0); break;
        case 2: t.m_flags |= KRVCTroop::Stored; world->setHexTroop(t.m_col, t.m_row, layer, 0, 0); break;
        case 3:
          t.m_actionState = KRVCStateOrdered;
          world->setHexTroop(t.m_col, t.m_row, layer, 0, 0);
          world->setHexProducingTroop(t.m_col, t.m_row, layer, s + 1, k);
          break;
        case 4: t.m_ammo[0] = 0; break;
        case 5: t.m_fatigue = KRVCTroop::kMaxFatigue; break;
        case 6: t.m_command.code = KRVCActionOccupy; break;
        case 7: t.m_inUse = 0; world->setHexTroop(t.m_col, t.m_row, layer, 0, 0); break;
        case 8: t.m_fuel = 0; break;
        default: break;
      }
    }
  }
  std::uint32_t draw = 12345;
  auto next = [&](std::uint32_t range) {
    draw = mix(draw, 99);
    return static_cast<int>(draw % range);
  };
  // Places a troop of the weapon on a free hex of its layer.
  auto placeAnywhere = [&](int list, int weapon) {
    const int layer = tables.weapons[weapon].domain;
    int col = next(kWidth), row = next(kHeight);
    while (world->isHexLayerTaken(col, row, layer)) col = next(kWidth), row = next(kHeight);
    return placeTroop(list, weapon, col, row);
  };
  for (int s = 1; s < kSides; ++s) {
    for (int k = 0; k < 6; ++k) placeAnywhere(KRVCGame::kSecondListBase + s, 1);
  }
  for (int s = 0; s < kSides; ++s) {
    for (int k = 0; k < 6; ++k) placeAnywhere(s, k % 2 == 0 ? kInfantry : kShip);
  }
  // Side 4 is still on the map but out of play.
  world->getCountry(4).m_alliance = 1 << 4;
  world->getCountry(4).m_control = KRVCCountry::Computer;
  world->getCountry(4).m_playState = KRVCCountry::NotInPlay;
  for (int k = 0; k < 30; ++k) placeAnywhere(4, 1 + k % 5);
  // Bridges unowned, of every side, and destroyed.
  for (int k = 0; k < 120; ++k) {
    const int col = next(kWidth), row = next(kHeight);
    if (world->getOccupancy(col, row).m_building != 0) continue;
    KRVCBuilding& b = placeBuilding(kBridgeLand, col, row, k % 5);
    b.m_destroyed = static_cast<std::uint8_t>(k % 3 == 0 ? 1 : 0);
  }
  // Hexes watched by interceptors of side 3 on every layer, seen by a few sides each.
  for (int k = 0; k < 600; ++k) world->getInterceptMap().mark(3, next(kWidth), next(kHeight), next(5), false, next(16), 0, 0);
  world->updateVisibility();

  auto liveTroop = [&](int list) {
    for (;;) {
      const int index = next(world->getTroopCount(list));
      const KRVCTroop& t = std::as_const(*world).getTroop(list, index);
      if (t.getAliveState() == 1 && !t.hasFlag(KRVCTroop::Carried) && !t.hasFlag(KRVCTroop::Stored)) return index;
    }
  };
  int metFirst = 0, metCheapest = 0;
  for (int round = 0; round < 150; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    world->setRuleValue(KRVCGame::kRuleStacking, next(3) != 0 ? 1 : 0);
    world->setRuleValue(KRVCRuleZoc, next(4) != 0 ? 1 : 0);
    world->setRuleValue(KRVCRuleZocNeedsWeapon, next(2));
    // Every other round inside a troop pass, whose searches mark from the kept copy and bridge rows.
    std::optional<KRVCTroopPositionsKept> keep;
    if (round % 2 == 1) keep.emplace(*world);
    const int list = next(kSides);
    // Now and then one of the infantry or ships placed last.
    const int troop = next(4) == 0 ? world->getTroopCount(list) - 1 - next(6) : liveTroop(list);
    std::unique_ptr<KRVCOptimizeProc> search;
    if (next(5) == 0) {
      // The map's corners and edges, rows odd and even, as often as its inside.
      const int edges[] = {0, 1, kWidth - 2, kWidth - 1};
      const int col = next(2) == 0 ? edges[next(4)] : next(kWidth);
      const int row = next(2) == 0 ? (next(2) == 0 ? next(2) : kHeight - 1 - next(2)) : next(kHeight);
      search = std::make_unique<KRVCOptimizeProc>(list, col, row, next(18), next(5));
    } else {
      search = std::make_unique<KRVCOptimizeProc>(list, troop);
      search->refreshWeapon();
      search->m_bHighSpeed = static_cast<std::uint8_t>(next(2));
    }
    const int mode = next(5);
    search->m_bMarkAllTroops = mode == 0 || mode == 1 ? 1 : 0;
    search->m_bMarkAdjacentTroops = mode == 1 || mode == 2 ? 1 : 0;
    search->m_bFriendlyLockedOnly = mode == 3 ? 1 : 0;
    search->m_bTargetTroopBlocks = static_cast<std::uint8_t>(next(2));
    search->m_bAvoidInterception = static_cast<std::uint8_t>(next(2));
    search->m_nStepLimit = next(3) == 0 ? 6 + next(10) : 200;
    if (next(2) == 0) {
      // A target on a troop's hex now and then, so that the target troop rule shows.
      const KRVCTroop& other = std::as_const(*world).getTroop(next(kSides), liveTroop(next(kSides)));
      search->m_nTargetCol = next(2) == 0 ? other.m_col : next(kWidth);
      search->m_nTargetRow = next(2) == 0 ? other.m_row : next(kHeight);
    }
    const int points = search->m_noTroop >= 0 ? pointsOf(*search) : 0;
    const int kind = next(3);
    if (kind == 0) {
      search->searchRange();
      const Marks marks = plainMarks(*search);
      expectSameMaps(*search, plainFlood(*search, points, marks));
      expectSameMarks(*search, marks);
      if (search->m_noTroop < 0) continue;
      // The same troop's search wanting only the route to its target, or only a few hexes, as the
      // step planner and the think pass ask: what it calls final is the whole flood's.
      auto configureLike = [&](KRVCOptimizeProc& s) {
        s.refreshWeapon();
        s.m_bHighSpeed = search->m_bHighSpeed;
        s.m_bMarkAllTroops = search->m_bMarkAllTroops;
        s.m_bMarkAdjacentTroops = search->m_bMarkAdjacentTroops;
        s.m_bFriendlyLockedOnly = search->m_bFriendlyLockedOnly;
        s.m_bTargetTroopBlocks = search->m_bTargetTroopBlocks;
        s.m_bAvoidInterception = search->m_bAvoidInterception;
        s.m_nStepLimit = search->m_nStepLimit;
        s.m_nTargetCol = search->m_nTargetCol;
        s.m_nTargetRow = search->m_nTargetRow;
      };
      const int targetCol = search->m_nTargetCol, targetRow = search->m_nTargetRow;
      if (onMap(targetCol, targetRow)) {
        KRVCOptimizeProc route(list, troop);
        configureLike(route);
        route.m_bTargetRouteOnly = 1;
        route.searchRange();
        std::vector<KRVCPoint> wholeRoute, quickRoute;
        const bool reached = search->tracePath(targetCol, targetRow, wholeRoute);
        EXPECT_EQ(route.tracePath(targetCol, targetRow, quickRoute), reached);
        EXPECT_EQ(quickRoute, wholeRoute);
        const int target = search->getCost(targetCol, targetRow);
        for (int r = 0; r < kHeight && reached; ++r) {
          for (int c = 0; c < kWidth; ++c) {
            const int expected = search->getCost(c, r);
            const int actual = route.getCost(c, r);
            if (expected != -1 && expected <= target) {
              ASSERT_EQ(actual, expected) << "route-only search, hex " << c << "," << r;
            } else {
              ASSERT_TRUE(actual == -1 || actual > target) << "route-only search, hex " << c << "," << r;
            }
          }
        }
      }
      KRVCOptimizeProc wanted(list, troop);
      configureLike(wanted);
      for (int k = 0; k < 1 + next(8); ++k) wanted.m_wantedHexes.emplace_back(next(kWidth), next(kHeight));
      wanted.searchRange();
      for (const KRVCPoint& p : wanted.m_wantedHexes) ASSERT_TRUE(wanted.isCostFinal(p.x, p.y)) << "hex " << p.x << "," << p.y;
      for (int r = 0; r < kHeight; ++r) {
        for (int c = 0; c < kWidth; ++c) {
          if (!wanted.isCostFinal(c, r)) continue;
          ASSERT_EQ(wanted.getCost(c, r), search->getCost(c, r)) << "wanted-hex search, hex " << c << "," << r;
          ASSERT_EQ(wanted.getSteps(c, r), search->getSteps(c, r)) << "wanted-hex search, hex " << c << "," << r;
          ASSERT_EQ(wanted.getTravelMinutes(c, r), search->getTravelMinutes(c, r)) << "wanted-hex search, hex " << c << "," << r;
        }
      }
      continue;
    }
    // A partner's flood to meet, boarding allowed on a tenth of the hexes.
    tables.boardingHexes.clear();
    for (int k = 0; k < kWidth * kHeight / 10; ++k) tables.boardingHexes.insert({next(kWidth), next(kHeight)});
    // Now and then the start itself, where a troop without fuel meets nobody.
    if (next(3) == 0) tables.boardingHexes.insert({search->m_nStartCol, search->m_nStartRow});
    KRVCOptimizeProc partner(list, liveTroop(list));
    partner.m_nStepLimit = 30;
    partner.m_bMarkAllTroops = 1;
    partner.searchRange();
    const int boardWeapon = 1 + next(5);
    if (kind == 1) {
      const bool met = search->searchFirstMeetingHex(&partner, boardWeapon);
      const Marks marks = plainMarks(*search);
      const Maps expected = plainFlood(*search, points, marks, 1, &partner, boardWeapon);
      EXPECT_EQ(met, expected.met);
      metFirst += met ? 1 : 0;
      expectSameMaps(*search, expected);
      expectSameMarks(*search, marks);
    } else {
      KRVCPoint meeting;
      search->findCheapestMeetingHex(meeting, &partner, boardWeapon);
      const Marks marks = plainMarks(*search);
      const Maps expected = plainFlood(*search, points, marks, 2, &partner, boardWeapon);
      EXPECT_EQ(meeting, expected.meeting);
      metCheapest += meeting.x >= 0 ? 1 : 0;
      expectSameMaps(*search, expected);
      expectSameMarks(*search, marks);
    }
    tables.boardingHexes.clear();
  }
  // Meetings are found now and then.
  EXPECT_GT(metFirst, 0);
  EXPECT_GT(metCheapest, 0);
}
