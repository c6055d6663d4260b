// The map searches on the full-scale world (128 x 128, eight sides of 1,000 troops): the full
// movement flood beside a plain Dijkstra over the same terrain costs, one troop's move range and
// the ring scan. Judge the flood by its ratio to the Dijkstra of the same run.
#include <benchmark/benchmark.h>

#include <optional>
#include <vector>

#include "bench/world/full_scale_world.h"
#include "bench/world/plain_dijkstra.h"
#include "world/model/game.h"
#include "world/search/hex_scan.h"
#include "world/search/optimize_proc.h"

namespace {

constexpr int kGroundMoveType = 2;
constexpr int kGroundLayer = 2;

// Every hex of the map from the centre, every troop marked with its zone of control.
void BM_FullFlood(benchmark::State& state) {
  fullScaleWorld();
  KRVCOptimizeProc search(0, 64, 64, kGroundMoveType, kGroundLayer);
  search.m_nStepLimit = 10000;
  search.m_bMarkAllTroops = 1;
  for (auto _ : state) {
    search.searchRange();
    benchmark::DoNotOptimize(search.getCost(127, 127));
  }
}
BENCHMARK(BM_FullFlood)->Unit(benchmark::kMicrosecond);

// The yardstick: the same map and terrain costs, no troops, no rules.
void BM_PlainDijkstra(benchmark::State& state) {
  const KRVCGame& world = *fullScaleWorld().world;
  std::vector<std::uint8_t> costs;
  for (int row = 0; row < FullScaleWorld::kSize; ++row) {
    for (int col = 0; col < FullScaleWorld::kSize; ++col) {
      costs.push_back(static_cast<std::uint8_t>(world.getMoveCost(col, row, kGroundMoveType)));
    }
  }
  PlainDijkstra dijkstra(FullScaleWorld::kSize, FullScaleWorld::kSize, std::move(costs));
  for (auto _ : state) {
    dijkstra.run(64, 64);
    benchmark::DoNotOptimize(dijkstra.distance(127, 127));
  }
}
BENCHMARK(BM_PlainDijkstra)->Unit(benchmark::kMicrosecond);

// One troop's move range (12 steps), as order entry and the computer players ask for it.
void BM_TroopMoveRange(benchmark::State& state) {
  fullScaleWorld();
  KRVCOptimizeProc search(0, 0);
  search.m_nStepLimit = 12;
  search.m_bMarkAllTroops = 1;
  search.refreshWeapon();
  for (auto _ : state) {
    search.searchRange();
    benchmark::DoNotOptimize(search.getCost(5, 5));
  }
}
BENCHMARK(BM_TroopMoveRange)->Unit(benchmark::kMicrosecond);

// The troop pass's step planning: routes of the first side's troops to a hex 12 steps towards the
// centre, every troop marked, only the route wanted. Argument 1 keeps the compact copy of the
// troops' hexes as the troop pass does; 0 marks from the troop records.
void BM_TroopRoute(benchmark::State& state) {
  KRVCGame& world = *fullScaleWorld().world;
  std::optional<KRVCTroopPositionsKept> kept;
  if (state.range(0) == 1) kept.emplace(world);
  KRVCOptimizeProc search(0, 0);
  std::vector<KRVCPoint> route;
  int troop = 0;
  for (auto _ : state) {
    const KRVCTroop& t = world.getTroop(0, troop);
    search.setTroop(0, troop);
    search.m_bMarkAllTroops = 1;
    search.m_bMarkAdjacentTroops = 1;
    search.m_bTargetTroopBlocks = 0;
    search.m_nStepLimit = t.m_fuel;
    search.m_nTargetCol = t.m_col + (t.m_col < 64 ? 12 : -12);
    search.m_nTargetRow = t.m_row + (t.m_row < 64 ? 12 : -12);
    search.m_bTargetRouteOnly = 1;
    search.searchRange();
    benchmark::DoNotOptimize(search.tracePath(search.m_nTargetCol, search.m_nTargetRow, route));
    troop = (troop + 37) % FullScaleWorld::kTroopsPerSide;
  }
}
BENCHMARK(BM_TroopRoute)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Collects every hex with a value and sorts them, as the collecting scans do.
class CountingScan : public KRVCHexScan {
 protected:
  void visit(int col, int row) override { addResult(col, row, (col * 7 + row) % 13, 0); }
  void end() override { sortByValue(); }
};

void BM_RingScanRadius10(benchmark::State& state) {
  fullScaleWorld();
  for (auto _ : state) {
    CountingScan scan;
    scan.run(64, 64, 10);
    benchmark::DoNotOptimize(scan.getResults().data());
  }
}
BENCHMARK(BM_RingScanRadius10)->Unit(benchmark::kMicrosecond);

}  // namespace
