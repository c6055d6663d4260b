// The map searches on a full-size map: a 128 x 128 world with 2,000 troops of three sides.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/world/bench_world.h"
#include "world/model/game.h"
#include "world/search/hex_scan.h"
#include "world/search/optimize_proc.h"

namespace {

// Every hex of the map, every troop marked with its zone of control.
void BM_FullFlood(benchmark::State& state) {
  benchWorld();
  KRVCOptimizeProc search(0, 64, 64, 2, 2);
  search.m_nStepLimit = 10000;
  search.m_bMarkAllTroops = 1;
  for (auto _ : state) {
    search.searchRange();
    benchmark::DoNotOptimize(search.getCost(127, 127));
  }
}
BENCHMARK(BM_FullFlood)->Unit(benchmark::kMicrosecond);

// One troop's move range, as order entry and the computer players ask for it.
void BM_TroopMoveRange(benchmark::State& state) {
  benchWorld();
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

// Collects every hex with a value and sorts them, as the collecting scans do.
class CountingScan : public KRVCHexScan {
 protected:
  void visit(int col, int row) override { addResult(col, row, (col * 7 + row) % 13, 0); }
  void end() override { sortByValue(); }
};

void BM_RingScanRadius10(benchmark::State& state) {
  benchWorld();
  for (auto _ : state) {
    CountingScan scan;
    scan.run(64, 64, 10);
    benchmark::DoNotOptimize(scan.getResults().data());
  }
}
BENCHMARK(BM_RingScanRadius10)->Unit(benchmark::kMicrosecond);

}  // namespace
