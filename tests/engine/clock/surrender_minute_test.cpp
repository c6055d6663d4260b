// A side that gives up in a network game leaves the game at one minute on every machine: two
// clients of the same host, told of the surrender at different moments of their play, take the
// same worlds through every minute.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/clock/engine_hooks.h"
#include "engine/clock/engine_ports.h"
#include "engine/clock/game_thread.h"
#include "engine/clock/tick_thread.h"
#include "tests/world/files/map_world_fixture.h"
#include "world/model/game.h"
#include "world/model/record_io.h"

namespace {

constexpr int kGreen = 2;

// The host as the client sees it: the test plays it, and hears each acknowledgement.
class TestHost : public KRVCLockstepExchange {
 public:
  bool isHost() const override { return false; }
  int getLocalSide() const override { return 0; }
  bool isSideJoined(int side) const override { return side == 0; }
  void sendTickAck(int, int minute) override {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_acked = minute;
    m_changed.notify_all();
  }
  void sendHold(int) override {}
  void sendRelease(int) override {}
  void broadcastHold(int) override {}
  void broadcastRelease(int) override {}
  void sendTickBatch(const std::vector<std::uint8_t>&) override {}
  void sendTroopCommand(int, int, const KRVCTroopCommand&) override {}
  void broadcastSideGiveUp(int) override {}
  void sendGameEnd(int, int) override {}
  void endSession() override {}
  bool waitForAck(int minute) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return m_acked >= minute; });
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  int m_acked = -1;
};

// The windows: each minute's redraw notes what the lockstep keeps equal; a surrender is processed
// as the main window processes it.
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
  void sideSurrendered(int side) override {
    if (side != m_world.getLocalCountry()) m_world.surrenderCountry(side);
    m_world.getGameThread()->finishSurrender(side);
  }
  std::function<void(int)> atRedraw;  // on the game thread, mid-minute
  std::map<int, std::string> digests;

 private:
  KRVCGame& m_world;
};

class QuietAi : public KRVCThinkProcedures {
 public:
  bool think(KRVCGame&, int, const std::atomic<bool>&) override { return false; }
  void planProduction(KRVCGame&, int) override {}
};

class SurrenderMinute : public MapWorldTest {
 protected:
  // Plays a client through the host's batches for minutes 0 to 5; the host hears of GREEN's
  // surrender and tells this client at the moment given (noticeAt: mid-minute at that minute's
  // redraw, or between that minute and the next); the batch ending minute 3 is the first the host
  // sends after it heard. Answers the client's digest of every minute.
  std::map<int, std::string> playClient(int noticeAt, bool midMinute) {
    world.reset();
    world = std::make_unique<KRVCGame>(tables, settings);
    KRVCMapBuilder map = threeSides();
    // YELLOW plays too, alone: the game goes on once GREEN is out.
    map.side(3, "YELLOW", 2, 0b1000, 700);
    EXPECT_TRUE(load(map));
    world->setNetworkSession(true);
    TestHost host;
    DigestUi ui(*world);
    QuietAi ai;
    KRVCEnginePorts ports;
    ports.ui = &ui;
    ports.ai = &ai;
    ports.network = &host;
    KRVCEngineHooks hooks;
    auto thread = std::make_unique<KRVCGameThread>(*world, ports);
    hooks.attach(thread.get());
    world->setHooks(&hooks);
    if (midMinute) ui.atRedraw = [&](int clock) {
        if (clock == noticeAt) thread->onSurrenderNotice(kGreen);
      };
    thread->start();
    world->startGame(false);
    for (int minute = 0; minute <= 5; ++minute) {
      if (!host.waitForAck(minute)) {
        ADD_FAILURE() << "no acknowledgement of minute " << minute;
        break;
      }
      if (!midMinute && minute == noticeAt) thread->onSurrenderNotice(kGreen);
      std::vector<std::uint8_t> batch(16, 0);
      const std::int32_t header[4] = {minute, world->getRandomPool().getPosition(0), world->getRandomPool().getPermutation(0), 0};
      std::memcpy(batch.data(), header, sizeof header);
      EXPECT_TRUE(thread->onCommandBatch(batch.data(), batch.size()));
    }
    host.waitForAck(6);
    world->resetGame();
    world->setHooks(nullptr);
    thread.reset();
    world->setNetworkSession(false);
    return ui.digests;
  }
};

TEST_F(SurrenderMinute, ClientsToldAtDifferentMomentsTakeTheSideOutAtTheSameMinute) {
  // One client hears while it still plays minute 2, the other once minute 3 has ended.
  const std::map<int, std::string> early = playClient(2, true);
  const std::map<int, std::string> late = playClient(3, false);
  ASSERT_EQ(early.size(), 7u);
  for (const auto& [minute, digest] : late) EXPECT_EQ(early.at(minute), digest) << "minute " << minute;
}

}  // namespace
