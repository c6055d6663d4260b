// Production requests reach the world only as queued orders, so every machine of a network game
// makes the troop in the same minute or none does.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/clock/engine_hooks.h"
#include "engine/clock/game_thread.h"
#include "engine/economy/production_request.h"
#include "framework/base/file.h"
#include "tests/engine/clock/quick_clock_parts.h"
#include "tests/support/temp_dir.h"
#include "tests/world/files/map_world_fixture.h"
#include "world/model/record_io.h"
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
  void sendTroopCommand(int side, int troop, const KRVCTroopCommand& order) override {
    std::lock_guard<std::mutex> guard(mutex);
    KRVCQueuedCommand entry;
    entry.side = static_cast<std::uint16_t>(side);
    entry.troop = static_cast<std::uint16_t>(troop);
    entry.order = order;
    sent.push_back(entry);
  }
  void broadcastSideGiveUp(int) override {}
  void sendSurrender(int) override {}
  void sendGameEnd(int, int) override {}
  void endSession() override {}
  std::atomic<int> acked{-1};
  std::mutex mutex;
  std::vector<KRVCQueuedCommand> sent;  // the orders on their way to the host
};

// The host's batch that ends the minute, with the orders it brings.
std::vector<std::uint8_t> hostBatch(KRVCGame& world, int minute, const std::vector<KRVCQueuedCommand>& orders) {
  std::vector<std::uint8_t> batch(16);
  const std::int32_t header[] = {minute, world.getRandomPool().getPosition(0), world.getRandomPool().getPermutation(0),
                                 static_cast<std::int32_t>(orders.size())};
  std::memcpy(batch.data(), header, sizeof header);
  for (const KRVCQueuedCommand& entry : orders) {
    const auto bytes = recordToBytes(entry);
    batch.insert(batch.end(), bytes.begin(), bytes.end());
  }
  return batch;
}

// A client's clock over a session whose host the test plays, its minutes timed at once. Its end ends
// the run before the clock goes, however the test ends.
struct ClientRun {
  static KRVCEnginePorts portsOf(ClientSession& session, InstantTimer& timer) {
    KRVCEnginePorts ports;
    ports.network = &session;
    ports.timer = &timer;
    return ports;
  }
  explicit ClientRun(KRVCGame& world) : world(world), clock(world, portsOf(session, timer)) {
    hooks.attach(&clock);
    world.setHooks(&hooks);
  }
  ~ClientRun() {
    if (world.isRunning()) world.resetGame();
    world.setHooks(nullptr);
  }
  KRVCGame& world;
  ClientSession session;
  InstantTimer timer;
  KRVCEngineHooks hooks;
  KRVCGameThread clock;
};

bool waitForAck(const ClientSession& session, int minute) {
  for (int i = 0; i < 3000 && session.acked < minute; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return session.acked >= minute;
}

class ProductionRequestTest : public MapWorldTest {
 protected:
  void SetUp() override {
    KRVCMapBuilder map = threeSides();
    map.troop(0, Tank, 3, 3);
    ASSERT_TRUE(load(map));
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
      orderProduction(*world, {1, 1, 0, Tank, 0});
      orderProduction(*world, c.second);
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
  for (int i = 0; i < 3; ++i) orderProduction(*world, {2, 1, 0, Tank, 0});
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
    orderProduction(*world, {1, 1, 0, Tank, 0});
    orderProduction(*world, {2, 1, 0, Tank, 0});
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
    orderProduction(*world, {1, 1, 0, Tank, 0});
    orderProduction(*world, {2, 1, 0, Tank, 0});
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
  orderProduction(*world, {1, 1, 0, Tank, 0});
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

// A stored production ordered while its building had room, whose places fill before its minute:
// the minute refuses it and tells its player, alike on every machine, and nothing is paid. The
// production window's requests once waited for the minute's end on the clock, which then dropped such
// a request unseen.
TEST_F(ProductionRequestTest, AStoredProductionWhoseBuildingFillsBeforeItsMinuteIsTold) {
  for (bool network : {false, true}) {
    SCOPED_TRACE(network ? "network" : "single");
    SetUp();
    world->setRuleValue(KRVCRuleStoring, 1);
    const int money = world->getCountry(0).m_money;
    ASSERT_GE(orderProduction(*world, {2, 1, 0, Tank, 0}), 0);
    KRVCBuilding* city = world->findBuildingAt(2, 1);
    ASSERT_NE(city, nullptr);
    for (int troop = 900; city->hasFreeSlot(); ++troop) ASSERT_TRUE(city->addStationed(0, troop));
    apply(network);
    const std::vector<std::tuple<int, int, int>> expected{{static_cast<int>(KRVCProductionRefusal::Slots), 2, 1}};
    EXPECT_EQ(refusals(), expected);
    EXPECT_EQ(world->getCountry(0).m_money, money);
    EXPECT_TRUE(world->getCommandQueue().waitingProductions(*world, 0).empty());
  }
}

// A network game saved with a player's production still waiting: every machine loads the host's save,
// whose order lists hold the order, and at the first minute after the resume the troop is made and
// paid once, on the host (from its own saved list) as on a client (where the host's first batch brings
// the same order beside the saved one).
TEST_F(ProductionRequestTest, AResumedNetworkGameMakesTheProductionOrdersOfItsSaveOnEveryMachine) {
  struct Outcome {
    bool made = false;
    int money = 0;
    std::size_t waiting = 0;
    bool operator==(const Outcome&) const = default;
  };
  TempDir dir;
  const std::string path = dir.file("queue.bin");
  const int troop = orderProduction(*world, {1, 1, 0, Tank, 0});
  ASSERT_GE(troop, 0);
  const int money = world->getCountry(0).m_money;
  {
    qkCReplacingFile out(path.c_str());
    world->getCommandQueue().save(out);
    out.commit();
  }
  KRVCCommandQueue& queue = world->getCommandQueue();
  std::vector<KRVCQueuedCommand> hostsBatch;
  for (int i = 0; i < queue.getCount(queue.fillingList()); ++i) hostsBatch.push_back(queue.getEntry(queue.fillingList(), i));
  auto loadSave = [&] {
    KRVCCommandQueue saved;
    qkCFile in(path.c_str(), qkCFile::ReadExisting);
    saved.load(in);
    world->getCommandQueue().replaceWith(saved);
  };
  auto outcome = [&] {
    const KRVCTroop* t = world->findLiveTroop(0, troop);
    return Outcome{t != nullptr && t->m_weapon == Tank, world->getCountry(0).m_money, world->getCommandQueue().waitingProductions(*world, 0).size()};
  };
  // The host: its resumed run applies its saved list at the first minute after the saved one.
  loadSave();
  apply(true);
  const Outcome host = outcome();
  // A client, resumed from the same save, over the host's batch of the saved minute.
  SetUp();
  world->setNetworkSession(true);
  world->setCurrentSavePath("resumed.rkn");
  loadSave();
  Outcome client;
  {
    ClientRun run(*world);
    run.clock.start();
    world->startGame(true);
    ASSERT_TRUE(waitForAck(run.session, 0)) << "the resumed run's first minute";
    run.clock.resumeClock();
    const std::vector<std::uint8_t> batch = hostBatch(*world, 0, hostsBatch);
    ASSERT_TRUE(run.clock.onCommandBatch(batch.data(), batch.size()));
    ASSERT_TRUE(waitForAck(run.session, 1)) << "the minute after the saved one";
    client = outcome();
  }
  world->setNetworkSession(false);
  EXPECT_TRUE(host.made);
  EXPECT_EQ(host.money, money - 100);
  EXPECT_EQ(host.waiting, 0u);
  EXPECT_TRUE(client == host);
}

// A client's production order that no batch brings (it went with a host that left) claims its money
// and record only a few minutes, not for the rest of the game.
TEST_F(ProductionRequestTest, ASentProductionThatNoBatchBringsIsLetGoAfterAFewMinutes) {
  KRVCTroopCommand order;
  order.code = KRVCActionProduce;
  order.flags = KRVCTroopCommand::Player | KRVCTroopCommand::Intercept;
  order.targetCol = 1;
  order.targetRow = 1;
  order.argument1 = Tank;
  const int troop = world->getCommandQueue().findUnclaimedTroopSlot(*world, 0);
  world->getCommandQueue().appendPlayerOrder(0, troop, order);  // the client's copy only
  apply(true);
  EXPECT_EQ(world->getCommandQueue().waitingProductions(*world, 0).size(), 1u) << "the minute after it was sent";
  EXPECT_NE(world->getCommandQueue().findUnclaimedTroopSlot(*world, 0), troop);
  for (int minute = 0; minute < 3; ++minute) apply(true);
  EXPECT_TRUE(world->getCommandQueue().waitingProductions(*world, 0).empty());
  EXPECT_EQ(world->getCommandQueue().findUnclaimedTroopSlot(*world, 0), troop);
  EXPECT_EQ(world->getTroopCount(0), 1) << "nothing made";
}

// A client's production order left for the host just after the host's batch of the minute had: that
// batch's minute clears the client's own list, and only the host's next batch brings the order. In
// between, while the host's batch is held, the client still counts the order against its money,
// troop limit and records, as its production dialog does, and its next production takes another
// record; the batch then makes the troop and pays for it once.
TEST_F(ProductionRequestTest, AClientCountsItsSentProductionUntilTheHostsBatchBringsIt) {
  world->setNetworkSession(true);
  ClientRun run(*world);
  ClientSession& session = run.session;
  KRVCGameThread& clock = run.clock;
  clock.start();
  world->startGame(false);
  ASSERT_TRUE(waitForAck(session, 0)) << "the run's first minute";
  clock.resumeClock();
  const int money = world->getCountry(0).m_money;
  // Given as the production dialog gives it, from the interface thread, while the clock waits.
  const int troop = world->getCommandQueue().findUnclaimedTroopSlot(*world, 0);
  ASSERT_GE(troop, 0);
  world->issueTroopCommand(0, troop, 1, 1, KRVCActionProduce, KRVCTroopCommand::Intercept, Tank, packProductionArgument({0, false, -1}),
                           false, nullptr);
  std::vector<KRVCQueuedCommand> sent;
  {
    std::lock_guard<std::mutex> guard(session.mutex);
    sent = session.sent;
  }
  ASSERT_EQ(sent.size(), 1u);
  // The host's batch of minute 0 left before the order came: minute 1 begins without it.
  const std::vector<std::uint8_t> before = hostBatch(*world, 0, {});
  ASSERT_TRUE(clock.onCommandBatch(before.data(), before.size()));
  ASSERT_TRUE(waitForAck(session, 1)) << "minute 1 played, the host's batch of it held";
  {
    const std::vector<KRVCWaitingProduction> waiting = world->getCommandQueue().waitingProductions(*world, 0);
    ASSERT_EQ(waiting.size(), 1u) << "the sent order is still counted";
    EXPECT_EQ(waiting[0].weapon, Tank);
    EXPECT_EQ(KRVCPoint(waiting[0].col, waiting[0].row), KRVCPoint(1, 1));
    EXPECT_NE(world->getCommandQueue().findUnclaimedTroopSlot(*world, 0), troop);
    EXPECT_EQ(world->getCountry(0).m_money, money);
  }
  // The host's next batch brings the order: it is made, paid once, and no longer waits.
  const std::vector<std::uint8_t> bringing = hostBatch(*world, 1, sent);
  ASSERT_TRUE(clock.onCommandBatch(bringing.data(), bringing.size()));
  ASSERT_TRUE(waitForAck(session, 2));
  EXPECT_EQ(world->getTroop(0, troop).m_weapon, Tank);
  EXPECT_EQ(world->getCountry(0).m_money, money - 100);
  EXPECT_TRUE(world->getCommandQueue().waitingProductions(*world, 0).empty());
}

}  // namespace
