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

}  // namespace
