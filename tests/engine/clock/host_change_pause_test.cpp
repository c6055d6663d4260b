// A player's pause or resume that meets the moment the machine's part in the session changes: when
// the machine becomes the host, or when it tells a new host of its pause. Whatever the order, the
// host ends up holding the game exactly while the player has it paused.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/clock/engine_hooks.h"
#include "engine/clock/engine_ports.h"
#include "engine/clock/game_thread.h"
#include "engine/clock/tick_thread.h"
#include "tests/engine/clock/gated_ai.h"
#include "tests/engine/clock/quick_clock_parts.h"
#include "tests/world/files/map_world_fixture.h"
#include "world/model/game.h"
#include "world/model/record_io.h"

namespace {

constexpr int kOwnBits = 1;  // the local side, BLUE
constexpr int kAiBits = kOwnBits << 8;  // its computer players
constexpr int kRed = 1;
constexpr int kRedBits = 1 << kRed;

// The session seen from a client playing BLUE, the only member; what it tells the host is noted
// word by word, in the order the words leave. A step may be run while the roster is read (the
// machine is becoming the host) or while a hold is on its way out.
class Session : public KRVCLockstepExchange {
 public:
  bool isHost() const override { return false; }
  int getLocalSide() const override { return 0; }
  bool isSideJoined(int side) const override {
    runOnce(whileRosterIsRead);
    return side == 0;
  }
  void sendTickAck(int, int minute) override { note([&] { acked = minute; }); }
  void sendHold(int bits) override {
    runOnce(whileHoldGoesOut);
    note([&] {
      words.push_back("hold");
      if ((bits & kAiBits) != 0) aiWords.push_back("hold");
    });
  }
  void sendRelease(int bits) override {
    note([&] {
      words.push_back("release");
      if ((bits & kAiBits) != 0) aiWords.push_back("release");
    });
  }
  void broadcastHold(int bits) override { note([&] { heldAll.push_back(bits); }); }
  void broadcastRelease(int) override {}
  void sendTickBatch(const std::vector<std::uint8_t>& batch) override {
    std::int32_t minute = -1;
    if (batch.size() >= 4) std::memcpy(&minute, batch.data(), sizeof minute);
    note([&] { batchMinutes.insert(minute); });
  }
  void sendTroopCommand(int, int, const KRVCTroopCommand&) override {}
  void broadcastSideGiveUp(int) override {}
  void sendSurrender(int) override {}
  void sendGameEnd(int, int) override {}
  void endSession() override {}

  bool waitFor(const std::function<bool()>& ready) { return waitUnderLock(mutex, ready); }

  mutable std::function<void()> whileRosterIsRead, whileHoldGoesOut;
  std::mutex mutex;
  int acked = -1;
  std::vector<std::string> words;
  std::vector<std::string> aiWords;  // the holds and releases of the computer players' bits
  std::vector<int> heldAll;  // the holds told to every member
  std::set<int> batchMinutes;

 private:
  static void runOnce(std::function<void()>& step) {
    if (!step) return;
    const std::function<void()> taken = std::move(step);
    step = nullptr;
    taken();
  }
  void note(const std::function<void()>& change) {
    std::lock_guard<std::mutex> guard(mutex);
    change();
  }
};

class HostChangePause : public MapWorldTest {
 protected:
  void TearDown() override {
    ai.setOpen(true);
    endRun();
  }

  // A client of a network game, on a fresh world, whose first minute stands in the run's first
  // pause, acknowledged. RED is another machine's player when asked for; the clock's user
  // interface may be given.
  void startClient(bool redPlayed = false, KRVCEngineUi* clockUi = nullptr) {
    endRun();
    world.reset();
    world = std::make_unique<KRVCGame>(tables, settings);
    KRVCMapBuilder map = threeSides();
    ASSERT_TRUE(load(map));
    if (redPlayed) world->getCountry(kRed).m_control = KRVCCountry::Human;
    world->setNetworkSession(true);
    session = std::make_unique<Session>();
    KRVCEnginePorts ports;
    ports.ai = &ai;
    ports.network = session.get();
    ports.timer = &timer;
    ports.ui = clockUi;
    thread = std::make_unique<KRVCGameThread>(*world, ports);
    hooks.attach(thread.get());
    world->setHooks(&hooks);
    thread->start();
    world->startGame(false);
    ASSERT_TRUE(session->waitFor([&] { return session->acked == 0; }));
    ASSERT_TRUE(world->isUserPaused());
  }
  void endRun() {
    if (player.joinable()) player.join();
    if (!thread) return;
    if (world->isRunning()) world->resetGame();
    world->setHooks(nullptr);
    thread.reset();
    world->setNetworkSession(false);
  }
  // The player's step on a thread of its own, as the windows give it, with a second to end: a
  // step that must wait for the change under way ends after it.
  std::function<void()> meanwhile(std::function<void()> step) {
    return [this, step] {
      auto done = std::make_shared<std::atomic<bool>>(false);
      player = std::thread([step, done] {
        step();
        *done = true;
      });
      for (int i = 0; i < 100 && !*done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
  }

  GatedAi ai;
  InstantTimer timer;
  KRVCEngineHooks hooks;
  std::unique_ptr<Session> session;
  std::unique_ptr<KRVCGameThread> thread;
  std::thread player;
};

TEST_F(HostChangePause, APauseOrResumeWhileTheMachineBecomesTheHostHoldsTheGameAsThePlayerLeftIt) {
  struct Case {
    const char* name;
    bool pausedBefore;
    bool resumeMeanwhile;
  };
  for (const Case& c : {Case{"resumed as it became the host", true, true}, Case{"paused as it became the host", false, false}}) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(startClient());
    if (!c.pausedBefore) thread->resumeClock();
    KRVCGameThread& game = *thread;
    session->whileRosterIsRead =
        meanwhile(c.resumeMeanwhile ? std::function<void()>([&game] { game.resumeClock(); })
                                    : std::function<void()>([&game] { game.pauseClock(true); }));
    thread->becomeHost();
    player.join();
    EXPECT_EQ(world->isUserPaused(), !c.resumeMeanwhile);
    EXPECT_EQ((thread->tickThread().getHoldBits() & kOwnBits) != 0, world->isUserPaused())
        << "holds " << std::hex << thread->tickThread().getHoldBits();
    // Once the player goes on, the new host ends the minute.
    if (world->isUserPaused()) thread->resumeClock();
    EXPECT_TRUE(session->waitFor([&] { return session->batchMinutes.count(0) != 0; }))
        << "holds " << std::hex << thread->tickThread().getHoldBits();
  }
}

// The session named a new host and this client tells it again of its pause, as the player resumes:
// the new host hears the resume last, or it would hold the game for ever.
TEST_F(HostChangePause, AResumeWhileAClientTellsTheNewHostOfItsPauseReachesTheHostAfterIt) {
  ASSERT_NO_FATAL_FAILURE(startClient());
  KRVCGameThread& game = *thread;
  session->whileHoldGoesOut = meanwhile([&game] { game.resumeClock(); });
  thread->resendTickAck();
  player.join();
  EXPECT_FALSE(world->isUserPaused());
  std::lock_guard<std::mutex> guard(session->mutex);
  ASSERT_FALSE(session->words.empty());
  EXPECT_EQ(session->words.back(), "release") << session->words.size() << " words";
}

// The computer players' pass of the minute holds the game as the player's pause does: a machine that
// becomes the host during the pass holds its own clock until the pass ends, and a client tells the
// new host of the pass it still runs. Either way the hold ends with the pass.
TEST_F(HostChangePause, TheComputerPlayersPassUnderWayHoldsTheNewHostUntilItEnds) {
  for (const bool becomesHost : {true, false}) {
    SCOPED_TRACE(becomesHost ? "this machine becomes the host" : "it tells the new host");
    ai.setOpen(false);
    ASSERT_NO_FATAL_FAILURE(startClient());
    ASSERT_TRUE(ai.waitThinking());
    thread->resumeClock();
    {
      std::lock_guard<std::mutex> guard(session->mutex);
      session->aiWords.clear();
    }
    if (becomesHost) {
      thread->becomeHost();
      EXPECT_EQ(thread->tickThread().getHoldBits(), kAiBits);
    } else {
      thread->resendTickAck();
      std::lock_guard<std::mutex> guard(session->mutex);
      EXPECT_EQ(session->aiWords, std::vector<std::string>{"hold"});
    }
    ai.setOpen(true);
    if (becomesHost) {
      // The minute ends once the pass has.
      EXPECT_TRUE(session->waitFor([&] { return session->batchMinutes.count(0) != 0; }))
          << "holds " << std::hex << thread->tickThread().getHoldBits();
    } else {
      EXPECT_TRUE(session->waitFor([&] { return session->aiWords.size() == 2; }));
      std::lock_guard<std::mutex> guard(session->mutex);
      EXPECT_EQ(session->aiWords, (std::vector<std::string>{"hold", "release"}));
    }
  }
}

// RED's player goes on before this machine's clock has started its run: the release, heard as the
// map readies the run, is not undone by the run's start, and RED is not shown holding the game.
TEST_F(HostChangePause, ARedPlayersReleaseHeardBeforeTheRunStartsStaysHeard) {
  // The notice comes as the map readies the run, on the clock's thread, after the world's start.
  struct ReleaseAsTheMapReadies : KRVCEngineUi {
    explicit ReleaseAsTheMapReadies(std::unique_ptr<KRVCGameThread>& clock) : clock(clock) {}
    void prepareGameStart() override { clock->onReleaseNotice(kRedBits); }
    std::unique_ptr<KRVCGameThread>& clock;
  } clockUi(thread);
  ASSERT_NO_FATAL_FAILURE(startClient(true, &clockUi));
  EXPECT_EQ(world->getNetHoldMask() & kRedBits, 0) << std::hex << world->getNetHoldMask();
  EXPECT_EQ(world->getNetHoldMask() & kOwnBits, kOwnBits) << "the own first pause is still shown";
  endRun();
}

// The former host's notice showed RED holding; RED's release went to that host, which went before
// telling anyone. Told of the new host (or becoming it), the machine shows only its own pause, and
// as the new host tells the members of it; once the player resumes, nothing is shown holding.
TEST_F(HostChangePause, AFormerHostsNoticeOfAPauseGivesWayAtTheHostChangeAndTheResumeClearsTheRest) {
  for (const bool becomesHost : {true, false}) {
    SCOPED_TRACE(becomesHost ? "this machine becomes the host" : "it tells the new host");
    ASSERT_NO_FATAL_FAILURE(startClient(true));
    thread->onHoldNotice(kRedBits);
    ASSERT_EQ(world->getNetHoldMask() & kRedBits, kRedBits);
    if (becomesHost) thread->becomeHost();
    else thread->resendTickAck();
    EXPECT_EQ(world->getNetHoldMask(), kOwnBits) << std::hex << world->getNetHoldMask();
    if (becomesHost) {
      std::lock_guard<std::mutex> guard(session->mutex);
      EXPECT_EQ(session->heldAll, std::vector<int>{kOwnBits});
    }
    thread->resumeClock();
    EXPECT_EQ(world->getNetHoldMask(), 0) << std::hex << world->getNetHoldMask();
  }
}

// The host's batch carries the game's speed, a client's own setting aside. The client's clock and
// speed menu (the world's game speed) follow it, and as the new host the machine keeps the pace
// the game had: the host ran at speed 10 (1 s a minute), the client's own setting was 1 (0.1 s).
TEST_F(HostChangePause, TheHostsSpeedIsTheGamesOnEveryMachineAndANewHostKeepsIt) {
  ASSERT_NO_FATAL_FAILURE(startClient());
  world->setGameSpeed(0);  // the player's own choice on this machine
  // The host's batch that ends minute 0, carrying speed index 9 and no orders.
  KRVCQueuedCommand speed;
  speed.side = 0xFFFC;
  speed.troop = 9;
  const auto entry = recordToBytes(speed);
  std::vector<std::uint8_t> batch(16);
  const std::int32_t header[] = {0, world->getRandomPool().getPosition(0), world->getRandomPool().getPermutation(0), 1};
  std::memcpy(batch.data(), header, sizeof header);
  batch.insert(batch.end(), entry.begin(), entry.end());
  thread->resumeClock();
  ASSERT_TRUE(thread->onCommandBatch(batch.data(), batch.size()));
  ASSERT_TRUE(session->waitFor([&] { return session->acked >= 1; }));
  EXPECT_EQ(world->environment().GameSpeed, 9);
  EXPECT_EQ(thread->tickThread().getPeriod(), 1000);
  // A speed outside the menu's ten is refused with the batch.
  KRVCQueuedCommand tooFast = speed;
  tooFast.troop = 10;
  const auto bad = recordToBytes(tooFast);
  std::vector<std::uint8_t> refused(batch.begin(), batch.begin() + 16);
  refused[0] = 1;
  refused.insert(refused.end(), bad.begin(), bad.end());
  EXPECT_FALSE(thread->onCommandBatch(refused.data(), refused.size()));
  // The host goes: this machine goes on at the game's pace.
  thread->becomeHost();
  EXPECT_TRUE(session->waitFor([&] { return session->batchMinutes.count(1) != 0; }));
  EXPECT_EQ(world->environment().GameSpeed, 9);
  EXPECT_EQ(thread->tickThread().getPeriod(), 1000);
}

}  // namespace
