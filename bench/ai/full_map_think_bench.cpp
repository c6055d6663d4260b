// The computer players as the game program runs them: the full measuring map (tools/measure
// krv_make_full_map: 128 x 128, eight sides of 999 ground troops, the program's own data tables),
// played a few minutes in so that troops stand where the first minutes' orders took them, then
// thought over minute after minute. The generated bench world has two weapons on synthetic tables
// and misses what the program's tables make the tries do; this one is the program's state.
// The map and the saved game are written once per run into a temporary folder.
//   build-rel/bench/ai_bench --benchmark_filter=FullMap --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/clock/engine_ports.h"
#include "engine/combat/combat_values.h"
#include "platform/core/paths.h"
#include "tools/selfplay/headless_match.h"
#include "world/model/game.h"

namespace {

constexpr int kSides = 8;
constexpr int kPlayedMinutes = 3;
// A troop decides every tenth minute: ten minutes of thinking let the players learn which decisions
// run their searches, as they have in a game under way.
constexpr int kLearningMinutes = 10;

double fastest(const std::vector<double>& runs) { return *std::min_element(runs.begin(), runs.end()); }

// The saved game of the full map a few minutes into play, made on first use in a temporary folder
// that goes with the process.
class PlayedGameFile {
 public:
  PlayedGameFile() : m_folder(std::filesystem::temp_directory_path() / ("krv_ai_bench_" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(m_folder);
    const std::string map = (m_folder / "full.map").string();
    const std::string command = std::string(KRV_MAKE_FULL_MAP) + " " + KRV_BIN_DIR + " " + map;
    if (std::system(command.c_str()) != 0) throw std::runtime_error("the full map could not be written");
    platform::setModuleFileNameForTesting(platform::storedPath(std::string(KRV_BIN_DIR) + "/ai_bench"));
    KRVCSettingsStore settings;
    KRVCGame world(std::string(), settings);
    std::string error;
    if (!startComputerMatch(world, platform::storedPath(map), kSides, 1, 30, error)) throw std::runtime_error(error);
    KRVCHeadlessMatch match(world);
    for (int minute = 0; minute < kPlayedMinutes; ++minute) match.playMinute();
    m_path = platform::storedPath((m_folder / "played.sav").string());
    if (!world.saveGame(m_path.c_str(), false, false)) throw std::runtime_error("the played game could not be saved");
  }
  ~PlayedGameFile() {
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
  }
  const std::string& path() const { return m_path; }

 private:
  std::filesystem::path m_folder;
  std::string m_path;
};

const std::string& playedGamePath() {
  static const PlayedGameFile file;
  return file.path();
}

// The played game loaded afresh, its computer players having thought the learning minutes.
struct PlayedFullMap {
  KRVCSettingsStore settings;
  std::unique_ptr<KRVCGame> world;
  std::unique_ptr<KRVCHeadlessMatch> match;

  explicit PlayedFullMap(int searchThreads) {
    const std::string& saved = playedGamePath();
    world = std::make_unique<KRVCGame>(std::string(), settings);
    installCombatRules(*world);
    if (!world->loadGame(saved.c_str(), false)) throw std::runtime_error(world->getLastFileError());
    world->startGame(true);
    world->setLocalCountry(-1);
    match = std::make_unique<KRVCHeadlessMatch>(*world);
    match->players().setSearchThreads(searchThreads);
    for (int minute = 0; minute < kLearningMinutes; ++minute) nextMinute();
  }
  void nextMinute() {
    match->thinkAll();
    endMinute();
  }
  // The orders are dropped, not carried out: every minute thinks over the same troops.
  void endMinute() {
    world->getCommandQueue().clear();
    ++world->getGameStatus().m_clock;
  }
};

// A minute's thinking as the think thread does it: the passes of the eight sides and the production
// planning due, with the searches on as many worker threads as the argument says.
void BM_ThinkingOfFullMap(benchmark::State& state) {
  PlayedFullMap played(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    played.match->thinkAll();
    state.PauseTiming();
    played.endMinute();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ThinkingOfFullMap)
    ->ArgName("threads")
    ->Arg(0)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", fastest);

// The same passes with each side's time as a counter (side0_ms ...), production left out.
void BM_ThinkPassFullMap(benchmark::State& state) {
  PlayedFullMap played(KRVCComputerPlayers::defaultSearchThreads());
  KRVCComputerPlayers& players = played.match->players();
  const std::atomic<bool> abort{false};
  std::array<double, kSides> spent{};
  for (auto _ : state) {
    {
      KRVCThinkPasses passes(players, *played.world, (1 << kSides) - 1, abort);
      for (int side = 0; side < kSides; ++side) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(players.think(*played.world, side, abort));
        spent[static_cast<std::size_t>(side)] +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      }
    }
    state.PauseTiming();
    played.endMinute();
    state.ResumeTiming();
  }
  for (int side = 0; side < kSides; ++side)
    state.counters["side" + std::to_string(side) + "_ms"] =
        benchmark::Counter(spent[static_cast<std::size_t>(side)], benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ThinkPassFullMap)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", fastest);

}  // namespace

