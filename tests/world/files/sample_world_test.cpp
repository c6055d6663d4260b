// The world built from the sample data set as the build lays it out, headless.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/files.h"
#include "platform/core/paths.h"
#include "platform/core/profile.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/temp_dir.h"
#include "world/data/data_path.h"
#include "world/model/game.h"

namespace {

// Taken from the build's compile definition, so the tests don't depend on the folder they are
// started from.
const std::string kBin = KRV_BIN_DIR;

// The settings the world holds, in the order it reads and writes them.
const char* const kHeldKeys[] = {
    "ShowFight", "FightOnSkirmex", "FightOfAll", "MapOnTroopNum", "MapOnBombAnim", "MapOnLabel", "MapOnLabelSize",
    "PlayBGM", "PlaySE", "PlayChime", "IntervalChime", "ShowIncome", "TroopCommandFix", "MapOnWinLabel",
    "MapOnWinLabelSize", "StageNight", "MovingFight", "TroopMoveAnim", "WaveVolume", "SeVolume", "AutoSave",
    "GameSpeed", "HistoryOption", "TroopListOption", "SelArms", "SelArmsKind", "NetworkCutSecond", "ChatBeep",
    "WriteHistory", "PlayMoneyAlarm", "MoneyAlarm", "NetworkLog", "ShowBuildDialog", "ShowAttackForecast",
    "ShowUnitIcon", "HEL"};

// SetUp runs before each test body, so the folder is filled and the program named before a
// KRVCGame is constructed.
class SampleWorld : public ::testing::Test {
 protected:
  // A program folder of its own: the tables copied from the build's, the INI file and the save
  // folders made fresh.
  void SetUp() override {
    // copy_file throws when a source is missing, so an incomplete build fails here and not at some
    // later expectation about the tables.
    for (const char* name : {"land.dat", "warm.dat", "weapon.dat", "producttype.dat", "class0.rul", "class1.rul",
                             "class2.rul", "gcnt.txt", "anthem.lst"})
      std::filesystem::copy_file(kBin + "/" + name, dir.file(name));
    std::filesystem::create_directories(dir.file("map"));
    std::filesystem::copy(kBin + "/map", dir.file("map"), std::filesystem::copy_options::recursive);
    // This must come before a world is made, since its files are found from the program's name:
    // "game" here gives the game.ini that iniValue reads.
    platform::setModuleFileNameForTesting(platform::storedPath(dir.file("game")));
  }
  std::string iniValue(const char* key) {
    char buffer[64];
    // A missing file or key gives "absent", which tells a setting that was never written from one
    // written with its default.
    GetPrivateProfileStringA("Environment", key, "absent", buffer, sizeof(buffer), platform::storedPath(dir.file("game.ini")).c_str());
    return buffer;
  }

  TempDir dir;
  MessageBoxRecorder boxes;
};

TEST_F(SampleWorld, IsBuiltFromTheDataFilesAndWritesEveryHeldSettingBack) {
  // The store is shared with the world and declared outside the block, so that it is still there
  // when the world is destroyed.
  KRVCSettingsStore settings;
  {
    KRVCGame world(std::string(), settings);
    ASSERT_NE(world.getGameTables(), nullptr);
    EXPECT_EQ(world.getTables().getLandCount(), 31);
    EXPECT_EQ(world.getTables().getWeaponCount(), 31);
    EXPECT_STREQ(world.getTables().getWeaponName(2), "主力戦車");
    EXPECT_EQ(world.getTables().getSpecialLand(KRVCWorldTables::LargeCityLand), 16);
    EXPECT_EQ(world.getNetPlayerData().titleVersion, 11);
    EXPECT_NE(world.getNetPlayerData().checksums[2].bytes, 0);  // gcnt.dat, made on this first run
    EXPECT_EQ(world.getRuleValues().setNumber, 0);
    EXPECT_EQ(settings.environment().GameSpeed, 4);
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("save/autosave/Timesave")));
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("NetSave/LogFile")));
    // No setting is in the file while the world lives. The writing comes at the end of the block,
    // when the world is destroyed.
    EXPECT_EQ(iniValue("ShowFight"), "absent");
    // Changed after the world has read its settings, so finding 500 in the file shows that the
    // current values are written, not those read at the start.
    settings.environment().MoneyAlarm = 500;
  }
  for (const char* key : kHeldKeys) EXPECT_NE(iniValue(key), "absent") << key;
  EXPECT_EQ(iniValue("MoneyAlarm"), "500");
  EXPECT_EQ(iniValue("ShowFight"), "1");
  EXPECT_TRUE(boxes.boxes().empty());
}

// Every map in the sample set loads, starts and saves.
TEST_F(SampleWorld, EverySampleMapLoadsAndStarts) {
  KRVCSettingsStore settings;
  KRVCGame world(std::string(), settings);
  int maps = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.file("map"))) {
    const std::string path = platform::storedPath(entry.path().string());
    // An assertion, because the steps below have no meaning for a map that failed to load.
    ASSERT_TRUE(world.loadMapFile(path.c_str())) << path << ": " << world.getLastFileError();
    EXPECT_GT(world.getBuildings().size(), 0u);
    world.startGame(false);
    EXPECT_GE(world.getLocalCountry(), 0);
    EXPECT_GE(world.getHqPosition(world.getLocalCountry()).x, 0);
    EXPECT_TRUE(world.saveGame(platform::storedPath(dir.file("sample.rkd")).c_str(), false, false));
    // One world serves every map, so each game is ended before the next file is loaded.
    world.resetGame();
    ++maps;
  }
  // An empty folder would skip the loop and every check in it, so at least one map is required.
  EXPECT_GE(maps, 1);
  EXPECT_TRUE(boxes.boxes().empty());
}

}  // namespace
