// The marks a search kept of the compact copy's tiles from one run of a troop pass to the next: a
// search run again in the pass, as the step planner's search is, gives the marks and costs of a new
// search after whatever changed in between.
#include <functional>
#include <string>
#include <vector>

#include "tests/world/search/search_fixture.h"
#include "world/data/rule_set.h"
#include "world/model/troop_positions.h"

namespace {

class TroopMarkPatchesTest : public SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    // Four tiles across, two down.
    setMap(std::vector<std::string>(16, std::string(32, '.')));
    world->setRuleValue(KRVCRuleZoc, 1);
    for (int c = 0; c < 3; ++c) world->getCountry(c).m_troopLimit = 50;
    mover = placeTroop(0, 0, 10, 4);
    ownFar = placeTroop(0, 0, 2, 2);
    enemy = placeTroop(1, 0, 19, 5);
    placeTroop(1, 0, 26, 12);
    other = placeTroop(2, 0, 5, 11);
    placeTroop(2, 0, 13, 13);
  }

  // Every hex's cost after a search by the troop, run in the given search, and its marks unless only
  // the costs are asked for (as by the step planner, whose searches never mark beyond their window).
  std::string marks(KRVCOptimizeProc& search, int list, int troop, int limit, bool costsOnly = false) {
    search.setTroop(list, troop);
    search.m_nStepLimit = limit;
    search.m_bMarkAllTroops = 1;
    search.searchRange();
    if (costsOnly) return costs(search);
    return grid([&](int c, int r) { return search.getHexFlags(c, r) | search.getOccupants(c, r) << 8; }, -1) + costs(search);
  }
  // The same in a search made for it; asked after the kept search, whose kept marks it could
  // otherwise renew by working out facts the kept search has not.
  std::string fresh(int list, int troop, int limit, bool costsOnly = false) {
    KRVCOptimizeProc search(list, troop);
    return marks(search, list, troop, limit, costsOnly);
  }
  void movePlaced(int list, int troop, int col, int row) {
    KRVCTroop& t = world->getTroop(list, troop);
    world->setHexTroop(t.m_col, t.m_row, 0, 0, 0);
    t.m_col = static_cast<std::uint8_t>(col);
    t.m_row = static_cast<std::uint8_t>(row);
    world->noteTroopPlaced(t);
    world->setHexTroop(col, row, 0, list + 1, troop);
  }

  int mover = 0;
  int ownFar = 0;
  int enemy = 0;
  int other = 0;
};

TEST_F(TroopMarkPatchesTest, ARunAgainAfterAChangeMarksAsANewSearch) {
  const struct {
    const char* change;
    std::function<void()> apply;
  } cases[] = {
      {"an enemy moves within its tile", [this] { movePlaced(1, enemy, 20, 6); }},
      {"an enemy moves into the next tile", [this] { movePlaced(1, enemy, 24, 6); }},
      {"an own troop moves next to the mover's tile", [this] { movePlaced(0, ownFar, 7, 4); }},
      {"an enemy's record changes in a step", [this] {
         world->getTroop(2, other).m_flags |= KRVCTroop::Carried;
         world->getTroopPositions().endStep();
       }},
      {"two sides make an alliance", [this] {
         world->getCountry(0).m_alliance |= 1 << 1;
         world->getCountry(1).m_alliance |= 1 << 0;
       }},
      {"a side leaves play", [this] { world->getCountry(2).m_playState = KRVCCountry::NotInPlay; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    SetUp();
    const KRVCTroopPositionsKept positionsKept(*world);
    KRVCOptimizeProc kept(0, mover);
    // The first runs work out the troops' facts and then the tiles' marks.
    for (int run = 0; run < 3; ++run) marks(kept, 0, mover, 100);
    c.apply();
    const std::string again = marks(kept, 0, mover, 100);
    EXPECT_EQ(again, fresh(0, mover, 100));
  }
}

// A run with a small window marks the troops of whole tiles, beyond its window too: the next run,
// by another side, starts from maps without them.
TEST_F(TroopMarkPatchesTest, MarksBeyondTheWindowAreClearedForTheNextRun) {
  const KRVCTroopPositionsKept positionsKept(*world);
  KRVCOptimizeProc kept(0, mover);
  for (int run = 0; run < 3; ++run) marks(kept, 0, mover, 3, true);
  const std::string enemyRun = marks(kept, 1, enemy, 3);
  EXPECT_EQ(enemyRun, fresh(1, enemy, 3));
  EXPECT_EQ(marks(kept, 0, mover, 3, true), fresh(0, mover, 3, true));
}

}  // namespace
