// The computer players' decisions pinned on a generated map: four sides of tanks and infantry in
// every stance, played for a quarter of an hour from a fixed seed. Work that only makes the think
// pass faster must leave every decision as it is; a change meant to alter them records the new value.
#include <gtest/gtest.h>

#include "bench/ai/ai_bench_world.h"
#include "tests/ai/decision_trace.h"
#include "tools/selfplay/headless_match.h"

namespace {

constexpr int kMinutes = 15;
constexpr std::uint64_t kRecordedTrace = 17456412385803008210ull;

std::uint64_t playGeneratedGame() {
  AiBenchWorld bench(40, 4, 100);
  KRVCGame& world = *bench.world;
  for (int side = 0; side < 4; ++side)
    for (int i = 0; i < world.getTroopCount(side); ++i)
      world.getTroop(side, i).m_strategy = static_cast<std::uint8_t>((i + side) % 7);
  KRVCHeadlessMatch match(world);
  DecisionTrace trace;
  for (int minute = 0; minute < kMinutes; ++minute) {
    match.playMinute();
    trace.add(match.digest());
    trace.addTroops(world);
  }
  return trace.value();
}

TEST(PinnedDecisions, GeneratedMapGameKeepsItsRecordedDecisions) {
  const std::uint64_t trace = playGeneratedGame();
  EXPECT_EQ(trace, kRecordedTrace) << "trace " << trace;
}

}  // namespace
