// The measuring tools' two maps as the game reads them: eight sides of 999 troops (the full map,
// which the speed figures of earlier measurements were taken on and must stay as it was) and of 250
// (the medium map, spread as thinly over the whole map).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>

#include "platform/core/paths.h"
#include "tests/support/temp_dir.h"
#include "tools/selfplay/headless_match.h"
#include "world/model/game.h"

namespace {

constexpr int kSides = 8;
constexpr int kSize = 128;

struct MapCase {
  const char* maker;
  int troopsPerSide;
  int spacing;  // troop hex i x 8 + s of the map stands on hex number that x spacing + 1
};

class MeasuringMapsTest : public ::testing::TestWithParam<MapCase> {};

TEST_P(MeasuringMapsTest, EverySideHasItsTroopsOnHexesOfTheirOwnAllOverTheMap) {
  const MapCase& c = GetParam();
  TempDir dir;
  const std::string map = dir.file("measure.krm");
  ASSERT_EQ(std::system((std::string(c.maker) + " " + KRV_BIN_DIR + " " + map).c_str()), 0);
  platform::setModuleFileNameForTesting(platform::storedPath(std::string(KRV_BIN_DIR) + "/game"));
  KRVCSettingsStore settings;
  KRVCGame world(std::string(), settings);
  std::string error;
  ASSERT_TRUE(startComputerMatch(world, platform::storedPath(map), kSides, 1, 30, error)) << error;
  ASSERT_EQ(world.getMapSize().width, kSize);
  ASSERT_EQ(world.getMapSize().height, kSize);
  std::set<std::pair<int, int>> hexes;
  int lastRow = 0;
  for (int s = 0; s < kSides; ++s) {
    ASSERT_EQ(world.getTroopCount(s), c.troopsPerSide) << "side " << s;
    for (int i = 0; i < c.troopsPerSide; ++i) {
      const KRVCTroop& t = world.getTroop(s, i);
      const int hex = (i * kSides + s) * c.spacing + 1;
      EXPECT_EQ(t.m_col, hex % kSize) << "troop " << s << "/" << i;
      EXPECT_EQ(t.m_row, hex / kSize) << "troop " << s << "/" << i;
      hexes.insert({t.m_col, t.m_row});
      lastRow = std::max(lastRow, static_cast<int>(t.m_row));
    }
  }
  EXPECT_EQ(hexes.size(), static_cast<std::size_t>(kSides * c.troopsPerSide)) << "two troops share a hex";
  EXPECT_GE(lastRow, kSize - 8) << "the troops stand on the top of the map alone";
  world.resetGame();
}

INSTANTIATE_TEST_SUITE_P(Maps, MeasuringMapsTest,
                         ::testing::Values(MapCase{KRV_MAKE_FULL_MAP, 999, 2}, MapCase{KRV_MAKE_MEDIUM_MAP, 250, 8}),
                         [](const ::testing::TestParamInfo<MapCase>& info) {
                           return info.param.troopsPerSide == 999 ? std::string("Full") : std::string("Medium");
                         });

}  // namespace
