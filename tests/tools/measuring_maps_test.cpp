// The measuring tools' two maps as the game reads them: eight sides of 999 troops (the full map,
// which the speed figures of earlier measurements were taken on and must stay as it was) and of 250
// (the medium map, spread as thinly over the whole map). And the medium map's first minutes played
// with the computer players' search workers and without: the saved game after every minute is the
// same byte for byte, as every machine of a network game must find it whatever its cores.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ai/players/computer_players.h"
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

std::string writeMap(const TempDir& dir, const char* maker) {
  const std::string map = dir.file("measure.krm");
  if (std::system((std::string(maker) + " " + KRV_BIN_DIR + " " + map).c_str()) != 0) return std::string();
  platform::setModuleFileNameForTesting(platform::storedPath(std::string(KRV_BIN_DIR) + "/game"));
  return platform::storedPath(map);
}

class MeasuringMapsTest : public ::testing::TestWithParam<MapCase> {};

TEST_P(MeasuringMapsTest, EverySideHasItsTroopsOnHexesOfTheirOwnAllOverTheMap) {
  const MapCase& c = GetParam();
  TempDir dir;
  const std::string map = writeMap(dir, c.maker);
  ASSERT_FALSE(map.empty());
  KRVCSettingsStore settings;
  KRVCGame world(std::string(), settings);
  std::string error;
  ASSERT_TRUE(startComputerMatch(world, map, kSides, 1, 30, error)) << error;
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

// The saved games after each of the first minutes of the medium map, the computer players'
// searches on the given number of worker threads (0: on the thinking thread alone).
std::vector<std::string> playMediumMap(const TempDir& dir, const std::string& map, int searchThreads) {
  constexpr int kMinutes = 4;
  KRVCSettingsStore settings;
  KRVCGame world(std::string(), settings);
  std::string error;
  EXPECT_TRUE(startComputerMatch(world, map, kSides, 1, 30, error)) << error;
  KRVCHeadlessMatch match(world);
  match.players().setSearchThreads(searchThreads);
  std::vector<std::string> saved;
  const std::string path = dir.file("minute.sav");
  for (int minute = 0; minute < kMinutes; ++minute) {
    match.playMinute();
    EXPECT_TRUE(world.saveGame(platform::storedPath(path).c_str(), false, false)) << world.getLastFileError();
    saved.push_back(TempDir::readFile(path));
  }
  world.resetGame();
  return saved;
}

TEST(MeasuringMapGame, MediumMapPlaysAlikeWithAndWithoutSearchWorkers) {
  TempDir dir;
  const std::string map = writeMap(dir, KRV_MAKE_MEDIUM_MAP);
  ASSERT_FALSE(map.empty());
  const std::vector<std::string> alone = playMediumMap(dir, map, 0);
  const std::vector<std::string> workers = playMediumMap(dir, map, KRVCComputerPlayers::kMaxSearchThreads);
  ASSERT_EQ(alone.size(), workers.size());
  for (std::size_t minute = 0; minute < alone.size(); ++minute) {
    ASSERT_FALSE(alone[minute].empty());
    EXPECT_TRUE(alone[minute] == workers[minute]) << "the saved games differ after minute " << minute;
  }
  // The minutes changed the game: the comparison compared games under way.
  EXPECT_NE(alone.front(), alone.back());
}

}  // namespace
