// Production requests reach the world only as queued orders, so every machine of a network game
// makes the troop in the same minute or none does.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

#include "engine/clock/engine_hooks.h"
#include "engine/clock/game_thread.h"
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
  static KRVCEnginePorts portsOf(ClientSession& session, InstantTimer& timer, KRVCTroopExecutor* executor) {
    KRVCEnginePorts ports;
    ports.network = &session;
    ports.timer = &timer;
    ports.executor = executor;
    return ports;
  }
  explicit ClientRun(KRVCGame& world, KRVCTroopExecutor* executor = nullptr)
      : world(world), clock(world, portsOf(session, timer, executor)) {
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

// BLUE's player orders a tank at the hex as the production dialog orders it: into the first record
// no waiting production has claimed.
int orderTankAsTheDialogDoes(KRVCGame& world, int col, int row) {
  const int troop = world.getCommandQueue().findUnclaimedTroopSlot(world, 0);
  if (troop >= 0)
    world.issueTroopCommand(0, troop, col, row, KRVCActionProduce, KRVCTroopCommand::Intercept, Tank, packProductionArgument({0, false, -1}),
                            false, nullptr);
  return troop;
}

// The failed production lines of a world's history, as (reason, col, row).
std::vector<std::tuple<int, int, int>> refusalsOf(const KRVCGame& world) {
  std::vector<std::tuple<int, int, int>> out;
  for (int i = 0; i < world.getHistoryCount(); ++i) {
    const KRVCHistoryEvent e = world.getHistoryEntry(i);
    if (e.kind == KRVCHistoryProductionStart && e.valueA != 0) out.emplace_back(static_cast<int>(e.valueA), e.col, e.row);
  }
  return out;
}

// BLUE's records as every machine must hold them: in use, weapon, hex and state of each.
std::vector<std::tuple<int, int, int, int>> blueRecords(const KRVCGame& world) {
  std::vector<std::tuple<int, int, int, int>> out;
  for (int i = 0; i < world.getTroopCount(0); ++i) {
    const KRVCTroop& t = world.getTroop(0, i);
    out.emplace_back(t.m_inUse, t.m_inUse ? t.m_weapon : -1, t.m_inUse ? t.m_col * 100 + t.m_row : -1, t.m_inUse ? t.m_actionState : -1);
  }
  return out;
}

// The troop step of a running clock: at the minute it is armed for, it splits one strength of
// BLUE's first troop onto (3, 4), as the executor does when a split ends. Held, it first waits
// there, on the game thread, until the test lets it go.
class SplittingExecutor : public KRVCTroopExecutor {
 public:
  void runMinute(KRVCGame& world) override {
    std::unique_lock<std::mutex> lock(m_mutex);
    ++m_minutes;
    if (m_armed) {
      m_armed = false;
      m_reached = true;
      m_changed.notify_all();
      m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return !m_holding; });
      splitInto = world.splitTroop(0, 0, 3, 4, 1);
    }
    seen = {blueRecords(world), refusalsOf(world), static_cast<int>(world.getCountry(0).m_money)};
    m_changed.notify_all();
  }
  void arm(bool hold) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_armed = true;
    m_holding = hold;
  }
  // The held step has been reached (false after a long wait).
  bool waitHeld() {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_reached; });
  }
  void letGo() {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_holding = false;
    m_changed.notify_all();
  }
  // The step of a later minute has run (false after a long wait).
  bool waitMinutes(int count) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return m_minutes >= count; });
  }
  // What the step saw of the world, the last time it ran.
  struct Seen {
    std::vector<std::tuple<int, int, int, int>> records;
    std::vector<std::tuple<int, int, int>> refusals;
    int money = 0;
  };
  Seen lastSeen() {
    std::lock_guard<std::mutex> guard(m_mutex);
    return seen;
  }
  std::atomic<int> splitInto{-1};

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_armed = false, m_holding = false, m_reached = false;
  int m_minutes = 0;
  Seen seen;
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
  std::vector<std::tuple<int, int, int>> refusals() const { return refusalsOf(*world); }
  // BLUE with two tanks, the second lost: its record is free.
  void loadWithAFreeRecord(KRVCGame& into) {
    KRVCMapBuilder map = threeSides();
    map.troop(0, Tank, 3, 3);
    map.troop(0, Tank, 4, 3);
    const auto image = map.image();
    ASSERT_TRUE(into.loadMapData(image.data(), image.size()));
    into.getTroop(0, 0).m_strength = 10;
    into.destroyTroop(0, 1);
    ASSERT_EQ(into.getTroop(0, 1).m_inUse, 0);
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

// In a game of one machine a split while a production waits leaves the production its record: the
// player orders the production while the minute runs, the split ends in that minute's troop step and
// takes another record, and the next minute makes the troop where it was ordered.
TEST_F(ProductionRequestTest, ASplitWhileAProductionWaitsLeavesTheProductionItsRecord) {
  loadWithAFreeRecord(*world);
  SplittingExecutor splitter;
  InstantTimer timer;
  KRVCEnginePorts ports;
  ports.executor = &splitter;
  ports.timer = &timer;
  KRVCGameThread clock(*world, ports);
  KRVCEngineHooks hooks;
  hooks.attach(&clock);
  world->setHooks(&hooks);
  clock.start();
  splitter.arm(true);
  world->startGame(false);
  // The troop step of the first minute holds: the order is given then, the split ends after it.
  ASSERT_TRUE(splitter.waitHeld());
  const int money = world->getCountry(0).m_money;
  const int ordered = orderTankAsTheDialogDoes(*world, 1, 1);
  EXPECT_EQ(ordered, 1) << "the lost troop's record";
  splitter.letGo();
  // The run stands after its first minute, for the player's orders.
  for (int i = 0; i < 3000 && !world->isCommandPaused(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  clock.resumeClock();
  EXPECT_TRUE(splitter.waitMinutes(3)) << "the minute that applies the order has run";
  const SplittingExecutor::Seen seen = splitter.lastSeen();
  world->resetGame();
  world->setHooks(nullptr);
  EXPECT_EQ(splitter.splitInto, 2) << "the split takes the next free record";
  ASSERT_GT(seen.records.size(), 2u);
  EXPECT_EQ(std::get<0>(seen.records[1]), 1);
  EXPECT_EQ(std::get<1>(seen.records[1]), Tank);
  EXPECT_EQ(std::get<2>(seen.records[1]), 101) << "made at (1, 1)";
  EXPECT_EQ(std::get<2>(seen.records[2]), 304) << "the split at (3, 4)";
  EXPECT_EQ(seen.money, money - 100);
  EXPECT_TRUE(seen.refusals.empty());
}

// A network game: BLUE's client, with a lost troop's record free, orders a production into it just
// after the host's batch of the minute left, and in the next minute a split takes the record on
// every machine (no machine knows another's claims). The host's next batch brings the order,
// whether it reached the host before that host's split or after: the order makes nothing and its
// player reads why in the history, alike on host and client, and nothing of it is kept or sent
// again. One world lives at a time: the host plays first, and the client then gets its batches.
TEST_F(ProductionRequestTest, AProductionWhoseRecordASplitTookIsToldAlikeOnHostAndClient) {
  struct Outcome {
    std::vector<std::tuple<int, int, int>> refusals;
    std::vector<std::tuple<int, int, int, int>> records;
    int money = 0;
    bool operator==(const Outcome&) const = default;
  };
  constexpr int kMinutes = 5;
  // The order as the client's dialog gives it.
  loadWithAFreeRecord(*world);
  KRVCQueuedCommand sent;
  sent.troop = static_cast<std::uint16_t>(orderTankAsTheDialogDoes(*world, 1, 1));
  ASSERT_NE(world->getCommandQueue().findPlayerCommand(0, sent.troop), nullptr);
  sent.order = *world->getCommandQueue().findPlayerCommand(0, sent.troop);
  world->getCommandQueue().clear();
  for (const bool beforeTheSplit : {true, false}) {
    SCOPED_TRACE(beforeTheSplit ? "reached the host before its split" : "reached the host after its split");
    // The host: the client's order forwarded to the list it fills, each minute's batch the list it
    // applies.
    SetUp();
    loadWithAFreeRecord(*world);
    world->setNetworkSession(true);
    world->setRunning(true);
    const int money = world->getCountry(0).m_money;
    KRVCWorldMinuteServices services(*world);
    KRVCCommandQueue& queue = world->getCommandQueue();
    std::vector<std::vector<KRVCQueuedCommand>> batches;
    for (int minute = 0; minute < kMinutes; ++minute) {
      if (minute == 1) {
        if (beforeTheSplit) queue.appendMinuteOrder(sent.side, sent.troop, sent.order);
        ASSERT_EQ(world->splitTroop(0, 0, 3, 4, 1), 1);
        if (!beforeTheSplit) queue.appendMinuteOrder(sent.side, sent.troop, sent.order);
      }
      queue.flipSelector();
      batches.push_back(queue.appliedEntries());
      queue.applyOrders(*world, services, true);
    }
    const Outcome host{refusals(), blueRecords(*world), static_cast<int>(world->getCountry(0).m_money)};
    world->setRunning(false);

    // The client, its troop step splitting in minute 1 as the host's did.
    SetUp();
    loadWithAFreeRecord(*world);
    world->setNetworkSession(true);
    SplittingExecutor splitter;
    Outcome client;
    {
      ClientRun run(*world, &splitter);
      run.clock.start();
      world->startGame(false);
      ASSERT_TRUE(waitForAck(run.session, 0)) << "the run's first minute";
      run.clock.resumeClock();
      ASSERT_EQ(orderTankAsTheDialogDoes(*world, 1, 1), sent.troop);
      {
        std::lock_guard<std::mutex> guard(run.session.mutex);
        ASSERT_EQ(run.session.sent.size(), 1u);
        EXPECT_TRUE(KRVCCommandQueue::sameOrder(run.session.sent[0].order, sent.order));
      }
      splitter.arm(false);
      for (int minute = 0; minute < kMinutes; ++minute) {
        const std::vector<std::uint8_t> batch = hostBatch(*world, minute, batches[static_cast<std::size_t>(minute)]);
        ASSERT_TRUE(run.clock.onCommandBatch(batch.data(), batch.size()));
        ASSERT_TRUE(waitForAck(run.session, minute + 1));
      }
      EXPECT_EQ(splitter.splitInto, 1);
      client = {refusals(), blueRecords(*world), static_cast<int>(world->getCountry(0).m_money)};
      EXPECT_TRUE(world->getCommandQueue().waitingProductions(*world, 0).empty());
      std::lock_guard<std::mutex> guard(run.session.mutex);
      EXPECT_EQ(run.session.sent.size(), 1u) << "sent again";
    }
    world->setNetworkSession(false);
    const std::vector<std::tuple<int, int, int>> told{{static_cast<int>(KRVCProductionRefusal::Unplaced), 1, 1}};
    EXPECT_EQ(host.refusals, told);
    EXPECT_EQ(host.money, money);
    EXPECT_TRUE(client == host);
  }
}

// The production order a player gave just before the network save is in the saved queue: the
// resumed game's clock keeps it, to be made when the host's first batch applies it.
TEST_F(ProductionRequestTest, AResumedNetworkGameKeepsTheProductionOrdersOfItsSave) {
  world->setNetworkSession(true);
  world->setCurrentSavePath("resumed.rkn");
  thread->placeProductionRequest({1, 1, 0, Tank, 0});
  ASSERT_EQ(world->getCommandQueue().waitingProductions(*world, 0).size(), 1u);
  {
    ClientRun run(*world);
    run.clock.start();
    world->startGame(true);
    for (int i = 0; i < 3000 && run.session.acked < 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(run.session.acked, 0) << "the resumed run's first minute";
    EXPECT_EQ(world->getCommandQueue().waitingProductions(*world, 0).size(), 1u);
  }
  world->setNetworkSession(false);
}

// A client's production order that went with a host that left: the batches of the host that takes
// over never bring it. The client goes on counting it, and once no live host could still bring it,
// it sends it again, to the host of now, whose batch makes the troop, paid once. Had a split taken
// its record meanwhile, the order sent again names none, and its player reads why it made nothing.
TEST_F(ProductionRequestTest, AProductionLostWithAHostThatLeftIsSentAgainAndMadeOrTold) {
  for (const bool splitMeanwhile : {false, true}) {
    SCOPED_TRACE(splitMeanwhile ? "a split took its record meanwhile" : "its record still free");
    SetUp();
    loadWithAFreeRecord(*world);
    world->setNetworkSession(true);
    SplittingExecutor splitter;
    {
      ClientRun run(*world, &splitter);
      ClientSession& session = run.session;
      run.clock.start();
      world->startGame(false);
      ASSERT_TRUE(waitForAck(session, 0)) << "the run's first minute";
      run.clock.resumeClock();
      const int money = world->getCountry(0).m_money;
      const int troop = orderTankAsTheDialogDoes(*world, 1, 1);
      ASSERT_EQ(troop, 1);
      auto sentOrders = [&session] {
        std::lock_guard<std::mutex> guard(session.mutex);
        return session.sent;
      };
      ASSERT_EQ(sentOrders().size(), 1u);
      if (splitMeanwhile) splitter.arm(false);
      int minute = 0;
      for (; minute < 8 && sentOrders().size() == 1u; ++minute) {
        const std::vector<std::uint8_t> batch = hostBatch(*world, minute, {});
        ASSERT_TRUE(run.clock.onCommandBatch(batch.data(), batch.size()));
        ASSERT_TRUE(waitForAck(session, minute + 1));
        if (sentOrders().size() == 1u && !splitMeanwhile) {
          EXPECT_EQ(world->getCommandQueue().waitingProductions(*world, 0).size(), 1u) << "still counted at minute " << minute + 1;
          EXPECT_NE(world->getCommandQueue().findUnclaimedTroopSlot(*world, 0), troop);
        }
      }
      const std::vector<KRVCQueuedCommand> sent = sentOrders();
      ASSERT_EQ(sent.size(), 2u) << "never sent again";
      EXPECT_GE(minute, 3) << "sent again while the batch that brings it may still come";
      EXPECT_EQ(sent[1].troop, splitMeanwhile ? 0xFFFF : sent[0].troop);
      EXPECT_TRUE(KRVCCommandQueue::sameOrder(sent[1].order, sent[0].order));
      const std::vector<std::uint8_t> bringing = hostBatch(*world, minute, {sent[1]});
      ASSERT_TRUE(run.clock.onCommandBatch(bringing.data(), bringing.size()));
      ASSERT_TRUE(waitForAck(session, minute + 1));
      if (splitMeanwhile) {
        EXPECT_EQ(splitter.splitInto, troop);
        EXPECT_EQ(world->getCountry(0).m_money, money);
        const std::vector<std::tuple<int, int, int>> told{{static_cast<int>(KRVCProductionRefusal::Unplaced), 1, 1}};
        EXPECT_EQ(refusals(), told);
      } else {
        EXPECT_EQ(world->getTroop(0, troop).m_weapon, Tank);
        EXPECT_EQ(KRVCPoint(world->getTroop(0, troop).m_col, world->getTroop(0, troop).m_row), KRVCPoint(1, 1));
        EXPECT_EQ(world->getCountry(0).m_money, money - 100);
        EXPECT_TRUE(refusals().empty());
      }
      EXPECT_TRUE(world->getCommandQueue().waitingProductions(*world, 0).empty());
      EXPECT_EQ(sentOrders().size(), 2u);
    }
    world->setNetworkSession(false);
  }
}

// A saved file whose fourth order list holds a production order (no writer of this game puts one
// there): the resumed game neither counts it against the side's money and records nor makes it.
TEST_F(ProductionRequestTest, AProductionInTheFourthListOfASavedGameIsNotCounted) {
  TempDir dir;
  const std::string path = dir.file("spare.sav");
  KRVCTroopCommand order;
  order.code = KRVCActionProduce;
  order.flags = KRVCTroopCommand::Player | KRVCTroopCommand::Intercept;
  order.targetCol = 1;
  order.targetRow = 1;
  order.argument1 = Tank;
  world->getCommandQueue().appendTo(KRVCCommandQueue::SpareList, 0, 1, order);
  ASSERT_TRUE(world->saveGame(path.c_str(), false, false)) << world->getLastFileError();
  world->getCommandQueue().clear();
  ASSERT_TRUE(world->loadGame(path.c_str(), false)) << world->getLastFileError();
  EXPECT_EQ(world->getCommandQueue().getCount(KRVCCommandQueue::SpareList), 0);
  EXPECT_TRUE(world->getCommandQueue().waitingProductions(*world, 0).empty());
  EXPECT_EQ(world->getCommandQueue().findUnclaimedTroopSlot(*world, 0), 1);
  apply(false);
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
