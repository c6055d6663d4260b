// Production requests reach the world only as queued orders, so every machine of a network game
// makes the troop in the same minute or none does.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "engine/clock/engine_hooks.h"
#include "engine/clock/game_thread.h"
#include "framework/base/file.h"
#include "tests/engine/clock/quick_clock_parts.h"
#include "tests/support/temp_dir.h"
#include "tests/world/files/map_world_fixture.h"
#include "world/rules/production_check.h"

namespace {

// A client of a network game playing BLUE: it notes the minute it acknowledges and drops the rest.
class ClientSession : public KRVCLockstepExchange {
 public:
  bool isHost() const override { return false; }
  int getLocalSide() const override { return 0; }
  bool isSideJoined(int side) const override { return side == 0; }
  void sendTickAck(int, int minute) override { acked = minute; }
  void sendHold(int) override {}
  void sendRelease(int) override {}
  void broadcastHold(int) override {}
  void broadcastRelease(int) override {}
  void sendTickBatch(const std::vector<std::uint8_t>&) override {}
  void sendTroopCommand(int, int, const KRVCTroopCommand&) override {}
  void broadcastSideGiveUp(int) override {}
  void sendSurrender(int) override {}
  void sendGameEnd(int, int) override {}
  void endSession() override {}
  std::atomic<int> acked{-1};
};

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
  // The failed production lines of the history, as (reason, col, row).
  std::vector<std::tuple<int, int, int>> refusals() const {
    std::vector<std::tuple<int, int, int>> out;
    for (int i = 0; i < world->getHistoryCount(); ++i) {
      const KRVCHistoryEvent e = world->getHistoryEntry(i);
      if (e.kind == KRVCHistoryProductionStart && e.valueA != 0) out.emplace_back(static_cast<int>(e.valueA), e.col, e.row);
    }
    return out;
  }
  std::unique_ptr<KRVCGameThread> thread;
};

// Two requests of one minute that the side cannot both pay, hold or place: the first is made, the
// second tells its player why in the history, the same on every machine, once, and is not tried
// again in the minutes after.
TEST_F(ProductionRequestTest, AProductionThatFailsWhenItsMinuteAppliesItIsToldOnceAndNotTriedAgain) {
  struct Case {
    const char* what;
    std::function<void(KRVCGame&)> arrange;
    KRVCProductionRequest second;
    KRVCProductionRefusal reason;
  };
  const Case cases[] = {
      {"funds for one", [](KRVCGame& w) { w.getCountry(0).m_money = 150; }, {2, 1, 0, Tank, 0}, KRVCProductionRefusal::Money},
      {"one troop under the limit", [](KRVCGame& w) { w.getCountry(0).m_troopLimit = 2; }, {2, 1, 0, Tank, 0},
       KRVCProductionRefusal::TroopLimit},
      {"the same hex", [](KRVCGame&) {}, {1, 1, 0, Tank, 0}, KRVCProductionRefusal::HexTaken},
  };
  for (const Case& c : cases) {
    for (bool network : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (network ? " network" : " single"));
      SetUp();
      c.arrange(*world);
      const int money = world->getCountry(0).m_money;
      thread->placeProductionRequest({1, 1, 0, Tank, 0});
      thread->placeProductionRequest(c.second);
      apply(network);
      EXPECT_EQ(world->countLiveTroops(0), 2);
      EXPECT_EQ(world->getCountry(0).m_money, money - 100);
      const std::vector<std::tuple<int, int, int>> expected{{static_cast<int>(c.reason), c.second.col, c.second.row}};
      EXPECT_EQ(refusals(), expected);
      apply(network);
      apply(network);
      EXPECT_EQ(refusals(), expected);
      EXPECT_EQ(world->getCommandQueue().waitingProductions(*world, 0).size(), 0u);
    }
  }
}

// With the storage rule a city of two places takes two of three requests; the third is told.
TEST_F(ProductionRequestTest, AStoredProductionPastTheBuildingsPlacesIsTold) {
  world->setRuleValue(KRVCRuleStoring, 1);
  for (int i = 0; i < 3; ++i) thread->placeProductionRequest({2, 1, 0, Tank, 0});
  apply(false);
  EXPECT_EQ(world->countLiveTroops(0), 3);
  const std::vector<std::tuple<int, int, int>> expected{{static_cast<int>(KRVCProductionRefusal::Slots), 2, 1}};
  EXPECT_EQ(refusals(), expected);
}

// A network game saved with production orders still queued: every machine loads the host's save,
// and the host's first batch brings the same orders again to the clients' lists. Each machine makes
// the troop it can pay once and tells the one it cannot once, as the host does.
TEST_F(ProductionRequestTest, ProductionOrdersQueuedAtANetworkSaveAreCarriedOutAlikeOnEveryMachine) {
  struct Outcome {
    int troops, money;
    std::vector<std::tuple<int, int, int>> refusals;
    bool operator==(const Outcome&) const = default;
  };
  TempDir dir;
  const std::string path = dir.file("queue.bin");
  auto play = [&](bool client) {
    SetUp();
    world->getCountry(0).m_money = 150;
    thread->placeProductionRequest({1, 1, 0, Tank, 0});
    thread->placeProductionRequest({2, 1, 0, Tank, 0});
    {
      qkCReplacingFile out(path.c_str());
      world->getCommandQueue().save(out);
      out.commit();
    }
    std::vector<KRVCQueuedCommand> batch;
    KRVCCommandQueue& queue = world->getCommandQueue();
    for (int i = 0; i < queue.getCount(queue.fillingList()); ++i) batch.push_back(queue.getEntry(queue.fillingList(), i));
    KRVCCommandQueue saved;
    qkCFile in(path.c_str(), qkCFile::ReadExisting);
    saved.load(in);
    queue.replaceWith(saved);
    EXPECT_EQ(queue.waitingProductions(*world, 0).size(), 2u) << "kept by the resumed game";
    if (client) queue.appendMinuteOrders(batch);
    apply(true);
    return Outcome{world->countLiveTroops(0), world->getCountry(0).m_money, refusals()};
  };
  const Outcome host = play(false), client = play(true);
  EXPECT_EQ(host.troops, 2);
  EXPECT_EQ(host.money, 50);
  EXPECT_EQ(host.refusals.size(), 1u);
  EXPECT_TRUE(client == host);
}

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

// The production order a player gave just before the network save is in the saved queue: the
// resumed game's clock keeps it, to be made when the host's first batch applies it.
TEST_F(ProductionRequestTest, AResumedNetworkGameKeepsTheProductionOrdersOfItsSave) {
  world->setNetworkSession(true);
  world->setCurrentSavePath("resumed.rkn");
  thread->placeProductionRequest({1, 1, 0, Tank, 0});
  ASSERT_EQ(world->getCommandQueue().waitingProductions(*world, 0).size(), 1u);
  ClientSession session;
  InstantTimer timer;
  KRVCEngineHooks hooks;
  KRVCEnginePorts ports;
  ports.network = &session;
  ports.timer = &timer;
  {
    KRVCGameThread clock(*world, ports);
    hooks.attach(&clock);
    world->setHooks(&hooks);
    clock.start();
    world->startGame(true);
    for (int i = 0; i < 3000 && session.acked < 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(session.acked, 0) << "the resumed run's first minute";
    EXPECT_EQ(world->getCommandQueue().waitingProductions(*world, 0).size(), 1u);
    if (world->isRunning()) world->resetGame();
    world->setHooks(nullptr);
  }
  world->setNetworkSession(false);
}

}  // namespace
