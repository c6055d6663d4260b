// The game clock's per-minute rebuild of the side maps on the full-scale world (eight sides of
// 1,000 troops): the detection map with and without layered detection, and the interception and
// jamming maps.
#include <benchmark/benchmark.h>

#include "bench/world/full_scale_world.h"
#include "world/data/rule_set.h"
#include "world/model/game.h"

namespace {

void runDetectionUpdate(benchmark::State& state, bool layered) {
  KRVCGame& world = *fullScaleWorld().world;
  world.setRuleValue(KRVCRuleSearchByLayer, layered ? 1 : 0);
  for (auto _ : state) {
    world.updateVisibility();
    benchmark::DoNotOptimize(world.isTroopVisibleTo(0, 2, 0));
  }
  world.setRuleValue(KRVCRuleSearchByLayer, 1);
  world.updateVisibility();
}

void BM_DetectionUpdate(benchmark::State& state) { runDetectionUpdate(state, false); }
BENCHMARK(BM_DetectionUpdate)->Unit(benchmark::kMicrosecond);

void BM_DetectionUpdateLayered(benchmark::State& state) { runDetectionUpdate(state, true); }
BENCHMARK(BM_DetectionUpdateLayered)->Unit(benchmark::kMicrosecond);

// Fighters and tanks intercepting (five troops in eight), jammers marking their range.
void BM_InterceptJamUpdate(benchmark::State& state) {
  KRVCGame& world = *fullScaleWorld().world;
  for (auto _ : state) {
    world.updateInterceptJamMaps();
    benchmark::DoNotOptimize(world.isHexWatched(0, 64, 64, 2));
  }
}
BENCHMARK(BM_InterceptJamUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace
