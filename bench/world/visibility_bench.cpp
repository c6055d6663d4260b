// The game clock's per-minute rebuild of the detection map on the full-size world, with and
// without layered detection, and of the interception and jamming maps.
#include <benchmark/benchmark.h>

#include "bench/world/bench_world.h"
#include "engine/combat/combat_values.h"
#include "world/model/game.h"

namespace {

void runDetectionUpdate(benchmark::State& state, bool layered) {
  KRVCGame& world = *benchWorld().world;
  world.setRuleValue(KRVCRuleSearch, 1);
  world.setRuleValue(KRVCRuleSearchByLayer, layered ? 1 : 0);
  for (auto _ : state) {
    world.updateVisibility();
    benchmark::DoNotOptimize(world.isTroopVisibleTo(0, 1, 0));
  }
  world.setRuleValue(KRVCRuleSearch, 0);
  world.setRuleValue(KRVCRuleSearchByLayer, 0);
  world.updateVisibility();
}

void BM_DetectionUpdate(benchmark::State& state) { runDetectionUpdate(state, false); }
BENCHMARK(BM_DetectionUpdate)->Unit(benchmark::kMillisecond);

void BM_DetectionUpdateLayered(benchmark::State& state) { runDetectionUpdate(state, true); }
BENCHMARK(BM_DetectionUpdateLayered)->Unit(benchmark::kMillisecond);

// Every troop intercepting on every layer (interception rule on).
void BM_InterceptJamUpdate(benchmark::State& state) {
  KRVCGame& world = *benchWorld().world;
  installCombatRules(world);
  world.setRuleValue(KRVCRuleInterception, 1);
  world.updateViewerMasks();
  for (int c = 0; c < 3; ++c) {
    for (int i = 0; i < world.getTroopCount(c); ++i) world.getTroop(c, i).m_command.flags |= KRVCTroopCommand::Intercept;
  }
  for (auto _ : state) {
    world.updateInterceptJamMaps();
    benchmark::DoNotOptimize(world.isHexWatched(0, 64, 64, 2));
  }
  world.setRuleValue(KRVCRuleInterception, 0);
}
BENCHMARK(BM_InterceptJamUpdate)->Unit(benchmark::kMillisecond);

}  // namespace
