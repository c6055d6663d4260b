// The game minute on the full-scale world (128 x 128, eight sides of 1,000 troops), without the
// computer players' thinking: the orders, the troop pass and the side maps, as the game clock runs
// them. Also a saved game of that world written and read.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/engine/marching_minute.h"
#include "bench/world/full_scale_world.h"
#include "platform/core/crt_random.h"
#include "world/model/game.h"

namespace {

using marching_minute::MinuteRunner;
using marching_minute::savedImage;
using marching_minute::savePath;
using marching_minute::troopDigest;

// The world as saved, brought back between measured minutes so that every one is the same minute.
void restore(KRVCGame& world, const std::vector<std::uint8_t>& image, benchmark::State& state) {
  if (!marching_minute::restore(world, image)) state.SkipWithError(world.getLastFileError().c_str());
}

// The world as it was first built, with the C library generator seeded as it was then: the random
// numbers a minute draws come from both, so a benchmark that starts here measures, and digests, the
// same minutes whichever benchmarks ran before it in the process.
KRVCGame* freshWorld(benchmark::State& state) {
  KRVCGame& world = *fullScaleWorld().world;
  // Taken on the first call, before any benchmark has played a minute on the world.
  static const std::vector<std::uint8_t> built = savedImage(world);
  if (built.empty()) {
    state.SkipWithError("the built world could not be saved");
    return nullptr;
  }
  restore(world, built, state);
  platform::crtSrand(marching_minute::kSeed);
  return &world;
}

// Every troop stands: the minute's bookkeeping and the side maps alone.
void BM_GameMinuteIdle(benchmark::State& state) {
  KRVCGame* fresh = freshWorld(state);
  if (fresh == nullptr) return;
  KRVCGame& world = *fresh;
  MinuteRunner runner(world);
  world.getGameStatus().m_clock = 1;
  runner.play();
  for (auto _ : state) runner.play();
}
BENCHMARK(BM_GameMinuteIdle)->Unit(benchmark::kMillisecond);

// Every troop of every side is ordered 12 hexes towards the map's centre and is on its way: each
// minute troops plan their next step with the movement search. The marching world is saved once
// and restored before each measured minute.
void BM_GameMinuteMarching(benchmark::State& state) {
  // Every run (each repetition) marches from the world as it first came, not from where the last
  // run or another benchmark left it, so that repetitions measure the same minutes.
  KRVCGame* fresh = freshWorld(state);
  if (fresh == nullptr) return;
  KRVCGame& world = *fresh;
  MinuteRunner runner(world);
  marching_minute::startMarch(world, runner);
  const std::vector<std::uint8_t> image = savedImage(world);
  if (image.empty()) {
    state.SkipWithError(world.getLastFileError().c_str());
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    restore(world, image, state);
    platform::crtSrand(marching_minute::kSeed);
    state.ResumeTiming();
    runner.play();
  }
  char digest[32];
  std::snprintf(digest, sizeof digest, "digest %08x", troopDigest(world));
  state.SetLabel(digest);
}
BENCHMARK(BM_GameMinuteMarching)->Unit(benchmark::kMillisecond);

void BM_SavedGameWrite(benchmark::State& state) {
  KRVCGame* fresh = freshWorld(state);
  if (fresh == nullptr) return;
  KRVCGame& world = *fresh;
  const std::string path = savePath();
  for (auto _ : state) {
    if (!world.saveGame(path.c_str(), false, false)) state.SkipWithError(world.getLastFileError().c_str());
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
  std::remove(path.c_str());
}
BENCHMARK(BM_SavedGameWrite)->Unit(benchmark::kMillisecond);

void BM_SavedGameRead(benchmark::State& state) {
  KRVCGame* fresh = freshWorld(state);
  if (fresh == nullptr) return;
  KRVCGame& world = *fresh;
  const std::string path = savePath();
  if (!world.saveGame(path.c_str(), false, false)) {
    state.SkipWithError(world.getLastFileError().c_str());
    return;
  }
  for (auto _ : state) {
    if (!world.loadGame(path.c_str(), false)) state.SkipWithError(world.getLastFileError().c_str());
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_SavedGameRead)->Unit(benchmark::kMillisecond);

}  // namespace
