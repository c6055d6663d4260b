// The troop pass's step planning on the full-scale world (128 x 128, eight sides of 1,000 troops)
// for marches across the map: at the start of a game the computer players send their troops to
// far targets, and every hex of such a march is planned with a route search over most of the map.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/world/full_scale_world.h"
#include "engine/executor/troop_executor.h"
#include "world/model/game.h"

namespace {

// The first side's troops in turn plan a step towards the hex mirrored across the map's middle
// column, as the troop pass does (every troop marked first, then the fallbacks). A fixed number of
// plans, so that the digest of the planned steps (749eccb2) can be compared between builds.
void BM_FarStepPlans(benchmark::State& state) {
  KRVCGame& world = *fullScaleWorld().world;
  const KRVCTroopPositionsKept kept(world);
  KRVCWorldTroopExecutor executor;
  executor.bind(world);
  std::uint32_t digest = 2166136261u;
  auto mix = [&digest](std::uint32_t v) { digest = (digest ^ v) * 16777619u; };
  int troop = 0;
  int plans = 0;
  for (auto _ : state) {
    const KRVCTroop& t = world.getTroop(0, troop);
    const int col = FullScaleWorld::kSize - 1 - t.m_col;
    const int row = t.m_row;
    world.getTroopPositions().endStep();
    const bool planned = executor.planStepTo(0, troop, col, row);
    mix(planned ? 1u : 0u);
    plans += planned ? 1 : 0;
    mix(t.m_nextCol | t.m_nextRow << 8 | static_cast<std::uint32_t>(t.m_workValue) << 16);
    troop = (troop + 37) % FullScaleWorld::kTroopsPerSide;
  }
  char label[32];
  std::snprintf(label, sizeof label, "digest %08x", digest);
  state.SetLabel(label);
  state.counters["planned"] = plans;
}
BENCHMARK(BM_FarStepPlans)->Iterations(120)->Unit(benchmark::kMillisecond);

}  // namespace
