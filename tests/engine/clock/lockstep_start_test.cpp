// The start of a network game's run: the clock, the computer players and the network may act on
// the run before the tick thread has begun it, as they do on a busy machine.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/clock/engine_ports.h"
#include "engine/clock/game_thread.h"
#include "engine/clock/tick_thread.h"
#include "tests/world/files/map_world_fixture.h"
#include "world/model/game.h"

namespace {

// A session seen from one machine: host or client, with every side of the map joined.
class OneMachine : public KRVCLockstepExchange {
 public:
  explicit OneMachine(bool host) : m_host(host) {}
  bool isHost() const override { return m_host; }
  int getLocalSide() const override { return 0; }
  bool isSideJoined(int side) const override { return side < 3; }
  void sendTickAck(int, int) override {}
  void sendHold(int) override {}
  void sendRelease(int) override {}
  void broadcastHold(int) override {}
  void broadcastRelease(int) override {}
  void sendTickBatch(const std::vector<std::uint8_t>&) override { ++batches; }
  void sendTroopCommand(int, int, const KRVCTroopCommand&) override {}
  void broadcastSideGiveUp(int) override {}
  void sendSurrender(int) override {}
  void sendGameEnd(int, int) override {}
  void endSession() override {}
  int batches = 0;

 private:
  bool m_host;
};

class LockstepStart : public MapWorldTest {
 protected:
  void SetUp() override {
    KRVCMapBuilder map = threeSides();
    ASSERT_TRUE(load(map));
    world->setNetworkSession(true);
    world->setRunning(true);
  }
  void TearDown() override {
    world->setRunning(false);
    world->setNetworkSession(false);
  }
  // Whether the tick thread starts the next minute (it flips the order lists) within a while.
  bool nextMinuteStarts(std::int16_t selectorBefore) {
    for (int i = 0; i < 500; ++i) {
      if (world->getCommandQueue().getSelector() != selectorBefore) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
};

TEST_F(LockstepStart, AClientsFirstAcknowledgementAndTheHostsBatchMayComeBeforeTheTickThreadBeginsTheRun) {
  OneMachine session(false);
  KRVCEnginePorts ports;
  ports.network = &session;
  KRVCGameThread clock(*world, ports);
  KRVCTickThread& tick = clock.tickThread();
  tick.wake();
  // The client's clock ends its first minute, and the host's batch for it arrives, all before the
  // tick thread looks.
  tick.clientAcknowledged();
  ASSERT_EQ(tick.claimBatch(world->getGameStatus().m_clock), KRVCTickThread::BatchFit::Apply);
  tick.batchApplied();
  const std::int16_t selector = world->getCommandQueue().getSelector();
  ASSERT_TRUE(tick.start());
  EXPECT_TRUE(nextMinuteStarts(selector)) << "holds " << std::hex << tick.getHoldBits();
  tick.stop();
}

TEST_F(LockstepStart, TheFirstReleasesOnTheHostMayComeBeforeTheTickThreadBeginsTheRun) {
  OneMachine session(true);
  KRVCEnginePorts ports;
  ports.network = &session;
  KRVCGameThread clock(*world, ports);
  KRVCTickThread& tick = clock.tickThread();
  tick.wake();
  // Every player leaves the first pause, every computer player ends its first pass and every side
  // acknowledges the first minute, before the tick thread looks.
  tick.release(0xFFFF);
  tick.acknowledge(tick.getExpected());
  const std::int16_t selector = world->getCommandQueue().getSelector();
  ASSERT_TRUE(tick.start());
  EXPECT_TRUE(nextMinuteStarts(selector)) << "holds " << std::hex << tick.getHoldBits();
  // The batch goes out just after the flip: it is counted once the tick thread has left its loop.
  tick.stop();
  tick.waitIdle();
  EXPECT_EQ(session.batches, 1);
}

}  // namespace
