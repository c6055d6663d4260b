// A side that gives up in a network game leaves the game at the minute the host's tick batch names,
// on every machine: two clients told of the surrender at different moments of their play take the
// same worlds through every minute; the host takes the side out at the minute of the batch that
// carries it; a machine that becomes the host carries what it heard of; a client asks each new
// host until a batch carries its surrender. An alliance the host decides rides its batch the same
// way, its clock standing while the asked player's answer is awaited. The orders a client's batch
// brings go behind those its resumed game queued.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/clock/engine_hooks.h"
#include "engine/clock/engine_ports.h"
#include "engine/clock/game_thread.h"
#include "engine/clock/tick_thread.h"
#include "tests/engine/clock/quick_clock_parts.h"
#include "tests/world/files/map_world_fixture.h"
#include "world/data/binary_io.h"
#include "world/model/action_codes.h"
#include "world/model/command_queue.h"
#include "world/model/game.h"

namespace {

constexpr int kGreen = 2;
constexpr std::uint16_t kSurrenderList = 0xFFFD;
constexpr std::uint16_t kAllianceResultList = 0xFFFE;

// The host's batch ending the minute: the dice cursor and the minute events, no orders.
std::vector<std::uint8_t> hostBatch(int minute, KRVCGame& world, const std::vector<KRVCQueuedCommand>& events) {
  const std::size_t entrySize = recordFileSize<KRVCQueuedCommand>();
  std::vector<std::uint8_t> batch(16 + events.size() * entrySize);
  const std::int32_t header[4] = {minute, world.getRandomPool().getPosition(0), world.getRandomPool().getPermutation(0),
                                  static_cast<std::int32_t>(events.size())};
  std::memcpy(batch.data(), header, sizeof header);
  for (std::size_t i = 0; i < events.size(); ++i) {
    const auto bytes = recordToBytes(events[i]);
    std::memcpy(batch.data() + 16 + i * entrySize, bytes.data(), bytes.size());
  }
  return batch;
}

KRVCQueuedCommand surrenderOf(int side) {
  KRVCQueuedCommand entry;
  entry.side = kSurrenderList;
  entry.troop = static_cast<std::uint16_t>(side);
  return entry;
}

std::int32_t minuteOf(const std::vector<std::uint8_t>& batch) {
  std::int32_t minute = -1;
  if (batch.size() >= 4) std::memcpy(&minute, batch.data(), sizeof minute);
  return minute;
}

// The entries of one list that a batch holds.
std::vector<KRVCQueuedCommand> entriesIn(const std::vector<std::uint8_t>& batch, std::uint16_t list) {
  const std::size_t entrySize = recordFileSize<KRVCQueuedCommand>();
  std::vector<KRVCQueuedCommand> entries;
  for (std::size_t at = 16; at + entrySize <= batch.size(); at += entrySize) {
    KRVCQueuedCommand entry;
    readRecord(entry, std::span<const std::uint8_t>(batch.data() + at, entrySize));
    if (entry.side == list) entries.push_back(entry);
  }
  return entries;
}

// The sides a batch takes out.
std::vector<int> surrendersIn(const std::vector<std::uint8_t>& batch) {
  std::vector<int> sides;
  for (const KRVCQueuedCommand& entry : entriesIn(batch, kSurrenderList)) sides.push_back(entry.troop);
  return sides;
}

// The session as one machine sees it: the test plays the others, and hears what the machine sends.
class Session : public KRVCLockstepExchange {
 public:
  explicit Session(bool host) : m_host(host) {}
  bool isHost() const override { return m_host; }
  int getLocalSide() const override { return 0; }
  bool isSideJoined(int side) const override { return side == 0; }
  void sendTickAck(int, int minute) override {
    note([&] { acked = minute; });
  }
  void sendHold(int) override {}
  void sendRelease(int) override {}
  void broadcastHold(int) override {}
  void broadcastRelease(int) override {}
  void sendTickBatch(const std::vector<std::uint8_t>& batch) override {
    note([&] { batches[minuteOf(batch)] = batch; });
    if (onBatch) onBatch(minuteOf(batch));
  }
  void sendTroopCommand(int, int, const KRVCTroopCommand&) override {}
  void broadcastSideGiveUp(int side) override {
    note([&] { notices.push_back(side); });
  }
  void sendSurrender(int side) override {
    note([&] { requests.push_back(side); });
  }
  void sendGameEnd(int, int) override {}
  void endSession() override {}
  bool waitFor(const std::function<bool()>& ready) { return waitUnderLock(mutex, ready); }

  std::function<void(int)> onBatch;  // on the tick thread, after the batch went out
  std::mutex mutex;
  int acked = -1;
  std::map<int, std::vector<std::uint8_t>> batches;
  std::vector<int> notices, requests;

 private:
  void note(const std::function<void()>& change) {
    std::lock_guard<std::mutex> guard(mutex);
    change();
  }
  bool m_host;
};

// The windows: each minute's redraw notes what the lockstep keeps equal; the windows' part of a
// surrender is noted.
class DigestUi : public KRVCEngineUi {
 public:
  explicit DigestUi(KRVCGame& world) : m_world(world) {}
  void requestMapRedraw(KRVCGameThread& thread) override {
    const int clock = m_world.getGameStatus().m_clock;
    if (atRedraw) atRedraw(clock);
    std::string state = std::to_string(m_world.getRandomPool().getPosition(0));
    for (int side = 0; side < KRVCGame::kCountries; ++side) {
      const KRVCCountry& c = m_world.getCountry(side);
      state += "|" + std::to_string(c.m_playState) + "," + std::to_string(c.m_alliance) + "," + std::to_string(c.m_control);
    }
    digests[clock] = state;
    thread.releaseTick();
  }
  void sideSurrendered(KRVCGameThread& thread, int side, bool localSideChanged) override {
    surrenders.push_back({m_world.getGameStatus().m_clock, side, localSideChanged});
    ++surrendersSeen;
    if (!windowsBusy) thread.finishSurrender(side);
  }
  void showEndReport() override { ++endReports; }
  struct Surrender {
    int clock, side;
    bool local;
  };
  std::function<void(int)> atRedraw;  // on the game thread, mid-minute
  std::map<int, std::string> digests;
  std::vector<Surrender> surrenders;
  // The windows have not yet done their part of a surrender when the game is ended.
  bool windowsBusy = false;
  std::atomic<int> surrendersSeen{0};
  std::atomic<int> endReports{0};

 private:
  KRVCGame& m_world;
};

class SurrenderMinute : public MapWorldTest {
 protected:
  void TearDown() override { endRun(); }

  // A machine of a network game on a fresh world: YELLOW plays too, alone, so that the game goes
  // on once GREEN is out.
  void makeMachine(bool host) {
    endRun();
    world.reset();
    world = std::make_unique<KRVCGame>(tables, settings);
    KRVCMapBuilder map = threeSides();
    map.side(3, "YELLOW", 2, 0b1000, 700);
    ASSERT_TRUE(load(map));
    world->setNetworkSession(true);
    session = std::make_unique<Session>(host);
    ui = std::make_unique<DigestUi>(*world);
    KRVCEnginePorts ports;
    ports.ui = ui.get();
    ports.ai = &ai;
    ports.network = session.get();
    ports.timer = &timer;
    thread = std::make_unique<KRVCGameThread>(*world, ports);
    hooks.attach(thread.get());
    world->setHooks(&hooks);
  }
  void startRun() {
    thread->start();
    world->startGame(false);
  }
  void endRun() {
    if (!thread) return;
    if (world->isRunning()) world->resetGame();
    world->setHooks(nullptr);
    thread.reset();
    world->setNetworkSession(false);
  }
  // The client acknowledged the minute (false after a long wait).
  bool acknowledged(int minute) {
    return session->waitFor([&] { return session->acked >= minute; });
  }
  // The host's batch ending the minute reaches the client.
  void sendBatch(int minute, const std::vector<KRVCQueuedCommand>& events = {}) {
    const auto batch = hostBatch(minute, *world, events);
    EXPECT_TRUE(thread->onCommandBatch(batch.data(), batch.size())) << minute;
  }

  // Plays a client through the host's batches for minutes 0 to 5; the host heard of GREEN's
  // surrender and told this client at the moment given (mid-minute at that minute's redraw, or
  // between that minute and the next); the batch ending minute 3 is the first the host sent after
  // it heard. Answers the client's digest of every minute.
  std::map<int, std::string> playClient(int noticeAt, bool midMinute) {
    makeMachine(false);
    if (midMinute) ui->atRedraw = [this, noticeAt](int clock) {
        if (clock == noticeAt) thread->onSurrenderNotice(kGreen);
      };
    startRun();
    for (int minute = 0; minute <= 5; ++minute) {
      if (!acknowledged(minute)) {
        ADD_FAILURE() << "no acknowledgement of minute " << minute;
        break;
      }
      if (!midMinute && minute == noticeAt) thread->onSurrenderNotice(kGreen);
      sendBatch(minute, minute == 3 ? std::vector{surrenderOf(kGreen)} : std::vector<KRVCQueuedCommand>{});
    }
    acknowledged(6);
    endRun();
    return ui->digests;
  }

  QuietAi ai;
  InstantTimer timer;
  KRVCEngineHooks hooks;
  std::unique_ptr<Session> session;
  std::unique_ptr<DigestUi> ui;
  std::unique_ptr<KRVCGameThread> thread;
};

TEST_F(SurrenderMinute, ClientsToldAtDifferentMomentsTakeTheSideOutAtTheSameMinute) {
  // One client hears while it still plays minute 2, the other once minute 3 has ended.
  const std::map<int, std::string> early = playClient(2, true);
  const std::vector<DigestUi::Surrender> earlyOut = ui->surrenders;
  const std::map<int, std::string> late = playClient(3, false);
  ASSERT_EQ(early.size(), 7u);
  EXPECT_EQ(late, early);
  // GREEN plays minute 3 and is out from minute 4 on: the batch that ends minute 3 carried it.
  EXPECT_NE(early.at(3), early.at(4));
  EXPECT_EQ(early.at(4), early.at(6));
  for (const auto& out : {earlyOut, ui->surrenders}) {
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].clock, 3);
    EXPECT_EQ(out[0].side, kGreen);
    EXPECT_FALSE(out[0].local);
  }
}

// The host hears of a surrender while it plays minute 3: it tells every machine at once, carries
// it in the batch that ends the minute and takes the side out then itself.
TEST_F(SurrenderMinute, TheHostCarriesASurrenderInItsNextBatchAndTakesTheSideOutThen) {
  makeMachine(true);
  session->onBatch = [this](int minute) {
    if (minute == 2) thread->onSurrenderRequest(kGreen, kGreen);
  };
  startRun();
  // The run starts paused; the player goes on.
  ASSERT_TRUE(session->waitFor([&] { return thread->isWaitingForLocalCountry(); }));
  thread->resumeClock();
  ASSERT_TRUE(session->waitFor([&] { return session->batches.count(6) != 0; }));
  endRun();
  EXPECT_EQ(session->notices, std::vector<int>{kGreen});
  for (const auto& [minute, batch] : session->batches)
    EXPECT_EQ(surrendersIn(batch), minute == 3 ? std::vector<int>{kGreen} : std::vector<int>{}) << minute;
  ASSERT_EQ(ui->surrenders.size(), 1u);
  EXPECT_EQ(ui->surrenders[0].clock, 3);
  EXPECT_NE(ui->digests.at(3), ui->digests.at(4));
}

// The host went before any batch carried what it had heard: a client that had its notice and
// becomes the host carries the surrender itself.
TEST_F(SurrenderMinute, AClientThatBecomesTheHostCarriesTheSurrenderItHeardOf) {
  makeMachine(false);
  startRun();
  ASSERT_TRUE(acknowledged(0));
  sendBatch(0);
  ASSERT_TRUE(acknowledged(1));
  thread->onSurrenderNotice(kGreen);
  thread->becomeHost();
  thread->resumeClock();
  ASSERT_TRUE(session->waitFor([&] { return session->batches.count(4) != 0; }));
  endRun();
  EXPECT_EQ(surrendersIn(session->batches.at(1)), std::vector<int>{kGreen});
  ASSERT_EQ(ui->surrenders.size(), 1u);
  EXPECT_EQ(ui->surrenders[0].clock, 1);
}

// A client's own surrender goes to the host and again to a new host, until a batch carries it; a
// batch that would take out a side that does not exist is refused whole.
TEST_F(SurrenderMinute, AClientAsksEachNewHostUntilABatchCarriesItsSurrender) {
  makeMachine(false);
  world->setRunning(true);
  thread->requestSurrender(0);
  thread->resendTickAck();
  EXPECT_EQ(session->requests, (std::vector<int>{0, 0}));
  const auto bad = hostBatch(0, *world, {surrenderOf(8)});
  EXPECT_FALSE(thread->onCommandBatch(bad.data(), bad.size()));
  thread->resendTickAck();
  EXPECT_EQ(session->requests.size(), 3u);
  sendBatch(0, {surrenderOf(0)});
  thread->resendTickAck();
  EXPECT_EQ(session->requests.size(), 3u);
  EXPECT_TRUE(session->notices.empty());
  world->setRunning(false);
}

// The player ends the game while the windows still handle a surrender the clock waits for: the run
// ends there, with no further minute and, when the surrender decided the game, no end report.
TEST_F(SurrenderMinute, AGameEndedWhileTheWindowsHandleASurrenderEndsAtOnce) {
  for (const bool decides : {false, true}) {
    SCOPED_TRACE(decides ? "the surrender decides the game" : "the game goes on");
    makeMachine(false);
    ui->windowsBusy = true;
    startRun();
    ASSERT_TRUE(acknowledged(0));
    std::vector<KRVCQueuedCommand> out{surrenderOf(kGreen)};
    if (decides) out.push_back(surrenderOf(3));
    sendBatch(0, out);
    ASSERT_TRUE(waitUnderLock(session->mutex, [&] { return ui->surrendersSeen.load() == static_cast<int>(out.size()); }));
    world->resetGame();
    EXPECT_EQ(ui->digests.count(1), 0u) << "a minute was played after the game ended";
    EXPECT_EQ(ui->endReports.load(), 0);
    endRun();
  }
}

using ClientBatch = SurrenderMinute;

// A resumed game's first batch brings the host's orders to a filling list that the saved game
// filled: they go behind the list's own, in the batch's order, without the host's snapshot of the
// troop; the minute events between them are no orders.
TEST_F(ClientBatch, TheHostsOrdersGoBehindTheSavedOnesWithoutTheirSnapshot) {
  makeMachine(false);
  KRVCCommandQueue& queue = world->getCommandQueue();
  KRVCTroopCommand savedOrder;
  savedOrder.code = KRVCActionMove;
  for (int i = 0; i < 150; ++i) queue.appendMinuteOrder(0, i % 2, savedOrder);
  std::vector<KRVCQueuedCommand> entries;
  for (int i = 0; i < 3; ++i) {
    KRVCQueuedCommand entry;
    entry.side = 1;
    entry.troop = static_cast<std::uint16_t>(i);
    entry.order.code = KRVCActionMove;
    entry.order.targetCol = static_cast<std::int16_t>(10 + i);
    entry.strength = 9;
    entry.col = 4;
    entry.row = 5;
    entry.fuel = 77;
    entry.status = 3;
    entries.push_back(entry);
  }
  entries.insert(entries.begin() + 1, surrenderOf(kGreen));
  sendBatch(0, entries);
  const int list = queue.fillingList();
  ASSERT_EQ(queue.getCount(list), 153);
  // Grown to the step that holds them all, as one order at a time would have grown it.
  EXPECT_EQ(queue.getCapacity(list), 200);
  for (int i = 0; i < 150; ++i) {
    const KRVCQueuedCommand kept = queue.getEntry(list, i);
    EXPECT_TRUE(kept.side == 0 && kept.troop == i % 2 && KRVCCommandQueue::sameOrder(kept.order, savedOrder)) << i;
  }
  for (int i = 0; i < 3; ++i) {
    const KRVCQueuedCommand taken = queue.getEntry(list, 150 + i);
    EXPECT_EQ(taken.side, 1) << i;
    EXPECT_EQ(taken.troop, i);
    EXPECT_EQ(taken.order.targetCol, 10 + i);
    // The host's snapshot of the troop stays out of the list.
    EXPECT_TRUE(taken.strength == 0 && taken.col == 0 && taken.row == 0 && taken.fuel == 0 && taken.status == 0) << i;
  }
}

using AllianceMinute = SurrenderMinute;

// The host proposes an alliance to a side a player of another machine plays, as the batch ending
// minute 1 goes out: no batch goes out while the answer is awaited, and the batch that ends the
// minute the answer came in carries it; the host applies it then, as every machine does.
TEST_F(AllianceMinute, TheHostsClockStandsUntilTheAnswerAndItsNextBatchCarriesIt) {
  makeMachine(true);
  world->getCountry(kGreen).m_control = KRVCCountry::Human;
  std::atomic<bool> asked{false};
  session->onBatch = [this, &asked](int minute) {
    if (minute != 1) return;
    world->requestAlliance(KRVCGame::Conclude, 0, kGreen);
    asked = true;
  };
  startRun();
  ASSERT_TRUE(session->waitFor([&] { return thread->isWaitingForLocalCountry(); }));
  thread->resumeClock();
  // Minute 2 played, the clock waits for the next tick; with minutes as fast as the machine plays
  // them, a tick that did not stand would have sent the next batch at once.
  ASSERT_TRUE(session->waitFor([&] { return asked && world->getGameStatus().m_clock == 2 && thread->isWaiting(); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  {
    std::lock_guard<std::mutex> guard(session->mutex);
    EXPECT_EQ(session->batches.count(2), 0u);
  }
  EXPECT_EQ(world->getGameStatus().m_clock, 2);
  world->answerAllianceRequest(KRVCGame::Conclude, 0, kGreen, true, kGreen);
  ASSERT_TRUE(session->waitFor([&] { return session->batches.count(4) != 0; }));
  const int allies = world->getCountry(0).m_alliance;
  endRun();
  for (const auto& [minute, batch] : session->batches) {
    const std::vector<KRVCQueuedCommand> results = entriesIn(batch, kAllianceResultList);
    if (minute != 2) {
      EXPECT_TRUE(results.empty()) << minute;
      continue;
    }
    ASSERT_EQ(results.size(), 1u);
    // The kind, the proposer, the side asked and whether it accepted.
    EXPECT_EQ(results[0].troop, KRVCGame::Conclude);
    EXPECT_EQ(results[0].strength, 0);
    EXPECT_EQ(results[0].col, kGreen);
    EXPECT_EQ(results[0].row, 1);
  }
  EXPECT_EQ(ui->digests.at(1), ui->digests.at(2));
  EXPECT_NE(ui->digests.at(2), ui->digests.at(3));
  EXPECT_EQ(allies & (1 << kGreen), 1 << kGreen);
}

}  // namespace
