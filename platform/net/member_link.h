// One member's connection to a session's hub: joins, creates the member's one player, sends, and
// keeps what arrives in a queue for the receive call. A reader thread waits on the socket, answers
// pings and notices a hub that has gone silent; the queue is the only thing it shares.
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/win_types.h"
#include "platform/net/roster.h"
#include "platform/net/session_settings.h"
#include "platform/net/socket.h"
#include "platform/net/wire.h"

namespace platform::net {

struct Incoming {
  // HostMigrated: this member's process now runs the session's hub.
  enum class Type { Message, PlayerCreated, PlayerDestroyed, PlayerDataSet, SessionLost, HostMigrated };
  Type type = Type::Message;
  std::uint32_t from = 0;  // the sending player; 0 for the session's own messages
  std::uint32_t to = 0;
  std::uint32_t player = 0;  // the player a session message is about
  std::string name;
  std::vector<std::uint8_t> data;
};

enum class JoinOutcome { Joined, NoConnection, WrongApplication, NoSuchSession, NewPlayersDisabled, Full };

class SessionHub;

// When the hub goes without closing the session, the members that can take over agree on the one
// with the lowest player: it opens a hub where it stood by and the others come back to it with their
// players. Only when none can be reached is the session lost.
class MemberLink {
 public:
  static JoinOutcome join(const sockaddr_in& hub, const Guid16& application, const Guid16& instance,
                          const Guid16& ownerToken, std::unique_ptr<MemberLink>& out);
  ~MemberLink();
  MemberLink(const MemberLink&) = delete;
  MemberLink& operator=(const MemberLink&) = delete;

  // Creates the member's player and waits for its id; false when there is one already or the hub
  // did not answer.
  bool createPlayer(const std::string& shortName, std::uint32_t& id);
  bool destroyPlayer();
  bool destroyRemotePlayer(std::uint32_t id);
  bool setPlayerData(const void* data, std::size_t size);
  // to 0: every other player.
  bool send(std::uint32_t to, const void* data, std::size_t size);

  // Hands the oldest message to look; it is removed when look returns true. False when none waits.
  bool takeOldest(const std::function<bool(const Incoming&)>& look);
  // Set (SetEvent) whenever a message is queued.
  void setArrivalEvent(HANDLE event);

  std::uint32_t localPlayer() const { return m_player.load(); }
  // The hub's player when this member joined (0 when the host had none yet).
  std::uint32_t hostPlayerAtJoin() const { return m_hostAtJoin; }
  bool isLost() const { return m_lost.load(); }
  // The hub this member took over after the host went; null while another process hosts.
  SessionHub* adoptedHub() const;
  // The hub's own player as last heard.
  std::uint32_t hostPlayer() const;
  // Bytes of what arrived and waits to be taken.
  std::size_t queuedBytes() const;

 private:
  MemberLink() = default;
  void readLoop();
  // Reads from the hub until the connection ends, goes silent or the link stops.
  void readUntilGone();
  void handle(const Frame& frame);
  void push(Incoming message);
  void lose();
  bool sendFrame(const FrameWriter& frame);
  // Moves this member to the successor hub; false when none could be reached or the one chosen
  // turned this member away.
  bool migrate();
  enum class RejoinOutcome { Accepted, Refused, Unreachable };
  // Unreachable: no connection within connectMs, or the hub stayed silent after taking one.
  RejoinOutcome rejoin(const sockaddr_in& hub, int connectMs);
  // Asks for this member's player back on a connection made; nothing when the hub did not answer.
  std::optional<RejoinOutcome> rejoinOn(Socket& socket);
  // Waits while more has arrived than the program has taken, as far as the settings allow.
  void waitForRoom();
  // Whether the reader may take more from the hub now; called with m_lock held.
  bool roomToRead(const SessionSettings& settings) const;
  // Where a connection to the address leaves from: the machine's own address, or the system's
  // choice when the machine has none set or the connection stays on the loopback.
  in_addr sourceFor(const sockaddr_in& destination) const;

  Socket m_socket;
  FrameAssembler m_input;
  std::thread m_reader;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_lost{false};
  std::atomic<std::uint32_t> m_player{0};
  // Made with the player, and anew each time it is back with a new hub; its digest went to the hub,
  // and only this member can present it when it comes back to a new hub. Never shown or logged.
  Guid16 m_secret{};
  std::uint32_t m_hostAtJoin = 0;
  Guid16 m_application{};
  Guid16 m_instance{};
  // The address of this member's machine (see SessionSettings::machineAddress).
  in_addr m_machine{htonl(INADDR_ANY)};
  // Where this member stands by to take over the hub.
  Socket m_standby;
  std::unique_ptr<SessionHub> m_adoptedHub;
  // Set by the hub's "closed" notice: the session ended on purpose and nobody takes over.
  bool m_closedByHub = false;

  std::mutex m_sendLock;
  std::atomic<long long> m_lastSentMs{0};
  // Sends under way: while one waits for the hub, the reader goes on reading (see waitForRoom).
  std::atomic<int> m_sending{0};

  mutable std::mutex m_lock;
  std::condition_variable m_changed;
  std::deque<Incoming> m_queue;
  std::size_t m_queuedBytes = 0;
  HANDLE m_arrivalEvent = nullptr;
  bool m_awaitingPlayer = false;
  std::uint32_t m_createdId = 0;
  Roster m_roster;
};

}  // namespace platform::net
