// A troop's decision search on the full-size world: the whole flood, and the cheaper flood that a try
// reading only near the troop takes (the attack-chance try reads some 11 to 13 rings), each run for
// troops all over the map in turn. The "whole" counter is the share of near runs that had to fall
// back to the whole flood.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "ai/think/decision_search.h"
#include "bench/ai/ai_bench_world.h"
#include "world/model/game.h"
#include "world/search/optimize_proc.h"

namespace {

constexpr int kSize = 128;
constexpr int kSides = 8;
constexpr int kTroops = 1000;

double fastest(const std::vector<double>& runs) { return *std::min_element(runs.begin(), runs.end()); }

// Argument: the rings the decision reads, 0 for the whole map.
void BM_DecisionSearch(benchmark::State& state) {
  AiBenchWorld bench(kSize, kSides, kTroops);
  const KRVCGame& world = *bench.world;
  const int rings = static_cast<int>(state.range(0));
  const int count = world.getTroopCount(0);
  std::unique_ptr<KRVCOptimizeProc> search;
  int troop = 0;
  std::int64_t runs = 0;
  std::int64_t whole = 0;
  for (auto _ : state) {
    search = rings == 0 ? runTroopSearch(world, 0, troop, false, std::move(search))
                        : runTroopSearchWithin(world, 0, troop, rings, std::move(search));
    ++runs;
    if (search->m_nStepLimit >= world.getTroop(0, troop).m_fuel) ++whole;
    troop = (troop + 37) % count;
  }
  state.counters["whole"] = runs > 0 ? static_cast<double>(whole) / static_cast<double>(runs) : 0.0;
}
BENCHMARK(BM_DecisionSearch)
    ->ArgName("rings")
    ->Arg(0)
    ->Arg(7)
    ->Arg(13)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", fastest);

}  // namespace
