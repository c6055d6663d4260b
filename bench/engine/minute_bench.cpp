// The game minute on the full-scale world (128 x 128, eight sides of 1,000 troops), without the
// computer players' thinking: the orders, the troop pass and the side maps, as the game clock runs
// them. Also a saved game of that world written and read.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/world/full_scale_world.h"
#include "engine/clock/engine_ports.h"
#include "engine/executor/troop_executor.h"
#include "platform/core/crt_random.h"
#include "world/model/action_codes.h"
#include "world/model/game.h"

namespace {

// The C library generator's seed the full-scale world was built with.
constexpr unsigned int kSeed = 1;

// The world-changing steps of one minute of the game clock, in its order.
class MinuteRunner {
 public:
  explicit MinuteRunner(KRVCGame& world) : m_world(world), m_services(world) {}

  void play() {
    m_world.getCommandQueue().flipSelector();
    m_world.getCommandQueue().applyOrders(m_world, m_services, false);
    m_services.clearJammingMarks(m_world);
    m_executor.runMinute(m_world);
    m_services.updateSideMaps(m_world);
    ++m_world.getGameStatus().m_clock;
  }

 private:
  KRVCGame& m_world;
  KRVCWorldMinuteServices m_services;
  KRVCWorldTroopExecutor m_executor;
};

// Of this process alone: a paired run of another build beside it must not write over the world read back.
std::string savePath() {
  return (std::filesystem::temp_directory_path() / ("krv_full_scale_bench_" + std::to_string(::getpid()) + ".sav")).string();
}

std::vector<std::uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A digest of where every troop stands and what it plans next, so that a faster minute can be
// checked to end in the same world as before.
std::uint32_t troopDigest(const KRVCGame& world) {
  std::uint32_t h = 2166136261u;
  auto mix = [&h](std::uint32_t v) { h = (h ^ v) * 16777619u; };
  for (int s = 0; s < FullScaleWorld::kSides; ++s) {
    for (int i = 0; i < world.getTroopCount(s); ++i) {
      const KRVCTroop& t = world.getTroop(s, i);
      mix(t.m_col | t.m_row << 8 | t.m_nextCol << 16 | static_cast<std::uint32_t>(t.m_nextRow) << 24);
      mix(t.m_countdown | static_cast<std::uint32_t>(t.m_workValue) << 16);
      mix(t.m_fuel | static_cast<std::uint32_t>(t.m_strength) << 16);
    }
  }
  return h;
}

// The world as saved, brought back between measured minutes so that every one is the same minute.
void restore(KRVCGame& world, const std::vector<std::uint8_t>& image, benchmark::State& state) {
  if (!world.loadGameFromMemory(image.data(), image.size(), false)) state.SkipWithError(world.getLastFileError().c_str());
  world.updateViewerMasks();
  world.updateVisibility();
  world.updateInterceptJamMaps();
}

std::vector<std::uint8_t> savedImage(KRVCGame& world) {
  const std::string path = savePath();
  std::vector<std::uint8_t> image;
  if (world.saveGame(path.c_str(), false, false)) image = readFile(path);
  std::remove(path.c_str());
  return image;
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
  platform::crtSrand(kSeed);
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
  world.getGameStatus().m_clock = 1;
  for (int s = 0; s < FullScaleWorld::kSides; ++s) {
    for (int i = 0; i < world.getTroopCount(s); ++i) {
      const KRVCTroop& t = world.getTroop(s, i);
      const int col = t.m_col + (t.m_col < 64 ? 12 : -12);
      const int row = t.m_row + (t.m_row < 64 ? 12 : -12);
      world.issueTroopCommand(s, i, col, row, KRVCActionMove, 0, 0, 0, true, nullptr);
    }
  }
  for (int minute = 0; minute < 3; ++minute) runner.play();
  const std::vector<std::uint8_t> image = savedImage(world);
  if (image.empty()) {
    state.SkipWithError(world.getLastFileError().c_str());
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    restore(world, image, state);
    platform::crtSrand(kSeed);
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
