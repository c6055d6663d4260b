// Production requests reach the world only as queued orders, so every machine of a network game
// makes the troop in the same minute or none does.
#include <gtest/gtest.h>

#include "engine/clock/game_thread.h"
#include "tests/world/files/map_world_fixture.h"

namespace {

class ProductionRequestTest : public MapWorldTest {
 protected:
  void SetUp() override {
    KRVCMapBuilder map = threeSides();
    map.troop(0, Tank, 3, 3);
    ASSERT_TRUE(load(map));
    thread = std::make_unique<KRVCGameThread>(*world, KRVCEnginePorts{});
    tables.weapons[Tank].productionPrice = 100;
  }
  void apply(bool network) {
    KRVCWorldMinuteServices services(*world);
    world->getCommandQueue().flipSelector();
    world->getCommandQueue().applyOrders(*world, services, network);
  }
  std::unique_ptr<KRVCGameThread> thread;
};

TEST_F(ProductionRequestTest, ARequestIsOnlyAnOrderUntilTheQueueAppliesIt) {
  for (bool network : {false, true}) {
    SCOPED_TRACE(network);
    SetUp();
    const int money = world->getCountry(0).m_money;
    thread->placeProductionRequest({1, 1, 0, Tank, 0});
    thread->placeProductionRequest({2, 1, 0, Tank, 0});
    // Nothing is made or paid before the orders are applied.
    EXPECT_EQ(world->getTroopCount(0), 1);
    EXPECT_EQ(world->getCountry(0).m_money, money);
    const KRVCTroopCommand* first = world->getCommandQueue().findPlayerCommand(0, 1);
    const KRVCTroopCommand* second = world->getCommandQueue().findPlayerCommand(0, 2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);  // two requests of one minute claim two records
    EXPECT_EQ(first->code, KRVCActionProduce);
    apply(network);
    EXPECT_EQ(world->getTroopCount(0), 3);
    EXPECT_EQ(world->getTroop(0, 1).m_actionState, KRVCStateOrdered);
    EXPECT_EQ(KRVCPoint(world->getTroop(0, 2).m_col, world->getTroop(0, 2).m_row), KRVCPoint(2, 1));
    EXPECT_EQ(world->getCountry(0).m_money, money - 2 * 100);
    int starts = 0;
    for (int i = 0; i < world->getHistoryCount(); ++i) starts += world->getHistoryEntry(i).kind == KRVCHistoryProductionStart;
    EXPECT_EQ(starts, 2);
  }
}

TEST_F(ProductionRequestTest, AnOrderWhoseRecordWasTakenMeanwhileMakesNothing) {
  thread->placeProductionRequest({1, 1, 0, Tank, 0});
  // Another troop takes record 1 before the order is applied (a split, say).
  const int taken = world->allocateTroop(0);
  ASSERT_EQ(taken, 1);
  world->getTroop(0, taken).m_weapon = Tank;
  world->getTroop(0, taken).m_strength = 10;
  const int money = world->getCountry(0).m_money;
  apply(false);
  EXPECT_EQ(world->getTroop(0, taken).m_actionState, KRVCStateIdle);
  EXPECT_EQ(world->getCountry(0).m_money, money);
}

}  // namespace
