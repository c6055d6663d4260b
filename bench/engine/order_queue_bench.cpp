// Applying a full minute's orders at full scale: 16,000 queued orders, two for every troop of eight
// sides of 1,000, as a busy network game or a single-player game with the player's pending orders.
#include <benchmark/benchmark.h>

#include "bench/world/full_scale_world.h"
#include "world/model/action_codes.h"
#include "world/model/command_queue.h"
#include "world/model/troop_producer.h"

namespace {

constexpr int kRounds = 2;  // orders per troop in the minute

// The benchmark's orders make no troops.
class NoProduction : public KRVCTroopProducer {
 public:
  int produceTroop(int, int, int, int, bool, int) override { return -1; }
};

KRVCTroopCommand moveOrder(int side, int troop, int round, int variant, bool player) {
  KRVCTroopCommand order;
  order.code = KRVCActionMove;
  order.flags = player ? KRVCTroopCommand::Player : KRVCTroopCommand::Intercept;
  order.targetCol = static_cast<std::int16_t>((troop + round * 7 + variant) % FullScaleWorld::kSize);
  order.targetRow = static_cast<std::int16_t>((side * 16 + troop / 8) % FullScaleWorld::kSize);
  return order;
}

// Fills the list to be applied (and, in a single-player game, the player list with the local
// side's orders) with 16,000 orders; variant changes the targets so that every minute changes
// every troop.
void queueMinute(KRVCCommandQueue& queue, bool network, int variant) {
  for (int round = 0; round < kRounds; ++round) {
    for (int troop = 0; troop < FullScaleWorld::kTroopsPerSide; ++troop) {
      for (int side = 0; side < FullScaleWorld::kSides; ++side) {
        // In a network game one order in eight is a player's; alone, the local side's are.
        const bool player = network ? (troop + round + side) % 8 == 0 : side == 0;
        const KRVCTroopCommand order = moveOrder(side, troop, round, variant, player);
        if (player && !network) queue.appendPlayerOrder(side, troop, order);
        queue.appendMinuteOrder(side, troop, order);
      }
    }
  }
  queue.flipSelector();
}

void applyMinutes(benchmark::State& state, bool network) {
  KRVCGame& world = *fullScaleWorld().world;
  KRVCCommandQueue& queue = world.getCommandQueue();
  queue.clear();
  NoProduction producer;
  int variant = 0;
  for (auto _ : state) {
    state.PauseTiming();
    queueMinute(queue, network, ++variant % 2);
    state.ResumeTiming();
    queue.applyOrders(world, producer, network);
  }
  state.counters["orders"] = kRounds * FullScaleWorld::kSides * FullScaleWorld::kTroopsPerSide;
  queue.clear();
}

void BM_ApplyOrdersNetwork(benchmark::State& state) { applyMinutes(state, true); }
BENCHMARK(BM_ApplyOrdersNetwork)->Unit(benchmark::kMillisecond);

void BM_ApplyOrdersSinglePlayer(benchmark::State& state) { applyMinutes(state, false); }
BENCHMARK(BM_ApplyOrdersSinglePlayer)->Unit(benchmark::kMillisecond);

}  // namespace
