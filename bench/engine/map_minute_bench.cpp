// The game minute's work on the measuring maps (tools/measure: krv_make_full_map, eight sides of 999
// troops, and krv_make_medium_map, eight sides of 250, both 128 x 128 on the program's own data
// tables), as the game clock waits for it: the orders, the troop pass, the side maps and the
// computer players' thinking, for the first 30 minutes of a new game. Every side is a computer side
// here (the program's measuring run keeps the first side for its scripted player). Counters: the
// average minute (avg_ms) and the longest (max_ms); the goals are an average of 60 ms with no minute
// above 150 ms on the full map, and 30 ms on the medium map. The program's own figures, with the
// troop pass apart: tools/krv_measure_game_map <map> 30 --phases.
//   build-rel/bench/engine_map_minute_bench --benchmark_repetitions=3
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/clock/engine_ports.h"
#include "engine/combat/combat_values.h"
#include "platform/core/paths.h"
#include "tools/selfplay/headless_match.h"
#include "world/model/game.h"

namespace {

constexpr int kSides = 8;
constexpr int kMinutes = 30;
constexpr unsigned int kSeed = 1;

// The two maps, written on first use into a temporary folder that goes with the process.
class MeasuringMaps {
 public:
  MeasuringMaps() : m_folder(std::filesystem::temp_directory_path() / ("krv_map_minute_bench_" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(m_folder);
    m_full = write(KRV_MAKE_FULL_MAP, "full.krm");
    m_medium = write(KRV_MAKE_MEDIUM_MAP, "medium.krm");
    platform::setModuleFileNameForTesting(platform::storedPath(std::string(KRV_BIN_DIR) + "/engine_map_minute_bench"));
  }
  ~MeasuringMaps() {
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
  }
  const std::string& full() const { return m_full; }
  const std::string& medium() const { return m_medium; }

 private:
  std::string write(const char* maker, const char* name) {
    const std::string map = (m_folder / name).string();
    const std::string command = std::string(maker) + " " + KRV_BIN_DIR + " " + map;
    if (std::system(command.c_str()) != 0) throw std::runtime_error("a measuring map could not be written");
    return platform::storedPath(map);
  }
  std::filesystem::path m_folder;
  std::string m_full;
  std::string m_medium;
};

const MeasuringMaps& measuringMaps() {
  static const MeasuringMaps maps;
  return maps;
}

using Clock = std::chrono::steady_clock;
double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void playFirstMinutes(benchmark::State& state, const std::string& map) {
  double total = 0;
  double longest = 0;
  int minutes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    KRVCSettingsStore settings;
    auto world = std::make_unique<KRVCGame>(std::string(), settings);
    std::string error;
    if (!startComputerMatch(*world, map, kSides, kSeed, 30, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    KRVCHeadlessMatch match(*world);
    match.players().setSearchThreads(KRVCComputerPlayers::defaultSearchThreads());
    state.ResumeTiming();
    for (int minute = 0; minute < kMinutes; ++minute) {
      const Clock::time_point start = Clock::now();
      const bool goesOn = match.playMinute();
      const double spent = millisecondsSince(start);
      total += spent;
      longest = std::max(longest, spent);
      ++minutes;
      if (!goesOn) break;
    }
    state.PauseTiming();
    world.reset();
    state.ResumeTiming();
  }
  if (minutes == 0) return;
  state.counters["avg_ms"] = total / minutes;
  state.counters["max_ms"] = longest;
}

void BM_FirstMinutesFullMap(benchmark::State& state) { playFirstMinutes(state, measuringMaps().full()); }
BENCHMARK(BM_FirstMinutesFullMap)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FirstMinutesMediumMap(benchmark::State& state) { playFirstMinutes(state, measuringMaps().medium()); }
BENCHMARK(BM_FirstMinutesMediumMap)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
