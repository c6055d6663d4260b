// The hub of a hosted session. It runs inside the hosting process, accepts the members' TCP
// connections, assigns player ids, relays every message and raises the system messages. The hub
// stamps each relayed message with the sender's own player id, so no member can speak for another.
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/roster.h"
#include "platform/net/socket.h"
#include "platform/net/wire.h"

namespace platform::net {

constexpr std::uint32_t kSessionNewPlayersDisabled = 1;

class SessionHub {
 public:
  // Listens on the first free port of the range and starts serving; null when no port is free.
  static std::unique_ptr<SessionHub> open(in_addr bindAddress, std::uint16_t firstPort, int portCount,
                                          const Guid16& application, const std::string& name,
                                          std::uint32_t maxPlayers);
  // Takes over a session whose hub has gone, on the socket where the member of player self stood
  // by. The other members of the roster may come back with their players until the silence limit
  // has passed; those that do not are reported gone then. Null when the socket cannot serve.
  static std::unique_ptr<SessionHub> adopt(Socket standby, const Guid16& application, const Guid16& instance,
                                           const Roster& previous, std::uint32_t self);
  // Tells every member that the session is closed and stops.
  ~SessionHub();
  SessionHub(const SessionHub&) = delete;
  SessionHub& operator=(const SessionHub&) = delete;

  // Stops serving without a word to the members: their connections just end, as when the process
  // went, and they take the session over. Called before the process's own member leaves.
  void abandon();

  std::uint16_t port() const { return m_port; }
  const Guid16& instance() const { return m_instance; }
  // Presented by the hosting process's own member: it may join when new players are refused, and
  // only it may destroy other players.
  const Guid16& ownerToken() const { return m_ownerToken; }

  void setSessionFlags(std::uint32_t flags) { m_flags = flags; }
  std::uint32_t sessionFlags() const { return m_flags; }
  std::uint32_t currentPlayers() const { return m_players; }
  std::uint32_t maxPlayers() const { return m_maxPlayers; }
  std::string name() const;

  // A connection to this hub for the hosting process's own member, made past the listening socket:
  // however many strangers wait there, the member gets in. Only it may come back as the player of a
  // hub taken over. Invalid when no connection can be made.
  Socket connectOwnMember();

 private:
  struct Connection;
  struct State;

  SessionHub() = default;
  void start();
  void serve();

  Socket m_listen;
  WakePipe m_wake;
  std::thread m_thread;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_abandoned{false};
  std::uint16_t m_port = 0;
  Guid16 m_instance{};
  Guid16 m_ownerToken{};
  Guid16 m_application{};
  std::string m_name;
  std::uint32_t m_maxPlayers = 0;
  std::atomic<std::uint32_t> m_flags{0};
  std::atomic<std::uint32_t> m_players{0};
  // Set when the hub takes over a session: the players expected back and the new host's player.
  std::vector<RosterEntry> m_expected;
  std::uint32_t m_adoptedHost = 0;
  // Where the roster of the session taken over placed the new host's player: this machine.
  std::uint32_t m_ownAddress = 0;
  // The hub's ends of the connections made for the own member, until the hub's thread takes them.
  std::mutex m_ownLock;
  std::vector<Socket> m_ownPending;
};

// Sixteen bytes from the system's random source, for identifiers that must not repeat.
Guid16 randomGuid();

// For tests: while held, the hubs of this process read from no member, as from a member that sent
// most of a long backlog, so that what the members send waits in their connections. Takes effect
// from the hub's next round.
void holdMemberReadingForTesting(bool held);

// For tests: how often the hubs of this process have failed to accept a connection for want of
// descriptors or memory.
int acceptFailuresForTesting();

// For tests: the most bytes that waited at once for one member of the hubs of this process since the
// last call.
std::size_t longestBacklogForTesting();

}  // namespace platform::net
