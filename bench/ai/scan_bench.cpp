// The ring scans of the computer players' tries on the full-size world, apart from the movement
// search they read: each troop of every side's first think window looks for its side's infantry and
// naval transports over the whole map, as the escort and boarding tries do. Only the scans are timed;
// each troop's search is made with the clock paused.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "ai/think/think_proc.h"
#include "bench/ai/ai_bench_world.h"
#include "world/model/game.h"
#include "world/search/optimize_proc.h"
#include "world/search/visitors/troop_finder_scans.h"

namespace {

constexpr int kSize = 128;
constexpr int kSides = 8;
constexpr int kTroops = 1000;
constexpr int kTroopsPerSide = 10;  // every tenth troop of the first hundred

double fastest(const std::vector<double>& runs) { return *std::min_element(runs.begin(), runs.end()); }

void BM_OwnTroopScansOverTheMap(benchmark::State& state) {
  AiBenchWorld bench(kSize, kSides, kTroops);
  KRVCGame& world = *bench.world;
  std::int64_t found = 0;
  for (auto _ : state) {
    for (int side = 0; side < kSides; ++side) {
      for (int i = 0; i < kTroopsPerSide * 10; i += 10) {
        const KRVCTroop& t = world.getTroop(side, i);
        state.PauseTiming();
        auto search = std::make_unique<KRVCOptimizeProc>(side, i);
        search->m_nStepLimit = t.m_fuel;
        search->searchRange();
        state.ResumeTiming();
        const int radius = cutRadiusToMap(world.getMapSize(), t.m_col, t.m_row, t.m_fuel);
        KRVCUnitClassTroopScan infantry(side, i, radius, search.get(), KRVCClassInfantry);
        infantry.runAroundTroop();
        KRVCNavalTransportScan transports(side, i, radius, search.get());
        transports.runAroundTroop();
        found += static_cast<std::int64_t>(infantry.getResults().size() + transports.getResults().size());
      }
    }
  }
  benchmark::DoNotOptimize(found);
  state.counters["scans"] = 2.0 * kSides * kTroopsPerSide;
}
BENCHMARK(BM_OwnTroopScansOverTheMap)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

}  // namespace
