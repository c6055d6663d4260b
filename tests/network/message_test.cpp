// Chunking, and what the network thread does with messages that a peer got wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/clock/game_thread.h"
#include "engine/clock/tick_thread.h"
#include "network/dplay.h"
#include "network/net_thread.h"
#include "platform/core/paths.h"
#include "world/data/data_path.h"
#include "framework/base/error.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/temp_dir.h"
#include "tests/network/three_seat_table.h"
#include "tests/world/files/map_world_fixture.h"
#include "world/model/command_queue.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(NetChunks, BlocksSplitAtTheChunkSizeAndComeBackWhole) {
  struct Case {
    std::size_t total;
    std::vector<std::uint32_t> lengths;
  } cases[] = {{1024, {1024}}, {1025, {1024, 1}}, {12, {12}}, {0, {0}}, {3000, {1024, 1024, 952}}};
  for (const Case& c : cases) {
    Bytes block(c.total);
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(i * 7 + 1);
    const auto messages = makeChunkMessages(NETMSG_TICK_BATCH, block.data(), block.size());
    ASSERT_TRUE(messages);
    ASSERT_EQ(messages->size(), c.lengths.size()) << c.total;
    KRVCNetChunkAssembler assembler(4096);
    for (std::size_t i = 0; i < messages->size(); ++i) {
      const Bytes& m = (*messages)[i];
      const KRVCNetReader in(m.data(), m.size());
      const auto h = KRVCNetChunkHeader::read(in);
      ASSERT_TRUE(h);
      EXPECT_EQ(h->type, NETMSG_TICK_BATCH);
      EXPECT_EQ(h->index, i);
      EXPECT_EQ(h->count, c.lengths.size());
      EXPECT_EQ(h->chunkSize, 1024);
      EXPECT_EQ(h->length, c.lengths[i]);
      EXPECT_EQ(h->total, c.total);
      EXPECT_EQ(m.size(), 18 + c.lengths[i]);
      const auto r = assembler.add(in);
      EXPECT_EQ(r, i + 1 == messages->size() ? KRVCNetChunkAssembler::Result::Complete : KRVCNetChunkAssembler::Result::Partial);
    }
    EXPECT_EQ(Bytes(assembler.block().begin(), assembler.block().end()), block);
  }
}

TEST(NetChunks, ABlockLongerThanAChunkCountCanSayIsNotSentAtAll) {
  int sent = 0;
  // Refused before any byte is read.
  EXPECT_FALSE(forEachChunkMessage(NETMSG_SAVE_CHUNK, nullptr, kNetMaxBlock + 1, [&](const Bytes&) { ++sent; }));
  EXPECT_EQ(sent, 0);
  EXPECT_FALSE(makeChunkMessages(NETMSG_SAVE_CHUNK, nullptr, kNetMaxBlock + 1));
}

TEST(NetChunks, AnAssemblerRefusesABlockBeyondItsCapacityAndTakesTheNextOneWhole) {
  const Bytes large(5000, 9), small(1500, 4);
  KRVCNetChunkAssembler assembler(4096);
  const auto refused = makeChunkMessages(NETMSG_SAVE_CHUNK, large.data(), large.size());
  EXPECT_EQ(assembler.add(KRVCNetReader(refused->front().data(), refused->front().size())),
            KRVCNetChunkAssembler::Result::Refused);
  const auto taken = makeChunkMessages(NETMSG_SAVE_CHUNK, small.data(), small.size());
  for (const Bytes& m : *taken) assembler.add(KRVCNetReader(m.data(), m.size()));
  EXPECT_EQ(assembler.takeBlock(), small);
  // Handed over: the assembler holds nothing of it any more.
  EXPECT_TRUE(assembler.block().empty());
}


Bytes msg(std::uint16_t type, const std::function<void(KRVCNetWriter&)>& body = {}) {
  KRVCNetWriter w(type);
  if (body) body(w);
  return w.data();
}

Bytes chunk(std::uint16_t type, std::uint16_t index, std::uint16_t count, std::uint32_t length, std::uint32_t total,
            std::size_t dataBytes, std::uint16_t chunkSize = 1024) {
  return msg(type, [&](KRVCNetWriter& w) {
    w.u16(index).u16(count).u16(chunkSize).u32(length).u32(total);
    w.data().resize(w.data().size() + dataBytes + 2);
  });
}

Bytes sideSettings(std::uint16_t slot, std::uint8_t side, std::uint8_t day, std::uint16_t bgm = 0, std::size_t size = 434) {
  Bytes m = msg(NETMSG_SIDE_SETTINGS, [&](KRVCNetWriter& w) { w.u16(slot).u8(side).u8(day); });
  m.resize(size);
  if (size > 6 + 103) {
    m[6 + 102] = static_cast<std::uint8_t>(bgm);
    m[6 + 103] = static_cast<std::uint8_t>(bgm >> 8);
  }
  return m;
}

Bytes playerList(DPID host, std::uint8_t state) {
  KRVCNetPlayerList list;
  list.hostId = host;
  list.joinedId = kLocal;
  list.entries[0] = {host, 2, 0, "host"};
  list.entries[1] = {kLocal, state, 1, "me"};
  return list.encode();
}

class NetReceive : public MapWorldTest {
 protected:
  void SetUp() override {
    KRVCMapBuilder map = threeSides();
    ASSERT_TRUE(load(map));
    dplay.setWorld(world.get());
    dplay.setGameThread(&game);
  }
  // The table as a client (kLocal) or the host (kHost) sees it during play.
  void seat(bool host) {
    seatThreeMachines(table, host, NETPHASE_PLAYING);
  }
  std::string snapshot() {
    std::string s = std::to_string(table.phase.load()) + "/" + std::to_string(table.hostId.load()) + "/" +
                    std::to_string(table.readyMask.load());
    for (int i = 0; i < 8; ++i) {
      const auto c = table.slotAt(i)->copy();
      s += "|" + std::to_string(c.slotNumber) + "," + std::to_string(c.playerId) + "," + std::to_string(c.state) + "," +
           std::to_string(c.side) + "," + std::to_string(c.lastKeepAlive);
    }
    for (int i = 0; i < 8; ++i) {
      const auto b = recordToBytes(world->getCountry(i));
      s.append(b.begin(), b.end());
    }
    const auto info = recordToBytes(world->getMapInfo());
    s.append(info.begin(), info.end());
    s.append(reinterpret_cast<const char*>(&world->getRuleValues()), sizeof(KRVCRuleValues));
    return s;
  }

  KRVCNetPlayerTable table;
  DPlay dplay{table};
  KRVCEnginePorts ports;
  KRVCGameThread game{*world, ports};
  KRVCNetThread thread{dplay};
};

TEST_F(NetReceive, MalformedOrMisplacedMessagesAreDroppedAndChangeNothing) {
  struct Case {
    const char* what;
    bool host;
    DPID from;
    Bytes bytes;
  };
  Bytes unterminated = KRVCNetChat{0xFF, "hello"}.encode();
  unterminated[6 + 5] = 'x';
  Bytes lyingBatch = chunk(NETMSG_TICK_BATCH, 0, 1, 16, 16, 16);
  lyingBatch[16 + 12] = 5;  // five orders announced, none present
  Bytes negativeMinute = chunk(NETMSG_TICK_BATCH, 0, 1, 16, 16, 16);
  negativeMinute[16 + 3] = 0x80;
  Bytes memberBatchLying = lyingBatch;
  const Case cases[] = {
      {"one byte", false, kHost, {7}},
      {"chat of the wrong size", false, kOther, Bytes(263, 0)},
      {"chat length beyond its field", false, kOther, msg(NETMSG_CHAT, [](KRVCNetWriter& w) { w.u16(0xFF).u16(300); w.data().resize(264); })},
      {"chat without its end", false, kOther, unterminated},
      {"chat from a stranger", false, kStranger, KRVCNetChat{0xFF, "hi"}.encode()},
      {"entry closed from a client", false, kOther, msg(NETMSG_ENTRY_CLOSED)},
      {"entry closed again by the host during play", false, kHost, msg(NETMSG_ENTRY_CLOSED)},
      {"map chunk during play", false, kHost, chunk(NETMSG_MAP_CHUNK, 0, 1, 10, 10, 10)},
      {"condition turn for slot 9", false, kHost, msg(NETMSG_CONDITION_TURN, [](KRVCNetWriter& w) { w.u16(9); })},
      {"side settings for side 9", false, kHost, sideSettings(8, 9, 255)},
      {"side settings for another's slot", false, kOther, sideSettings(0, 3, 255)},
      {"side settings with a client's day limit", false, kOther, sideSettings(2, 3, 9)},
      {"side settings cut short", false, kHost, sideSettings(8, 3, 255, 0, 433)},
      {"unplayed side from a client", false, kOther, sideSettings(8, 3, 255)},
      {"side settings from the host during play", false, kHost, sideSettings(8, 3, 255)},
      {"rules from the host during play", false, kHost, msg(NETMSG_RULES, [](KRVCNetWriter& w) { w.data().resize(42); })},
      {"condition turn during play", false, kHost, msg(NETMSG_CONDITION_TURN, [](KRVCNetWriter& w) { w.u16(1); })},
      {"host claim the session service does not back", false, kOther, msg(NETMSG_NEW_HOST, [](KRVCNetWriter& w) { w.u32(kOther); })},
      {"random pool during play", false, kHost, msg(NETMSG_RANDOM_POOL, [](KRVCNetWriter& w) { w.u16(0); w.data().resize(1028); })},
      {"batch chunk beyond its count", false, kHost, chunk(NETMSG_TICK_BATCH, 3, 2, 1024, 2048, 1024)},
      {"batch longer than a chunk count can say", false, kHost, chunk(NETMSG_TICK_BATCH, 0, 0, 1024, kNetMaxBlock + 1, 1024)},
      {"batch chunk shorter than it says", false, kHost, chunk(NETMSG_TICK_BATCH, 0, 1, 1000, 1000, 10)},
      {"batch chunk out of order", false, kHost, chunk(NETMSG_TICK_BATCH, 1, 2, 1, 1025, 1)},
      {"batch chunk of another size", false, kHost, chunk(NETMSG_TICK_BATCH, 0, 1, 12, 12, 12, 512)},
      {"batch whose count lies", false, kHost, lyingBatch},
      {"batch shorter than its header", false, kHost, chunk(NETMSG_TICK_BATCH, 0, 1, 12, 12, 12)},
      {"batch of a negative minute", false, kHost, negativeMinute},
      {"batch from a member whose count lies", true, kLocal, memberBatchLying},
      {"batch from a client", false, kOther, chunk(NETMSG_TICK_BATCH, 0, 1, 12, 12, 12)},
      {"hold notice from a client", false, kOther, msg(NETMSG_HOLD_ALL, [](KRVCNetWriter& w) { w.u16(1); })},
      {"participant list with state 7", false, kHost, playerList(kHost, 7)},
      {"participant list from a client", false, kOther, playerList(kOther, 2)},
      {"new host naming someone else", false, kLocal, msg(NETMSG_NEW_HOST, [](KRVCNetWriter& w) { w.u32(kOther); })},
      {"give-up of side 8", false, kHost, msg(NETMSG_SIDE_GIVE_UP, [](KRVCNetWriter& w) { w.u32(0).u16(8); })},
      {"alliance result for side 9", false, kHost, msg(NETMSG_ALLIANCE_RESULT, [](KRVCNetWriter& w) { w.u8(1).u8(9).u8(0).u8(1); })},
      {"refusal from a client", false, kOther, msg(NETMSG_PLAYER_REFUSED, [](KRVCNetWriter& w) { w.u32(kLocal); })},
      {"tick ack for another side", true, kLocal, msg(NETMSG_TICK_ACK, [](KRVCNetWriter& w) { w.u16(1 << 2).i32(0); })},
      {"tick ack without its minute", true, kLocal, msg(NETMSG_TICK_ACK, [](KRVCNetWriter& w) { w.u16(1 << 1); })},
      {"hold from a stranger", true, kStranger, msg(NETMSG_HOLD, [](KRVCNetWriter& w) { w.u16(0xFFFF); })},
      {"order for another side's troop", true, kLocal, msg(NETMSG_TROOP_COMMAND, [](KRVCNetWriter& w) { w.u16(2).u16(0); w.data().resize(94); })},
      {"order for a list that does not exist", true, kLocal, msg(NETMSG_TROOP_COMMAND, [](KRVCNetWriter& w) { w.u16(99).u16(0); w.data().resize(94); })},
      {"order for troop 1000", true, kLocal, msg(NETMSG_TROOP_COMMAND, [](KRVCNetWriter& w) { w.u16(101).u16(1000); w.data().resize(94); })},
      {"surrender of another player's side", true, kLocal, msg(NETMSG_SURRENDER, [](KRVCNetWriter& w) { w.u32(kOther); })},
      {"keep-alive from a stranger", true, kStranger, msg(NETMSG_KEEPALIVE)},
      {"alliance request from a stranger", true, kStranger, msg(NETMSG_ALLIANCE_REQUEST, [](KRVCNetWriter& w) { w.u8(1).u8(0).u8(1).u8(0); })},
      {"participant list to the host", true, kHost, playerList(kHost, 2)},
  };
  for (const Case& c : cases) {
    seat(c.host);
    const std::string before = snapshot();
    const unsigned dropped = thread.getDroppedCount();
    thread.dispatchMessage(c.from, c.bytes.data(), c.bytes.size());
    EXPECT_EQ(thread.getDroppedCount(), dropped + 1) << c.what;
    EXPECT_TRUE(snapshot() == before) << c.what;
  }
}

TEST_F(NetReceive, TypesWithoutMeaningAreIgnored) {
  seat(false);
  const std::string before = snapshot();
  for (std::uint16_t type : {18, 31, 32, 0xFFFF}) {
    const Bytes m = msg(type, [](KRVCNetWriter& w) { w.u32(1); });
    thread.dispatchMessage(kHost, m.data(), m.size());
  }
  EXPECT_EQ(thread.getDroppedCount(), 0u);
  EXPECT_TRUE(snapshot() == before);
}

TEST_F(NetReceive, SideSettingsTakeTheRecordsAndDropForeignMusic) {
  seat(false);
  table.phase = NETPHASE_CONDITIONS;
  const int dayLimit = world->getMapInfo().m_dayLimit;
  // The host sends a side nobody plays: no slot and no day limit change.
  Bytes m = sideSettings(8, 4, 255, 1005);
  thread.dispatchMessage(kHost, m.data(), m.size());
  EXPECT_EQ(world->getCountry(4).m_bgm, 0);
  EXPECT_EQ(world->getMapInfo().m_dayLimit, dayLimit);
  // A participant's own choice moves his slot and, from the host, sets the day limit.
  table.slotAt(2)->state = 1;
  m = sideSettings(2, 5, 255, 999);
  thread.dispatchMessage(kOther, m.data(), m.size());
  EXPECT_EQ(world->getCountry(5).m_bgm, 999);
  EXPECT_EQ(table.slotAt(2)->side.load(), 5);
  EXPECT_EQ(table.slotAt(2)->state.load(), 2);
  m = sideSettings(0, 0, 9);
  thread.dispatchMessage(kHost, m.data(), m.size());
  EXPECT_EQ(world->getMapInfo().m_dayLimit, 9);
  EXPECT_EQ(thread.getDroppedCount(), 0u);
}

// The condition dialog's entry states as the shell keeps them.
struct EntryStateShell : KRVCNetShell {
  std::uint8_t states[8] = {};
  void getSideEntryStates(std::uint8_t out[8]) override { std::memcpy(out, states, 8); }
  void setSideEntryStates(const std::uint8_t in[8]) override { std::memcpy(states, in, 8); }
};

// A participant speaks for its own side only: what its message says of the others' entry states and
// of the alliances is what it was shown, and a peer that marks another side withdrawn (which a
// resumed game then surrenders) or sends a state or record out of range changes nothing there.
TEST_F(NetReceive, SideSettingsFromAPeerAreTerminatedCheckedAndChangeOnlyTheSendersOwnSide) {
  constexpr std::size_t kName = 6, kControl = 6 + 43, kAlliances = 418, kStates = 426;
  EntryStateShell shell;
  dplay.setShell(&shell);
  auto withStates = [](Bytes m, std::initializer_list<std::uint8_t> states) {
    std::size_t i = 0;
    for (std::uint8_t v : states) m[kStates + i++] = v;
    return m;
  };
  struct Case {
    const char* what;
    DPID from;
    Bytes bytes;
    bool dropped;
    std::array<std::uint8_t, 8> statesAfter;
  };
  const std::array<std::uint8_t, 8> held = {1, 1, 1, 2, 0, 0, 0, 0};
  Bytes unterminated = sideSettings(2, 2, 255);
  std::memset(unterminated.data() + kName, 'A', 42);
  for (std::size_t i = 0; i < 8; ++i) unterminated[kStates + i] = held[i];
  Bytes allied = withStates(sideSettings(2, 2, 255), {1, 1, 1, 2, 0, 0, 0, 0});
  for (std::size_t i = 0; i < 8; ++i) allied[kAlliances + i] = 0xFF;
  Bytes badControl = withStates(sideSettings(2, 2, 255), {1, 1, 1, 2, 0, 0, 0, 0});
  badControl[kControl] = 9;
  const Case cases[] = {
      {"a participant marking the others withdrawn", kOther, withStates(sideSettings(2, 2, 255), {3, 3, 2, 3, 3, 3, 3, 3}),
       false, {1, 1, 2, 2, 0, 0, 0, 0}},
      {"a state out of range", kOther, withStates(sideSettings(2, 2, 255), {1, 1, 4, 2, 0, 0, 0, 0}), true, held},
      {"a control out of range", kOther, badControl, true, held},
      {"a name without a terminator", kOther, unterminated, false, held},
      {"a participant's alliances", kOther, allied, false, held},
      {"the host setting the sides nobody plays", kHost, withStates(sideSettings(8, 3, 255), {1, 1, 1, 3, 2, 0, 0, 0}),
       false, {1, 1, 1, 3, 2, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    seat(false);
    table.phase = NETPHASE_CONDITIONS;
    table.slotAt(2)->state = 1;  // kOther's turn
    std::memcpy(shell.states, held.data(), 8);
    std::uint8_t alliancesBefore[8];
    for (int i = 0; i < 8; ++i) alliancesBefore[i] = world->getCountry(i).m_alliance;
    const std::string before = snapshot();
    const unsigned dropped = thread.getDroppedCount();
    thread.dispatchMessage(c.from, c.bytes.data(), c.bytes.size());
    EXPECT_EQ(thread.getDroppedCount(), dropped + (c.dropped ? 1 : 0));
    if (c.dropped) {
      EXPECT_TRUE(snapshot() == before);
    }
    EXPECT_EQ(std::vector<std::uint8_t>(shell.states, shell.states + 8),
              std::vector<std::uint8_t>(c.statesAfter.begin(), c.statesAfter.end()));
    const KRVCCountry& side = world->getCountry(c.bytes[4]);
    EXPECT_LT(strnlen(side.m_name, sizeof side.m_name), sizeof side.m_name);
    if (c.from != kHost) {
      for (int i = 0; i < 8; ++i) EXPECT_EQ(world->getCountry(i).m_alliance, alliancesBefore[i]) << i;
    }
    if (c.bytes == unterminated) {
      EXPECT_EQ(std::string(side.m_name), std::string(41, 'A'));
    }
  }
  dplay.setShell(nullptr);
}

// One side, one player: a choice of a side that another present participant already took would
// overwrite his settings and give two machines the same side's orders and acknowledgements.
TEST_F(NetReceive, ASideAnotherParticipantHoldsIsNotTakenOverByAnyone) {
  struct Case {
    const char* what;
    bool host;
    DPID from;
    Bytes bytes;
  };
  const Case cases[] = {
      {"a participant choosing the host's side, at the host", true, kOther, sideSettings(2, 0, 255, 7)},
      {"a participant choosing another's side, at a client", false, kOther, sideSettings(2, 1, 255, 7)},
      {"the host sending a participant's side as nobody's", false, kHost, sideSettings(8, 1, 255, 7)},
  };
  for (const Case& c : cases) {
    seat(c.host);
    table.phase = NETPHASE_CONDITIONS;
    table.slotAt(2)->state = 1;  // kOther's turn
    const std::string before = snapshot();
    const unsigned dropped = thread.getDroppedCount();
    thread.dispatchMessage(c.from, c.bytes.data(), c.bytes.size());
    EXPECT_EQ(thread.getDroppedCount(), dropped + 1) << c.what;
    EXPECT_TRUE(snapshot() == before) << c.what;
  }
  // A side whose player has left is free again, and a player may send his own side again.
  seat(false);
  table.phase = NETPHASE_CONDITIONS;
  table.slotAt(1)->slotNumber = -1;
  table.slotAt(2)->state = 1;
  const unsigned dropped = thread.getDroppedCount();
  for (const Bytes& m : {sideSettings(2, 1, 255, 7), sideSettings(2, 1, 255, 8)})
    thread.dispatchMessage(kOther, m.data(), m.size());
  EXPECT_EQ(thread.getDroppedCount(), dropped);
  EXPECT_EQ(table.slotAt(2)->side.load(), 1);
  EXPECT_EQ(world->getCountry(1).m_bgm, 8);
}

// Every machine starts play with the sides as their players sent them. A machine whose own
// confirmation was made on a picture of the sides older than what had arrived (the dialog shows an
// arrival at its next refresh; the player may confirm before it) wrote another player's side from
// that picture: as the computer's, with the funds the picture showed. Left so, that machine plays
// another game than the others from the first minute.
TEST_F(NetReceive, PlayStartsWithTheSidesAsTheirPlayersSentThemWhateverTheLocalConfirmationWrote) {
  for (const bool host : {false, true}) {
    SCOPED_TRACE(host ? "host" : "client");
    KRVCMapBuilder map = threeSides();
    ASSERT_TRUE(load(map));
    seat(host);
    table.phase = NETPHASE_CONDITIONS;
    // What the other two players chose, each for the side of its slot.
    std::array<KRVCCountry, 3> chosen{};
    for (int side = 0; side < 3; ++side) {
      chosen[side] = world->getCountry(side);
      chosen[side].m_control = KRVCCountry::Human;
      chosen[side].m_money = 11111 * (side + 1);
      chosen[side].m_alliance = static_cast<std::uint8_t>(1u << side);
    }
    const int own = host ? 0 : 1;
    world->getCountry(own) = chosen[own];
    // The alliances are the host's: set on its turn, before anyone else's.
    if (host)
      for (int side = 0; side < 3; ++side) world->getCountry(side).m_alliance = chosen[side].m_alliance;
    world->getMapInfo().m_dayLimit = 12;
    thread.sendSideSettings(8);
    for (const DPID from : {kHost, kLocal, kOther}) {
      const int side = static_cast<int>(from / 100 - 1);
      if (side == own) continue;
      const auto record = recordToBytes(chosen[side]);
      const auto product = world->getCountryProductType(side).toBytes();
      Bytes m = msg(NETMSG_SIDE_SETTINGS, [&](KRVCNetWriter& w) {
        w.u16(static_cast<std::uint16_t>(side)).u8(static_cast<std::uint8_t>(side)).u8(from == kHost ? 12 : 255);
        w.bytes(record.data(), record.size()).bytes(product.data(), product.size());
        for (int i = 0; i < 8; ++i) w.u8(static_cast<std::uint8_t>(i < 3 ? 1u << i : 0));
        for (int i = 0; i < 8; ++i) w.u8(0);
      });
      thread.dispatchMessage(from, m.data(), m.size());
    }
    ASSERT_EQ(thread.getDroppedCount(), 0u);
    // The local confirmation, made on the older picture: the last player's side as the computer's.
    const int late = 2;
    world->getCountry(late).m_control = KRVCCountry::Computer;
    world->getCountry(late).m_money = 30000;
    world->getCountry(late).m_alliance = 0;
    world->getMapInfo().m_dayLimit = 30;
    if (host) {
      thread.sendRandomPool();
    } else {
      for (std::uint16_t i = 0; i < kNetPoolChunks; ++i) {
        Bytes m = msg(NETMSG_RANDOM_POOL, [&](KRVCNetWriter& w) { w.u16(i).data().resize(4 + kNetChunkData); });
        thread.dispatchMessage(kHost, m.data(), m.size());
      }
    }
    ASSERT_EQ(table.phase.load(), NETPHASE_PLAYING);
    for (int side = 0; side < 3; ++side) {
      const KRVCCountry& played = world->getCountry(side);
      EXPECT_EQ(played.m_control, KRVCCountry::Human) << side;
      EXPECT_EQ(played.m_money, chosen[side].m_money) << side;
      EXPECT_EQ(played.m_alliance, 1u << side) << side;
      EXPECT_TRUE(recordToBytes(played) == recordToBytes(chosen[side])) << side;
    }
    EXPECT_EQ(world->getMapInfo().m_dayLimit, 12);
  }
}

TEST_F(NetReceive, ALineCutDuringTheGameLeavesItsMarkAndEarlierOnesDoNot) {
  // The chat box that goes is the one the chat shows the leaver in: by side from play on, by slot before.
  struct ChatMembers : KRVCNetShell {
    std::vector<int> removed;
    void removeChatMember(int member) override { removed.push_back(member); }
  } chat;
  dplay.setShell(&chat);
  // Once the game is over (its end report up, or after it) nothing is left for the game to handle:
  // a mark would be taken up by the next game of the session as a player cut from it.
  struct Case {
    int phase, mark, box;
  };
  for (const auto& [phase, mark, box] : {Case{NETPHASE_RECEIVING, 0, 2}, Case{NETPHASE_CONDITIONS, 2, 2}, Case{NETPHASE_PLAYING, 2, 5},
                                         Case{NETPHASE_END_REPORT, 0, 5}, Case{NETPHASE_GAME_OVER, 0, 2}}) {
    seat(false);
    table.phase = phase;
    table.slotAt(2)->side = 5;  // kOther's slot 2 plays side 5
    table.setReady(kOther, true);
    chat.removed.clear();
    DPMSG_DESTROYPLAYERORGROUP gone{DPSYS_DESTROYPLAYERORGROUP, DPPLAYERTYPE_PLAYER, kOther};
    thread.dispatchSystemMessage(0, reinterpret_cast<const std::uint8_t*>(&gone), sizeof gone);
    const KRVCNetPlayerTable::Slot* slot = table.findSlot(kOther);
    ASSERT_NE(slot, nullptr);
    EXPECT_FALSE(slot->isUsed());
    EXPECT_EQ(slot->cutMark.load(), mark) << phase;
    EXPECT_EQ(chat.removed, std::vector<int>{box}) << phase;
    EXPECT_EQ(table.countReady(), 0);
    std::string name;
    table.getPlayerName(kOther, name);
    EXPECT_FALSE(name.empty());  // still named for the notices
    // A second report of the same departure, or one of a stranger, changes nothing.
    const std::string before = snapshot();
    thread.dispatchSystemMessage(0, reinterpret_cast<const std::uint8_t*>(&gone), sizeof gone);
    gone.dpId = kStranger;
    thread.dispatchSystemMessage(0, reinterpret_cast<const std::uint8_t*>(&gone), sizeof gone);
    EXPECT_TRUE(snapshot() == before);
  }
  dplay.setShell(nullptr);
}

// The network log beside the program: nothing at all while the setting is off; on, each session
// starts its minute's file afresh.
TEST_F(NetReceive, TheNetworkLogIsWrittenOnlyWhileItIsOnAndEachSessionStartsItsFileAfresh) {
  namespace fs = std::filesystem;
  const fs::path folder = platform::hostPath(makeDataPath("NetSave\\LogFile\\"));
  fs::create_directories(folder);
  const auto files = [&] {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(folder)) found.push_back(e.path());
    std::sort(found.begin(), found.end());
    return found;
  };
  const auto minuteFile = [&] {
    const time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    char name[64];
    std::snprintf(name, sizeof name, "%04d%02d%02d%02d%02d.txt", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min);
    return folder / name;
  };
  const auto before = files();
  KRVCNetPlayerTable logTable;
  DPlay session{logTable};
  session.setWorld(world.get());
  world->environment().NetworkLog = 0;
  session.start();
  session.send(0, DPSEND_GUARANTEED, "x", 1);  // fails: no session is open
  session.stop();
  EXPECT_EQ(files(), before);
  world->environment().NetworkLog = 1;
  fs::path file;
  for (int attempt = 0; attempt < 3; ++attempt) {
    file = minuteFile();
    for (int round = 0; round < 2; ++round) {
      session.start();
      session.writeNetLog("line " + std::to_string(round), false);
      session.stop();
    }
    if (minuteFile() == file) break;  // both sessions began within the same minute
  }
  std::ifstream in(file);
  const std::string text(std::istreambuf_iterator<char>(in), {});
  EXPECT_EQ(text, "-----< ログ記録開始 >-----\nline 1\n");
  for (const fs::path& p : files())
    if (std::find(before.begin(), before.end(), p) == before.end()) fs::remove(p);
  world->environment().NetworkLog = 0;
  session.setWorld(nullptr);
}

TEST_F(NetReceive, TheHostCutsAPlayerOnlyAfterMoreThanTheLimitOfSilence) {
  seat(true);
  const std::uint32_t heard = 5000;
  table.findSlot(kOther)->lastKeepAlive = heard;
  EXPECT_FALSE(thread.cutSilentPlayer(heard + 60000, 60));
  EXPECT_TRUE(thread.cutSilentPlayer(heard + 61000, 60));
  // The tick count wraps: the difference is taken unsigned.
  table.findSlot(kOther)->lastKeepAlive = 0xFFFFF000u;
  EXPECT_FALSE(thread.cutSilentPlayer(0x1000u, 60));
  // A player never heard from is never cut this way, and only the host cuts.
  table.findSlot(kOther)->lastKeepAlive = 0;
  EXPECT_FALSE(thread.cutSilentPlayer(heard + 600000, 60));
  seat(false);
  table.findSlot(kOther)->lastKeepAlive = heard;
  EXPECT_FALSE(thread.cutSilentPlayer(heard + 600000, 60));
}

TEST_F(NetReceive, AClientNumbersTheSlotsAsTheHostDoesAndTakesItsFirstListOnlyFromTheServicesHost) {
  table.clear();
  table.networkOn = 1;
  table.phase = NETPHASE_GATHERING;
  table.serviceHostId = kHost;
  // The host's slot 1 is free after a departure: the joiner's entry stays in slot 2.
  KRVCNetPlayerList list;
  list.hostId = kHost;
  list.joinedId = kLocal;
  list.entries[0] = {kHost, 2, 0, "host"};
  list.entries[2] = {kOther, 0, 8, "other"};
  list.entries[3] = {kLocal, 0, 8, "me"};
  const Bytes bytes = list.encode();
  // Someone else claiming to be the host is not believed before the first list.
  KRVCNetPlayerList forged = list;
  forged.hostId = kOther;
  const Bytes forgedBytes = forged.encode();
  thread.dispatchMessage(kOther, forgedBytes.data(), forgedBytes.size());
  EXPECT_EQ(thread.getDroppedCount(), 1u);
  EXPECT_EQ(table.countPlayers(), 0);
  thread.dispatchMessage(kHost, bytes.data(), bytes.size());
  EXPECT_EQ(thread.getDroppedCount(), 1u);
  EXPECT_EQ(table.hostId.load(), kHost);
  EXPECT_FALSE(table.slotAt(1)->isUsed());
  EXPECT_EQ(table.slotAt(2)->playerId.load(), kOther);
  EXPECT_EQ(table.slotAt(2)->slotNumber.load(), 2);
  EXPECT_EQ(table.slotAt(3)->playerId.load(), kLocal);
}

// A new host announced also ends the wait for an answer to the player's alliance proposal: the
// former host, who was to decide it, is gone with it. A refused claim changes neither.
TEST_F(NetReceive, OnlyTheHostTheServiceNamesMayAnnounceItself) {
  seat(false);
  world->localRequests() = 1u << 2;  // the player awaits side 2's answer
  const Bytes claim = msg(NETMSG_NEW_HOST, [](KRVCNetWriter& w) { w.u32(kOther); });
  thread.dispatchMessage(kOther, claim.data(), claim.size());  // the service still names the old host
  EXPECT_EQ(thread.getDroppedCount(), 1u);
  EXPECT_EQ(world->localRequests(), 1u << 2);
  table.serviceHostId = kOther;  // the session service moved the hub to kOther
  thread.dispatchMessage(kOther, claim.data(), claim.size());
  EXPECT_EQ(thread.getDroppedCount(), 1u);
  EXPECT_EQ(table.hostId.load(), kOther);
  EXPECT_EQ(world->localRequests(), 0u);
}

// The names the network log gives the session's results: each failure's with its own line feed,
// none for an empty queue, which the receiving loop meets all the time.
TEST(NetLogNames, ResultsAreNamedAsTheLogShowsThemAndAnEmptyQueueIsNot) {
  const struct {
    HRESULT result;
    const char* name;
  } cases[] = {
      {DP_OK, "DP_OK"},
      {DPERR_SESSIONLOST, "DPERR_SESSIONLOST\n"},
      {DPERR_INVALIDPLAYER, "DPERR_INVALIDPLAYER\n"},
      {DPERR_NOCONNECTION, "DPERR_NOCONNECTION\n"},
      {DPERR_UNINITIALIZED, "DPERR_UNINITIALIZED\n"},
      {DPERR_NOMESSAGES, nullptr},
      {static_cast<HRESULT>(0x88770999u), nullptr},
  };
  for (const auto& c : cases) {
    const char* name = dpErrorName(c.result);
    if (c.name == nullptr) {
      EXPECT_EQ(name, nullptr) << std::hex << c.result;
    } else {
      ASSERT_NE(name, nullptr) << std::hex << c.result;
      EXPECT_STREQ(name, c.name);
    }
  }
}

// What the clock tells the session, counted.
struct CountingLockstep : KRVCLockstepExchange {
  bool isHost() const override { return false; }
  int getLocalSide() const override { return 0; }
  bool isSideJoined(int) const override { return true; }
  void sendTickAck(int, int) override { ++acks; }
  void sendHold(int) override { ++holds; }
  void sendRelease(int) override {}
  void broadcastHold(int) override {}
  void broadcastRelease(int) override {}
  void sendTickBatch(const std::vector<std::uint8_t>&) override {}
  void sendTroopCommand(int, int, const KRVCTroopCommand&) override {}
  void broadcastSideGiveUp(int) override {}
  void sendSurrender(int) override {}
  void sendGameEnd(int, int) override {}
  void endSession() override {}
  int acks = 0, holds = 0;
};

// A member that already follows the host the session service named (its catch-up went out when
// the service named it) tells it again when that host announces itself: the first telling may have
// reached the new hub before the new host's own player was back there, and was lost. A hold goes
// with it only while the player holds the game.
TEST_F(NetReceive, AMemberTellsTheNewHostItsStateAgainWhenTheHostAnnouncesItself) {
  CountingLockstep session;
  KRVCEnginePorts withSession;
  withSession.network = &session;
  KRVCGameThread clock(*world, withSession);
  dplay.setGameThread(&clock);
  seat(false);
  table.serviceHostId = kOther;
  table.setHost(kOther);
  const Bytes claim = msg(NETMSG_NEW_HOST, [](KRVCNetWriter& w) { w.u32(kOther); });
  // Shown as holding by a notice of the former host, the player has let go: the new host hears no
  // hold from him. Once he holds the game, it does.
  world->holdNetSides(clock.getOwnBits());
  thread.dispatchMessage(kOther, claim.data(), claim.size());
  EXPECT_EQ(session.holds, 0);
  world->setUserPaused(true);
  thread.dispatchMessage(kOther, claim.data(), claim.size());
  EXPECT_EQ(session.holds, 1);
  EXPECT_EQ(thread.getDroppedCount(), 0u);
  dplay.setGameThread(&game);
}

// A machine that pauses or resumes while it becomes the host may still send its hold or release as a
// client, to the host it knows, which is itself by then: the session brings the message back once
// the player has already acted again on the machine itself. Taken then, a late hold would keep the
// game standing for ever after his resume, a late release let it run while he holds it. A member's
// holds and releases count as before.
TEST_F(NetReceive, TheNewHostTakesNoHoldOrReleaseOfItsOwnBackFromTheSession) {
  KRVCTickThread& tick = game.tickThread();
  const std::uint16_t own = game.getOwnBits();
  world->getCountry(1).m_control = KRVCCountry::Human;  // the member's side, so that it may hold too
  const auto bits = [](std::uint16_t type, std::uint16_t b) { return msg(type, [b](KRVCNetWriter& w) { w.u16(b); }); };
  const Bytes ownHold = bits(NETMSG_HOLD, 0x0101), ownRelease = bits(NETMSG_RELEASE, 0x0101);
  seat(true);
  world->setCommandPaused(true);
  world->setUserPaused(true);
  tick.becomeHost(own);  // with its player's pause
  game.resumeClock();
  ASSERT_EQ(tick.getHoldBits(), 0);
  thread.dispatchMessage(kHost, ownHold.data(), ownHold.size());
  EXPECT_EQ(tick.getHoldBits(), 0) << "a hold sent before the resume";
  game.pauseClock(false);
  ASSERT_EQ(tick.getHoldBits(), own);
  thread.dispatchMessage(kHost, ownRelease.data(), ownRelease.size());
  EXPECT_EQ(tick.getHoldBits(), own) << "a release sent before the pause";
  EXPECT_EQ(thread.getDroppedCount(), 2u);

  game.resumeClock();
  const Bytes memberHold = bits(NETMSG_HOLD, 0x0202), memberRelease = bits(NETMSG_RELEASE, 0x0202);
  thread.dispatchMessage(kLocal, memberHold.data(), memberHold.size());
  EXPECT_EQ(tick.getHoldBits(), 0x0202);
  thread.dispatchMessage(kLocal, memberRelease.data(), memberRelease.size());
  EXPECT_EQ(tick.getHoldBits(), 0);
  EXPECT_EQ(thread.getDroppedCount(), 2u);
}

TEST_F(NetReceive, AcknowledgementsBeforeTheClockIsThereAreKeptAndHandedOnLater) {
  seat(true);
  dplay.setGameThread(nullptr);
  const Bytes ack = msg(NETMSG_TICK_ACK, [](KRVCNetWriter& w) { w.u16(1 << 1).i32(0); });
  thread.dispatchMessage(kLocal, ack.data(), ack.size());
  EXPECT_EQ(thread.getDroppedCount(), 0u);
  dplay.setGameThread(&game);
  game.tickThread().becomeHost(0);
  const std::uint16_t before = game.tickThread().getAcknowledged();
  thread.replayEarly();
  EXPECT_EQ(thread.getDroppedCount(), 0u);
  EXPECT_NE(game.tickThread().getAcknowledged(), before);
  // Handed on once only.
  thread.replayEarly();
  EXPECT_EQ(thread.getDroppedCount(), 0u);
}

// A whole tick batch of the minute without orders, as one chunk message.
Bytes emptyBatch(std::int32_t minute) {
  KRVCNetWriter body(0);
  body.data().clear();
  body.i32(minute).i32(0).i32(0).i32(0);
  const auto messages = makeChunkMessages(NETMSG_TICK_BATCH, body.data().data(), body.data().size());
  return messages->front();
}

// A tick batch of the minute with that many orders, as its chunk messages.
std::vector<Bytes> batchOfOrders(std::int32_t minute, std::int32_t orders) {
  KRVCNetWriter body(0);
  body.data().clear();
  body.i32(minute).i32(0).i32(0).i32(orders);
  KRVCQueuedCommand entry;
  entry.side = 0;
  const auto bytes = recordToBytes(entry);
  for (std::int32_t i = 0; i < orders; ++i) {
    entry.troop = static_cast<std::uint16_t>(i % KRVCGame::kTroopsPerList);
    body.bytes(bytes.data(), bytes.size());
  }
  return *makeChunkMessages(NETMSG_TICK_BATCH, body.data().data(), body.data().size());
}

TEST_F(NetReceive, AFullScaleBatchIsTakenWholeAlsoWhenItArrivesBeforeTheClock) {
  // Eight sides of a thousand troops, each ordered one and a half times in the minute: 1.2 MB in
  // 1,172 chunks, more than a fixed batch buffer of a million bytes or 256 early messages held.
  constexpr std::int32_t kOrders = 12000;
  constexpr std::size_t kBytes = 16 + 100 * std::size_t{kOrders};
  KRVCTickThread& tick = game.tickThread();
  seat(false);
  const int first = tick.getBatchMinute();
  for (const Bytes& m : batchOfOrders(first, kOrders)) thread.dispatchMessage(kHost, m.data(), m.size());
  EXPECT_EQ(thread.getDroppedCount(), 0u);
  EXPECT_EQ(tick.getBatchMinute(), first + 1);
  EXPECT_EQ(tick.getLastBatch().size(), kBytes);

  // The next minute's batch comes whole while this machine's clock is not registered: it is kept
  // as one and handed on once the clock is there.
  dplay.setGameThread(nullptr);
  for (const Bytes& m : batchOfOrders(first + 1, kOrders)) thread.dispatchMessage(kHost, m.data(), m.size());
  EXPECT_EQ(thread.getDroppedCount(), 0u);
  EXPECT_EQ(tick.getBatchMinute(), first + 1);
  dplay.setGameThread(&game);
  thread.replayEarly();
  EXPECT_EQ(thread.getDroppedCount(), 0u);
  EXPECT_EQ(tick.getBatchMinute(), first + 2);
  EXPECT_EQ(tick.getLastBatch().size(), kBytes);
}

TEST_F(NetReceive, EachMinutesBatchIsTakenOnceAndInTurnAndAcknowledgementsCountForTheirMinute) {
  KRVCTickThread& tick = game.tickThread();
  seat(false);
  const int first = tick.getBatchMinute();
  const Bytes batch = emptyBatch(first);
  thread.dispatchMessage(kHost, batch.data(), batch.size());
  EXPECT_EQ(tick.getBatchMinute(), first + 1);
  EXPECT_EQ(tick.getLastBatch().size(), 16u);
  // Sent again by a new host after a migration: ignored, not taken twice, not refused.
  thread.dispatchMessage(kHost, batch.data(), batch.size());
  EXPECT_EQ(tick.getBatchMinute(), first + 1);
  EXPECT_EQ(thread.getDroppedCount(), 0u);
  // A batch that skips a minute is refused.
  const Bytes skipping = emptyBatch(first + 2);
  thread.dispatchMessage(kHost, skipping.data(), skipping.size());
  EXPECT_EQ(tick.getBatchMinute(), first + 1);
  EXPECT_EQ(thread.getDroppedCount(), 1u);

  // This machine becomes the host while it waits for the next minute's batch, which a member holds:
  // the first member's copy is taken, the second one's ignored.
  seat(true);
  tick.becomeHost(0);
  const Bytes held = emptyBatch(first + 1);
  thread.dispatchMessage(kLocal, held.data(), held.size());
  EXPECT_EQ(tick.getBatchMinute(), first + 2);
  thread.dispatchMessage(kOther, held.data(), held.size());
  EXPECT_EQ(tick.getBatchMinute(), first + 2);
  // No member's batch is taken once this host has taken one.
  const Bytes later = emptyBatch(first + 2);
  thread.dispatchMessage(kOther, later.data(), later.size());
  EXPECT_EQ(tick.getBatchMinute(), first + 2);
  EXPECT_EQ(thread.getDroppedCount(), 1u);

  // Acknowledgements count only for the minute whose batch comes next; one a minute behind tells
  // that its sender lacks the last batch.
  const struct {
    int minute;
    KRVCTickThread::AckOutcome outcome;
  } acks[] = {{first + 2, KRVCTickThread::AckOutcome::Counted},
              {first + 1, KRVCTickThread::AckOutcome::OneBehind},
              {first, KRVCTickThread::AckOutcome::Ignored},
              {first + 3, KRVCTickThread::AckOutcome::Ignored}};
  for (const auto& a : acks) EXPECT_EQ(tick.acknowledgeMinute(1 << 1, a.minute), a.outcome) << a.minute;
  EXPECT_EQ(tick.getAcknowledged(), 1 << 1);
}

struct LossRecorder : KRVCNetShell {
  int lost = 0;
  int events = 0;
  void sessionLost() override { ++lost; }
  void postEvent(HWND, KRVCNetEvent event, DPID) override { events += event == NETEVENT_SESSION_LOST; }
};

TEST_F(NetReceive, ALostSessionIsReportedToTheWindows) {
  seat(false);
  LossRecorder shell;
  dplay.setShell(&shell);
  dplay.setListener(reinterpret_cast<HWND>(1));
  DPMSG_SESSIONLOST lost{DPSYS_SESSIONLOST};
  thread.dispatchSystemMessage(0, reinterpret_cast<const std::uint8_t*>(&lost), sizeof lost);
  EXPECT_EQ(shell.lost, 1);
  EXPECT_EQ(shell.events, 1);
  dplay.setListener(nullptr);
  dplay.setShell(nullptr);
}

TEST_F(NetReceive, ASavedGameTooLargeForTheReceiversIsRefusedAtTheHostBeforeAnyoneWaits) {
  seat(true);
  table.phase = NETPHASE_ENTRY_CLOSED;
  TempDir dir;
  const std::string path = dir.file("large.rkn");
  TempDir::writeFile(path, std::string(KRVCNetThread::kTransferCapacity + 1, 'x'));
  bool refused = false;
  try {
    thread.sendSavedGame(path.c_str());
  } catch (qkCError* error) {
    refused = true;
    delete error;
  }
  EXPECT_TRUE(refused);
  EXPECT_EQ(table.phase.load(), NETPHASE_ENTRY_CLOSED);
  EXPECT_EQ(table.dataReady.load(), 0);
}

}  // namespace

namespace {

// The main window's part: it is told that a block arrived and loads it later on its own thread.
struct DeferringShell : KRVCNetShell {
  int arrivals = 0;
  void loadArrivedData(KRVCNetThread&) override { ++arrivals; }
};

TEST_F(NetReceive, AnArrivedSaveIsLoadedOnTheShellsThreadABadOneIsToldThereAndWhatCameMeanwhileWaits) {
  seat(false);
  table.phase = NETPHASE_ENTRY_CLOSED;
  DeferringShell shell;
  dplay.setShell(&shell);
  const Bytes save = chunk(NETMSG_SAVE_CHUNK, 0, 1, 10, 10, 10);
  thread.dispatchMessage(kHost, save.data(), save.size());
  EXPECT_EQ(shell.arrivals, 1);
  EXPECT_TRUE(thread.isLoading());
  // The host's rules follow the block at once: they wait for the load instead of being refused.
  Bytes rules = msg(NETMSG_RULES);
  rules.resize(*netMessageSize(NETMSG_RULES));
  thread.dispatchMessage(kHost, rules.data(), rules.size());
  EXPECT_EQ(thread.getDroppedCount(), 0u);
  MessageBoxRecorder boxes(IDOK);
  EXPECT_FALSE(thread.loadArrivedData());
  EXPECT_EQ(boxes.boxes().size(), 1u);
  EXPECT_FALSE(thread.isLoading());
  EXPECT_EQ(table.dataReady.load(), 0);
  EXPECT_EQ(thread.getLastDroppedType(), NETMSG_SAVE_CHUNK);
  // Without a loaded game the held rules are out of phase now.
  thread.replayHeld();
  EXPECT_EQ(thread.getDroppedCount(), 2u);
  EXPECT_EQ(thread.getLastDroppedType(), NETMSG_RULES);
  dplay.setShell(nullptr);
}

}  // namespace

namespace {

// The windows' part: the changes of the world that arrive are made on their thread, when they get
// to them.
struct OwnerThreadShell : KRVCNetShell {
  std::atomic<int> requests{0};
  void applyWorldUpdates(KRVCNetThread&) override { ++requests; }
};

Bytes sideRecord(std::uint16_t slot, std::uint8_t side, const KRVCCountry& country, const KRVCProductType& product) {
  const auto record = recordToBytes(country);
  const auto productBytes = product.toBytes();
  return msg(NETMSG_SIDE_SETTINGS, [&](KRVCNetWriter& w) {
    w.u16(slot).u8(side).u8(255);
    w.bytes(record.data(), record.size()).bytes(productBytes.data(), productBytes.size());
    for (int i = 0; i < 8; ++i) w.u8(static_cast<std::uint8_t>(1u << i));
    for (int i = 0; i < 8; ++i) w.u8(0);
  });
}

// The windows draw the sides and the clock plays them: the network thread hands what arrives to the
// world's own thread and does not write the world itself. Until the changes are made there, what
// came after them waits: the first minute's messages that come with the random pool would be out
// of place before play has started.
TEST_F(NetReceive, TheSidesRulesAndPoolThatArriveAreWrittenOnlyOnTheWorldsThreadAndWhatFollowsWaitsForThem) {
  seat(false);
  table.phase = NETPHASE_CONDITIONS;
  dplay.setGameThread(nullptr);
  OwnerThreadShell shell;
  dplay.setShell(&shell);
  const std::string before = snapshot();
  KRVCRuleValues rules = world->getRuleValues();
  rules.options[0] = static_cast<std::uint8_t>(rules.options[0] ^ 1);
  Bytes rulesMessage = msg(NETMSG_RULES);
  rulesMessage.resize(2);
  rulesMessage.insert(rulesMessage.end(), reinterpret_cast<const std::uint8_t*>(&rules),
                      reinterpret_cast<const std::uint8_t*>(&rules) + sizeof rules);
  const Bytes side = sideSettings(2, 5, 255, 999);
  thread.dispatchMessage(kOther, side.data(), side.size());
  thread.dispatchMessage(kHost, rulesMessage.data(), rulesMessage.size());
  Bytes pool(KRVCRandomPool::kPoolBytes);
  for (std::size_t i = 0; i < pool.size(); ++i) pool[i] = static_cast<std::uint8_t>(i * 13 + 5);
  for (std::uint16_t i = 0; i < kNetPoolChunks; ++i) {
    const Bytes m = msg(NETMSG_RANDOM_POOL, [&](KRVCNetWriter& w) { w.u16(i).bytes(pool.data() + i * kNetChunkData, kNetChunkData); });
    thread.dispatchMessage(kHost, m.data(), m.size());
  }
  // The host's first acknowledgement of play, before this machine's world has the pool.
  const Bytes ack = msg(NETMSG_TICK_ACK, [](KRVCNetWriter& w) { w.u16(1).i32(0); });
  thread.dispatchMessage(kHost, ack.data(), ack.size());

  EXPECT_EQ(thread.getDroppedCount(), 0u);
  EXPECT_GT(shell.requests.load(), 0);
  EXPECT_TRUE(thread.hasWorldUpdates());
  EXPECT_TRUE(snapshot() == before) << "the network thread wrote the world or the slots itself";

  // The windows' thread makes each change when it gets to it; what waited behind one is handed on
  // then, in its order, and may bring the next change.
  int turns = 0;
  for (; thread.hasWorldUpdates() && turns < 10; ++turns) {
    std::thread owner([this] { thread.applyWorldUpdates(); });
    owner.join();
    thread.replayHeld();
  }
  EXPECT_EQ(turns, 3);  // the side, the rules, the pool
  EXPECT_EQ(world->getCountry(5).m_bgm, 999);
  EXPECT_EQ(table.slotAt(2)->side.load(), 5);
  EXPECT_EQ(table.slotAt(2)->state.load(), 2);
  EXPECT_EQ(world->getRuleValues().options[0], rules.options[0]);
  Bytes taken(KRVCRandomPool::kPoolBytes);
  world->getRandomPool().copyTo(taken.data());
  EXPECT_TRUE(taken == pool);
  EXPECT_EQ(table.phase.load(), NETPHASE_PLAYING);
  // The acknowledgement waited for the start of play and is kept now for the clock.
  EXPECT_EQ(thread.getDroppedCount(), 0u);
  dplay.setShell(nullptr);
}

TEST_F(NetReceive, APeersAllianceRequestIsNegotiatedOnTheWorldsThread) {
  seat(true);
  world->getCountry(2).m_control = KRVCCountry::Human;
  OwnerThreadShell shell;
  dplay.setShell(&shell);
  const Bytes request = msg(NETMSG_ALLIANCE_REQUEST, [](KRVCNetWriter& w) { w.u8(1).u8(1).u8(2).u8(0); });
  thread.dispatchMessage(kLocal, request.data(), request.size());
  EXPECT_EQ(thread.getDroppedCount(), 0u);
  EXPECT_EQ(world->getPendingNegotiations(), 0);
  std::thread owner([this] { thread.applyWorldUpdates(); });
  owner.join();
  EXPECT_EQ(world->getPendingNegotiations(), (1 << 1) | (1 << 2));
  dplay.setShell(nullptr);
}

// A player asked about an alliance who leaves before he answers has declined it: the host's clock,
// which stands while a negotiation is open, waits for no answer that can no longer come. One who
// answered before he left is not answered for again.
TEST_F(NetReceive, APlayerWhoLeavesBeforeAnsweringAnAllianceQuestionHasDeclinedIt) {
  for (const bool answered : {false, true}) {
    SCOPED_TRACE(answered ? "answered" : "unanswered");
    seat(true);
    world->getCountry(2).m_control = KRVCCountry::Human;
    world->requestAlliance(KRVCGame::Conclude, 1, 2);
    thread.broadcastAllianceQuestion(true, 1, 2);  // as the host's world puts it
    ASSERT_EQ(world->getPendingNegotiations(), (1 << 1) | (1 << 2));
    if (answered) {
      const Bytes yes = msg(NETMSG_ALLIANCE_ANSWER, [](KRVCNetWriter& w) { w.u8(1).u8(1).u8(2).u8(1); });
      thread.dispatchMessage(kOther, yes.data(), yes.size());
      ASSERT_EQ(world->getPendingNegotiations(), 0);
      // A further proposal of his own is open as he goes; it waits for its own target's answer.
      world->getCountry(0).m_control = KRVCCountry::Human;
      world->requestAlliance(KRVCGame::Dissolve, 2, 1);
      world->requestAlliance(KRVCGame::Conclude, 2, 0);
    }
    const auto openBefore = world->getPendingNegotiations();
    DPMSG_DESTROYPLAYERORGROUP gone{DPSYS_DESTROYPLAYERORGROUP, DPPLAYERTYPE_PLAYER, kOther};
    thread.dispatchSystemMessage(0, reinterpret_cast<const std::uint8_t*>(&gone), sizeof gone);
    if (answered) {
      EXPECT_EQ(world->getPendingNegotiations(), openBefore);
    } else {
      EXPECT_EQ(world->getPendingNegotiations(), 0);
      EXPECT_EQ(world->getCountry(1).m_alliance >> 2 & 1, 0);
    }
    world->resetGame();
  }
}

// A window thread that draws a side while its settings keep arriving sees each time one of the
// records sent, whole.
TEST_F(NetReceive, AWindowThreadReadingASideWhileItsSettingsArriveSeesOnlyWholeRecords) {
  seat(false);
  table.phase = NETPHASE_CONDITIONS;
  OwnerThreadShell shell;
  dplay.setShell(&shell);
  std::array<KRVCCountry, 2> versions{};
  for (int v = 0; v < 2; ++v) {
    versions[v] = world->getCountry(5);
    std::memset(versions[v].m_name, 'A' + v, sizeof versions[v].m_name - 1);
    versions[v].m_money = 1000 * (v + 1);
    versions[v].m_troopLimit = static_cast<std::uint16_t>(100 + v);
    versions[v].m_alliance = 1 << 5;  // as every message below sets it
  }
  world->getCountry(5) = versions[0];
  const KRVCProductType product = world->getCountryProductType(5);
  std::atomic<bool> stop{false};
  std::atomic<int> applied{0};
  std::atomic<int> torn{0};
  std::thread window([&] {
    int made = 0;
    while (!stop.load()) {
      const int asked = shell.requests.load();
      if (asked != made) {
        thread.applyWorldUpdates();
        made = asked;
        applied = made;
      }
      const KRVCCountry seen = world->getCountry(5);
      const int v = seen.m_name[0] - 'A';
      if (v < 0 || v > 1 || recordToBytes(seen) != recordToBytes(versions[v])) ++torn;
    }
  });
  constexpr int kMessages = 400;
  for (int i = 0; i < kMessages; ++i) {
    const Bytes m = sideRecord(2, 5, versions[(i + 1) % 2], product);
    thread.dispatchMessage(kOther, m.data(), m.size());
    // The next settings come once these are shown, as a player's turn does.
    while (applied.load() < shell.requests.load()) std::this_thread::yield();
  }
  stop = true;
  window.join();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(thread.getDroppedCount(), 0u);
  EXPECT_EQ(recordToBytes(world->getCountry(5)), recordToBytes(versions[kMessages % 2]));
  dplay.setShell(nullptr);
}

// A participant holds one side at a time. One that takes a side nobody has confirmed, marks it
// withdrawn and then takes another leaves the first as it stood before he took it: it is not
// withdrawn on any machine, the host's later messages do not carry it on, and a resumed game does
// not make it give up.
TEST_F(NetReceive, ASideAParticipantTakesAndLeavesForAnotherIsNobodysAgainAsBefore) {
  constexpr std::size_t kStates = 426;
  for (const bool host : {true, false}) {
    SCOPED_TRACE(host ? "at the host" : "at a client");
    EntryStateShell shell;
    dplay.setShell(&shell);
    seat(host);
    table.phase = NETPHASE_CONDITIONS;
    table.savedGame = 1;
    table.slotAt(2)->state = 1;  // kOther's turn; he holds no side yet
    table.slotAt(2)->side = KRVCNetPlayerSlot::kNoSide;
    const std::array<std::uint8_t, 8> before = {1, 1, 0, 2, 0, 0, 0, 0};
    std::memcpy(shell.states, before.data(), 8);
    const auto sideBefore = recordToBytes(world->getCountry(3));
    const auto productBefore = world->getCountryProductType(3).toBytes();
    KRVCCountry withdrawn = world->getCountry(3);
    withdrawn.m_control = KRVCCountry::NotTakingPart;
    Bytes takeAndWithdraw = sideRecord(2, 3, withdrawn, world->getCountryProductType(3));
    takeAndWithdraw[kStates + 3] = kSideEntryWithdrawn;
    KRVCCountry own = world->getCountry(2);
    own.m_control = KRVCCountry::Human;
    Bytes move = sideRecord(2, 2, own, world->getCountryProductType(2));
    move[kStates + 2] = 1;
    const unsigned dropped = thread.getDroppedCount();
    thread.dispatchMessage(kOther, takeAndWithdraw.data(), takeAndWithdraw.size());
    // While he holds it, the side's entry state is his to set.
    EXPECT_EQ(shell.states[3], kSideEntryWithdrawn);
    EXPECT_EQ(table.slotAt(2)->side.load(), 3);
    thread.dispatchMessage(kOther, move.data(), move.size());
    EXPECT_EQ(thread.getDroppedCount(), dropped);
    EXPECT_EQ(table.slotAt(2)->side.load(), 2);
    EXPECT_EQ(std::vector<std::uint8_t>(shell.states, shell.states + 8),
              (std::vector<std::uint8_t>{1, 1, 1, 2, 0, 0, 0, 0}));
    EXPECT_TRUE(recordToBytes(world->getCountry(3)) == sideBefore);
    EXPECT_TRUE(world->getCountryProductType(3).toBytes() == productBefore);
    EXPECT_EQ(world->getCountry(2).m_control, KRVCCountry::Human);
    if (host) {
      // Play starts with the sides as they went on the wire: nothing of his is kept for the side left.
      const KRVCCountry saved = world->getCountry(3);
      world->getCountry(3).m_control = KRVCCountry::Computer;
      thread.sendRandomPool();
      EXPECT_EQ(world->getCountry(3).m_control, KRVCCountry::Computer);
      world->getCountry(3) = saved;
    }
    dplay.setShell(nullptr);
  }
}

// The windows' part with the condition dialog's entry states: the changes of the world wait until
// the test makes them on the world's own thread.
struct DeferringEntryStateShell : EntryStateShell {
  void applyWorldUpdates(KRVCNetThread&) override {}
};

// One side, one player, also when a peer's claim arrives before the local player takes the same side
// and is made after it: the claim is judged as it is made. Taken, it would give the side two players,
// and once the peer moved on the side would go back to nobody's under the local player.
TEST_F(NetReceive, APeersClaimMadeAfterTheLocalPlayerTookTheSameSideIsRefused) {
  for (const bool host : {false, true}) {
    SCOPED_TRACE(host ? "at the host" : "at a client");
    DeferringEntryStateShell shell;
    dplay.setShell(&shell);
    seat(host);
    table.phase = NETPHASE_CONDITIONS;
    KRVCNetPlayerTable::Slot* local = table.findLocalSlot();
    ASSERT_NE(local, nullptr);
    local->state = 1;  // the local player's turn; he holds no side yet
    local->side = KRVCNetPlayerSlot::kNoSide;
    // The peer, who holds side 2, claims side 3 out of his turn; the world's thread has not made it yet.
    KRVCCountry peers = world->getCountry(3);
    peers.m_control = KRVCCountry::Human;
    peers.m_money = 22222;
    const Bytes claim = sideRecord(2, 3, peers, world->getCountryProductType(3));
    thread.dispatchMessage(kOther, claim.data(), claim.size());
    ASSERT_TRUE(thread.hasWorldUpdates());
    // Meanwhile the local player takes side 3 in his dialog, as its OK does.
    world->getCountry(3).m_control = KRVCCountry::Human;
    world->getCountry(3).m_money = 11111;
    local->side = 3;
    thread.sendSideSettings(8);
    const auto localSide = recordToBytes(world->getCountry(3));
    const unsigned dropped = thread.getDroppedCount();
    // The world's thread gets to the claim, then to the peer's move to another side.
    auto makeChanges = [this] {
      std::thread owner([this] { thread.applyWorldUpdates(); });
      owner.join();
      thread.replayHeld();
    };
    makeChanges();
    EXPECT_EQ(thread.getDroppedCount(), dropped + 1);
    EXPECT_EQ(thread.getLastDroppedType(), NETMSG_SIDE_SETTINGS);
    EXPECT_EQ(table.slotAt(2)->side.load(), 2);
    EXPECT_TRUE(recordToBytes(world->getCountry(3)) == localSide);
    KRVCCountry moved = world->getCountry(4);
    moved.m_control = KRVCCountry::Human;
    const Bytes move = sideRecord(2, 4, moved, world->getCountryProductType(4));
    thread.dispatchMessage(kOther, move.data(), move.size());
    makeChanges();
    EXPECT_EQ(thread.getDroppedCount(), dropped + 1);
    EXPECT_EQ(table.slotAt(2)->side.load(), 4);
    EXPECT_EQ(local->side.load(), 3);
    EXPECT_TRUE(recordToBytes(world->getCountry(3)) == localSide);
    dplay.setShell(nullptr);
  }
}

// A resumed game's sides are the save's on every machine: the participant who takes his side in it
// chooses who plays it and its anthem, and a message that claims other funds, troop limit, name,
// stance, production or alliances changes none of them (in a new game it sets all but the
// alliances, which only the host sets).
TEST_F(NetReceive, AResumedGamesSideKeepsItsSavedValuesWhateverAParticipantClaims) {
  for (const bool resumed : {true, false}) {
    SCOPED_TRACE(resumed ? "resumed game" : "new game");
    seat(false);
    table.phase = NETPHASE_CONDITIONS;
    table.savedGame = resumed ? 1 : 0;
    table.slotAt(2)->state = 1;  // kOther's turn, for his side 2
    world->getCountry(2).m_money = 30000;
    world->getCountry(2).m_troopLimit = 60;
    world->getCountry(0).m_alliance = 0b011;
    world->getCountry(1).m_alliance = 0b011;
    const KRVCCountry saved = world->getCountry(2);
    const auto savedProduct = world->getCountryProductType(2).toBytes();
    KRVCCountry claimed = saved;
    claimed.m_money = 12345;
    claimed.m_troopLimit = 999;
    claimed.m_aiLevel = static_cast<std::uint8_t>((saved.m_aiLevel + 1) % 3);
    std::memset(claimed.m_name, 0, sizeof claimed.m_name);
    std::memcpy(claimed.m_name, "CLAIMED", 7);
    claimed.m_control = KRVCCountry::Human;
    claimed.m_bgm = 3;
    KRVCProductType otherProduct = world->getCountryProductType(2);
    otherProduct.name[0] = static_cast<char>(otherProduct.name[0] == 'Z' ? 'Y' : 'Z');
    const unsigned dropped = thread.getDroppedCount();
    const Bytes m = sideRecord(2, 2, claimed, otherProduct);  // every side's alliance its own alone
    thread.dispatchMessage(kOther, m.data(), m.size());
    EXPECT_EQ(thread.getDroppedCount(), dropped);
    const KRVCCountry& now = world->getCountry(2);
    EXPECT_EQ(now.m_control, KRVCCountry::Human);
    EXPECT_EQ(now.m_bgm, 3);
    EXPECT_EQ(now.m_money, resumed ? 30000 : 12345);
    EXPECT_EQ(now.m_troopLimit, resumed ? 60 : 999);
    EXPECT_EQ(now.m_aiLevel, resumed ? saved.m_aiLevel : claimed.m_aiLevel);
    EXPECT_STREQ(now.m_name, resumed ? saved.m_name : "CLAIMED");
    EXPECT_EQ(world->getCountryProductType(2).toBytes() == savedProduct, resumed);
    EXPECT_EQ(world->getCountry(0).m_alliance, 0b011);
    world->getCountry(2) = saved;
    world->getCountry(0).m_alliance = 0b001;
    world->getCountry(1).m_alliance = 0b010;
  }
}

}  // namespace
