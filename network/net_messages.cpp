/*
 * Translates between the game's message bytes and its structures, low byte first. Fixed messages
 * are built with the writer and decoded through the reader, whose reads give zero or nothing when
 * they would pass the end. Large blocks are cut into numbered chunks, each behind a 16-byte
 * header, and the assembler accepts them strictly in order until the last one completes the block.
 * The cutting and the assembling share the same size arithmetic, so a change to one needs the same
 * change in the other.
 */
#include "network/net_messages.h"

#include <algorithm>

#include "platform/core/cp932.h"

std::optional<std::size_t> netMessageSize(std::uint16_t type) {
  // Sizes by type, including the type itself; 0 marks the chunk messages, -1 no meaning.
  static constexpr int kSizes[kNetMsgTypeCount] = {264, 2, 0, 0, 4, 434, 1028, 8,  4, 4, 4, 4, 0, 94, 42, 10,
                                                   18,  154, -1, 6, 6, 8, 2,  6, 6, 6, 6, 6, 6, 2, 2};
  // The range test must come before the table lookup. Type 17 gives 154, type 12 gives 0 and type
  // 18 gives nullopt.
  if (type >= kNetMsgTypeCount || kSizes[type] < 0) return std::nullopt;
  return static_cast<std::size_t>(kSizes[type]);
}

std::uint16_t KRVCNetReader::u16(std::size_t at) const {
  // A value that is only partly inside the message reads as 0, not as the bytes that are there.
  if (!has(at, 2)) return 0;
  return static_cast<std::uint16_t>(m_data[at] | m_data[at + 1] << 8);
}

std::uint32_t KRVCNetReader::u32(std::size_t at) const {
  if (!has(at, 4)) return 0;
  // Each byte is widened before its shift; as a plain int, a top byte of 128 or more would be
  // shifted into the sign bit.
  return std::uint32_t{m_data[at]} | std::uint32_t{m_data[at + 1]} << 8 | std::uint32_t{m_data[at + 2]} << 16 |
         std::uint32_t{m_data[at + 3]} << 24;
}

std::span<const std::uint8_t> KRVCNetReader::bytes(std::size_t at, std::size_t n) const {
  if (!has(at, n)) return {};
  return {m_data + at, n};
}

std::string KRVCNetReader::text(std::size_t at, std::size_t n) const {
  const auto field = bytes(at, n);
  // Without a zero the whole field is the text. A field that passes the end of the message gives
  // an empty string.
  const auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
  return std::string(field.begin(), end);
}

KRVCNetWriter& KRVCNetWriter::u8(std::uint8_t v) {
  m_bytes.push_back(v);
  return *this;
}

KRVCNetWriter& KRVCNetWriter::u16(std::uint16_t v) {
  m_bytes.push_back(static_cast<std::uint8_t>(v));
  m_bytes.push_back(static_cast<std::uint8_t>(v >> 8));
  return *this;
}

KRVCNetWriter& KRVCNetWriter::u32(std::uint32_t v) {
  for (int i = 0; i < 4; ++i) m_bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  return *this;
}

KRVCNetWriter& KRVCNetWriter::bytes(const void* data, std::size_t n) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  // The data must not point into this writer's own buffer, since the insertion may move it.
  m_bytes.insert(m_bytes.end(), p, p + n);
  return *this;
}

KRVCNetWriter& KRVCNetWriter::text(const std::string& s, std::size_t n) {
  const std::size_t used = cp932::safeCutLength(s, n);
  bytes(s.data(), used);
  // The subtraction relies on the cut length never exceeding n. A text that fills the field
  // exactly gets no closing zero.
  m_bytes.insert(m_bytes.end(), n - used, 0);
  return *this;
}

std::optional<KRVCNetChunkHeader> KRVCNetChunkHeader::read(const KRVCNetReader& in) {
  // Only the header's presence is tested here; whether its fields agree is for the assembler to
  // check.
  if (!in.has(0, kNetChunkHeaderSize)) return std::nullopt;
  KRVCNetChunkHeader h;
  h.type = in.u16(0);
  h.index = in.u16(2);
  h.count = in.u16(4);
  h.chunkSize = in.u16(6);
  h.length = in.u32(8);
  h.total = in.u32(12);
  return h;
}

void KRVCNetChunkHeader::write(std::uint8_t* out) const {
  const auto put = [out](std::size_t at, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  put(0, type, 2);
  put(2, index, 2);
  put(4, count, 2);
  put(6, chunkSize, 2);
  put(8, length, 4);
  put(12, total, 4);
}

bool forEachChunkMessage(std::uint16_t type, const std::uint8_t* data, std::size_t total,
                         const std::function<void(const std::vector<std::uint8_t>&)>& send) {
  if (total > kNetMaxBlock) return false;
  // Rounds up, with at least one chunk: 2500 bytes make 3 chunks of 1024, 1024 and 452 bytes, 1024
  // bytes make 1, and 0 bytes also make 1.
  const std::size_t count = std::max<std::size_t>(1, (total + kNetChunkData - 1) / kNetChunkData);
  std::vector<std::uint8_t> message;
  // Room for the largest chunk message, so that no resize in the loop allocates again.
  message.reserve(kNetChunkHeaderSize + kNetChunkData + kNetChunkTrailer);
  for (std::size_t i = 0; i < count; ++i) {
    KRVCNetChunkHeader h;
    h.type = type;
    h.index = static_cast<std::uint16_t>(i);
    h.count = static_cast<std::uint16_t>(count);
    h.length = static_cast<std::uint32_t>(std::min(kNetChunkData, total - i * kNetChunkData));
    h.total = static_cast<std::uint32_t>(total);
    message.resize(kNetChunkHeaderSize + h.length + kNetChunkTrailer);
    h.write(message.data());
    // The test lets an empty block come with a null data pointer.
    if (h.length != 0) std::memcpy(message.data() + kNetChunkHeaderSize, data + i * kNetChunkData, h.length);
    message[kNetChunkHeaderSize + h.length] = 0;
    message[kNetChunkHeaderSize + h.length + 1] = 0;
    // The next turn overwrites this buffer, so a receiver that keeps the message must copy it, as
    // makeChunkMessages does.
    send(message);
  }
  return true;
}

std::optional<std::vector<std::vector<std::uint8_t>>> makeChunkMessages(std::uint16_t type, const std::uint8_t* data,
                                                                        std::size_t total) {
  std::vector<std::vector<std::uint8_t>> messages;
  if (!forEachChunkMessage(type, data, total, [&](const std::vector<std::uint8_t>& m) { messages.push_back(m); }))
    return std::nullopt;
  return messages;
}

KRVCNetChunkAssembler::Result KRVCNetChunkAssembler::add(const KRVCNetReader& message) {
  const auto h = KRVCNetChunkHeader::read(message);
  // With -1 expected, every later chunk is refused until one with index 0 starts afresh.
  auto refuse = [this] {
    m_next = -1;
    return Result::Refused;
  };
  if (!h) return refuse();
  const std::size_t expectedCount = std::max<std::size_t>(1, (std::size_t{h->total} + kNetChunkData - 1) / kNetChunkData);
  if (h->chunkSize != kNetChunkData || h->count != expectedCount || h->index >= h->count || h->total > m_capacity)
    return refuse();
  // The index is already known to be below the count, so the offset cannot pass the total and the
  // subtraction below cannot wrap. With a total of 2500, index 2 starts at 2048 and must have
  // length 452.
  const std::size_t offset = std::size_t{h->index} * kNetChunkData;
  if (h->length != std::min(kNetChunkData, std::size_t{h->total} - offset)) return refuse();
  // The length agreed with the header's other fields; now the bytes must really have arrived. The
  // two trailing bytes are not required.
  if (!message.has(kNetChunkHeaderSize, h->length)) return refuse();
  if (h->index == 0) {
    m_total = h->total;
    m_count = h->count;
    m_buffer.clear();
    // Room for blocks of the usual sizes at once (address space only until data arrives); a longer
    // one grows as its chunks come.
    constexpr std::size_t kReserveAhead = 4u << 20;
    m_buffer.reserve(std::min<std::size_t>(m_total, kReserveAhead));
  } else if (m_next != h->index || m_total != h->total || m_count != h->count) {
    // A repeated or skipped chunk ends up here, as does one from a block of another size, and the
    // block under way is lost.
    return refuse();
  }
  // Chunks come in order, so each one continues the buffer where the one before ended.
  const auto bytes = message.bytes(kNetChunkHeaderSize, h->length);
  m_buffer.insert(m_buffer.end(), bytes.begin(), bytes.end());
  // Every length was checked, so the buffer now holds exactly m_total bytes.
  if (h->index + 1 == h->count) {
    m_next = -1;
    return Result::Complete;
  }
  m_next = h->index + 1;
  return Result::Partial;
}

std::vector<std::uint8_t> KRVCNetChunkAssembler::takeBlock() {
  std::vector<std::uint8_t> taken = std::move(m_buffer);
  // Changes nothing after Complete; taken earlier, the block would be filled up with zeros.
  taken.resize(m_total);
  m_buffer.clear();
  m_total = 0;
  m_count = 0;
  m_next = -1;
  return taken;
}

std::vector<std::uint8_t> KRVCNetPlayerList::encode() const {
  KRVCNetWriter out(NETMSG_PLAYER_LIST);
  out.u32(hostId).u32(joinedId);
  // Eight entries of 4 + 1 + 1 + 12 = 18 bytes follow the 10 bytes before them, which makes the
  // 154 that decode insists on.
  for (const KRVCNetListEntry& e : entries) out.u32(e.playerId).u8(e.state).u8(e.side).text(e.name, kNetNameBytes);
  return std::move(out.data());
}

std::optional<KRVCNetPlayerList> KRVCNetPlayerList::decode(const KRVCNetReader& in) {
  if (in.size() != kNetPlayerListSize) return std::nullopt;
  KRVCNetPlayerList list;
  list.hostId = in.u32(2);
  list.joinedId = in.u32(6);
  for (std::size_t i = 0; i < list.entries.size(); ++i) {
    // Entry 1 starts at 28 and entry 7 at 136, ending at 154, so the size test above covers every
    // read here.
    const std::size_t at = 10 + i * kNetPlayerListEntry;
    KRVCNetListEntry& e = list.entries[i];
    e.playerId = in.u32(at);
    e.state = in.u8(at + 4);
    e.side = in.u8(at + 5);
    e.name = in.text(at + 6, kNetNameBytes);
    // A slot state or side outside its range would index the world's tables later on.
    if (e.playerId != 0 && (e.state > 2 || e.side > 8)) return std::nullopt;
  }
  return list;
}

std::vector<std::uint8_t> KRVCNetChat::encode() const {
  // Cutting at 256 leaves at least two zeros in the 258-byte field, so the end that decode looks
  // for is there.
  const std::string cut = cp932::truncate(text, kNetChatMaxText);
  KRVCNetWriter out(NETMSG_CHAT);
  out.u16(mask).u16(static_cast<std::uint16_t>(cut.size())).text(cut, kNetChatTextBytes);
  return std::move(out.data());
}

std::optional<KRVCNetChat> KRVCNetChat::decode(const KRVCNetReader& in) {
  if (in.size() != 264) return std::nullopt;
  const std::uint16_t length = in.u16(4);
  // The length is tested first, so the byte looked at right after the text lies within the field.
  if (length > kNetChatMaxText || in.u8(6 + length) != 0) return std::nullopt;
  KRVCNetChat chat;
  chat.mask = in.u16(2);
  chat.text = in.text(6, length);
  return chat;
}
