// Writes the first corpus of every message target, each input made by the program's own writers:
// the game's message writer, chunking and records, the session protocol's frame writer, a map made
// by the map builder and a game saved by the world. Usage: wire_seeds <folder>; one sub-folder per
// target. The media targets start from the pictures and sounds the build generates.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/net_game_session.h"
#include "platform/net/roster.h"
#include "platform/net/wire.h"
#include "world/data/binary_io.h"
#include "world/model/command_queue.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;
using fuzzwire::SessionInput;

// Numbers its files from seed0 upward for each object. A second run on the same root writes over
// the same names instead of adding more, so two objects on one target would overwrite each other's
// seeds.
class SeedFolder {
 public:
  SeedFolder(const fs::path& root, const std::string& target) : m_dir(root / target) { fs::create_directories(m_dir); }
  void add(const Bytes& bytes) {
    std::ofstream out(m_dir / ("seed" + std::to_string(m_count++)), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // The typed overloads only turn their input into bytes and hand it to the first add, so the
  // numbering and the writing happen in one place.
  void add(const SessionInput& input) { add(input.bytes()); }
  void add(const std::string& bytes) { add(Bytes(bytes.begin(), bytes.end())); }

 private:
  fs::path m_dir;
  int m_count = 0;
};

// The writer is opened with the type, then body appends the fields in wire order. An empty body
// gives a message that carries its type alone, as the keepalive and entry-closed seeds do.
Bytes message(std::uint16_t type, const std::function<void(KRVCNetWriter&)>& body) {
  KRVCNetWriter w(type);
  body(w);
  return w.data();
}

// Every chunk of a block as one input, from the host.
SessionInput chunkedBlock(std::uint16_t type, const Bytes& block, bool host, int phaseIndex, bool windowed = false) {
  // The pieces are appended to one input in the order forEachChunkMessage hands them out, so a
  // single run receives the block from its first piece to its last. Callers may go on adding
  // messages behind it, such as a condition turn.
  SessionInput input(host, phaseIndex, true, windowed);
  forEachChunkMessage(type, block.data(), block.size(), [&](const Bytes& m) { input.whole(0, 0, m); });
  return input;
}

// Builds the block that is later cut into chunks: four 32-bit numbers (minute, 0, 0, entry count),
// then the entries as records. Minute 1 with three entries starts 1, 0, 0, 3.
Bytes tickBatch(std::int32_t minute, const std::vector<KRVCQueuedCommand>& entries) {
  KRVCNetWriter w(0);
  // The batch is a bare block and gets its message type when it is chunked, so whatever the writer
  // put in at construction is dropped and the minute comes first.
  w.data().clear();
  w.i32(minute).i32(0).i32(0).i32(static_cast<std::int32_t>(entries.size()));
  for (const KRVCQueuedCommand& e : entries) {
    const auto bytes = recordToBytes(e);
    w.bytes(bytes.data(), bytes.size());
  }
  return w.data();
}

// Makes the seeds of the targets that play a game session. The second number given to whole is the
// message's position in the target's kTypes list, and the number after the host flag picks from
// its kPhases; in net_rules, type 1 is the side settings and phase 1 is the closed entry.
// Reordering those lists changes what the existing seeds mean.
void gameMessageSeeds(const fs::path& root, fuzzwire::GameSession& session) {
  KRVCGame& world = session.world;
  {
    SeedFolder chat(root, "net_chat");
    chat.add(SessionInput(false, 0, true).whole(2, 0, KRVCNetChat{0xFF, "hello"}.encode()));
    chat.add(SessionInput(true, 1, true).whole(1, 0, KRVCNetChat{0x8002, "to one"}.encode()));
    KRVCNetPlayerList list;
    list.hostId = kHost;
    list.joinedId = kLocal;
    list.entries[0] = {kHost, 2, 0, "host"};
    list.entries[1] = {kLocal, 1, 1, "me"};
    chat.add(SessionInput(false, 0, true).whole(0, 1, list.encode()).whole(0, 7, message(NETMSG_ENTRY_CLOSED, [](auto&) {})));
    // resize sets the length of the whole message, with what the writer already put in counted,
    // and fills the new bytes with zeros.
    chat.add(SessionInput(true, 0, true)
                 .whole(2, 2, message(NETMSG_PLAYER_READY, [](auto& w) { w.data().resize(18); }))
                 .whole(2, 3, message(NETMSG_KEEPALIVE, [](auto&) {})));
    chat.add(SessionInput(false, 1, true).whole(0, 4, message(NETMSG_NEW_HOST, [](auto& w) { w.u32(kHost); })));
    chat.add(SessionInput(false, 0, true)
                 .whole(0, 5, message(NETMSG_PLAYER_REFUSED, [](auto& w) { w.u32(kLocal); }))
                 .whole(0, 6, message(NETMSG_JOIN_REFUSED, [](auto&) {})));
  }
  // Both records are read once from the world and captured by reference, so the side settings
  // built below share the same country and product bytes.
  const auto country = recordToBytes(world.getCountry(1));
  const auto product = world.getCountryProductType(1).toBytes();
  // Field order is slot, side, day limit, country record, product record and two runs of eight
  // bytes. The records have no length in front of them, so a reader must know their sizes.
  auto sideSettings = [&](std::uint16_t slot, std::uint8_t side, std::uint8_t dayLimit) {
    return message(NETMSG_SIDE_SETTINGS, [&](KRVCNetWriter& w) {
      w.u16(slot).u8(side).u8(dayLimit).bytes(country.data(), country.size()).bytes(product.data(), product.size());
      // Gives 1, 2, 4 and so on up to 128, one bit for each of the eight places, which just fits a
      // byte.
      for (int i = 0; i < 8; ++i) w.u8(static_cast<std::uint8_t>(1u << i));
      for (int i = 0; i < 8; ++i) w.u8(2);
    });
  };
  {
    SeedFolder rules(root, "net_rules");
    const KRVCRuleValues& values = world.getRuleValues();
    // The rule values go out as the bytes of the struct in memory, so a change to its layout
    // changes this message and calls for new seeds.
    const Bytes rulesMessage = message(NETMSG_RULES, [&](KRVCNetWriter& w) { w.bytes(&values, sizeof values); });
    rules.add(SessionInput(false, 0, true).whole(0, 0, rulesMessage));
    rules.add(SessionInput(false, 0, true).whole(0, 1, sideSettings(8, 1, 12)).whole(2, 1, sideSettings(2, 2, 255)));
    rules.add(SessionInput(true, 0, true).whole(1, 1, sideSettings(1, 1, 255)));
    // Phase 1 of net_rules is NETPHASE_ENTRY_CLOSED, so this turn arrives in another phase than
    // the seeds above.
    rules.add(SessionInput(false, 1, true).whole(0, 2, message(NETMSG_CONDITION_TURN, [](auto& w) { w.u16(1); })));
    // With a main window: the side settings wait for the rules to be made, then come.
    rules.add(SessionInput(false, 0, true, true).whole(0, 0, rulesMessage).whole(0, 1, sideSettings(8, 1, 12)).windowTurn()
                  .whole(2, 1, sideSettings(2, 2, 255)));
  }
  {
    SeedFolder pool(root, "net_pool");
    // One input carries the side settings and then the whole pool, because a single chunk could
    // not show what happens when the last one arrives.
    SessionInput whole(false, 0, true);
    whole.whole(0, 1, sideSettings(8, 2, 20));
    for (std::uint16_t i = 0; i < kNetPoolChunks; ++i) {
      Bytes chunk = message(NETMSG_RANDOM_POOL, [&](KRVCNetWriter& w) {
        w.u16(i);
        // Only the low byte is kept: chunk 0 starts 0, 31, 62 and chunk 1 starts 1, 32, 63, while
        // byte 9 of chunk 0 is 279 - 256 = 23. Neighbouring chunks therefore differ at every
        // position, and a chunk put in the wrong place shows.
        for (std::size_t b = 0; b < kNetChunkData; ++b) w.u8(static_cast<std::uint8_t>(b * 31 + i));
      });
      whole.whole(0, 0, chunk);
    }
    pool.add(whole);
  }
  {
    SeedFolder orders(root, "net_orders");
    KRVCQueuedCommand order;
    order.side = 1;
    order.troop = 0;
    order.order.code = 1;
    order.order.targetCol = 3;
    order.order.targetRow = 2;
    // This entry and the next hold 0xFFFD and 0xFFFE in side, where the order above holds a plain
    // side number, so the last batch mixes both sorts of entry.
    KRVCQueuedCommand surrender;
    surrender.side = 0xFFFD;
    surrender.troop = 2;
    KRVCQueuedCommand alliance;
    alliance.side = 0xFFFE;
    alliance.troop = 1;
    alliance.strength = 0;
    alliance.col = 2;
    alliance.row = 1;
    // Covers no entry, one entry and three mixed ones. The empty batch still has its 16 bytes of
    // header, so there is a block to cut up.
    for (const Bytes& batch : {tickBatch(0, {}), tickBatch(0, {order}), tickBatch(1, {order, surrender, alliance})}) {
      SessionInput input(false, 0, true);
      forEachChunkMessage(NETMSG_TICK_BATCH, batch.data(), batch.size(), [&](const Bytes& m) { input.whole(0, 0, m); });
      orders.add(input);
    }
    // A troop command carries only the inner order; side and troop go in front of it as two 16-bit
    // numbers, here 1 and 0.
    const auto command = recordToBytes(order.order);
    orders.add(SessionInput(true, 0, true)
                   .whole(1, 1, message(NETMSG_TROOP_COMMAND, [&](KRVCNetWriter& w) { w.u16(1).u16(0).bytes(command.data(), command.size()); }))
                   .whole(1, 2, message(NETMSG_TICK_ACK, [](auto& w) { w.u16(2).i32(0); }))
                   .whole(1, 3, message(NETMSG_HOLD, [](auto& w) { w.u16(2); }))
                   .whole(1, 5, message(NETMSG_RELEASE, [](auto& w) { w.u16(2); })));
    orders.add(SessionInput(false, 0, false)
                   .whole(0, 4, message(NETMSG_HOLD_ALL, [](auto& w) { w.u16(3); }))
                   .whole(0, 6, message(NETMSG_RELEASE_ALL, [](auto& w) { w.u16(3); })));
  }
  {
    SeedFolder alliance(root, "net_alliance");
    // The four kinds of negotiation message used here share one body of four bytes, so only the
    // type tells a request from an answer or a result.
    auto negotiation = [](std::uint16_t type, std::uint8_t kind, std::uint8_t proposer, std::uint8_t target, std::uint8_t last) {
      return message(type, [&](KRVCNetWriter& w) { w.u8(kind).u8(proposer).u8(target).u8(last); });
    };
    alliance.add(SessionInput(true, 0, true)
                     .whole(1, 0, negotiation(NETMSG_ALLIANCE_REQUEST, 1, 1, 2, 0))
                     .whole(2, 3, negotiation(NETMSG_ALLIANCE_ANSWER, 1, 1, 2, 1)));
    alliance.add(SessionInput(false, 0, true)
                     .whole(0, 1, negotiation(NETMSG_ALLIANCE_BUSY, 0, 0, 1, 0))
                     .whole(0, 2, negotiation(NETMSG_ALLIANCE_QUESTION, 1, 0, 1, 0))
                     .whole(0, 4, negotiation(NETMSG_ALLIANCE_RESULT, 1, 0, 1, 1)));
  }
  {
    SeedFolder surrender(root, "net_surrender");
    // In net_surrender, phase 0 is NETPHASE_PLAYING, unlike net_rules, where 0 stands for the
    // conditions.
    surrender.add(SessionInput(true, 0, true).whole(1, 0, message(NETMSG_SURRENDER, [](auto& w) { w.u32(kLocal); })));
    surrender.add(SessionInput(false, 0, true).whole(0, 1, message(NETMSG_SIDE_GIVE_UP, [](auto& w) { w.u32(0).u16(2); })));
  }
  {
    SeedFolder map(root, "net_map_transfer");
    KRVCMapBuilder builder = fuzzwire::SessionWorld::shared().map();
    const Bytes image = builder.image();
    map.add(chunkedBlock(NETMSG_MAP_CHUNK, image, false, 0));
    // Chunked afresh because whole adds to the input it is called on: this one goes on with a
    // turn, while the seed before it ends with the map.
    SessionInput withTurn = chunkedBlock(NETMSG_MAP_CHUNK, image, false, 0);
    withTurn.whole(0, 1, message(NETMSG_CONDITION_TURN, [](auto& w) { w.u16(1); }));
    map.add(withTurn);
    // With a main window: the turn is held while the map waits to be loaded, and comes after it.
    SessionInput windowed = chunkedBlock(NETMSG_MAP_CHUNK, image, false, 0, true);
    windowed.whole(0, 1, message(NETMSG_CONDITION_TURN, [](auto& w) { w.u16(1); }));
    windowed.windowTurn().whole(0, 1, message(NETMSG_CONDITION_TURN, [](auto& w) { w.u16(2); }));
    map.add(windowed);
  }
  {
    SeedFolder save(root, "net_save_transfer");
    // The process id keeps two runs at the same time from sharing one save file.
    const fs::path file = fs::temp_directory_path() / ("wire_seeds_" + std::to_string(::getpid()) + ".rkd");
    // A failed save is reported and costs only the seeds of this folder; the session seeds are
    // still written.
    if (world.saveGame(file.string().c_str(), false, true)) {
      std::ifstream in(file, std::ios::binary);
      // The extra parentheses round the first iterator keep the line from being read as a function
      // declaration.
      const Bytes image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      save.add(chunkedBlock(NETMSG_SAVE_CHUNK, image, false, 0));
      SessionInput windowed = chunkedBlock(NETMSG_SAVE_CHUNK, image, false, 0, true);
      windowed.whole(0, 1, message(NETMSG_CONDITION_TURN, [](auto& w) { w.u16(1); }));
      windowed.windowTurn().whole(0, 1, message(NETMSG_CONDITION_TURN, [](auto& w) { w.u16(2); }));
      save.add(windowed);
    } else {
      std::cerr << "the world did not save: " << world.getLastFileError() << "\n";
    }
    // Runs after either branch. The reading stream has closed by then, and removing a file that
    // does not exist is no error.
    fs::remove(file);
  }
}

std::string frame(const platform::net::FrameWriter& w) { return w.finish(); }

// The first byte of each seed is the one the target reads to choose how the connection starts; the
// finished frames behind it are sent unchanged.
void sessionSeeds(const fs::path& root) {
  using namespace platform::net;
  SeedFolder hub(root, "net_session_hub");
  const std::string player = frame(FrameWriter(FrameKind::CreatePlayer).shortText("guest", kMaxPlayerName).digest(Digest32{}));
  const std::uint8_t data[4] = {1, 2, 3, 4};
  // Start 1 only joins, so the input itself has to bring the frame that makes the player.
  hub.add("\x01" + player);
  // Start 2 has already made the player, so these frames act for an existing one. Destroying it
  // comes last, after the frames that use it.
  hub.add("\x02" + frame(FrameWriter(FrameKind::Standby).u16(47800)) +
          frame(FrameWriter(FrameKind::SetPlayerData).u16(4).bytes(data, 4)) +
          frame(FrameWriter(FrameKind::Send).u32(0).bytes(data, 4)) + frame(FrameWriter(FrameKind::Ping)) +
          frame(FrameWriter(FrameKind::Pong)) + frame(FrameWriter(FrameKind::DestroyPlayer)));
  hub.add("\x02" + frame(FrameWriter(FrameKind::DestroyRemote).u32(0x101)));
  // Starts 3 and 4 send their own opening frame, so the single byte is a whole input with nothing
  // to add.
  hub.add(std::string("\x03"));
  hub.add(std::string("\x04"));

  SeedFolder member(root, "net_session_member");
  // The ids match the member target, where the host's player is 0x101 and the member's own is
  // 0x102; 0x103 is a further player, who is created, given data and destroyed in the frames
  // below.
  Roster roster;
  roster.host = 0x101;
  roster.maxPlayers = 8;
  roster.name = "session";
  roster.members.push_back({0x102, 0x0100007F, 47801, 2});
  roster.members.push_back({0x103, 0x0100007F, 47802, 3});
  member.add("\x01" + frame(writeRoster(roster)) + frame(FrameWriter(FrameKind::Deliver).u32(0x101).u32(0).bytes(data, 4)) +
             frame(FrameWriter(FrameKind::SysCreatePlayer).u32(0x103).shortText("third", kMaxPlayerName)) +
             frame(FrameWriter(FrameKind::SysSetPlayerData).u32(0x103).u16(4).bytes(data, 4)) +
             frame(FrameWriter(FrameKind::Ping)) + frame(FrameWriter(FrameKind::SysDestroyPlayer).u32(0x103)));
  // The zero byte is built by count because a "\0" literal would convert to an empty string and
  // lose it. With bit 0 clear the member makes no player, so the PlayerCreated frame answers no
  // request.
  member.add(std::string(1, '\0') + frame(FrameWriter(FrameKind::PlayerCreated).u32(0x104)) + frame(FrameWriter(FrameKind::Closed).u8(1)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: wire_seeds <folder>\n";
    return 2;
  }
  const fs::path root = argv[1];
  // One session serves all the game seeds: its world supplies the country, the product type, the
  // rules and the saved game.
  fuzzwire::GameSession session;
  gameMessageSeeds(root, session);
  sessionSeeds(root);
  return 0;
}
