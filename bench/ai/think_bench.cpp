// The computer players at full size: a 128 x 128 map with eight computer sides of 1,000 troops each.
// Each side's think pass, before any order is carried out (every troop decides from scratch) and
// after a few minutes of play (standing tasks hold), and the whole game minute with all eight thinking.
// In this world about a quarter of a minute's decisions run their movement search; on the program's
// own tables and measuring map nearly every one does (full_map_think_bench.cpp).
// The machines are shared and noisy: run with repetitions and read the "min" rows, e.g.
//   build-rel/bench/ai_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <string>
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

// The think pass of every side in turn, one after the other as the AI thread runs them, with the
// time of each side's pass as a counter (side0_ms ...): the sides differ, as their troops lie in other
// parts of the map and other windows. The benchmark's own time is that of all eight passes.
void thinkPassOfEachSide(benchmark::State& state, KRVCGame& world) {
  std::array<double, kSides> spent{};
  for (auto _ : state) {
    for (int side = 0; side < kSides; ++side) {
      const auto start = std::chrono::steady_clock::now();
      KRVCThinkProc proc(side, nullptr);
      benchmark::DoNotOptimize(proc.think());
      spent[static_cast<std::size_t>(side)] += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    state.PauseTiming();
    world.getCommandQueue().clear();
    state.ResumeTiming();
  }
  for (int side = 0; side < kSides; ++side)
    state.counters["side" + std::to_string(side) + "_ms"] =
        benchmark::Counter(spent[static_cast<std::size_t>(side)], benchmark::Counter::kAvgIterations);
}

void BM_ThinkPassFresh(benchmark::State& state) {
  AiBenchWorld bench(kSize, kSides, kTroops);
  bench.world->getGameStatus().m_clock = 1;
  thinkPassOfEachSide(state, *bench.world);
}
BENCHMARK(BM_ThinkPassFresh)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

void BM_ThinkPassInPlay(benchmark::State& state) {
  PlayedWorld played;
  for (int minute = 0; minute < kWarmUpMinutes; ++minute) played.match.playMinute();
  thinkPassOfEachSide(state, *played.bench.world);
}
BENCHMARK(BM_ThinkPassInPlay)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

void BM_GameMinuteEightSides(benchmark::State& state) {
  PlayedWorld played;
  for (int minute = 0; minute < kWarmUpMinutes; ++minute) played.match.playMinute();
  for (auto _ : state) benchmark::DoNotOptimize(played.match.playMinute());
}
BENCHMARK(BM_GameMinuteEightSides)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

// The thinking of that minute alone: eight think passes and the production planning due, with the
// passes' searches on as many worker threads as the argument says (0: all in the passes, one thread).
void BM_ThinkingOfEightSides(benchmark::State& state) {
  PlayedWorld played;
  for (int minute = 0; minute < kWarmUpMinutes; ++minute) played.match.playMinute();
  played.match.players().setSearchThreads(static_cast<int>(state.range(0)));
  auto thinkOneMinute = [&] {
    played.match.thinkAll();
    played.bench.world->getCommandQueue().clear();
    ++played.bench.world->getGameStatus().m_clock;
  };
  // A troop decides every tenth minute: the first ten minutes let the players learn which
  // decisions run their searches, as they have in a game under way.
  for (int minute = 0; minute < 10; ++minute) thinkOneMinute();
  for (auto _ : state) {
    played.match.thinkAll();
    state.PauseTiming();
    played.bench.world->getCommandQueue().clear();
    ++played.bench.world->getGameStatus().m_clock;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ThinkingOfEightSides)
    ->ArgName("threads")
    ->Arg(0)
    ->Arg(2)
    ->Arg(4)
    ->Arg(KRVCComputerPlayers::defaultSearchThreads())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", fastest);

}  // namespace
