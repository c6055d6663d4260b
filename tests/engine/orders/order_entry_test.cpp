// The order entry's route, marks and preview on a small fixture map, with a view that records what
// the windows would be asked to draw.
#include <gtest/gtest.h>

#include <vector>

#include "engine/orders/order_entry.h"
#include "tests/world/files/map_world_fixture.h"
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

// The merge order at the end of an entered route looks for a partner only as far as the fuel the
// whole route leaves: 5 steps to (5, 3), a weaker tank 2 hexes beyond.
TEST_F(OrderEntryTest, MergeAtTheRouteEndReachesOnlyAsFarAsTheFuelTheRouteLeaves) {
  world->setRuleValue(KRVCRuleMerging, 1);
  const int partner = world->allocateTroop(0);
  KRVCTroop& p = world->getTroop(0, partner);
  p.m_weapon = Tank;
  p.m_col = 7;
  p.m_row = 3;
  p.m_strength = 20;
  world->setHexTroop(7, 3, 2, 1, partner);
  struct Case {
    int fuel;
    bool offered;
  } const cases[] = {{7, true}, {6, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fuel);
    world->getTroop(0, 0).m_fuel = static_cast<std::uint16_t>(c.fuel);
    entry.beginTroopCommand(0, 0);
    entry.addRouteStep(3, 3, false);
    entry.addRouteStep(5, 3, false);
    ASSERT_EQ(entry.getRouteCostTo(5, 3), 5);
    EXPECT_EQ(world->isCommandAvailable(0, 0, 5, 3, KRVCActionMerge), c.offered);
    std::vector<KRVCPoint> partners;
    world->listMergePartners(0, 0, 5, 3, partners);
    EXPECT_EQ(partners.size(), c.offered ? 1u : 0u);
    entry.endTroopCommand();
  }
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

}  // namespace
