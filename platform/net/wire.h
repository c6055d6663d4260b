// The session protocol between members and the hub: length-prefixed frames, little-endian fields.
// Every frame is u32 length N (the bytes that follow, 1..kMaxFrameBody), u8 kind, then the body.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/digest.h"

namespace platform::net {

constexpr std::uint32_t kMaxFrameBody = 65536;
// The largest message a member may send: the hub relays it in a frame that carries the frame kind,
// the sender and the receiver before it.
constexpr std::uint32_t kMaxMessageSize = kMaxFrameBody - 9;
constexpr std::uint16_t kProtocolVersion = 3;
constexpr char kHelloMagic[4] = {'K', 'R', 'V', 'S'};
constexpr std::size_t kMaxSessionName = 64;
constexpr std::size_t kMaxPlayerName = 12;
constexpr std::size_t kMaxPlayerData = 4096;

enum class FrameKind : std::uint8_t {
  Hello = 0x01,
  SessionInfo = 0x02,
  JoinAccept = 0x03,
  JoinRefuse = 0x04,
  // The player's short name and the digest of the secret with which it may come back to a new hub.
  CreatePlayer = 0x10,
  PlayerCreated = 0x11,
  SetPlayerData = 0x12,
  DestroyPlayer = 0x13,
  DestroyRemote = 0x14,
  // The port on which a member stands by to become the hub should the host go.
  Standby = 0x15,
  Send = 0x20,
  Deliver = 0x21,
  Ping = 0x30,
  Pong = 0x31,
  SysCreatePlayer = 0x40,
  SysDestroyPlayer = 0x41,
  SysSetPlayerData = 0x42,
  Closed = 0x45,
  // The members that can take over the hub, sent to every member whenever it changes.
  Roster = 0x46,
};

// A rejoin names the player and presents its secret, whose digest the roster carries, with the digest
// of the next secret, which takes the old one's place once the player is back: a hub that saw a
// secret presented cannot present it at a later change.
enum class HelloPurpose : std::uint8_t { Enumerate = 0, Join = 1, Rejoin = 2 };

enum class RefuseReason : std::uint8_t { WrongApplication = 1, NoSuchSession = 2, NewPlayersDisabled = 3, Full = 4 };

using Guid16 = std::array<std::uint8_t, 16>;

// Builds one frame.
class FrameWriter {
 public:
  explicit FrameWriter(FrameKind kind);
  FrameWriter& u8(std::uint8_t v);
  FrameWriter& u16(std::uint16_t v);
  FrameWriter& u32(std::uint32_t v);
  FrameWriter& bytes(const void* data, std::size_t size);
  FrameWriter& guid(const Guid16& g) { return bytes(g.data(), g.size()); }
  FrameWriter& digest(const Digest32& d) { return bytes(d.data(), d.size()); }
  // u8 length then the text, cut to maxBytes without splitting a double-byte character.
  FrameWriter& shortText(std::string_view text, std::size_t maxBytes);
  // The finished frame with its length prefix; empty when the body is over the limit.
  std::string finish() const;

 private:
  std::string m_body;
};

// Reads the body of one frame; every read is checked against what is left, and a failed read
// leaves the reader failed so that a caller checks once at the end.
class FrameReader {
 public:
  FrameReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
  std::uint8_t u8();
  std::uint16_t u16();
  std::uint32_t u32();
  Guid16 guid() { return fixedBytes<Guid16>(); }
  Digest32 digest() { return fixedBytes<Digest32>(); }
  std::string shortText(std::size_t maxBytes);
  // The rest of the body.
  std::vector<std::uint8_t> rest();
  bool ok() const { return m_ok; }
  // True when everything was read and nothing is left over.
  bool finishedExactly() const { return m_ok && m_pos == m_size; }

 private:
  bool take(std::size_t n);
  // A byte array of its own size; zeros when the body ends first.
  template <class Array>
  Array fixedBytes() {
    Array a{};
    if (!take(a.size())) return a;
    std::memcpy(a.data(), m_data + m_pos, a.size());
    m_pos += a.size();
    return a;
  }
  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_pos = 0;
  bool m_ok = true;
};

struct Frame {
  FrameKind kind;
  std::vector<std::uint8_t> body;
};

// Collects bytes from a stream and cuts them into frames. A length of 0 or above the limit makes
// the stream bad for good: the peer is not speaking this protocol.
class FrameAssembler {
 public:
  void append(const void* data, std::size_t size);
  // The next whole frame, or nothing when more bytes are needed or the stream is bad.
  std::optional<Frame> next();
  bool isBad() const { return m_bad; }

 private:
  std::string m_buffer;
  // Bytes before this were handed out already.
  std::size_t m_start = 0;
  bool m_bad = false;
};

}  // namespace platform::net
