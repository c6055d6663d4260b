// The computer players on a full-size map: one think pass of a side with 1,000 troops, and a whole
// game minute (clock pass and thinking) with eight computer sides.
#include <benchmark/benchmark.h>

#include <memory>

#include "ai/think/think_proc.h"
#include "bench/world/bench_world.h"
#include "engine/combat/combat_values.h"
#include "platform/core/crt_random.h"
#include "tools/selfplay/headless_match.h"
#include "world/data/rule_set.h"
#include "world/model/game.h"

namespace {

constexpr int kSize = 128;

struct AiBenchWorld {
  BenchTables tables;
  NoSettings settings;
  std::unique_ptr<KRVCGame> world;

  // troopsPerSide[s] troops of side s spread over the map, a headquarters per side along the edge
  // and neutral towns on a grid between them.
  AiBenchWorld(int sides, int troopsPerSide) {
    world = std::make_unique<KRVCGame>(tables, settings);
    world->setMapSize(kSize, kSize);
    world->setRuleValue(KRVCGame::kRuleZoc, 1);
    installCombatRules(*world);
    for (int r = 0; r < kSize; ++r)
      for (int c = 0; c < kSize; ++c) world->getCell(c, r).m_land = ((c / 7 + r / 5) % 4 == 0) ? 1 : 0;
    for (int s = 0; s < sides; ++s) {
      KRVCCountry& country = world->getCountry(s);
      country.m_alliance = static_cast<std::uint8_t>(1 << s);
      country.m_control = KRVCCountry::Computer;
      country.m_playState = KRVCCountry::InPlay;
      country.m_troopLimit = 1000;
      country.targetCountry = KRVCThinkProc::kNoTarget;
    }
    for (int r = 8; r < kSize; r += 16) {
      for (int c = 8; c < kSize; c += 16) {
        KRVCBuilding b;
        b.m_col = c;
        b.m_row = r;
        b.m_durability = 10;
        world->getBuildings().push_back(b);
        world->getOccupancy(c, r).m_building = static_cast<std::uint16_t>(world->getBuildings().size());
      }
    }
    int placed = 0;
    for (int s = 0; s < sides; ++s) {
      for (int k = 0; k < troopsPerSide; ++k, ++placed) {
        const int hex = placed * 7 % (kSize * kSize);
        const int col = hex % kSize;
        const int row = hex / kSize;
        if (world->isHexLayerTaken(col, row, 2)) continue;
        const int index = world->allocateTroop(s);
        KRVCTroop& t = world->getTroop(s, index);
        t.m_weapon = 0;
        t.m_col = static_cast<std::uint8_t>(col);
        t.m_row = static_cast<std::uint8_t>(row);
        t.m_strength = static_cast<std::uint8_t>(t.getFullStrength());
        t.m_fuel = 200;
        for (int s = 0; s < KRVCTroop::kSlotCount; ++s) t.m_ammo[s] = 10;
        world->setHexTroop(col, row, 2, s + 1, index);
      }
      world->setHqPosition(s, {s * 16 + 4, s % 2 == 0 ? 2 : kSize - 3});
    }
    platform::crtSrand(1);
    world->getRandomPool().fill();
    world->updateViewerMasks();
    world->updateVisibility();
  }
};

void BM_ThinkPassThousandTroops(benchmark::State& state) {
  AiBenchWorld bench(2, 1000);
  KRVCGame& world = *bench.world;
  world.getGameStatus().m_clock = 1;
  for (auto _ : state) {
    KRVCThinkProc proc(0, nullptr);
    benchmark::DoNotOptimize(proc.think());
    state.PauseTiming();
    world.getCommandQueue().clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ThinkPassThousandTroops)->Unit(benchmark::kMillisecond);

void BM_GameMinuteEightSides(benchmark::State& state) {
  AiBenchWorld bench(8, 125);
  KRVCHeadlessMatch match(*bench.world);
  for (int minute = 0; minute < 5; ++minute) match.playMinute();
  for (auto _ : state) benchmark::DoNotOptimize(match.playMinute());
}
BENCHMARK(BM_GameMinuteEightSides)->Unit(benchmark::kMillisecond);

// The thinking of that minute alone: eight think passes and the production planning due.
void BM_ThinkingOfEightSides(benchmark::State& state) {
  AiBenchWorld bench(8, 125);
  KRVCHeadlessMatch match(*bench.world);
  for (int minute = 0; minute < 5; ++minute) match.playMinute();
  for (auto _ : state) {
    match.thinkAll();
    state.PauseTiming();
    bench.world->getCommandQueue().clear();
    ++bench.world->getGameStatus().m_clock;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ThinkingOfEightSides)->Unit(benchmark::kMillisecond);

}  // namespace
