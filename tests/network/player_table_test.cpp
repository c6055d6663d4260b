#include <gtest/gtest.h>

#include <string>

#include "network/net_player_table.h"

namespace {

KRVCNetPlayerSlot record(DPID id, const char* name, std::uint8_t state = 0, std::uint8_t side = 8) {
  KRVCNetPlayerSlot r;
  r.playerId = id;
  r.name = name;
  r.state = state;
  r.side = side;
  return r;
}

TEST(NetPlayerTable, NinthPlayerSetsFullAndTheNextAdditionClearsIt) {
  KRVCNetPlayerTable table;
  for (DPID id = 1; id <= 8; ++id) EXPECT_EQ(table.addPlayer(record(id, "p"), 3), static_cast<int>(id - 1));
  EXPECT_EQ(table.localId.load(), 3u);
  EXPECT_EQ(table.addPlayer(record(9, "late"), 3), KRVCNetPlayerTable::kSlots);
  EXPECT_EQ(table.full.load(), 1);
  EXPECT_EQ(table.countPlayers(), 8);
  table.slotAt(4)->slotNumber = -1;  // player 5 left
  EXPECT_EQ(table.addPlayer(record(10, "next"), 3), 4);
  EXPECT_EQ(table.full.load(), 0);
  // clear keeps the full flag as it is; clearSlots keeps the names.
  table.full = 1;
  table.clear();
  EXPECT_EQ(table.full.load(), 1);
  EXPECT_EQ(table.countPlayers(), 0);
  EXPECT_EQ(table.slotAt(4)->getName(), "next");
}

TEST(NetPlayerTable, DisplayNamesFollowHostSlotMarkAndPhase) {
  KRVCNetPlayerTable table;
  table.addPlayer(record(10, "host"), 0);
  table.addPlayer(record(11, "one"), 0);
  table.addPlayer(record(12, "two"), 0);
  table.addPlayer(record(13, "three"), 0);
  table.setHost(10);
  table.phase = NETPHASE_CONDITIONS;
  std::string name;
  table.getSlotName(3, name);
  EXPECT_EQ(name, "③three");
  table.getPlayerName(10, name);
  EXPECT_EQ(name, "★host");
  table.phase = NETPHASE_PLAYING;
  table.getPlayerName(13, name);
  EXPECT_EQ(name, "three");
  table.getPlayerName(10, name);
  EXPECT_EQ(name, "★host");
  // A player who left keeps his name until the slot is cleared.
  table.slotAt(3)->slotNumber = -1;
  table.getPlayerName(13, name);
  EXPECT_EQ(name, "three");
  table.getSlotName(3, name);
  EXPECT_EQ(name, "");
  table.clearSlots();
  table.getPlayerName(13, name);
  EXPECT_EQ(name, "");
  table.getPlayerName(0, name);  // 0 is never a player, even though cleared slots hold it
  EXPECT_EQ(name, "");
}

// A player who left keeps its name for the lines about it still on their way, though a new host's
// list gives its slot to another first (the line showed no name at all).
TEST(NetPlayerTable, APlayerWhoLeftKeepsItsNameAfterItsSlotIsTaken) {
  KRVCNetPlayerTable table;
  table.phase = NETPHASE_PLAYING;
  table.placePlayer(0, record(10, "host"), 11);
  table.placePlayer(1, record(11, "alpha"), 11);
  table.rememberLeaver(10);
  table.placePlayer(0, record(11, "alpha"), 11);
  table.placePlayer(1, record(12, "beta"), 11);
  std::string name;
  table.getPlayerName(10, name);
  EXPECT_EQ(name, "host");
  table.getPlayerName(12, name);
  EXPECT_EQ(name, "beta");
  table.getPlayerName(13, name);
  EXPECT_EQ(name, "");
  table.clear();
  table.getPlayerName(10, name);
  EXPECT_EQ(name, "");
}

TEST(NetPlayerTable, ReadinessAndSideLookupCountOnlyChosenSides) {
  KRVCNetPlayerTable table;
  EXPECT_TRUE(table.allReady());  // no network game
  table.networkOn = 1;
  table.addPlayer(record(10, "a", 2, 0), 0);
  table.addPlayer(record(11, "b", 1, 1), 0);
  table.addPlayer(record(0, "gone", 2, 2), 0);
  EXPECT_FALSE(table.allReady());
  EXPECT_EQ(table.findSideSlot(0), table.slotAt(0));
  EXPECT_EQ(table.findSideSlot(1), nullptr);  // still choosing
  EXPECT_EQ(table.findSideSlot(2), nullptr);  // no player id
  table.slotAt(1)->state = 2;
  table.slotAt(2)->slotNumber = -1;
  EXPECT_TRUE(table.allReady());

  table.setReady(11, true);
  table.setReady(99, true);
  EXPECT_TRUE(table.isReady(1));
  EXPECT_EQ(table.countReady(), 1);
  table.setReady(11, false);
  EXPECT_EQ(table.countReady(), 0);
  EXPECT_FALSE(table.isReady(8));
}

}  // namespace
