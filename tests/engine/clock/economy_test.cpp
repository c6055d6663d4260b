#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "engine/clock/game_thread.h"
#include "engine/clock/think_thread.h"
#include "engine/economy/market.h"
#include "tests/engine/clock/quick_clock_parts.h"
#include "tests/world/files/map_world_fixture.h"

namespace {

TEST(EconomyTest, MarketIndexMovesAQuarterTowardsTheSpendingRatio) {
  struct Case {
    int index, income;
    std::int64_t spent;
    int expected;
  } cases[] = {{100, 500, 0, 75},         {100, 1000, 1000, 100},      {200, 100, 10000, 200},
               {100, 0, 1, 100},          {70, 1000, 0, 70},           {100, 1, 3000000000LL, 200}};
  for (const Case& c : cases) EXPECT_EQ(computeMarketIndex(c.index, c.income, c.spent), c.expected) << c.index << " " << c.spent;
}

TEST(EconomyTest, IncomeIsCappedAndOnlyTheCreditedAmountCounts) {
  KRVCCountry country;
  country.m_money = 99999990;
  EXPECT_EQ(creditIncome(country, 50), 9);
  EXPECT_EQ(country.m_money, 99999999);
  EXPECT_EQ(country.m_moneyReceived, 9u);
  EXPECT_EQ(creditIncome(country, 50), 0);
  EXPECT_EQ(country.m_moneyReceived, 9u);
}

TEST(EconomyTest, ProductionCadenceGivesEachComputerSideItsMinute) {
  const std::array<bool, 8> calm{}, threatened{false, false, false, false, false, false, true, false};
  const int all = 0xFF;
  struct Case {
    int clock, interval;
    const std::array<bool, 8>* threat;
    int expected;
  } cases[] = {{0, 10, &calm, all},       {5, 10, &calm, 0},          {13, 10, &calm, 1 << 3},   {23, 10, &calm, 1 << 3},
               {18, 10, &threatened, 0},  {19, 10, &threatened, 0},   {46, 12, &threatened, 1 << 6}, {46, 12, &calm, 0}, {30, 12, &calm, 1 << 6},
               {10, 12, &calm, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(KRVCThinkThread::productionSides(c.clock, c.interval, *c.threat, all), c.expected) << c.clock;
  }
}

// The sides a minute's pass thinks for and plans production for, as the think thread picks them on
// the three-side map: BLUE (human) and RED (computer) allied, GREEN (computer) alone.
class ThinkPassTest : public MapWorldTest {
 protected:
  class RecordingAi : public KRVCThinkProcedures {
   public:
    int thought = 0;
    int planned = 0;
    bool think(KRVCGame&, int side, const std::atomic<bool>&) override {
      thought |= 1 << side;
      return false;
    }
    void planProduction(KRVCGame&, int side) override { planned |= 1 << side; }
  };

  void SetUp() override {
    KRVCMapBuilder map = threeSides();
    ASSERT_TRUE(load(map));
    world->setRuleValue(KRVCRuleProduction, 1);
    KRVCEnginePorts ports;
    ports.ai = &ai;
    ports.timer = &timer;
    thread = std::make_unique<KRVCGameThread>(*world, ports);
  }
  void pass(int clock) {
    ai.thought = ai.planned = 0;
    world->getGameStatus().m_clock = clock;
    thread->thinkThread().thinkAll();
  }

  RecordingAi ai;
  InstantTimer timer;
  std::unique_ptr<KRVCGameThread> thread;
};

TEST_F(ThinkPassTest, EverySideInPlayThinksAndEachComputerSidePlansInItsMinute) {
  tables.counts[KRVCThinkThread::kProductionIntervalCount] = 3;  // below the floor: every 8 minutes
  struct Case {
    int clock, planned;
  } cases[] = {{0, 0b110}, {5, 0}, {8, 0}, {9, 0b010}, {10, 0b100}, {17, 0b010}, {11, 0}};
  for (const Case& c : cases) {
    pass(c.clock);
    EXPECT_EQ(ai.thought, 0b111) << c.clock;  // YELLOW takes no part
    EXPECT_EQ(ai.planned, c.planned) << c.clock;
  }
}

TEST_F(ThinkPassTest, NobodyThinksOrPlansOnceOnlyOneCampIsLeft) {
  world->getCountry(2).m_playState = KRVCCountry::NotInPlay;  // GREEN is out: BLUE and RED are allies
  pass(0);
  EXPECT_EQ(ai.thought, 0);
  EXPECT_EQ(ai.planned, 0);
  world->getCountry(2).m_playState = KRVCCountry::InPlay;
  world->setRuleValue(KRVCRuleProduction, 0);
  pass(0);
  EXPECT_EQ(ai.thought, 0b111);
  EXPECT_EQ(ai.planned, 0);  // production is off
}

// A computer player reads a troop's task early in its pass and writes it back later, as a pass
// that goes on with a task does. A production dialog (the user-interface thread) taking the record
// of a lost troop meanwhile must not drop the tasks naming that troop while the pass holds them: the
// pass wrote the task back, and the holder went on with the new troop in the record. Nor may the
// dialog wait for the pass.
TEST_F(ThinkPassTest, ARecordTakenDuringAPassLeavesNoTaskNamingTheNewTroop) {
  KRVCMapBuilder map = threeSides();
  map.troop(0, Tank, 3, 3);
  map.troop(2, Tank, 5, 3);
  ASSERT_TRUE(load(map));
  world->getCountry(0).m_money = 100000;
  world->getCountry(0).m_troopLimit = 50;
  world->getTroop(2, 0).aiTask = KRVCAiTask{KRVCAiTaskAttackChance, 0, 0, 0};
  world->setHexTroop(3, 3, world->getTables().getDomain(Tank), 0, 0);
  world->destroyTroop(0, 0);

  class RenewingAi : public KRVCThinkProcedures {
   public:
    bool think(KRVCGame& w, int side, const std::atomic<bool>&) override {
      if (side != 2) return false;
      const KRVCAiTask task = w.getTroop(2, 0).aiTask;
      inPass.set_value();
      if (produced.get_future().wait_for(std::chrono::seconds(20)) != std::future_status::ready) waited = false;
      w.getTroop(2, 0).aiTask = task;
      return false;
    }
    void planProduction(KRVCGame&, int) override {}
    std::promise<void> inPass, produced;
    bool waited = true;
  } renewing;
  KRVCEnginePorts ports;
  ports.ai = &renewing;
  ports.timer = &timer;
  thread = std::make_unique<KRVCGameThread>(*world, ports);

  std::future<void> inPass = renewing.inPass.get_future();
  std::thread pass([this] { thread->thinkThread().thinkAll(); });
  ASSERT_EQ(inPass.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  const int made = world->produceTroop(3, 3, 0, Tank, false, -1);
  renewing.produced.set_value();
  pass.join();
  EXPECT_TRUE(renewing.waited) << "the production waited for the pass";
  ASSERT_EQ(made, 0) << "the lost troop's record is taken again";
  EXPECT_EQ(world->getTroop(2, 0).aiTask.kind, KRVCAiTaskNone) << "the task went on with the new troop";
}

// The pass goes on after a production dialog took a lost troop's record: what it decides from
// then on was read from a record being written. Its orders for the troop in that record are
// dropped, its orders aimed at that troop name none (as the queued ones do), and the task it wrote
// into the record is gone at the pass's end; its other orders, and the player's own order for the
// new troop, stand.
TEST_F(ThinkPassTest, OrdersAPassGivesAfterARecordIsTakenMeetNoTroopInIt) {
  KRVCMapBuilder map = threeSides();
  map.troop(0, Tank, 3, 3);
  map.troop(2, Tank, 5, 3);
  ASSERT_TRUE(load(map));
  world->getCountry(0).m_money = 100000;
  world->getCountry(0).m_troopLimit = 50;
  world->setHexTroop(3, 3, world->getTables().getDomain(Tank), 0, 0);
  world->destroyTroop(0, 0);

  class OrderingAi : public KRVCThinkProcedures {
   public:
    bool think(KRVCGame& w, int side, const std::atomic<bool>&) override {
      if (side != 2) return false;
      inPass.set_value();
      if (produced.get_future().wait_for(std::chrono::seconds(20)) != std::future_status::ready) return false;
      w.issueTroopCommand(0, made, 4, 3, KRVCActionMove, 0, 0, 0, true, nullptr);
      w.issueTroopCommand(2, 0, 4, 3, KRVCActionAttack, 0, packTroopRef(0, made), 0, true, nullptr);
      w.issueTroopCommand(2, 0, 6, 3, KRVCActionMove, 0, 0, 0, true, nullptr);
      w.getTroop(0, made).aiTask = KRVCAiTask{KRVCAiTaskAttackChance, 2, 0, 0};  // at the tank of side 2
      return false;
    }
    void planProduction(KRVCGame&, int) override {}
    std::promise<void> inPass, produced;
    int made = -1;
  } ordering;
  KRVCEnginePorts ports;
  ports.ai = &ordering;
  ports.timer = &timer;
  thread = std::make_unique<KRVCGameThread>(*world, ports);

  std::future<void> inPass = ordering.inPass.get_future();
  std::thread pass([this] { thread->thinkThread().thinkAll(); });
  ASSERT_EQ(inPass.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  const int made = world->produceTroop(3, 3, 0, Tank, false, -1);
  ordering.made = made;
  world->issueTroopCommand(0, made, 3, 4, KRVCActionMove, 0, 0, 0, false, nullptr);  // the player's
  ordering.produced.set_value();
  pass.join();
  ASSERT_EQ(made, 0) << "the lost troop's record is taken again";

  const KRVCCommandQueue& queue = world->getCommandQueue();
  int playerOrders = 0, computerMoves = 0, attacks = 0;
  for (int list = 0; list < KRVCCommandQueue::kLists; ++list)
    for (int i = 0; i < queue.getCount(list); ++i) {
      const KRVCQueuedCommand e = queue.getEntry(list, i);
      const bool player = (e.order.flags & KRVCTroopCommand::Player) != 0;
      if (e.side == 0 && e.troop == made) {
        EXPECT_TRUE(player) << "the pass's order for the new troop reached the queue";
        playerOrders += player;
      }
      if (e.side == 2 && e.order.code == KRVCActionAttack) {
        ++attacks;
        const KRVCUnpackedTroopRef target = unpackTroopRef(e.order.argument1);
        EXPECT_FALSE(target.list == 0 && target.index == made) << "the pass's attack aims at the new troop";
      }
      computerMoves += e.side == 2 && e.order.code == KRVCActionMove;
    }
  EXPECT_EQ(playerOrders, 2) << "the player's order, in the player's list and the minute's";
  EXPECT_EQ(attacks, 1);
  EXPECT_EQ(computerMoves, 1);
  EXPECT_EQ(world->getTroop(0, made).aiTask.kind, KRVCAiTaskNone) << "the pass's task for the new troop";
}

}  // namespace
