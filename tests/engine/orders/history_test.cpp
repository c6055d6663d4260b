#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

#include "framework/base/error.h"
#include "framework/base/file.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/temp_dir.h"
#include "tests/world/files/map_world_fixture.h"
#include "world/rules/detection_map.h"

namespace {

class HistoryTest : public MapWorldTest {
 protected:
  void SetUp() override {
    KRVCMapBuilder map = threeSides();
    map.troop(0, Tank, 3, 3);
    map.troop(0, Tank, 4, 3);
    ASSERT_TRUE(load(map));
    // A name that fills the whole field, longer than the history's copy of it.
    char (&name)[sizeof(KRVCTroop::m_name)] = world->getTroop(0, 0).m_name;
    const char longName[] = "first troop with a long name of forty bytes";
    static_assert(sizeof(longName) > sizeof(name));
    std::memcpy(name, longName, sizeof(name));
    world->getGameStatus().m_clock = 321;
  }
  KRVCActionHistory& history() { return world->getHistory(); }
  // The viewer (side 2) detects exactly the given hexes.
  void viewerSees(std::initializer_list<std::pair<int, int>> hexes) {
    world->getGameStatus().m_viewerMask = 1 << 2;
    KRVCDetectionMap& map = world->getDetectionMap();
    for (int plane = 0; plane < KRVCDetectionMap::kPlanes; ++plane) {
      map.clearPlane(plane);
      for (auto [col, row] : hexes) map.setBit(2, col, row, plane);
    }
  }
};

TEST_F(HistoryTest, StoreGrowsByThousandsAndKeepsItsRecords) {
  for (int i = 0; i < 1000; ++i) history().addCrash(0, 0);
  EXPECT_EQ(history().getCapacity(), 1000);
  history().addOutOfFuel(0, 0);
  EXPECT_EQ(history().getCapacity(), 2000);
  EXPECT_EQ(history().getCount(), 1001);
  EXPECT_EQ(history().getEntry(999).kind, KRVCHistoryCrash);
  EXPECT_EQ(history().getEntry(1000).kind, KRVCHistoryOutOfFuel);
  history().clear();
  EXPECT_EQ(history().getCount(), 0);
  EXPECT_EQ(history().getCapacity(), 2000);
}

TEST_F(HistoryTest, AddersPackTheirFieldsAndParties) {
  const int second = world->allocateTroop(103);
  world->getTroop(103, second).m_col = 6;
  world->getTroop(103, second).m_row = 0;
  // Side 0's troop 1 on (4, 3) is not seen; the other parties are.
  viewerSees({{3, 3}, {6, 0}});
  history().addBattle(0, 0, 103, second, 0x101, 9, 2, 3, false);
  history().addBattle(0, 1, 0, 0, 1, 2, 3, 4, true);
  history().addMerge(0, 0, -1);
  history().addOccupy(0, 0, 0, 80, 2, 4);

  const KRVCHistoryEvent battle = history().getEntry(0);
  EXPECT_EQ(battle.kind, KRVCHistoryBattle);
  EXPECT_EQ(battle.minute, 321u);
  EXPECT_EQ(battle.side1, 3);  // a second list is stored as its side
  EXPECT_EQ(battle.col, 6);    // the second party's hex
  EXPECT_EQ(battle.valueA, 0x03020901u);
  EXPECT_EQ(battle.sidesInvolved, 0b1001);
  EXPECT_EQ(std::memcmp(battle.name0, "first troop with a long name of fo", 34), 0);

  const KRVCHistoryEvent hidden = history().getEntry(1);
  EXPECT_EQ(hidden.kind, KRVCHistoryOneSidedBattle);
  EXPECT_EQ(hidden.side0, 0x80);
  EXPECT_EQ(hidden.side1, 0);

  EXPECT_EQ(history().getEntry(2).valueA, 0xFFFFFFFFu);
  const KRVCHistoryEvent occupy = history().getEntry(3);
  EXPECT_EQ(occupy.valueA, 80u << 16);
  EXPECT_EQ(occupy.weapon1, 0x0204);
  EXPECT_EQ(occupy.sidesInvolved, 0b11);
}

TEST_F(HistoryTest, CompanionFileRoundTripsAndRefusesDamage) {
  TempDir dir;
  auto save = [&](const char* name) {
    const std::string path = dir.file(name);
    qkCReplacingFile out(path.c_str());
    history().save(out);
    out.commit();
    return path;
  };
  EXPECT_EQ(TempDir::readFile(save("empty.hst")).size(), 8u);

  history().addArrival(0, 0, 4);
  history().addSupply(0, 1, true);
  const std::string path = save("two.hst");
  const std::string bytes = TempDir::readFile(path);
  ASSERT_EQ(bytes.size(), 8u + 2 * 90);

  // A count beyond the records in the file leaves the store as it was.
  std::string damaged = bytes;
  damaged[4] = 3;
  const std::string bad = dir.file("bad.hst");
  {
    qkCReplacingFile out(bad.c_str());
    out.write(damaged.data(), static_cast<DWORD>(damaged.size()));
    out.commit();
  }
  bool refused = false;
  try {
    qkCFile in(bad.c_str(), qkCFile::ReadExisting);
    history().load(in);
  } catch (qkCError* error) {
    refused = true;
    delete error;
  }
  EXPECT_TRUE(refused);
  EXPECT_EQ(history().getCount(), 2);

  history().clear();
  qkCFile in(path.c_str(), qkCFile::ReadExisting);
  history().load(in);
  EXPECT_EQ(history().getCount(), 2);
  EXPECT_EQ(history().getEntry(0).valueA, 4u);
  EXPECT_EQ(TempDir::readFile(save("again.hst")), bytes);
}

// The log is read and written a block of records at a time: every record on either side of a block
// boundary keeps its bytes.
TEST_F(HistoryTest, LogsOfManyBlocksSaveAndLoadByteForByte) {
  for (int i = 0; i < 2 * KRVCActionHistory::kGrowStep + 1; ++i) {
    world->getGameStatus().m_clock = i;
    history().addArrival(0, i % 2, i % 5);
  }
  std::string expected(8, '\0');
  const std::int32_t header[2] = {90, history().getCount()};
  std::memcpy(expected.data(), header, 8);
  for (int i = 0; i < history().getCount(); ++i) {
    const auto bytes = recordToBytes(history().getEntry(i));
    expected.append(bytes.begin(), bytes.end());
  }
  TempDir dir;
  const std::string path = dir.file("many.hst");
  {
    qkCReplacingFile out(path.c_str());
    history().save(out);
    out.commit();
  }
  ASSERT_EQ(TempDir::readFile(path), expected);
  history().clear();
  {
    qkCFile in(path.c_str(), qkCFile::ReadExisting);
    history().load(in);
  }
  ASSERT_EQ(history().getCount(), 2 * KRVCActionHistory::kGrowStep + 1);
  EXPECT_EQ(history().getEntry(1000).minute, 1000u);
  const std::string again = dir.file("again.hst");
  {
    qkCReplacingFile out(again.c_str());
    history().save(out);
    out.commit();
  }
  EXPECT_EQ(TempDir::readFile(again), expected);
}

std::string historyHeader(std::int32_t size, std::int32_t count) {
  std::string bytes(8, '\0');
  std::memcpy(bytes.data(), &size, 4);
  std::memcpy(bytes.data() + 4, &count, 4);
  return bytes;
}

// A long game at full scale logs millions of events: its log must load whole, whatever the count,
// when the file holds its records.
TEST_F(HistoryTest, LongLogsLoadWhole) {
  TempDir dir;
  const std::int32_t count = (1 << 22) + 1;
  // One-byte records: each holds only the kind.
  std::string longLog = historyHeader(1, count);
  for (std::int32_t i = 0; i < count; ++i) longLog.push_back(static_cast<char>(i % KRVCHistoryKindCount));
  const std::string longPath = dir.file("long.hst");
  TempDir::writeFile(longPath, longLog);
  {
    qkCFile in(longPath.c_str(), qkCFile::ReadExisting);
    history().load(in);
  }
  ASSERT_EQ(history().getCount(), count);
  EXPECT_EQ(history().getEntry(count - 1).kind, (count - 1) % KRVCHistoryKindCount);
}

// A header the file cannot back is refused before anything is held: records of size 0 (which the
// writer never stores, and which would cost memory for nothing) and counts beyond the bytes that
// follow. The log keeps what it held; trailing bytes and an empty log of size 0 are no damage.
TEST_F(HistoryTest, HeadersTheFileCannotBackAreRefusedAndTheLogKeepsWhatItHeld) {
  history().addArrival(0, 0, 4);
  history().addSupply(0, 1, true);
  const std::string record(90, '\x01');
  const struct {
    const char* what;
    std::string bytes;
    bool refused;
  } cases[] = {
      {"empty records, a few", historyHeader(0, 1), true},
      {"empty records, millions", historyHeader(0, 1 << 22), true},
      {"empty records, the most a count holds", historyHeader(0, 0x7FFFFFFF), true},
      {"one record more than the file holds", historyHeader(90, 2) + record, true},
      {"the most a count holds", historyHeader(90, 0x7FFFFFFF) + record, true},
      {"large records the file cannot hold", historyHeader(4096, 1000) + record, true},
      {"negative count", historyHeader(90, -1), true},
      {"negative size", historyHeader(-1, 1) + record, true},
      {"header cut short", historyHeader(90, 1).substr(0, 6), true},
      {"no records, size 0", historyHeader(0, 0), false},
      {"one record and trailing bytes", historyHeader(90, 1) + record + "xyz", false},
  };
  TempDir dir;
  const std::string path = dir.file("case.hst");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir::writeFile(path, c.bytes);
    bool refused = false;
    try {
      qkCFile in(path.c_str(), qkCFile::ReadExisting);
      history().load(in);
    } catch (qkCError* error) {
      refused = true;
      delete error;
    }
    EXPECT_EQ(refused, c.refused);
    if (c.refused) {
      ASSERT_EQ(history().getCount(), 2);
      EXPECT_EQ(history().getEntry(1).kind, KRVCHistorySupply);
    } else {
      EXPECT_EQ(history().getCount(), c.bytes.size() > 8 ? 1 : 0);
      history().clear();
      history().addArrival(0, 0, 4);
      history().addSupply(0, 1, true);
    }
  }
}

// The game reads the companion file as it loads a saved game: a damaged one is reported with its
// reason, the game itself loads and its log is empty.
TEST_F(HistoryTest, ADamagedCompanionFileIsReportedAndTheGameStillLoads) {
  TempDir dir;
  const std::string game = dir.file("game.rkd");
  world->getGameStatus().m_clock = 654;
  ASSERT_TRUE(world->saveGame(game.c_str(), false, false)) << world->getLastFileError();
  TempDir::writeFile(dir.file("game.hst"), historyHeader(0, 1 << 22));
  history().addCrash(0, 0);
  world->getGameStatus().m_clock = 0;
  MessageBoxRecorder boxes;
  ASSERT_TRUE(world->loadGame(game.c_str(), false));
  EXPECT_EQ(world->getGameStatus().m_clock, 654);
  EXPECT_EQ(history().getCount(), 0);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_NE(boxes.boxes()[0].text.find("履歴のレコード長が正しくありません"), std::string::npos) << boxes.boxes()[0].text;
}

}  // namespace
