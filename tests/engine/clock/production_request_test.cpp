// Production requests reach the world only as queued orders, so every machine of a network game
// makes the troop in the same minute or none does.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <tuple>
#include <utility>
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

// BLUE's player orders a tank at the hex through the production dialog's own call: into the first
// record no waiting production has claimed; under the storage rule, into the building there.
int orderTankAsTheDialogDoes(KRVCGame& world, int col, int row) { return orderProduction(world, {col, row, 0, Tank, 0}); }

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

// What a machine holds after its minutes: BLUE's records, the failed production lines, BLUE's money
// and the productions it still counts as waiting.
struct MachineOutcome {
  std::vector<std::tuple<int, int, int, int>> records;
  std::vector<std::tuple<int, int, int>> refusals;
  int money = 0;
  std::size_t waiting = 0;
  bool operator==(const MachineOutcome&) const = default;
};

MachineOutcome outcomeOf(const KRVCGame& world) {
  return {blueRecords(world), refusalsOf(world), static_cast<int>(world.getCountry(0).m_money),
          world.getCommandQueue().waitingProductions(world, 0).size()};
}

// The troop step of a running clock. At the minute it is armed for, it may hold, on the game thread,
// until the test lets it go, and may split one strength of BLUE's first troop onto (3, 4), as the
// executor does when a split ends.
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
      if (m_split) splitInto = world.splitTroop(0, 0, 3, 4, 1);
    }
    m_seen = outcomeOf(world);
    m_changed.notify_all();
  }
  void arm(bool hold, bool split) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_armed = true;
    m_holding = hold;
    m_split = split;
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
  MachineOutcome lastSeen() {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_seen;
  }
  std::atomic<int> splitInto{-1};

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_armed = false, m_holding = false, m_reached = false, m_split = false;
  int m_minutes = 0;
  MachineOutcome m_seen;
};

// When the host of a network game hears the orders its client's player gave just after the host's
// batch of minute 0 left: in time for that batch after all, or in minute 1, before or after the split
// that takes BLUE's free record there on every machine.
enum class HostHears { BeforeItsFirstBatch, BeforeTheSplit, AfterTheSplit };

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

  // A game of one machine on the map with BLUE's free record, set up by arrange. The troop step of
  // the first minute holds while give gives the player's orders as the production dialog gives
  // them, then splits when asked; the outcome is what the step sees after the orders' minute and
  // two more.
  MachineOutcome playAlone(const std::function<void(KRVCGame&)>& arrange, const std::function<void(KRVCGame&)>& give, bool split) {
    SetUp();
    loadWithAFreeRecord(*world);
    arrange(*world);
    SplittingExecutor step;
    InstantTimer timer;
    KRVCEnginePorts ports;
    ports.executor = &step;
    ports.timer = &timer;
    KRVCGameThread clock(*world, ports);
    KRVCEngineHooks hooks;
    hooks.attach(&clock);
    world->setHooks(&hooks);
    clock.start();
    step.arm(true, split);
    world->startGame(false);
    MachineOutcome seen;
    const bool held = step.waitHeld();
    if (held) give(*world);
    step.letGo();
    // The run stands after its first minute, for the player's orders.
    for (int i = 0; i < 3000 && !world->isCommandPaused(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    clock.resumeClock();
    if (!held || !step.waitMinutes(4)) ADD_FAILURE() << "the clock did not run its minutes";
    seen = step.lastSeen();
    world->resetGame();
    world->setHooks(nullptr);
    return seen;
  }

  // A network game of the host and BLUE's client on the map with BLUE's free record, set up by
  // arrange on both. One world lives at a time: the host plays its minutes first, then the client's
  // clock plays the host's batches. The client's player gives orders as the production dialog gives
  // them while the clock waits for the host's first batch; the host hears them as told.
  std::pair<MachineOutcome, MachineOutcome> playHostAndClient(const std::function<void(KRVCGame&)>& arrange,
                                                              const std::function<void(KRVCGame&)>& give, HostHears hears) {
    constexpr int kMinutes = 5;
    const bool split = hears != HostHears::BeforeItsFirstBatch;
    // The orders as the client's dialog gives them.
    SetUp();
    loadWithAFreeRecord(*world);
    arrange(*world);
    give(*world);
    std::vector<KRVCQueuedCommand> given;
    for (int i = 0; i < world->getCommandQueue().getCount(KRVCCommandQueue::PlayerList); ++i)
      given.push_back(world->getCommandQueue().getEntry(KRVCCommandQueue::PlayerList, i));
    world->getCommandQueue().clear();

    // The host: the client's orders forwarded to the list it fills, each minute's batch the list it
    // applies.
    SetUp();
    loadWithAFreeRecord(*world);
    arrange(*world);
    world->setNetworkSession(true);
    world->setRunning(true);
    KRVCWorldMinuteServices services(*world);
    KRVCCommandQueue& queue = world->getCommandQueue();
    const auto hear = [&] {
      for (const KRVCQueuedCommand& e : given) queue.appendMinuteOrder(e.side, e.troop, e.order);
    };
    std::vector<std::vector<KRVCQueuedCommand>> batches;
    for (int minute = 0; minute < kMinutes; ++minute) {
      if (minute == 0 && hears == HostHears::BeforeItsFirstBatch) hear();
      if (minute == 1 && split) {
        if (hears == HostHears::BeforeTheSplit) hear();
        EXPECT_EQ(world->splitTroop(0, 0, 3, 4, 1), 1) << "the split on the host";
        if (hears == HostHears::AfterTheSplit) hear();
      }
      queue.flipSelector();
      batches.push_back(queue.appliedEntries());
      queue.applyOrders(*world, services, true);
    }
    const MachineOutcome host = outcomeOf(*world);
    world->setRunning(false);

    // The client, its troop step splitting in minute 1 as the host's did.
    SetUp();
    loadWithAFreeRecord(*world);
    arrange(*world);
    world->setNetworkSession(true);
    SplittingExecutor step;
    MachineOutcome client;
    {
      ClientRun run(*world, &step);
      run.clock.start();
      world->startGame(false);
      if (waitForAck(run.session, 0)) {
        run.clock.resumeClock();
        give(*world);
        if (split) step.arm(false, true);
        for (int minute = 0; minute < kMinutes; ++minute) {
          const std::vector<std::uint8_t> batch = hostBatch(*world, minute, batches[static_cast<std::size_t>(minute)]);
          if (!run.clock.onCommandBatch(batch.data(), batch.size()) || !waitForAck(run.session, minute + 1)) {
            ADD_FAILURE() << "the client's minute " << minute + 1;
            break;
          }
        }
        if (split) {
          EXPECT_EQ(step.splitInto, 1) << "the split on the client";
        }
      } else {
        ADD_FAILURE() << "the client's first minute";
      }
      client = outcomeOf(*world);
      std::lock_guard<std::mutex> guard(run.session.mutex);
      EXPECT_EQ(run.session.sent.size(), given.size()) << "the client sent other orders, or sent them again";
      for (std::size_t i = 0; i < std::min(given.size(), run.session.sent.size()); ++i)
        EXPECT_TRUE(KRVCCommandQueue::sameOrder(run.session.sent[i].order, given[i].order));
    }
    world->setNetworkSession(false);
    return {host, client};
  }
};

// Two orders of one minute, given as the production dialog gives them, that the side cannot both
// pay, hold or place: the first is made, the second tells its player why in the history, once, and
// is not tried again in the minutes after; in a network game alike on host and client.
TEST_F(ProductionRequestTest, AProductionThatFailsWhenItsMinuteAppliesItIsToldOnceAndNotTriedAgain) {
  struct Case {
    const char* what;
    std::function<void(KRVCGame&)> arrange;
    int col, row;  // the second order's hex
    int money;     // BLUE's money before
    KRVCProductionRefusal reason;
  };
  const Case cases[] = {
      {"funds for one", [](KRVCGame& w) { w.getCountry(0).m_money = 150; }, 2, 1, 150, KRVCProductionRefusal::Money},
      {"one troop under the limit", [](KRVCGame& w) { w.getCountry(0).m_troopLimit = 2; }, 2, 1, 1000, KRVCProductionRefusal::TroopLimit},
      {"the same hex", [](KRVCGame&) {}, 1, 1, 1000, KRVCProductionRefusal::HexTaken},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto give = [&c](KRVCGame& w) {
      orderTankAsTheDialogDoes(w, 1, 1);
      orderTankAsTheDialogDoes(w, c.col, c.row);
    };
    const std::vector<std::tuple<int, int, int>> told{{static_cast<int>(c.reason), c.col, c.row}};
    const MachineOutcome alone = playAlone(c.arrange, give, false);
    EXPECT_EQ(alone.refusals, told) << "alone";
    EXPECT_EQ(alone.money, c.money - 100) << "alone";
    ASSERT_GE(alone.records.size(), 2u);
    EXPECT_EQ(alone.records[1], std::make_tuple(1, static_cast<int>(Tank), 101, static_cast<int>(KRVCStateOrdered))) << "alone";
    EXPECT_EQ(alone.waiting, 0u) << "alone";
    const auto [host, client] = playHostAndClient(c.arrange, give, HostHears::BeforeItsFirstBatch);
    EXPECT_EQ(host.refusals, told) << "host";
    EXPECT_EQ(host.money, c.money - 100) << "host";
    EXPECT_EQ(host.records, alone.records) << "host";
    EXPECT_EQ(host.waiting, 0u) << "host";
    EXPECT_TRUE(client == host) << "the client's world is not the host's";
  }
}

// With the storage rule a city of two places takes two of three stored orders; the third is told.
TEST_F(ProductionRequestTest, AStoredProductionPastTheBuildingsPlacesIsTold) {
  const MachineOutcome seen = playAlone([](KRVCGame& w) { w.setRuleValue(KRVCRuleStoring, 1); },
                                        [](KRVCGame& w) {
                                          for (int i = 0; i < 3; ++i) orderTankAsTheDialogDoes(w, 2, 1);
                                        },
                                        false);
  int live = 0;
  for (const auto& record : seen.records) live += std::get<0>(record);
  EXPECT_EQ(live, 3);
  const std::vector<std::tuple<int, int, int>> told{{static_cast<int>(KRVCProductionRefusal::Slots), 2, 1}};
  EXPECT_EQ(seen.refusals, told);
  EXPECT_EQ(seen.money, 1000 - 2 * 100);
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

// In a game of one machine a split while a production waits leaves the production its record: the
// player orders the production while the minute runs, the split ends in that minute's troop step and
// takes another record, and the next minute makes the troop where it was ordered.
TEST_F(ProductionRequestTest, ASplitWhileAProductionWaitsLeavesTheProductionItsRecord) {
  const MachineOutcome seen = playAlone([](KRVCGame&) {}, [](KRVCGame& w) { EXPECT_EQ(orderTankAsTheDialogDoes(w, 1, 1), 1); }, true);
  ASSERT_GE(seen.records.size(), 3u);
  EXPECT_EQ(seen.records[1], std::make_tuple(1, static_cast<int>(Tank), 101, static_cast<int>(KRVCStateOrdered))) << "made where ordered";
  EXPECT_EQ(std::get<2>(seen.records[2]), 304) << "the split in the next free record";
  EXPECT_EQ(seen.money, 1000 - 100);
  EXPECT_TRUE(seen.refusals.empty());
}

// A network game: BLUE's client, with a lost troop's record free, orders a production into it just
// after the host's batch of the minute left, and in the next minute a split takes the record on
// every machine (no machine knows another's claims). The host's next batch brings the order,
// whether it reached the host before that host's split or after: the order makes nothing and its
// player reads why in the history, alike on host and client, and nothing of it is kept or sent again.
TEST_F(ProductionRequestTest, AProductionWhoseRecordASplitTookIsToldAlikeOnHostAndClient) {
  for (const HostHears hears : {HostHears::BeforeTheSplit, HostHears::AfterTheSplit}) {
    SCOPED_TRACE(hears == HostHears::BeforeTheSplit ? "reached the host before its split" : "reached the host after its split");
    const auto [host, client] =
        playHostAndClient([](KRVCGame&) {}, [](KRVCGame& w) { EXPECT_EQ(orderTankAsTheDialogDoes(w, 1, 1), 1); }, hears);
    const std::vector<std::tuple<int, int, int>> told{{static_cast<int>(KRVCProductionRefusal::Unplaced), 1, 1}};
    EXPECT_EQ(host.refusals, told);
    EXPECT_EQ(host.money, 1000);
    EXPECT_EQ(host.waiting, 0u);
    EXPECT_TRUE(client == host) << "the client's world is not the host's";
  }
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

// A client's production order that went with a host that left: the batches of the host that takes
// over never bring it. The client goes on counting it, and once no live host could still bring it,
// it sends it again, to the host of now, whose batch makes the troop, paid once. Had a split taken
// its record meanwhile, the order sent again claims the next free record, as the dialog would.
TEST_F(ProductionRequestTest, AProductionLostWithAHostThatLeftIsSentAgainAndMade) {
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
      if (splitMeanwhile) splitter.arm(false, true);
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
      const int record = splitMeanwhile ? 2 : troop;
      EXPECT_EQ(sent[1].troop, record);
      EXPECT_TRUE(KRVCCommandQueue::sameOrder(sent[1].order, sent[0].order));
      if (splitMeanwhile) {
        EXPECT_EQ(splitter.splitInto, troop);
      }
      const std::vector<std::uint8_t> bringing = hostBatch(*world, minute, {sent[1]});
      ASSERT_TRUE(run.clock.onCommandBatch(bringing.data(), bringing.size()));
      ASSERT_TRUE(waitForAck(session, minute + 1));
      EXPECT_EQ(world->getTroop(0, record).m_weapon, Tank);
      EXPECT_EQ(KRVCPoint(world->getTroop(0, record).m_col, world->getTroop(0, record).m_row), KRVCPoint(1, 1));
      EXPECT_EQ(world->getCountry(0).m_money, money - 100);
      EXPECT_TRUE(refusals().empty());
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
