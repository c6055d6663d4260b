#include <gtest/gtest.h>

#include <filesystem>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/core/files.h"
#include "framework/base/file.h"
#include "platform/core/paths.h"
#include "tests/support/counted_boxes.h"
#include "tests/support/temp_dir.h"
#include "tests/world/files/map_world_fixture.h"
#include "world/files/saved_game.h"

namespace {

class SavedGameTest : public MapWorldTest {
 protected:
  // The fixture map with troops, labels and a little history of play.
  void SetUp() override {
    KRVCMapBuilder map = threeSides();
    map.label(0, "HQ", 1, 1, true).label(2, "hill", 3, 2, false);
    map.troop(0, Tank, 3, 3);
    map.troop(0, Tank, 2, 1, KRVCTroop::Stored);
    map.troop(1, Ship, 7, 5, 0, 3);
    ASSERT_TRUE(load(map));
    world->getGameStatus().m_clock = 1500;
    world->recordHourStats();
    world->recordHourStats();
    const int second = world->allocateTroop(102);
    world->getTroop(102, second).m_col = 5;
    world->getTroop(102, second).m_row = 5;
    KRVCTroopCommand order;
    order.code = 2;
    order.flags = KRVCTroopCommand::Player;
    world->issueTroopCommand(0, 0, order);
    world->getCountry(1).m_moneyReceived = 0x1234567890ull;
  }

  std::string save(const char* name, bool network = false) {
    const std::string path = dir.file(name);
    EXPECT_TRUE(world->saveGame(path.c_str(), true, network)) << world->getLastFileError();
    return path;
  }

  TempDir dir;
};

TEST_F(SavedGameTest, SaveLoadSaveGivesTheSameBytesAndTheSizeOfTheFormula) {
  const std::string first = save("a.rkd");
  const std::string bytes = TempDir::readFile(first);
  const int w = 8, h = 6, buildings = 8, labels = 3, pillboxes = 1, stats = 2, troops = 2 + 4 + 1, queued = 2;
  EXPECT_EQ(bytes.size(), 22623u + 6 * w * h + 54 * buildings + 37 * labels + 10 * pillboxes + 224 * stats + 206 * troops + 100 * queued);
  EXPECT_EQ(world->getCurrentSavePath(), first);

  world->clearGameData();
  ASSERT_TRUE(world->loadGame(first.c_str(), false));
  EXPECT_EQ(world->getCountry(1).m_moneyReceived, 0x1234567890ull);
  EXPECT_EQ(world->getLabelAt(3, 2), 3);
  EXPECT_EQ(world->getCommandQueue().totalCount(), 2);
  EXPECT_EQ(world->findBuildingAt(2, 1)->m_slotIndex[0], 1);
  EXPECT_EQ(TempDir::readFile(save("b.rkd")), bytes);
}

TEST_F(SavedGameTest, EveryMagicAndVersionIsTakenOnlyForItsKindOfFile) {
  struct Case {
    const char* magic;
    bool network;
    int version;
  } cases[] = {{"KRVREALGME000001", false, 1}, {"KRVREALGME000002", false, 2}, {"KRVREALGME000003", false, 3},
               {"KRVREALGME000004", false, 4}, {"KRVREALNTG000003", true, 3},  {"KRVREALNTG000004", true, 4},
               {"KRVREALNTG000004", false, -1}, {"KRVREALGME000004", true, -1}, {"KRVREALNTG000002", true, -1},
               {"KRVREALGME000005", false, -1}, {"KRVREALMAP000001", false, -1}};
  for (const Case& c : cases) EXPECT_EQ(checkSavedGameMagic(c.magic, c.network), c.version) << c.magic;

  // A network save read as a single-player one (and the other way) changes nothing.
  const std::string game = save("g.rkd");
  const std::string net = save("n.rkn", true);
  world->getGameStatus().m_clock = 7;
  EXPECT_FALSE(world->loadGame(game.c_str(), true));
  EXPECT_FALSE(world->loadGame(net.c_str(), false));
  EXPECT_EQ(world->getGameStatus().m_clock, 7);
  EXPECT_TRUE(boxes.boxes().empty());
  EXPECT_TRUE(world->loadGame(net.c_str(), true));
  EXPECT_EQ(world->getGameStatus().m_clock, 1500);
}

TEST_F(SavedGameTest, VersionTwoTakesTheMusicNumberFromTheOldByte) {
  world->getCountry(2).m_oldBgm = 5;
  world->getCountry(2).m_bgm = 9;
  std::string bytes = TempDir::readFile(save("v4.rkd"));
  bytes[15] = '2';
  TempDir::writeFile(dir.file("v2.rkd"), bytes);
  ASSERT_TRUE(world->loadGame(dir.file("v2.rkd").c_str(), false));
  EXPECT_EQ(world->getCountry(2).m_bgm, 5);
  ASSERT_TRUE(world->loadGame(dir.file("v4.rkd").c_str(), false));
  EXPECT_EQ(world->getCountry(2).m_bgm, 9);
}

TEST_F(SavedGameTest, TruncatedOversizedAndHostileSavesAreRefusedAndChangeNothing) {
  const std::string bytes = TempDir::readFile(save("good.rkd"));
  const std::size_t cells = 16 + 4 + 580 + 4 + 2132 + 4 + 8 * 128 + 4 + 40 + 4;
  const std::size_t buildings = cells + 6 * 48 + 1 + 16384 + 16 + 8;
  auto patched = [&](std::size_t at, std::initializer_list<std::uint8_t> values) {
    std::string copy = bytes;
    for (std::uint8_t v : values) copy[at++] = static_cast<char>(v);
    return copy;
  };
  std::vector<std::pair<std::string, std::string>> cases = {
      {"magic only", bytes.substr(0, 16)},
      {"cut in the status", bytes.substr(0, 700)},
      {"cut in the pool", bytes.substr(0, cells + 6 * 48 + 100)},
      {"cut in the troops", bytes.substr(0, bytes.size() - 900)},
      {"selector missing", bytes.substr(0, bytes.size() - 1)},
      {"width 200", patched(16 + 4 + 572, {200})},
      {"map info size 5000", patched(16, {0x88, 0x13, 0, 0})},
      {"local country 9", patched(16 + 4 + 580 + 4 + 4, {9, 0})},
      {"terrain outside the table", patched(cells, {77})},
      {"building off the map", patched(buildings + 2, {40})},
      {"building count -1", patched(buildings - 4, {0xFF, 0xFF, 0xFF, 0xFF})},
      {"label count 501", patched(buildings + 8 * 54 + 4, {0xF5, 0x01, 0, 0})},
      // The queue's section ends the file: a record size, four counted lists and a selector. Records
      // of size 0 carry nothing, and the writer never writes them.
      {"queued orders of size 0", bytes.substr(0, bytes.size() - (4 + 4 * 4 + 2 * 100 + 2)) +
                                      std::string("\0\0\0\0" "\x03\0\0\0" "\0\0\0\0" "\0\0\0\0" "\0\0\0\0" "\0\0", 22)},
  };
  // Every 97th cut of the file too: a short file is never taken as loaded.
  for (std::size_t cut = 1; cut < bytes.size(); cut += 97) cases.push_back({"cut at " + std::to_string(cut), bytes.substr(0, cut)});

  world->getGameStatus().m_clock = 42;
  for (const auto& [name, image] : cases) {
    TempDir::writeFile(dir.file("bad.rkd"), image);
    EXPECT_FALSE(world->loadGame(dir.file("bad.rkd").c_str(), false)) << name;
    const auto* data = reinterpret_cast<const std::uint8_t*>(image.data());
    EXPECT_FALSE(world->loadGameFromMemory(data, image.size(), false)) << name;
    EXPECT_EQ(world->getGameStatus().m_clock, 42) << name;
    EXPECT_EQ(world->getTroopCount(0), 2) << name;
    EXPECT_EQ(world->getBuildings().size(), 8u) << name;
  }
  EXPECT_EQ(boxes.boxes().size(), 2 * cases.size());  // each refusal was reported
}

TEST_F(SavedGameTest, AFailedSaveKeepsThePreviousFileAndIsNotCountedAsSaved) {
  const std::string path = save("keep.rkd");
  const std::string before = TempDir::readFile(path);
  world->getGameStatus().m_clock = 9999;
  platform::failNextFileOperations(3);
  EXPECT_FALSE(world->saveGame(dir.file("other.rkd").c_str(), true, false));
  platform::failNextFileOperations(0);
  EXPECT_EQ(world->getCurrentSavePath(), path);
  platform::failNextFileOperations(3);
  EXPECT_FALSE(world->saveGame(path.c_str(), true, false));
  platform::failNextFileOperations(0);
  EXPECT_EQ(TempDir::readFile(path), before);
  EXPECT_EQ(boxes.boxes().size(), 2u);
}

// The box is counted as an open dialog while it is up, as every box of the game is: the game
// thread's own saves show it too, and the clock's pop-ups wait for it.
TEST_F(SavedGameTest, AHistoryFileThatCannotBeWrittenIsReportedAsItsOwnFailure) {
  settings.environment().WriteHistory = 1;
  std::filesystem::create_directory(dir.file("blocked.hst"));  // no file can replace a folder
  const std::string path = dir.file("blocked.rkd");
  CountedBoxes shown([&] { return world->getOpenDialogCount(); }, IDOK);
  EXPECT_TRUE(world->saveGame(path.c_str(), true, false));  // the game itself is saved
  EXPECT_EQ(world->getCurrentSavePath(), path);
  EXPECT_FALSE(TempDir::readFile(path).empty());
  const std::vector<CountedBox> boxes = shown.boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("履歴ファイル"), std::string::npos);
  EXPECT_NE(boxes[0].text.find("blocked.hst"), std::string::npos);
  EXPECT_EQ(boxes[0].openDialogs, 1);
  EXPECT_EQ(world->getOpenDialogCount(), 0);
}

TEST_F(SavedGameTest, TheHistoryTravelsInItsCompanionFile) {
  KRVCHistoryEvent event;
  event.kind = 14;
  event.minute = 77;
  world->getHistory().add(event);
  settings.environment().WriteHistory = 1;
  const std::string path = save("h.rkd");
  EXPECT_EQ(makeHistoryFileName(path), dir.file("h.hst"));
  EXPECT_EQ(TempDir::readFile(dir.file("h.hst")).size(), 8u + 90u);
  world->clearHistory();
  ASSERT_TRUE(world->loadGame(path.c_str(), false));
  ASSERT_EQ(world->getHistoryCount(), 1);
  EXPECT_EQ(world->getHistoryEntry(0).minute, 77u);

  // Without the setting no companion is written; a game without one loads with an empty history.
  settings.environment().WriteHistory = 0;
  const std::string plain = save("p.rkd");
  EXPECT_FALSE(fileExists(dir.file("p.hst").c_str()));
  ASSERT_TRUE(world->loadGame(plain.c_str(), false));
  EXPECT_EQ(world->getHistoryCount(), 0);
}

TEST_F(SavedGameTest, ThePreviewShowsTheMapTheSidesAndTheBuildingOwners) {
  world->destroyCountry(2);
  const std::string path = save("peek.rkd");
  KRVCSavedGamePreview preview;
  ASSERT_TRUE(world->peekSavedGame(path.c_str(), preview, false));
  EXPECT_EQ(preview.countriesTakingPart, 3);
  EXPECT_EQ(preview.countriesInPlay, 2);
  EXPECT_EQ(preview.status.m_clock, 1500);
  ASSERT_EQ(preview.hexes.size(), 48u);
  EXPECT_EQ(preview.hexes[1 + 8 * 1].owner, 1);
  EXPECT_EQ(preview.hexes[1 + 8 * 1].land, Capital);
  EXPECT_EQ(preview.hexes[3 + 8 * 3].owner, 0);
  EXPECT_FALSE(world->peekSavedGame(path.c_str(), preview, true));
  EXPECT_FALSE(world->peekSavedGame(dir.file("none.rkd").c_str(), preview, false));
}

// A side's own music is stored by its file name and found again in the bgm folder on loading: a
// file that has gone plays nothing, and sides out of play keep their number.
TEST_F(SavedGameTest, OwnMusicIsFoundAgainByItsFileName) {
  struct ProgramHere {
    std::string previous = platform::moduleFileName();
    explicit ProgramHere(const std::string& exe) { platform::setModuleFileNameForTesting(platform::storedPath(exe)); }
    ~ProgramHere() { platform::setModuleFileNameForTesting(previous); }
  } program(dir.file("game.exe"));
  std::filesystem::create_directory(dir.file("bgm"));
  for (const char* name : {"march.wav", "song.mid"}) TempDir::writeFile(dir.file("bgm") + "/" + name, "music");
  world->collectUserBgmFiles();
  const auto& paths = world->getUserBgmPaths();
  ASSERT_EQ(paths.size(), 2u);
  const int song = paths[0] == "bgm\\song.mid" ? 0 : 1;
  ASSERT_EQ(paths[song], "bgm\\song.mid");
  // Side 0 plays the song under the other number the next session gives it; side 3 is out of play.
  for (int s : {0, 3}) {
    world->getCountry(s).m_bgm = static_cast<std::uint16_t>(1000 + (1 - song));
    std::snprintf(world->getGameStatus().m_bgmFiles[s], KRVCGameStatus::kPathLength, "bgm\\song.mid");
  }
  const std::string path = save("music.rkd");

  ASSERT_TRUE(world->loadGame(path.c_str(), false));
  EXPECT_EQ(world->getCountry(0).m_bgm, 1000 + song);
  EXPECT_EQ(world->getCountry(3).m_bgm, 1000 + (1 - song));

  std::filesystem::remove(dir.file("bgm") + "/song.mid");
  world->collectUserBgmFiles();
  ASSERT_TRUE(world->loadGame(path.c_str(), false));
  EXPECT_EQ(world->getCountry(0).m_bgm, 0);
  EXPECT_EQ(world->getCountry(3).m_bgm, 1000 + (1 - song));
}

// Names that fill their whole field in a file are cut to end inside it, in maps and saved games.
TEST_F(SavedGameTest, NamesThatFillTheirFieldEndInsideIt) {
  KRVCMapBuilder map = threeSides();
  const int tank = map.troop(0, Tank, 3, 3);
  std::memset(map.troopAt(0, tank).m_name, 'A', sizeof(KRVCTroop::m_name));
  ASSERT_TRUE(load(map));
  EXPECT_EQ(std::strlen(world->getTroop(0, tank).m_name), sizeof(KRVCTroop::m_name) - 1);

  std::memset(world->getTroop(0, tank).m_name, 'B', sizeof(KRVCTroop::m_name));
  std::memset(world->getCountry(1).m_name, 'C', sizeof(KRVCCountry::m_name));
  const std::string path = save("names.rkd");
  ASSERT_TRUE(world->loadGame(path.c_str(), false));
  EXPECT_EQ(std::string(world->getTroop(0, tank).m_name), std::string(sizeof(KRVCTroop::m_name) - 1, 'B'));
  EXPECT_EQ(std::string(world->getCountry(1).m_name), std::string(sizeof(KRVCCountry::m_name) - 1, 'C'));

  // A cut, or an end, inside a double-byte character takes the broken character away.
  const std::string kana = "\x82\xA0";  // one double-byte character
  std::string troopName = "A";
  while (troopName.size() < sizeof(KRVCTroop::m_name)) troopName += kana;
  std::memcpy(world->getTroop(0, tank).m_name, troopName.data(), sizeof(KRVCTroop::m_name));
  std::memset(world->getCountry(1).m_name, 0, sizeof(KRVCCountry::m_name));
  std::memcpy(world->getCountry(1).m_name, "RED\x82", 4);
  ASSERT_TRUE(world->loadGame(save("kana.rkd").c_str(), false));
  EXPECT_EQ(std::string(world->getTroop(0, tank).m_name), troopName.substr(0, sizeof(KRVCTroop::m_name) - 2));
  EXPECT_EQ(std::string(world->getCountry(1).m_name), "RED");
}

// A stationing slot of a saved game names a troop stored in that building. Slots that name a troop
// standing elsewhere, one another slot holds, or a free record are emptied on loading: the fall of
// the building used to remove those troops too, leaving their hexes naming freed records.
TEST_F(SavedGameTest, StationingSlotsNameOnlyTheTroopsStoredThere) {
  KRVCBuilding& capital = *world->findBuildingAt(1, 1);
  capital.m_slotList[0] = 1, capital.m_slotIndex[0] = 0;  // BLUE's tank standing at (3, 3)
  capital.m_slotList[1] = 1, capital.m_slotIndex[1] = 1;  // BLUE's tank stored in the city at (2, 1)
  const int freed = world->allocateTroop(0);
  world->getTroop(0, freed).m_inUse = 0;
  capital.m_slotList[2] = 1, capital.m_slotIndex[2] = static_cast<std::uint16_t>(freed);
  const std::string path = save("slots.rkd");
  ASSERT_TRUE(world->loadGame(path.c_str(), false)) << world->getLastFileError();
  EXPECT_EQ(world->findBuildingAt(1, 1)->countStationed(), 0);
  EXPECT_EQ(world->findBuildingAt(2, 1)->countStationed(), 1);

  world->startGame(true);
  world->setCapturePair(1, 0);
  world->transferFallenHeadquarters(0);
  EXPECT_EQ(world->getTroop(0, 0).m_inUse, 1);
  EXPECT_EQ(world->getTroop(0, 1).m_inUse, 1);
  EXPECT_EQ(world->collectGhostTroopReport(), "");
  world->resetGame();
}

TEST_F(SavedGameTest, TwoBuildingsOnOneHexAreRefused) {
  const std::string good = save("one.rkd");
  world->getBuildings().push_back(world->getBuildings().front());
  const std::string twice = save("twice.rkd");
  ASSERT_TRUE(world->loadGame(good.c_str(), false));
  world->getGameStatus().m_clock = 42;
  EXPECT_FALSE(world->loadGame(twice.c_str(), false));
  EXPECT_EQ(world->getLastFileError(), "同じヘクスに建物が二つあります");
  EXPECT_EQ(world->getBuildings().size(), 8u);
  EXPECT_EQ(world->getGameStatus().m_clock, 42);
}

// A saved game is loaded on the user-interface thread while windows and the think thread may be
// reading the building, pillbox and hourly lists under the world's lock. The load replaces the
// lists, freeing their old storage: a reader in the middle of a copy read freed memory (the
// sanitizer build reports it), or a list half replaced.
TEST_F(SavedGameTest, ListsReadUnderTheLockWhileAGameLoadsAreReadWhole) {
  for (int h = 0; h < 2000; ++h) world->recordHourStats();
  const std::string image = TempDir::readFile(save("lists.rkd"));
  const std::size_t buildings = world->getBuildings().size(), pillboxes = world->getPillboxes().size(),
                    hours = world->getHourStatsList().size();
  std::atomic<bool> done{false};
  int loaded = 0;
  std::thread loader([&] {
    for (int i = 0; i < 60; ++i)
      loaded += world->loadGameFromMemory(reinterpret_cast<const std::uint8_t*>(image.data()), image.size(), false) ? 1 : 0;
    done = true;
  });
  int reads = 0, torn = 0;
  while (!done) {
    const auto [b, p, s] = world->readLocked(
        [&] { return std::tuple{world->getBuildings(), world->getPillboxes(), world->getHourStatsList()}; });
    torn += b.size() != buildings || p.size() != pillboxes || s.size() != hours ? 1 : 0;
    ++reads;
  }
  loader.join();
  EXPECT_EQ(loaded, 60);
  EXPECT_EQ(torn, 0);
  EXPECT_GT(reads, 1);
}

TEST(SavedGameNames, AutosavesAndCompanionsAreNamedAfterTheirPaths) {
  platform::setModuleFileNameForTesting("C:\\krv\\game.exe");
  EXPECT_EQ(makeUserEndAutosavePath(), "C:\\krv\\save\\autosave\\userend.rkd");
  EXPECT_EQ(makeGameEndAutosavePath(), "C:\\krv\\save\\autosave\\gameend.rkd");
  EXPECT_EQ(makeTimedAutosavePath(0), "C:\\krv\\save\\autosave\\Timesave\\st010000.rkd");
  EXPECT_EQ(makeTimedAutosavePath(1440 * 2 + 13 * 60 + 5), "C:\\krv\\save\\autosave\\Timesave\\st031305.rkd");
  EXPECT_EQ(makeHistoryFileName("save\\x.rkn"), "save\\x.hst");
}

}  // namespace
