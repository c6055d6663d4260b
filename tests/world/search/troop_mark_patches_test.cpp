// The marks a search kept of the compact copy's tiles from one run of a troop pass to the next: a
// search run again in the pass, as the step planner's search is, gives the marks and costs of a new
// search after whatever changed in between.
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/world/search/search_fixture.h"
#include "world/data/land.h"
#include "world/data/rule_set.h"
#include "world/data/weapon.h"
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
      {"an enemy moves within its tile and back in later steps", [this] {
         movePlaced(1, enemy, 20, 6);
         world->getTroopPositions().endStep();
         movePlaced(1, enemy, 19, 5);
         world->getTroopPositions().endStep();
       }},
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

// A tile's marks worked out while one of its troops was touched in the step are not kept: when the
// troop is back, in a later step, where the tile's earlier marks were worked out, a run again marks
// as a new search, not as the run before the troop moved.
TEST_F(TroopMarkPatchesTest, MarksWorkedOutWhileATroopWasTouchedAreNotTakenForTheEarlierOnes) {
  const KRVCTroopPositionsKept positionsKept(*world);
  KRVCOptimizeProc kept(0, mover);
  for (int run = 0; run < 3; ++run) marks(kept, 0, mover, 100);
  movePlaced(1, enemy, 20, 6);
  const std::string moved = marks(kept, 0, mover, 100);
  world->getTroopPositions().endStep();
  movePlaced(1, enemy, 19, 5);
  world->getTroopPositions().endStep();
  const std::string back = marks(kept, 0, mover, 100);
  EXPECT_NE(back, moved);
  EXPECT_EQ(back, fresh(0, mover, 100));
}

// A troop touched in a step may change again before the step ends with nothing noted: the marks of
// a tile holding it are not kept for the next search of the step.
TEST_F(TroopMarkPatchesTest, MarksOfATileHoldingATroopTouchedInTheStepAreNotKept) {
  const KRVCTroopPositionsKept positionsKept(*world);
  KRVCOptimizeProc kept(0, mover);
  for (int run = 0; run < 3; ++run) marks(kept, 0, mover, 100);
  KRVCTroop& touched = world->getTroop(2, other);
  const std::string before = marks(kept, 0, mover, 100);
  touched.m_flags |= KRVCTroop::Carried;
  const std::string after = marks(kept, 0, mover, 100);
  EXPECT_NE(after, before);
  EXPECT_EQ(after, fresh(0, mover, 100));
}

// Who sees a troop rests on more than its record: the sight drawn on the detection map and the
// terrain that may hide it change within a pass, with no record written.
TEST_F(TroopMarkPatchesTest, ARunAgainAfterWhoSeesWhomChangedMarksAsANewSearch) {
  tables.lands[Depot].sight.fill(3);
  tables.lands[Hill].flags = KRVCLandConcealing;
  tables.weapons[0].flags |= KRVCWeaponCanHide;
  tables.special[KRVCWorldTables::LargeCityLand] = Plain;
  int building = 0;
  int made = 0;
  const struct {
    const char* change;
    std::function<void()> prepare;
    std::function<void()> apply;
  } cases[] = {
      {"the mover's side takes a building in sight of the enemy",
       [&] {
         placeBuilding(Depot, 21, 6, 0);
         building = static_cast<int>(world->getBuildings().size()) - 1;
         world->updateVisibility();
       },
       [&] {
         world->getBuildings()[building].m_owner = 1;
         world->addBuildingSight(building);
       }},
      {"a troop of the mover's side is made in sight of the enemy",
       [&] {
         world->updateVisibility();
         made = placeTroop(0, 0, 18, 6);
       },
       [&] { world->addTroopSight(18, 6, 0, made); }},
      {"the hill hiding the enemy turns into a city",
       [&] {
         world->getCell(19, 5).m_land = Hill;
         placeBuilding(Depot, 21, 6, 1);
         world->updateVisibility();
       },
       [&] { world->turnIntoLargeCity(19, 5); }},
  };
  // The kept search works out the forgotten facts itself, or finds them worked out by a search of
  // another side (which marks the enemy's tile with its own patches).
  for (const bool otherSideFirst : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.change) + (otherSideFirst ? ", another side searching first" : ""));
      SetUp();
      world->setRuleValue(KRVCRuleSearch, 1);
      world->setRuleValue(KRVCRuleConcealment, 1);
      c.prepare();
      ASSERT_FALSE(world->isTroopVisibleTo(0, 1, enemy));
      const KRVCTroopPositionsKept positionsKept(*world);
      KRVCOptimizeProc kept(0, mover);
      for (int run = 0; run < 3; ++run) marks(kept, 0, mover, 100);
      c.apply();
      ASSERT_TRUE(world->isTroopVisibleTo(0, 1, enemy));
      if (otherSideFirst) marks(kept, 2, other, 100);
      const std::string again = marks(kept, 0, mover, 100);
      EXPECT_EQ(again, fresh(0, mover, 100));
    }
  }
}

// The copy serves the thread running the pass alone: a search on another thread reads the records
// and keeps nothing in the copy, which it would otherwise write unguarded beside that thread.
TEST_F(TroopMarkPatchesTest, ASearchOnAnotherThreadLeavesTheCopyAlone) {
  const KRVCTroopPositionsKept positionsKept(*world);
  std::string there;
  std::thread([&] { there = fresh(0, mover, 100); }).join();
  const int slot = KRVCTroopPositions::slotOf(1);
  EXPECT_EQ(world->getTroopPositions().factsOf(slot, enemy), 0u);
  EXPECT_EQ(there, fresh(0, mover, 100));
  EXPECT_NE(world->getTroopPositions().factsOf(slot, enemy), 0u);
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

// On a map narrower than a kept row of marks, the last rows' marks are placed hex by hex: a search
// run again in a troop pass still marks as one outside a pass, which reads the records, with troops
// of every side next to each other in the last tiles' rows.
TEST_F(TroopMarkPatchesTest, KeptMarksOfANarrowMapsLastRows) {
  setMap(std::vector<std::string>(10, std::string(9, '.')));
  const int narrowMover = placeTroop(0, 0, 1, 1);
  placeTroop(0, 0, 8, 9);
  placeTroop(1, 0, 7, 9);
  placeTroop(1, 0, 8, 7);
  placeTroop(2, 0, 6, 8);
  placeTroop(2, 0, 0, 9);
  const std::string outsidePass = fresh(0, narrowMover, 100);
  KRVCOptimizeProc reference(0, narrowMover);
  marks(reference, 0, narrowMover, 100);
  EXPECT_EQ(reference.getHexFlags(8, 9) & (KRVCOptimizeProc::OwnTroop | KRVCOptimizeProc::EnemyZoc),
            KRVCOptimizeProc::OwnTroop | KRVCOptimizeProc::EnemyZoc);
  const KRVCTroopPositionsKept positionsKept(*world);
  KRVCOptimizeProc kept(0, narrowMover);
  for (int run = 0; run < 3; ++run) EXPECT_EQ(marks(kept, 0, narrowMover, 100), outsidePass) << "run " << run;
}

// A kept patch is taken without comparing the entries it read while its tile's places version
// holds: that version moves with every change of which troops stand on which hexes of the tile, and
// with nothing else (a move of the tile's version alone leaves the patch to be checked entry by entry).
TEST_F(TroopMarkPatchesTest, ATilesPlacesVersionMovesWithItsTroopsAndTheirHexesAlone) {
  // The enemy stands at (19, 5), in the third tile of the first row of tiles.
  const struct {
    const char* change;
    std::function<void()> apply;
    bool ownTileMoves;   // the enemy's tile
    bool nextTileMoves;  // the tile east of it
  } cases[] = {
      {"the enemy moves within its tile", [this] { movePlaced(1, enemy, 20, 6); }, true, false},
      {"the enemy moves into the next tile", [this] { movePlaced(1, enemy, 24, 6); }, true, true},
      {"the enemy is placed again on its own hex", [this] { world->noteTroopPlaced(world->getTroop(1, enemy)); }, false, false},
      {"a search keeps the enemy's facts", [this] { fresh(0, mover, 100); }, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    SetUp();
    const KRVCTroopPositionsKept positionsKept(*world);
    const KRVCTroopPositions& positions = world->getTroopPositions();
    const std::uint64_t ownBefore = positions.tilePlacesVersion(2, 0);
    const std::uint64_t nextBefore = positions.tilePlacesVersion(3, 0);
    const std::uint64_t versionBefore = positions.tileVersion(2, 0);
    c.apply();
    EXPECT_EQ(positions.tilePlacesVersion(2, 0) != ownBefore, c.ownTileMoves);
    EXPECT_EQ(positions.tilePlacesVersion(3, 0) != nextBefore, c.nextTileMoves);
    // Every change here rewrites the enemy's entry (its facts at least): the tile's version moves.
    EXPECT_NE(positions.tileVersion(2, 0), versionBefore);
  }
}

// The marks a tile's troops leave do not depend on the layer of the troop searching: the searches
// of one side's ground troops and aircraft, taking turns, share the kept marks and each marks as a
// new search would.
TEST_F(TroopMarkPatchesTest, SearchesOfOneSideOnOtherLayersTakingTurnsMarkAsNewSearches) {
  FakeWeapon jet = tables.weapons[0];
  jet.domain = 0;
  tables.weapons.push_back(jet);
  const int jetWeapon = static_cast<int>(tables.weapons.size()) - 1;
  world->setRuleValue(KRVCGame::kRuleStacking, 1);
  const int ownJet = placeTroop(0, jetWeapon, 28, 3);
  placeTroop(1, jetWeapon, 19, 6);  // an enemy aircraft beside the enemy tank
  placeTroop(2, jetWeapon, 13, 13);  // and another over the enemy tank there
  const KRVCTroopPositionsKept positionsKept(*world);
  KRVCOptimizeProc kept(0, mover);
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    const std::string ground = marks(kept, 0, mover, 100);
    EXPECT_EQ(ground, fresh(0, mover, 100));
    const std::string air = marks(kept, 0, ownJet, 100);
    EXPECT_EQ(air, fresh(0, ownJet, 100));
    EXPECT_NE(air, ground);
  }
}

}  // namespace
