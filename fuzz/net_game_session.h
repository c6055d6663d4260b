// One machine of a network game as its network thread sees it: a small world with its clock and
// the table of players, seated as the host or a client in one phase of the session. The messages a
// target reads from its input are handed to the thread as the receive loop hands them on, and what
// they change is made at once, as a session without windows makes it.
//
// An input is one seating byte, then messages:
//   seating: bit 0 host, bits 1-2 the phase (an index into the target's phases), bit 3 no clock yet,
//            bit 4 a main window: loads and changes of the world wait for the window's turn
//   message: u8 control, u16 length (little-endian), that many body bytes (cut at the input's end)
//   control: bits 0-1 the sender (host, this machine, another player, a stranger), bits 2-4 the
//            message type (an index into the target's types), bit 5 the window takes its turn
//            before the message comes, bit 7 the body padded or cut to the type's fixed size
// The type comes from the target, so that the fuzzer spends its work on the bodies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/clock/game_thread.h"
#include "network/dplay.h"
#include "network/net_thread.h"
#include "platform/core/message_box.h"
#include "tests/network/three_seat_table.h"
#include "tests/world/files/map_world_fixture.h"

namespace fuzzwire {


// The world of every machine: made once, as making it costs far more than a message, and given
// the map afresh for each input, which clears whatever the input before changed.
class SessionWorld : public MapWorldTest {
 public:
  SessionWorld() {
    // A refused map or saved game shows its box; here it is answered and forgotten.
    platform::setMessageBoxHandler([](HWND, const char*, const char*, UINT) { return IDOK; });
  }
  void TestBody() override {}
  KRVCGame& fresh() {
    const std::vector<std::uint8_t> image = map().image();
    world->loadMapData(image.data(), image.size());
    return *world;
  }
  KRVCMapBuilder map() { return threeSides(); }

  static SessionWorld& shared() {
    static SessionWorld instance;
    return instance;
  }
};

// The game's main window as the network thread meets it: a map or saved game that arrived and the
// changes of the world are posted to the window and made on its turn, not while the thread reads on;
// what arrives meanwhile is held and handed on afterwards.
class WindowShell : public KRVCNetShell {
 public:
  void loadArrivedData(KRVCNetThread&) override { m_posted.push_back(Posted::Load); }
  void applyWorldUpdates(KRVCNetThread&) override { m_posted.push_back(Posted::Updates); }
  // The window handles what was posted, in order, as the main window does; then the receive loop
  // hands on what was held.
  void takeTurn(KRVCNetThread& thread) {
    std::vector<Posted> posted;
    posted.swap(m_posted);
    for (Posted p : posted) {
      if (p == Posted::Updates) thread.applyWorldUpdates();
      else if (thread.isLoading()) thread.loadArrivedData();
    }
    thread.replayHeld();
  }

 private:
  enum class Posted { Load, Updates };
  std::vector<Posted> m_posted;
};

// One machine of the session over the shared world: its table, clock and network thread.
class GameSession {
 public:
  GameSession() : world(SessionWorld::shared().fresh()) { dplay.setWorld(&world); }

  void seat(bool host, int phase, bool clock, bool windowed = false) {
    seatThreeMachines(table, host, phase);
    dplay.setGameThread(clock ? &game : nullptr);
    if (windowed) dplay.setShell(&window);
  }
  bool isWindowed() { return &dplay.shell() == &window; }

  KRVCGame& world;
  KRVCNetPlayerTable table;
  WindowShell window;  // outlives the DPlay that may call it
  DPlay dplay{table};
  KRVCEnginePorts ports;
  KRVCGameThread game{world, ports};
  KRVCNetThread thread{dplay};
};

// Builds inputs in the format above; the seed writer and the regression cases use it.
class SessionInput {
 public:
  SessionInput(bool host, int phaseIndex, bool clock, bool windowed = false) {
    m_bytes.push_back(static_cast<std::uint8_t>((host ? 1 : 0) | (phaseIndex << 1) | (clock ? 0 : 8) | (windowed ? 16 : 0)));
  }
  // The window takes its turn before the next message comes.
  SessionInput& windowTurn() {
    m_turn = true;
    return *this;
  }
  // body is the message without its two type bytes.
  SessionInput& message(int sender, int typeIndex, std::span<const std::uint8_t> body, bool fit = false) {
    m_bytes.push_back(static_cast<std::uint8_t>(sender | (typeIndex << 2) | (m_turn ? 0x20 : 0) | (fit ? 0x80 : 0)));
    m_turn = false;
    m_bytes.push_back(static_cast<std::uint8_t>(body.size()));
    m_bytes.push_back(static_cast<std::uint8_t>(body.size() >> 8));
    m_bytes.insert(m_bytes.end(), body.begin(), body.end());
    return *this;
  }
  // A whole message as a writer made it: its type is dropped, the target gives it back.
  SessionInput& whole(int sender, int typeIndex, const std::vector<std::uint8_t>& message) {
    return this->message(sender, typeIndex, std::span<const std::uint8_t>(message).subspan(2));
  }
  const std::vector<std::uint8_t>& bytes() const { return m_bytes; }

 private:
  std::vector<std::uint8_t> m_bytes;
  bool m_turn = false;
};

// Plays one input against a fresh machine.
inline void runSession(const std::uint8_t* data, std::size_t size, std::span<const std::uint16_t> types,
                       std::span<const int> phases) {
  if (size < 1 || types.empty() || phases.empty()) return;
  GameSession session;
  const std::uint8_t seating = data[0];
  session.seat((seating & 1) != 0, phases[((seating >> 1) & 3) % phases.size()], (seating & 8) == 0, (seating & 16) != 0);
  static constexpr DPID kSenders[] = {kHost, kLocal, kOther, kStranger};
  std::size_t pos = 1;
  std::vector<std::uint8_t> message;
  while (size - pos >= 3) {
    const std::uint8_t control = data[pos];
    std::size_t length = data[pos + 1] | (data[pos + 2] << 8);
    pos += 3;
    if (length > size - pos) length = size - pos;
    const std::uint16_t type = types[((control >> 2) & 7) % types.size()];
    message.assign({static_cast<std::uint8_t>(type), static_cast<std::uint8_t>(type >> 8)});
    message.insert(message.end(), data + pos, data + pos + length);
    pos += length;
    if ((control & 0x20) && session.isWindowed()) session.window.takeTurn(session.thread);
    if (control & 0x80) {
      const auto expected = netMessageSize(type);
      if (expected && *expected != 0) message.resize(*expected);
    }
    session.thread.dispatchMessage(kSenders[control & 3], message.data(), message.size());
    // What the clock would pick up once registered.
    if (session.dplay.getGameThread() != nullptr) session.thread.replayEarly();
  }
  // The window's last turn: nothing posted is left unmade.
  if (session.isWindowed()) session.window.takeTurn(session.thread);
}

}  // namespace fuzzwire
