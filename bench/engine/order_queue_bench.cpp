// Applying a full minute's orders at full scale: 16,000 queued orders, two for every troop of eight
// sides of 1,000, as a busy network game or a single-player game with the player's pending orders;
// and a client taking the large first batch of a resumed network game.
#include <benchmark/benchmark.h>

#include <vector>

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

// A client's first batch after a network game was resumed: the saved game left 12,000 orders in the
// filling list, and the host's batch brings the same 12,000 again; taken one order at a time (as a
// host gathers its players' orders) or as the batch.
constexpr int kSavedOrders = 12000;

void takeResumedBatch(benchmark::State& state, bool asBatch) {
  KRVCCommandQueue queue;
  std::vector<KRVCQueuedCommand> batch;
  for (int i = 0; i < kSavedOrders; ++i) {
    KRVCQueuedCommand entry;
    entry.side = static_cast<std::uint16_t>(i % FullScaleWorld::kSides);
    entry.troop = static_cast<std::uint16_t>(i / FullScaleWorld::kSides % FullScaleWorld::kTroopsPerSide);
    entry.order = moveOrder(entry.side, entry.troop, 0, 0, true);
    batch.push_back(entry);
  }
  for (auto _ : state) {
    state.PauseTiming();
    queue.clear();
    for (const KRVCQueuedCommand& e : batch) queue.appendMinuteOrder(e.side, e.troop, e.order);
    state.ResumeTiming();
    if (asBatch) {
      queue.appendMinuteOrders(batch);
    } else {
      for (const KRVCQueuedCommand& e : batch) queue.appendMinuteOrder(e.side, e.troop, e.order);
    }
  }
  state.counters["orders"] = kSavedOrders;
}

void BM_TakeResumedBatchOrderByOrder(benchmark::State& state) { takeResumedBatch(state, false); }
BENCHMARK(BM_TakeResumedBatchOrderByOrder)->Unit(benchmark::kMillisecond);

void BM_TakeResumedBatch(benchmark::State& state) { takeResumedBatch(state, true); }
BENCHMARK(BM_TakeResumedBatch)->Unit(benchmark::kMillisecond);

}  // namespace
