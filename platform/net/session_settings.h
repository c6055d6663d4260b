// Tunables of the session service. Tests shorten the times; the program keeps the defaults.
#pragma once

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>

namespace platform::net {

struct SessionSettings {
  // Hosts listen on the first free port of [basePort, basePort + portCount); a client that is
  // given an address without a port looks at every port of that range.
  std::uint16_t basePort = 47700;
  int portCount = 16;
  // A member that has sent nothing for pingIntervalMs is pinged; one not heard for silenceLimitMs
  // counts as dead. When the host has gone, the new hub waits as long for the old members to come
  // back, and a member as long for the answer of the successor whose socket took its connection.
  int pingIntervalMs = 5000;
  int silenceLimitMs = 30000;
  // Time for a new connection to say who it is, and for the hub to answer a join or a new player.
  int handshakeTimeoutMs = 5000;
  int connectTimeoutMs = 2000;
  // How long a session listing waits for the hosts to answer.
  int enumerationTimeoutMs = 500;
  // Connections that have not said who they are yet; a newcomer beyond this puts out the one that has
  // waited longest.
  int maxPendingConnections = 16;
  // Joined connections that have made no player yet; a join beyond this puts out the one that has
  // waited longest.
  int maxPlayerlessMembers = 16;
  // Bytes the hub holds for a member that does not read, with its record of who sent them; past
  // this the member is dropped.
  std::size_t maxQueuedBytesPerMember = 64u << 20;
  // A member whose backlog has been long (over a mebibyte, until it is down to a quarter of that)
  // for slowReaderLimitMs, and that took less than minReadingBytesPerSecond of it over that whole
  // stretch, is dropped: a second of quick reading now and then does not make up for the rest.
  // Meanwhile the hub forwards the others' traffic: only the slow member waits. One that reads at least that fast is never dropped for its backlog; the hub
  // slows down whoever sends most of it instead. The game sends its largest messages, the map and
  // the saved game, at about 100 KB/s, so a member that keeps up with them never has a long
  // backlog, and one that reads a third of that pace is still not dropped.
  int slowReaderLimitMs = 10000;
  std::size_t minReadingBytesPerSecond = 32u << 10;
  // Bytes a member keeps of what arrived and its program has not taken yet; past this it reads
  // nothing more from the hub until its program catches up, and the hub's rule for slow readers
  // applies to it.
  std::size_t maxQueuedIncomingBytes = 8u << 20;
  // The address of the machine a member plays on, for tests that play several machines on one host
  // (every 127.0.0.x reaches it): the member stands by on it, and its connections to anything but
  // the loopback leave from it. INADDR_ANY leaves both to the system. Taken when the member joins.
  in_addr machineAddress{htonl(INADDR_ANY)};
};

SessionSettings sessionSettings();
void setSessionSettings(const SessionSettings& settings);

}  // namespace platform::net
