// The full-scale world's minute in which every troop marches ends where it always has: its digest,
// which its benchmark prints, is pinned, so a faster route planner must leave every troop's place,
// plan and fuel exactly as before, ties included.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "bench/engine/marching_minute.h"
#include "bench/world/full_scale_world.h"
#include "platform/core/crt_random.h"

namespace {

TEST(FullScaleMarchingMinute, EndsWithThePinnedDigest) {
  KRVCGame& world = *fullScaleWorld().world;
  const std::vector<std::uint8_t> built = marching_minute::savedImage(world);
  ASSERT_TRUE(marching_minute::restore(world, built));
  platform::crtSrand(marching_minute::kSeed);
  marching_minute::MinuteRunner runner(world);
  marching_minute::startMarch(world, runner);
  const std::vector<std::uint8_t> marching = marching_minute::savedImage(world);
  ASSERT_TRUE(marching_minute::restore(world, marching));
  platform::crtSrand(marching_minute::kSeed);
  runner.play();
  char digest[16];
  std::snprintf(digest, sizeof digest, "%08x", marching_minute::troopDigest(world));
  EXPECT_STREQ(digest, "ac00dc5a");
}

}  // namespace
