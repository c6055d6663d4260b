// Listing the sessions that hosts offer at given addresses: each address (or each port of the range
// when no port is given) is asked at once, and the answers that come within the time-out count.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/net/wire.h"

namespace platform::net {

struct FoundSession {
  sockaddr_in hub{};
  Guid16 instance{};
  std::string name;
  std::uint32_t maxPlayers = 0;
  std::uint32_t currentPlayers = 0;
  std::uint32_t flags = 0;
};

// addresses: host names or IPv4 addresses, each with an optional ":port", separated by commas,
// semicolons or spaces; empty means 127.0.0.1. Each session appears once.
std::vector<FoundSession> enumerateSessions(const std::string& addresses, const Guid16& application);

// The endpoints that a list of addresses stands for (at most 64).
std::vector<sockaddr_in> expandAddresses(const std::string& addresses);

}  // namespace platform::net
