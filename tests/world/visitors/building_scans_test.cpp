/*
 * Runs the scans that look for buildings and special hexes around a troop on one small map, and
 * compares their results as text. The map is set up anew for each case, so a case may change
 * rules, weapons or troops just before its scan. One test runs the scans with no search handed in;
 * the other asks a scan which hexes it accepts, passes them to a separate search, hands that
 * search to the scan and expects the same text. A selection has to be made before the hexes are
 * asked for or the walk is run.
 */
#include <functional>

#include "tests/world/visitors/visitor_fixture.h"
#include "world/search/visitors/building_target_scans.h"

namespace {

// A tank of country 0 at (4, 4) with a search of radius 2, costs 1 per hex. Ring 1 walks W (3,4),
// NW (3,3), NE (4,3), E (5,4), SE (4,5), SW (3,5); ring 2 meets (4,2), then (6,4), then (4,6).
// Buildings: 1 unowned at (3,4), 2 of enemy country 1 at (5,4), 3 own at (4,6) serving ground
// troops with a victory label, 4 of ally 2 at (4,2); a port without building at (6,4) and an
// air-unloading field at (3,3).
class BuildingScanTest : public VisitorTest {
 protected:
  // Buildings are numbered from 1 in the order placed here, and the expected texts use those
  // numbers, so a new building belongs after the existing four.
  void SetUp() override {
    VisitorTest::SetUp();
    allyCountries(0, 2);
    tank = placeMover(0, 0, 4, 4);
    FakeLand depot;
    depot.moveCost = 1;
    depot.serviceMasks = {8, 8, 8};
    depot.occupation = 10;
    placeBuilding(0, 3, 4, -1);
    placeBuilding(0, 5, 4, 1);
    const int own = placeBuilding(addLand(depot), 4, 6, 0);
    // Held at 4 of the land's 10, so the occupy scan lists this own building only under the
    // occupation strength rule. The returned number counts from 1, hence the - 1.
    world->getBuildings()[own - 1].m_occupation = 4;
    placeBuilding(0, 4, 2, 2);
    FakeLand port;
    port.moveCost = 1;
    port.category = KRVCLandPort;
    world->getCell(6, 4).m_land = static_cast<std::uint8_t>(addLand(port));
    FakeLand field;
    field.moveCost = 1;
    field.flags = KRVCLandAirUnload;
    world->getCell(3, 3).m_land = static_cast<std::uint8_t>(addLand(field));
    KRVCMapLabel& label = world->getLabel(0);
    label.m_text[0] = 'V';
    label.m_col = 4;
    label.m_row = 6;
    label.m_kind = KRVCMapLabel::VictoryCondition;
    // Labels are numbered from 1 here: 1 means label 0, filled in above.
    world->getOccupancy(4, 6).m_label = 1;
    world->setHqPosition(0, {4, 4});
  }

  // The optional setUp makes the scan's selection before the walk; a by-owner scan without one
  // finds nothing.
  template <class Scan>
  std::string scanOnce(const std::function<void(Scan&)>& setUp = {}) {
    Scan scan(0, tank, 2, nullptr);
    if (setUp) setUp(scan);
    scan.runAroundTroop();
    return results(scan);
  }
  int tank = 0;
};

TEST_F(BuildingScanTest, EachScanListsItsBuildingsCheapestFirst) {
  struct Case {
    const char* name;
    std::function<std::string()> run;
    // Results read col,row:cost:building, cheapest first. At equal cost the ring order decides, so
    // 4,2 precedes 4,6 although its building has the higher number.
    std::string expected;
  };
  const Case cases[] = {
      {"occupy: unowned and enemy", [&] { return scanOnce<KRVCOccupyTargetScan>(); }, "3,4:1:1 5,4:1:2"},
      {"occupy: own building not fully held with occupation strength",
       [&] {
         world->setRuleValue(KRVCRuleOccupationStrength, 1);
         return scanOnce<KRVCOccupyTargetScan>();
       },
       "3,4:1:1 5,4:1:2 4,6:2:3"},
      {"by owner: capture targets",
       [&] { return scanOnce<KRVCBuildingByOwnerScan>([](auto& s) { s.selectCaptureTargets(); }); }, "3,4:1:1 5,4:1:2"},
      {"by owner: friendly buildings",
       [&] { return scanOnce<KRVCBuildingByOwnerScan>([](auto& s) { s.selectFriendlyBuildings(); }); },
       "3,4:1:1 4,2:2:4 4,6:2:3"},
      {"by owner: nothing selected", [&] { return scanOnce<KRVCBuildingByOwnerScan>(); }, ""},
      {"foreign: unowned and outside the alliance", [&] { return scanOnce<KRVCForeignBuildingScan>(); }, "3,4:1:1 5,4:1:2"},
      {"objective base: own labelled building", [&] { return scanOnce<KRVCObjectiveBaseScan>(); }, "4,6:2:3"},
      {"rearm: own serving building", [&] { return scanOnce<KRVCRearmBuildingScan>(); }, "4,6:2:3"},
      {"replenish: own serving building with the layer free", [&] { return scanOnce<KRVCReplenishBuildingScan>(); },
       "4,6:2:3"},
      {"replenish: another troop on the layer",
       [&] {
         // The depot still serves as in the case before; only the second troop on its hex empties
         // the list.
         placeTroop(0, 0, 4, 6);
         return scanOnce<KRVCReplenishBuildingScan>();
       },
       ""},
      {"port hexes", [&] { return scanOnce<KRVCPortScan>(); }, "6,4:2:0"},
      {"carrier loading only where aircraft unload",
       [&] {
         tables.weapons[0].loadsAnywhere = false;
         KRVCCarrierLoadHexScan scan(0, tank, 2, nullptr, 0, true);
         scan.runAroundTroop();
         return results(scan);
       },
       "3,3:1:0"},
      {"shuffled capture: the single unowned building is never shuffled",
       [&] {
         // The result ends in 0 although building 1 stands on the hex: this scan's results carry
         // no building number.
         tables.weapons[0].packs[0].movePoints = 2;
         KRVCShuffledCaptureScan scan(0, tank, nullptr);
         scan.runAroundTroop();
         return results(scan);
       },
       "3,4:1:0"},
      {"shuffled capture: enemy buildings",
       [&] {
         tables.weapons[0].packs[0].movePoints = 2;
         KRVCShuffledCaptureScan scan(0, tank, nullptr, true);
         scan.runAroundTroop();
         return results(scan);
       },
       "5,4:1:0"},
  };
  for (const Case& c : cases) {
    // Must come before run, which reads tank and the building numbers of the new setup.
    SetUp();
    EXPECT_EQ(c.run(), c.expected) << c.name;
  }
}

// A scan given its search later first names the hexes it will turn into results: the buildings it
// accepts within its radius, whatever they cost. A flood stopped once those are final then gives
// the same results as the whole flood.
TEST_F(BuildingScanTest, AScanGivenItsSearchLaterNamesTheBuildingsItAccepts) {
  struct Case {
    const char* name;
    std::function<void(KRVCBuildingByOwnerScan&)> select;
    // Accepted hexes come in building order, not by cost or ring: friendly buildings 1, 3 and 4
    // give 4,6 before 4,2.
    std::string accepted;
  };
  const Case cases[] = {
      {"capture targets", [](auto& s) { s.selectCaptureTargets(); }, "3,4 5,4"},
      {"friendly buildings", [](auto& s) { s.selectFriendlyBuildings(); }, "3,4 4,6 4,2"},
      {"nothing selected", [](auto&) {}, ""},
  };
  auto hexes = [](const std::vector<KRVCPoint>& points) {
    std::string text;
    for (const KRVCPoint& p : points) text += (text.empty() ? "" : " ") + std::to_string(p.x) + "," + std::to_string(p.y);
    return text;
  };
  for (const Case& c : cases) {
    SetUp();
    const std::string whole = scanOnce<KRVCBuildingByOwnerScan>(c.select);
    KRVCBuildingByOwnerScan scan(0, tank, 2, KRVCTroopRangeScan::LaterSearch{});
    c.select(scan);
    const std::vector<KRVCPoint> accepted = scan.acceptedHexesAroundTroop();
    EXPECT_EQ(hexes(accepted), c.accepted) << c.name;
    KRVCOptimizeProc search(0, tank);
    // The same limit as the scan's radius, so both ways cover the same hexes.
    search.m_nStepLimit = 2;
    search.m_wantedHexes = accepted;
    search.searchRange();
    scan.setSearch(&search);
    scan.runAroundTroop();
    EXPECT_EQ(results(scan), whole) << c.name;
  }
  // A building beyond the radius is not named.
  SetUp();
  // Naming the accepted hexes needs no search, so none is set on this scan or the next.
  KRVCOccupyTargetScan near(0, tank, 1, KRVCTroopRangeScan::LaterSearch{});
  EXPECT_EQ(hexes(near.acceptedHexesAroundTroop()), "3,4 5,4");
  // With the rule on, building 3, held at 4 of 10, is accepted as well.
  world->setRuleValue(KRVCRuleOccupationStrength, 1);
  KRVCOccupyTargetScan far(0, tank, 2, KRVCTroopRangeScan::LaterSearch{});
  EXPECT_EQ(hexes(far.acceptedHexesAroundTroop()), "3,4 5,4 4,6");
}

}  // namespace
