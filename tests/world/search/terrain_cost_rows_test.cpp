// The terrain rows that a troop pass keeps for its movement searches: a change of the map or of its
// bridges in the middle of a pass, made through the game's own code, is seen by the next search of
// the pass exactly as a search outside any pass sees it; a write that skips the note is caught in the
// debug build.
#include <functional>
#include <string>

#include "engine/combat/combat_values.h"
#include "tests/world/search/search_fixture.h"
#include "world/data/land.h"
#include "world/model/troop_positions.h"

namespace {

class TerrainCostRowsTest : public SearchTest {
 protected:
  enum MoreLand { River = 7, PillboxSite = 8, Wasteland = 9, LargeCity = 10 };

  TerrainCostRowsTest() {
    tables.lands.resize(11);
    tables.lands[Plain].flags = KRVCLandPillboxBuildable;
    tables.lands[River].moveCost = 0;
    tables.lands[River].category = KRVCLandRiver;
    tables.lands[River].flags = KRVCLandBridgeBuildable;
    tables.lands[PillboxSite].moveCost = 5;
    tables.lands[PillboxSite].category = KRVCLandPillbox;
    tables.lands[Wasteland].moveCost = 2;
    tables.lands[Wasteland].category = KRVCLandWasteland;
    tables.lands[LargeCity].moveCost = 4;
    tables.lands[LargeCity].category = KRVCLandLargeCity;
    tables.special[KRVCWorldTables::PillboxLand] = PillboxSite;
    tables.special[KRVCWorldTables::WastelandLand] = Wasteland;
    tables.special[KRVCWorldTables::LargeCityLand] = LargeCity;
    tables.special[KRVCWorldTables::BridgeLand] = Bridge;
  }

  void SetUp() override {
    SearchTest::SetUp();
    installCombatRules(*world);
    // A river runs down column 4; the searcher stands west of it, a troop of the other side east.
    setMap(std::vector<std::string>(5, std::string(9, '.')));
    for (int r = 0; r < 5; ++r) world->getCell(4, r).m_land = River;
    mover = placeTroop(0, 0, 1, 2);
    engineer = placeTroop(1, 0, 5, 2);
  }

  // The costs of a whole-map search and of a route to the far bank, as the executor asks for them.
  std::string searches() {
    KRVCOptimizeProc range(0, mover);
    range.m_nStepLimit = 30;
    range.searchRange();
    KRVCOptimizeProc route(0, mover);
    route.m_nStepLimit = 30;
    route.m_bTargetRouteOnly = 1;
    route.m_nTargetCol = 7;
    route.m_nTargetRow = 2;
    route.searchRange();
    return costs(range) + "route " + std::to_string(route.getCost(7, 2)) + "\n";
  }

  int mover = 0;
  int engineer = 0;
  int builder = -1;
};

TEST_F(TerrainCostRowsTest, ChangesInAPassAreSeenByItsNextSearches) {
  struct Case {
    const char* name;
    std::function<void()> before;  // outside the pass, before its first search
    std::function<void()> change;  // in the middle of the pass
  };
  const Case cases[] = {
      {"a bridge built over the river by an ally",
       [&] { world->getCountry(1).m_alliance |= 1; },
       [&] { world->buildBridge(1, engineer, 4, 2); }},
      {"a bridge destroyed",
       [&] { placeBuilding(Bridge, 4, 2, 1).m_durability = 1; },
       [&] { ASSERT_TRUE(world->destroyAt(1, engineer, 4, 2)); }},
      {"a bridge taken by the other side",
       [&] { placeBuilding(Bridge, 4, 2, 1); },
       [&] { world->findBuildingAt(4, 2)->m_owner = 2; }},
      {"a pillbox built", [&] { builder = placeTroop(0, 0, 2, 1); }, [&] { world->buildPillbox(0, builder); }},
      {"a pillbox removed",
       [&] { world->getCell(2, 1).m_land = PillboxSite; },
       [&] { world->removePillbox(1, engineer, 2, 1); }},
      {"a headquarters turned into a city",
       [&] { placeBuilding(Capital, 2, 3, 1); },
       [&] { world->turnIntoLargeCity(2, 3); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.before();
    std::string seenBefore;
    std::string seenAfter;
    {
      const KRVCTroopPositionsKept pass(*world);
      seenBefore = searches();
      c.change();
      seenAfter = searches();
    }
    // Outside a pass every search asks the map itself.
    EXPECT_EQ(seenAfter, searches());
    EXPECT_NE(seenBefore, seenAfter);
  }
}

TEST_F(TerrainCostRowsTest, EachPassTakesTheMapAfresh) {
  {
    const KRVCTroopPositionsKept pass(*world);
    searches();
  }
  // Between passes the map may be written freely.
  world->getCell(2, 2).m_land = Hill;
  const std::string outside = searches();
  const KRVCTroopPositionsKept pass(*world);
  EXPECT_EQ(searches(), outside);
}

#ifndef NDEBUG
using TerrainCostRowsDeathTest = TerrainCostRowsTest;

TEST_F(TerrainCostRowsDeathTest, AWriteInAPassThatSkipsTheNoteIsCaught) {
  const KRVCTroopPositionsKept pass(*world);
  searches();
  world->getCell(2, 2).m_land = Hill;
  EXPECT_DEATH(searches(), "terrain cost rows: the costs of hex 2,2 are stale");
}

TEST_F(TerrainCostRowsDeathTest, ABridgeAddedInAPassWithoutTheNoteIsCaught) {
  const KRVCTroopPositionsKept pass(*world);
  searches();
  KRVCBuilding bridge;
  bridge.m_land = Bridge;
  bridge.m_col = 6;
  bridge.m_row = 2;
  world->getBuildings().push_back(bridge);
  EXPECT_DEATH(searches(), "terrain cost rows: the bridges are stale");
}
#endif

}  // namespace
