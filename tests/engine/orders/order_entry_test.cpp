// The order entry's route, marks and preview on a small fixture map, with a view that records what
// the windows would be asked to draw.
#include <gtest/gtest.h>

#include <vector>

#include "engine/orders/order_entry.h"
#include "tests/world/files/map_world_fixture.h"
#include "world/data/rule_set.h"
#include "world/search/optimize_proc.h"

namespace {

struct RecordingView : KRVCOrderEntryView {
  void refreshMap() override { ++refreshes; }
  void redrawHexes(const std::vector<KRVCPoint>& hexes) override { redraws.push_back(hexes); }
  void entryEnded() override { ++ended; }
  std::uint32_t now() override { return clock; }
  void sleep(std::uint32_t ms) override {
    slept += ms;
    clock += ms;
  }
  int refreshes = 0, ended = 0;
  std::uint32_t clock = 0, slept = 0;
  std::vector<std::vector<KRVCPoint>> redraws;
};

class OrderEntryTest : public MapWorldTest {
 protected:
  OrderEntryTest() {
    tables.weapons[Tank].packs[0] = FakePack{.movePoints = 3, .fuel = 30};
    KRVCMapBuilder map = threeSides();
    map.troop(0, Tank, 0, 3);
    EXPECT_TRUE(load(map));
    world->getTroop(0, 0).m_fuel = 30;
  }
  std::uint16_t mark(int col, int row) const { return world->getHexMark(col, row); }

  RecordingView view;
  KRVCOrderEntry entry{*world, view};
};

TEST_F(OrderEntryTest, BeginMarksStartRouteEndAndReach) {
  entry.beginTroopCommand(0, 0);
  ASSERT_TRUE(entry.isActive());
  EXPECT_EQ(mark(0, 3) & 0x30, 0x30);
  EXPECT_TRUE(entry.isInMoveRange(1, 3));
  EXPECT_GE(view.refreshes, 1);
  entry.endTroopCommand();
  EXPECT_FALSE(entry.isActive());
  EXPECT_EQ(mark(0, 3), 0);
  EXPECT_FALSE(entry.isInMoveRange(1, 3));
  EXPECT_EQ(view.ended, 1);
}

TEST_F(OrderEntryTest, StepsAccumulateAndRemovingTheOnlyStepPutsTheEndBack) {
  entry.beginTroopCommand(0, 0);
  entry.previewRouteTo(3, 3);
  entry.addRouteStep(3, 3, false);
  entry.previewRouteTo(5, 3);
  entry.addRouteStep(5, 3, false);
  ASSERT_EQ(entry.getRouteSteps().size(), 2u);
  EXPECT_EQ(entry.getRouteSteps()[0].steps, 3);
  EXPECT_EQ(entry.getRouteSteps()[1].steps, 5);
  EXPECT_EQ(entry.getRouteSteps()[1].firstPoint, 3);
  EXPECT_EQ(entry.getRouteCostTo(6, 3), 6);
  EXPECT_TRUE(mark(5, 3) & KRVCOrderEntry::MarkRouteEnd);
  EXPECT_TRUE(mark(4, 3) & KRVCOrderEntry::MarkPath);
  // Back one step: the path of the last leg loses its marks, the first leg keeps them.
  EXPECT_EQ(entry.removeRouteStep(), KRVCPoint(3, 3));
  EXPECT_FALSE(mark(4, 3) & KRVCOrderEntry::MarkPath);
  EXPECT_TRUE(mark(2, 3) & KRVCOrderEntry::MarkPath);
  EXPECT_TRUE(mark(3, 3) & KRVCOrderEntry::MarkRouteEnd);
  EXPECT_EQ(entry.removeRouteStep(), KRVCPoint(0, 3));
  EXPECT_TRUE(mark(0, 3) & KRVCOrderEntry::MarkRouteEnd);
  EXPECT_FALSE(mark(0, 3) & KRVCOrderEntry::MarkPath);
  EXPECT_FALSE(mark(3, 3) & KRVCOrderEntry::MarkRouteEnd);
  // Without steps a removal only marks the troop's hex again.
  EXPECT_EQ(entry.removeRouteStep(), KRVCPoint(0, 3));
}

TEST_F(OrderEntryTest, UnreachedHexAddsNoStep) {
  tables.weapons[Tank].packs[0].fuel = 2;
  world->getTroop(0, 0).m_fuel = 2;
  entry.beginTroopCommand(0, 0);
  entry.addRouteStep(7, 3, false);
  EXPECT_TRUE(entry.getRouteSteps().empty());
}

// With the clock standing still during order entry, the route end marker runs along the path:
// every step, every other step and the last, or only the last.
TEST_F(OrderEntryTest, PreviewShowsTheStepsTheSettingAsksFor) {
  world->setRuleValue(36, 1);
  struct Case {
    int anim;
    std::vector<int> shown;  // path positions at which a frame is drawn
  };
  const Case cases[] = {{0, {0, 1, 2, 3, 4}}, {1, {1, 3, 4}}, {2, {4}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.anim);
    world->environment().TroopMoveAnim = c.anim;
    view.redraws.clear();
    entry.beginTroopCommand(0, 0);
    entry.previewRouteTo(5, 3);
    ASSERT_EQ(view.redraws.size(), c.shown.size());
    for (std::size_t i = 0; i < c.shown.size(); ++i) EXPECT_EQ(view.redraws[i].back(), KRVCPoint(1 + c.shown[i], 3));
    EXPECT_TRUE(mark(5, 3) & KRVCOrderEntry::MarkRouteEnd);
    entry.endTroopCommand();
  }
}

TEST_F(OrderEntryTest, PreviewWithTheClockRunningOnlyRefreshes) {
  world->setRuleValue(36, 0);
  entry.beginTroopCommand(0, 0);
  const int before = view.refreshes;
  entry.previewRouteTo(1, 3);
  EXPECT_TRUE(view.redraws.empty());
  EXPECT_EQ(view.refreshes, before + 1);
  EXPECT_TRUE(mark(1, 3) & KRVCOrderEntry::MarkPath);
}

TEST_F(OrderEntryTest, MenuListAndStoredTroopQueries) {
  EXPECT_EQ(entry.addMenuTroop(3, 7), 0);
  EXPECT_EQ(entry.addMenuTroop(100, 2), 1);
  int list = 0, index = 0;
  ASSERT_TRUE(entry.getMenuTroop(1, list, index));
  EXPECT_EQ(list, 100);
  EXPECT_EQ(index, 2);
  EXPECT_FALSE(entry.getMenuTroop(2, list, index));
  EXPECT_FALSE(isMapFreeOfTroops(*world));
  EXPECT_TRUE(hasNoStoredTroop(*world));
  world->getTroop(0, 0).m_flags |= KRVCTroop::Stored;
  EXPECT_TRUE(isMapFreeOfTroops(*world));
  EXPECT_FALSE(hasNoStoredTroop(*world));
}

TEST_F(OrderEntryTest, RecheckEndsTheEntryOfAGoneTroop) {
  entry.beginTroopCommand(0, 0);
  entry.previewRouteTo(2, 3);
  entry.addRouteStep(2, 3, false);
  EXPECT_TRUE(entry.refreshTroopCommand());
  EXPECT_TRUE(mark(2, 3) & KRVCOrderEntry::MarkRouteEnd);
  world->getTroop(0, 0).m_inUse = 0;
  EXPECT_FALSE(entry.refreshTroopCommand());
  EXPECT_FALSE(entry.isActive());
  EXPECT_EQ(mark(2, 3), 0);
}

// The recheck after a game minute rebuilds the entry's marks: with nothing changed they are the
// marks the player's clicks left, above all the start mark that keeps the troop from being drawn on
// its own hex as well as at the route's end.
TEST_F(OrderEntryTest, RecheckWithNothingChangedLeavesEveryMarkAsItWas) {
  const KRVCMapSize size = world->getMapSize();
  auto allMarks = [&] {
    std::vector<std::uint16_t> marks;
    for (int row = 0; row < size.height; ++row)
      for (int col = 0; col < size.width; ++col) marks.push_back(mark(col, row));
    return marks;
  };
  const std::vector<std::vector<KRVCPoint>> routes = {{{2, 3}}, {{2, 3}, {4, 3}}};
  for (const bool clockStops : {false, true}) {
    world->setRuleValue(36, clockStops ? 1 : 0);
    for (const auto& route : routes) {
      SCOPED_TRACE(testing::Message() << route.size() << " steps, clock stops " << clockStops);
      entry.beginTroopCommand(0, 0);
      for (const KRVCPoint& p : route) {
        entry.previewRouteTo(p.x, p.y);
        entry.addRouteStep(p.x, p.y, false);
      }
      const std::vector<std::uint16_t> entered = allMarks();
      ASSERT_TRUE(mark(0, 3) & KRVCOrderEntry::MarkStart);
      ASSERT_TRUE(entry.refreshTroopCommand());
      EXPECT_EQ(allMarks(), entered);
      EXPECT_TRUE(mark(0, 3) & KRVCOrderEntry::MarkStart);
      entry.endTroopCommand();
    }
  }
}

// The command window offers the merge order and the merge mode marks its partners by one rule: the
// fuel left after the whole route, counted in hexes. A route of 3 and then 2 hexes ends on (5, 3),
// two hexes short of a weaker troop on (7, 3).
TEST_F(OrderEntryTest, MergeIsOfferedExactlyWhereItsPartnersAreMarked) {
  KRVCMapBuilder map = threeSides();
  map.troop(0, Tank, 0, 3);
  const int partner = map.troop(0, Tank, 7, 3);
  ASSERT_TRUE(load(map));
  world->setRuleValue(KRVCRuleMerging, 1);
  world->getTroop(0, partner).m_strength = 1;
  struct Case {
    int fuel;
    bool offered;  // 5 hexes of route leave 1 or 2 hexes of fuel
  };
  for (const Case c : {Case{6, false}, Case{7, true}}) {
    SCOPED_TRACE(c.fuel);
    world->getTroop(0, 0).m_fuel = static_cast<std::uint16_t>(c.fuel);
    entry.beginTroopCommand(0, 0);
    entry.addRouteStep(3, 3, false);
    entry.addRouteStep(5, 3, false);
    ASSERT_EQ(entry.getRouteCostTo(5, 3), 5);
    EXPECT_EQ(world->isCommandAvailable(0, 0, 5, 3, 14), c.offered);
    entry.setCommandMode(KRVCOrderEntry::ModeMerge);
    entry.markCommandTargets(5, 3);
    EXPECT_EQ(entry.isTargetMarked(7, 3), c.offered);
    entry.endTroopCommand();
  }
}

}  // namespace
