// The game's own messages: the type numbers, the fixed sizes, the chunk header of the block
// transfers, and the bounded reading and writing of message bodies. Every message is outside
// input: readers never look past the bytes that arrived.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/net/dplay.h"

enum KRVCNetMsgType : std::uint16_t {
  NETMSG_CHAT = 0,
  NETMSG_ENTRY_CLOSED = 1,
  NETMSG_MAP_CHUNK = 2,
  NETMSG_SAVE_CHUNK = 3,
  NETMSG_CONDITION_TURN = 4,
  NETMSG_SIDE_SETTINGS = 5,
  NETMSG_RANDOM_POOL = 6,
  NETMSG_TICK_ACK = 7,
  NETMSG_HOLD = 8,
  NETMSG_HOLD_ALL = 9,
  NETMSG_RELEASE = 10,
  NETMSG_RELEASE_ALL = 11,
  NETMSG_TICK_BATCH = 12,
  NETMSG_TROOP_COMMAND = 13,
  NETMSG_RULES = 14,
  NETMSG_GAME_END = 15,
  NETMSG_PLAYER_READY = 16,
  NETMSG_PLAYER_LIST = 17,
  NETMSG_NEW_HOST = 19,
  NETMSG_SURRENDER = 20,
  NETMSG_SIDE_GIVE_UP = 21,
  NETMSG_VERSION_MISMATCH = 22,
  NETMSG_ALLIANCE_REQUEST = 23,
  NETMSG_ALLIANCE_BUSY = 24,
  NETMSG_ALLIANCE_QUESTION = 25,
  NETMSG_ALLIANCE_ANSWER = 26,
  NETMSG_ALLIANCE_RESULT = 27,
  NETMSG_PLAYER_REFUSED = 28,
  NETMSG_JOIN_REFUSED = 29,
  NETMSG_KEEPALIVE = 30,
};

constexpr int kNetMsgTypeCount = 31;  // types 0..30; 18 and anything from 31 up have no meaning
constexpr std::size_t kNetChunkData = 1024;
constexpr std::size_t kNetChunkHeaderSize = 16;
constexpr std::size_t kNetChunkTrailer = 2;
// The longest block a chunk header can describe: its chunk count is 16 bits.
constexpr std::size_t kNetMaxBlock = 0xFFFF * kNetChunkData;
constexpr std::size_t kNetNameBytes = 12;
constexpr std::size_t kNetChatTextBytes = 258;
constexpr std::size_t kNetChatMaxText = 256;
constexpr std::size_t kNetPoolChunks = 16;
constexpr std::size_t kNetPlayerDataSize = 52;
constexpr std::size_t kNetSideSettingsSize = 434;
// The highest side entry state a side-settings message may carry (3: withdrawn by its player).
constexpr std::uint8_t kSideEntryWithdrawn = 3;
// The entry state of a side nobody has set.
constexpr std::uint8_t kSideEntryNone = 0;
constexpr std::size_t kNetPlayerListSize = 154;
constexpr std::size_t kNetPlayerListEntry = 18;

// The exact size of a fixed-size message, 0 for a chunk message (its header gives the length), or
// nullopt for a type that has no meaning.
std::optional<std::size_t> netMessageSize(std::uint16_t type);

// Bounded little-endian reading of one received message.
class KRVCNetReader {
 public:
  KRVCNetReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
  std::size_t size() const { return m_size; }
  bool has(std::size_t offset, std::size_t n) const { return offset <= m_size && n <= m_size - offset; }
  // Each read gives 0 outside the message; callers check the size first.
  std::uint8_t u8(std::size_t at) const { return has(at, 1) ? m_data[at] : 0; }
  std::uint16_t u16(std::size_t at) const;
  std::uint32_t u32(std::size_t at) const;
  std::int32_t i32(std::size_t at) const { return static_cast<std::int32_t>(u32(at)); }
  std::span<const std::uint8_t> bytes(std::size_t at, std::size_t n) const;
  // A name field of n bytes: up to the first zero, no terminator needed.
  std::string text(std::size_t at, std::size_t n) const;

 private:
  const std::uint8_t* m_data;
  std::size_t m_size;
};

// Little-endian building of one message, starting with its type.
class KRVCNetWriter {
 public:
  explicit KRVCNetWriter(std::uint16_t type) { u16(type); }
  KRVCNetWriter& u8(std::uint8_t v);
  KRVCNetWriter& u16(std::uint16_t v);
  KRVCNetWriter& u32(std::uint32_t v);
  KRVCNetWriter& i32(std::int32_t v) { return u32(static_cast<std::uint32_t>(v)); }
  KRVCNetWriter& bytes(const void* data, std::size_t n);
  // A fixed field of n bytes: the text cut at n bytes (on a character boundary), zero-filled.
  KRVCNetWriter& text(const std::string& s, std::size_t n);
  std::vector<std::uint8_t>& data() { return m_bytes; }

 private:
  std::vector<std::uint8_t> m_bytes;
};

// The header in front of every chunk of a map, saved game or tick batch.
struct KRVCNetChunkHeader {
  std::uint16_t type = 0;
  std::uint16_t index = 0;
  std::uint16_t count = 0;
  std::uint16_t chunkSize = kNetChunkData;
  std::uint32_t length = 0;
  std::uint32_t total = 0;

  static std::optional<KRVCNetChunkHeader> read(const KRVCNetReader& in);
  // The 16 header bytes, the type first, at out.
  void write(std::uint8_t* out) const;
};

// Hands each chunk message of one block to send in turn: its header, its data and the two trailing
// bytes, built in one buffer that every chunk reuses. An empty block still travels as one chunk of
// length 0 so that the receiver hears of it. False, and nothing handed on, when the block is longer
// than kNetMaxBlock.
bool forEachChunkMessage(std::uint16_t type, const std::uint8_t* data, std::size_t total,
                         const std::function<void(const std::vector<std::uint8_t>&)>& send);
// The same messages kept one by one; nullopt for a block longer than kNetMaxBlock.
std::optional<std::vector<std::vector<std::uint8_t>>> makeChunkMessages(std::uint16_t type, const std::uint8_t* data,
                                                                        std::size_t total);

// Puts a block back together from its chunks. A chunk that does not continue the block in order,
// whose fields disagree, or whose block would not fit the capacity ends the block being built and
// is refused; a chunk with index 0 always starts a new block. The buffer grows with the data that
// arrived, not with the total a first header claims.
class KRVCNetChunkAssembler {
 public:
  enum class Result { Refused, Partial, Complete };
  explicit KRVCNetChunkAssembler(std::size_t capacity) : m_capacity(capacity) {}
  Result add(const KRVCNetReader& message);
  // The finished block (valid after Complete, until the next add).
  std::span<const std::uint8_t> block() const { return {m_buffer.data(), m_total}; }
  // The finished block handed over whole, without a copy; the assembler starts empty again.
  std::vector<std::uint8_t> takeBlock();

 private:
  std::size_t m_capacity;
  std::vector<std::uint8_t> m_buffer;
  std::uint32_t m_total = 0;
  std::uint16_t m_count = 0;
  std::int32_t m_next = -1;  // the index expected next, -1 when no block is under way
};

// One entry of the participant list the host publishes.
struct KRVCNetListEntry {
  DPID playerId = 0;
  std::uint8_t state = 0;
  std::uint8_t side = 8;
  std::string name;
};

struct KRVCNetPlayerList {
  DPID hostId = 0;
  DPID joinedId = 0;
  std::array<KRVCNetListEntry, 8> entries;

  std::vector<std::uint8_t> encode() const;
  static std::optional<KRVCNetPlayerList> decode(const KRVCNetReader& in);
};

struct KRVCNetChat {
  std::uint16_t mask = 0;
  std::string text;

  std::vector<std::uint8_t> encode() const;
  // nullopt when the length field does not fit the text field or the text has no end.
  static std::optional<KRVCNetChat> decode(const KRVCNetReader& in);
};
