/*
 * Checks the ring-by-ring walk of KRVCHexScan, its result list, and the search behind
 * KRVCTroopRangeScan on an open 8 x 8 map. Two recording subclasses override the protected hooks,
 * so that run() reports back through visit(), and the tests compare the recorded order with
 * hand-written lists, a brute-force distance count or a second scan. The stop, the minimum ring
 * and the candidate list are set before run(), because they steer the walk while it is under way.
 * The random tests fill the world's pool first and read its position to tell whether a draw took
 * place.
 */
#include <algorithm>
#include <map>

#include "platform/core/crt_random.h"
#include "tests/world/search/search_fixture.h"
#include "world/search/hex_scan.h"
#include "world/search/troop_range_scan.h"

namespace {

// Records every visit with its ring; stops at the visit numbered stopAt (1-based) when set.
class RecordingScan : public KRVCHexScan {
 public:
  struct Visit {
    int col, row, ring;
    bool operator==(const Visit&) const = default;
  };
  std::vector<Visit> visits;
  // The count is already 1 at the first comparison in visit(), so 0 never matches and the walk
  // runs to its end.
  int stopAt = 0;
  int begins = 0;
  int ends = 0;

  using KRVCHexScan::addResult;
  using KRVCHexScan::pickRandomResult;
  using KRVCHexScan::sortAndShuffle;

 protected:
  void visit(int col, int row) override {
    // Recorded before the stop check, so the hex that stops the walk is counted too: stopAt 4
    // leaves four visits.
    visits.push_back({col, row, getRing()});
    if (static_cast<int>(visits.size()) == stopAt) stopWalk();
  }
  void begin() override { ++begins; }
  void end() override { ++ends; }
};

class HexScanTest : public SearchTest {
 protected:
  // The tests' coordinates depend on this size: columns and rows run from 0 to 7, and a step onto
  // a '.' hex costs 1.
  void SetUp() override {
    SearchTest::SetUp();
    setMap(std::vector<std::string>(8, "........"));
  }
};

TEST_F(HexScanTest, FirstRingGoesRoundFromTheWest) {
  RecordingScan scan;
  scan.run(2, 2, 1);
  // The ring runs west, upper left, upper right, east, lower right, lower left. Row 2 is even, so
  // its neighbours in rows 1 and 3 are columns 1 and 2; odd rows lie half a hex to the right.
  const std::vector<RecordingScan::Visit> expected = {
      {2, 2, 0}, {1, 2, 1}, {1, 1, 1}, {2, 1, 1}, {3, 2, 1}, {2, 3, 1}, {1, 3, 1}};
  EXPECT_EQ(scan.visits, expected);
  EXPECT_EQ(scan.begins, 1);
  EXPECT_EQ(scan.ends, 1);
}

// Every on-map hex within the radius is visited exactly once, in the ring of its distance, and ring
// by ring outwards; near the edges (above the top row too) the off-map part of a ring is skipped.
TEST_F(HexScanTest, RingsHoldEachHexOnceAtItsDistance) {
  // Corners, edges and an inner hex, on even and odd rows, since the neighbour columns depend on
  // the parity of the row.
  const KRVCPoint centres[] = {{4, 4}, {0, 0}, {3, 0}, {7, 1}, {0, 7}, {7, 7}, {5, 1}};
  for (const KRVCPoint& centre : centres) {
    for (int radius : {2, 3, 4}) {
      SCOPED_TRACE(testing::Message() << centre.x << "," << centre.y << " r" << radius);
      RecordingScan scan;
      scan.run(centre.x, centre.y, radius);
      std::map<std::pair<int, int>, int> seen;
      int lastRing = 0;
      for (const auto& v : scan.visits) {
        // The first visit raises the count to 1; a repeated hex would give 2 and fail.
        EXPECT_EQ(++seen[std::make_pair(v.col, v.row)], 1);
        EXPECT_EQ(getHexDistance(centre, {v.col, v.row}), v.ring);
        EXPECT_GE(v.ring, lastRing);
        lastRing = v.ring;
      }
      // Counts the hexes in range by distance alone. With no repeats and the right distances
      // checked above, an equal total means that none was missed.
      int inRange = 0;
      for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) inRange += getHexDistance(centre, {c, r}) <= radius ? 1 : 0;
      }
      EXPECT_EQ(static_cast<int>(scan.visits.size()), inRange);
    }
  }
  RecordingScan open;
  open.run(4, 4, 3);
  // Around (4, 4) radius 3 spans columns and rows 1 to 7, so nothing is cut off and ring n holds
  // its full 6n hexes: 37 with the centre.
  EXPECT_EQ(open.visits.size(), 1u + 6 + 12 + 18);
}

TEST_F(HexScanTest, MinimumRingStopAndRefusedCentre) {
  struct Case {
    const char* name;
    int col, row, radius, minimumRing, stopAt;
    std::size_t visits;
  };
  const Case cases[] = {
      {"radius 0 visits the centre", 4, 4, 0, 0, 0, 1},
      {"radius 0 from ring 1 visits nothing", 4, 4, 0, 1, 0, 0},
      {"rings below the minimum are walked, not visited", 4, 4, 2, 2, 0, 12},
      {"a stop in ring 1 ends the walk at once", 4, 4, 3, 0, 4, 4},
      {"a stop at the centre", 4, 4, 3, 0, 1, 1},
      {"a centre off the map is refused", 8, 2, 2, 0, 0, 0},
      {"a centre above the map is refused", 2, -1, 2, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingScan scan;
    scan.setMinimumRing(c.minimumRing);
    scan.stopAt = c.stopAt;
    scan.run(c.col, c.row, c.radius);
    EXPECT_EQ(scan.visits.size(), c.visits);
  }
}

// Records ring, side and step of each visit; with candidates set it lists them instead of walking.
class PlaceRecordingScan : public KRVCHexScan {
 public:
  struct Visit {
    int col, row, ring, side, step;
    bool operator==(const Visit&) const = default;
  };
  std::vector<Visit> visits;
  std::vector<KRVCPoint> candidates;
  bool listsCandidates = false;
  int stopAt = 0;

 protected:
  void visit(int col, int row) override {
    visits.push_back({col, row, getRing(), m_nSide, m_nStep});
    if (static_cast<int>(visits.size()) == stopAt) stopWalk();
  }
  // The return value chooses the path: true makes the walk use the list, false leaves the full
  // walk in force whatever the list holds.
  bool listCandidateHexes(std::vector<KRVCPoint>& hexes) const override {
    hexes = candidates;
    return listsCandidates;
  }
};

// Listing every hex (in any order, some off the map) visits them exactly as the full walk does:
// same order, ring, side and step, and the same ring left behind, with stops and minimum rings.
TEST_F(HexScanTest, CandidateWalkMatchesTheFullWalk) {
  std::vector<KRVCPoint> everyHex;
  for (int r = -2; r < 10; ++r) {
    for (int c = -2; c < 10; ++c) everyHex.push_back({c, r});
  }
  // Scrambles the row-by-row list in a fixed way, so the walk order cannot come from the order of
  // the candidates and a failure repeats.
  std::reverse(everyHex.begin() + 20, everyHex.end());
  std::rotate(everyHex.begin(), everyHex.begin() + 37, everyHex.end());
  const KRVCPoint centres[] = {{4, 4}, {0, 0}, {3, 0}, {7, 1}, {0, 7}, {7, 7}, {5, 2}, {2, 5}};
  for (const KRVCPoint& centre : centres) {
    // Covers a negative radius, the centre alone, and 20, which reaches past the map from any of
    // the centres.
    for (int radius : {-1, 0, 1, 3, 6, 20}) {
      for (int minimumRing : {0, 2}) {
        for (int stopAt : {0, 5}) {
          SCOPED_TRACE(testing::Message() << centre.x << "," << centre.y << " r" << radius << " min" << minimumRing
                                          << " stop" << stopAt);
          PlaceRecordingScan full;
          PlaceRecordingScan listed;
          listed.candidates = everyHex;
          listed.listsCandidates = true;
          for (PlaceRecordingScan* scan : {&full, &listed}) {
            scan->setMinimumRing(minimumRing);
            scan->stopAt = stopAt;
            scan->run(centre.x, centre.y, radius);
          }
          EXPECT_EQ(listed.visits, full.visits);
          EXPECT_EQ(listed.getRing(), full.getRing());
        }
      }
    }
  }
  // Only the listed hexes are visited, still in walk order.
  PlaceRecordingScan some;
  some.candidates = {{6, 4}, {4, 4}, {3, 3}, {9, 9}};
  some.listsCandidates = true;
  some.run(4, 4, 2);
  // Sides and steps count from 0. (3, 3) is second in ring 1, hence side 1, step 0; (6, 4), due
  // east in ring 2, comes on the second step of side 3. (9, 9) is off the map and out of range, so
  // it drops out.
  const std::vector<PlaceRecordingScan::Visit> expected = {{4, 4, 0, 0, 0}, {3, 3, 1, 1, 0}, {6, 4, 2, 3, 1}};
  EXPECT_EQ(some.visits, expected);
}

TEST_F(HexScanTest, SortsAreStableAndSigned) {
  RecordingScan scan;
  const int values[] = {5, -1, 3, 5, 0, 3};
  // The extra field holds the insertion index, which tells equal values apart: the two 3s must
  // stay as 2, 5 and the two 5s as 0, 3 in both directions.
  for (int i = 0; i < 6; ++i) scan.addResult(i, 0, values[i], i);
  auto extras = [&] {
    std::vector<int> out;
    for (const auto& r : scan.getResults()) out.push_back(r.extra);
    return out;
  };
  scan.sortByValue();
  EXPECT_EQ(extras(), (std::vector<int>{1, 4, 2, 5, 0, 3}));
  scan.sortByValueDescending();
  EXPECT_EQ(extras(), (std::vector<int>{0, 3, 2, 5, 4, 1}));

  int col = 9, row = 9;
  // Index 5 is the last entry after the descending sort, the value -1 that was added with column
  // 1.
  EXPECT_TRUE(scan.getResultHex(5, col, row));
  EXPECT_EQ(col, 1);
  EXPECT_FALSE(scan.getResultHex(6, col, row));
  EXPECT_FALSE(scan.getResultHex(-1, col, row));
}

TEST_F(HexScanTest, RandomPickAndShuffleDrawFromThePool) {
  platform::crtSrand(7);
  world->getRandomPool().fill();

  RecordingScan empty;
  std::int32_t col = -1, row = 0;
  empty.pickRandomResult(col, row);
  EXPECT_EQ(KRVCPoint(col, row), KRVCPoint(-1, 0));
  // Read after the pick from the empty list, so the comparison below covers just the two shuffles.
  const std::int32_t before = world->getRandomPool().getPosition(0);
  empty.sortAndShuffle();
  RecordingScan single;
  single.addResult(3, 4, 1, 0);
  single.sortAndShuffle();
  EXPECT_EQ(single.getResults()[0].col, 3);
  EXPECT_EQ(world->getRandomPool().getPosition(0), before);  // fewer than two entries draw nothing

  RecordingScan picked;
  for (int i = 0; i < 4; ++i) picked.addResult(i, 0, 0, 0);
  picked.pickRandomResult(col, row);
  EXPECT_TRUE(col >= 0 && col < 4);

  // Two entries: over many shuffles both orders occur, and the entries are only ever swapped.
  int swapped = 0;
  for (int round = 0; round < 64; ++round) {
    RecordingScan pair;
    pair.addResult(0, 0, 1, 0);
    pair.addResult(1, 0, 2, 0);
    pair.sortAndShuffle();
    const auto& r = pair.getResults();
    // Columns 0 and 1 add up to 1; an entry copied over the other would give 0 or 2.
    ASSERT_EQ(r[0].col + r[1].col, 1);
    swapped += r[0].col == 1 ? 1 : 0;
  }
  EXPECT_GT(swapped, 0);
  EXPECT_LT(swapped, 64);
}

TEST_F(HexScanTest, TroopRangeScanOwnsOrBorrowsItsSearch) {
  tables.weapons[0].packs[0].movePoints = 2;
  const int troop = placeTroop(0, 0, 3, 3);
  world->getCountry(0).targetCountry = 2;

  KRVCTroopRangeScan own(0, troop, -1, nullptr);
  ASSERT_NE(own.getSearch(), nullptr);
  EXPECT_EQ(own.getSearch()->getCost(3, 3), 0);
  EXPECT_EQ(own.getSearch()->getCost(5, 3), 2);
  EXPECT_EQ(own.getSearch()->getCost(6, 3), -1);  // the step limit is the move range

  // Starts from (0, 0) instead of the troop's hex. (2, 0) is two steps away, within the move range
  // of 2, yet stays unreached with the final argument 1.
  KRVCTroopRangeScan moved(0, troop, 0, 0, 1);
  EXPECT_EQ(moved.getSearch()->getCost(0, 0), 0);
  EXPECT_EQ(moved.getSearch()->getCost(2, 0), -1);

  // Declared before the scan that borrows it, so it is destroyed after that scan.
  KRVCOptimizeProc mine(0, 6, 6, 2, 2);
  KRVCTroopRangeScan borrowed(0, troop, 2, &mine);
  EXPECT_EQ(borrowed.getSearch(), &mine);
  // A search that had run would give its start hex cost 0, as at (3, 3) above.
  EXPECT_EQ(mine.getCost(6, 6), -1);  // used as given: the scan does not run it
}

}  // namespace
