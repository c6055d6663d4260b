// The computer players at full size: a 128 x 128 map with eight computer sides of 1,000 troops each.
// One side's think pass, before any order is carried out (every troop decides from scratch) and after
// a few minutes of play (standing tasks hold), and the whole game minute with all eight thinking.
// The machines are shared and noisy: run with repetitions and read the "min" rows, e.g.
//   build-rel/bench/ai_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "ai/think/think_proc.h"
#include "bench/ai/ai_bench_world.h"
#include "tools/selfplay/headless_match.h"
#include "world/model/game.h"

namespace {

constexpr int kSize = 128;
constexpr int kSides = 8;
constexpr int kTroops = 1000;
constexpr int kWarmUpMinutes = 3;

double fastest(const std::vector<double>& runs) { return *std::min_element(runs.begin(), runs.end()); }

// A world played in for a few minutes, so that troops hold orders and standing tasks.
struct PlayedWorld {
  AiBenchWorld bench{kSize, kSides, kTroops};
  KRVCHeadlessMatch match{*bench.world};
};

// Each side's pass, as sides differ: their troops lie in other parts of the map and other windows.
// The worlds are built once and shared by the sides' runs: a pass changes only its own side's tasks.
void thinkPasses(benchmark::State& state, KRVCGame& world) {
  const int side = static_cast<int>(state.range(0));
  for (auto _ : state) {
    KRVCThinkProc proc(side, nullptr);
    benchmark::DoNotOptimize(proc.think());
    state.PauseTiming();
    world.getCommandQueue().clear();
    state.ResumeTiming();
  }
}

void BM_ThinkPassFresh(benchmark::State& state) {
  static AiBenchWorld* bench = [] {
    auto* fresh = new AiBenchWorld(kSize, kSides, kTroops);
    fresh->world->getGameStatus().m_clock = 1;
    return fresh;
  }();
  thinkPasses(state, *bench->world);
}
BENCHMARK(BM_ThinkPassFresh)->DenseRange(0, kSides - 1)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

void BM_ThinkPassInPlay(benchmark::State& state) {
  static PlayedWorld* played = [] {
    auto* world = new PlayedWorld;
    for (int minute = 0; minute < kWarmUpMinutes; ++minute) world->match.playMinute();
    return world;
  }();
  thinkPasses(state, *played->bench.world);
}
BENCHMARK(BM_ThinkPassInPlay)->DenseRange(0, kSides - 1)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

void BM_GameMinuteEightSides(benchmark::State& state) {
  PlayedWorld played;
  for (int minute = 0; minute < kWarmUpMinutes; ++minute) played.match.playMinute();
  for (auto _ : state) benchmark::DoNotOptimize(played.match.playMinute());
}
BENCHMARK(BM_GameMinuteEightSides)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

// The thinking of that minute alone: eight think passes and the production planning due.
void BM_ThinkingOfEightSides(benchmark::State& state) {
  PlayedWorld played;
  for (int minute = 0; minute < kWarmUpMinutes; ++minute) played.match.playMinute();
  for (auto _ : state) {
    played.match.thinkAll();
    state.PauseTiming();
    played.bench.world->getCommandQueue().clear();
    ++played.bench.world->getGameStatus().m_clock;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ThinkingOfEightSides)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

}  // namespace
