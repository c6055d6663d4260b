// The draw thread composes both sides' pictures once per frame number; at 30 frames per second a
// frame has 33.3 ms. These benchmarks measure one composition of both canvases over a whole fight
// with the generated data folder, narrow and with a wide window.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "battle/skirmex_loading.h"
#include "platform/core/paths.h"

namespace {

struct BenchScene {
  KRVCSkirmexScene scene;
  std::vector<std::uint16_t> pixels[2];
  std::vector<KRVCSkirmexUnitData> table;

  BenchScene(int attackerWeapon, int defenderWeapon) {
    const std::string folder = platform::storedPath(std::string(KRV_BIN_DIR) + "/sx/");
    std::string bytes;
    readSkirmexFile(folder + "unitdata.dat", 144000, bytes, true);
    table = parseSkirmexUnitTable(bytes);
    KRVCSkirmexParticipant p[2];
    const int weapons[2] = {attackerWeapon, defenderWeapon};
    for (int s = 0; s < 2; ++s) {
      p[s].country = s;
      p[s].weapon = weapons[s];
      p[s].slot = 0;
      p[s].background = 1;
      p[s].unitsBefore = 10;
      p[s].unitsAfter = 6;
      p[s].hits = 8;
      p[s].troopName = "troop";
      p[s].weaponName = "weapon";
    }
    std::mt19937 random(7);
    if (table.empty()) return;
    setUpSkirmexScene(p, table, [&] { return int(random() % 32768); }, scene.timeline);
    scene.resources.setDataFolder(folder);
    loadSceneGraphics(scene, table);
    for (int s = 0; s < 2; ++s) {
      const int width = scene.timeline.wide[s] ? kSkirmexPanoramaWidth : kSkirmexCanvasWidth;
      pixels[s].assign(std::size_t(width) * kSkirmexCanvasHeight, 0);
      scene.canvas[s].top = pixels[s].data();
      scene.canvas[s].rowStep = width;
      scene.canvas[s].width = width;
      scene.canvas[s].height = kSkirmexCanvasHeight;
    }
  }
};

void composeFight(benchmark::State& state, int attacker, int defender) {
  BenchScene bench(attacker, defender);
  if (bench.table.empty()) {
    state.SkipWithError("no generated unit table");
    return;
  }
  int frame = 0;
  for (auto _ : state) {
    const int segment = frame / kSkirmexSegmentFrames;
    for (int s = 0; s < 2; ++s) composeSideFrame(bench.scene, frame, s, segment);
    benchmark::DoNotOptimize(bench.pixels[0].data());
    frame = (frame + 1) % bench.scene.timeline.frameCount;
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["frames_per_second_possible"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Tanks against infantry: two narrow windows with ten figures each.
void BM_ComposeGroundFight(benchmark::State& state) { composeFight(state, 2, 0); }
// Tanks against a destroyer: the tanks' window is the 960-wide panorama.
void BM_ComposeWideFight(benchmark::State& state) { composeFight(state, 2, 23); }

}  // namespace

BENCHMARK(BM_ComposeGroundFight)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComposeWideFight)->Unit(benchmark::kMillisecond);
