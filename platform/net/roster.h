// The members of a session that could become its hub should the host go: their players, where they
// stand by, and the order in which their players were made. The hub sends it to every member; the
// members agree on the successor from it alone, so no vote is needed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/wire.h"

namespace platform::net {

struct RosterEntry {
  std::uint32_t player = 0;
  std::uint32_t address = 0;  // IPv4, network byte order, as the hub saw the member
  std::uint16_t port = 0;     // where the member stands by
  std::uint32_t order = 0;    // creation order of the player
  // Digest of the player's secret: only the player itself can present what matches it.
  Digest32 proof{};
};

struct Roster {
  std::uint32_t host = 0;  // the hub's own player
  std::uint32_t maxPlayers = 0;
  std::uint32_t flags = 0;
  std::string name;
  std::vector<RosterEntry> members;
};

FrameWriter writeRoster(const Roster& roster);
// Nothing when the body is malformed.
std::optional<Roster> readRoster(FrameReader& reader);

// The members that may take over from a host that has gone, lowest player first: every listed
// member but the host.
std::vector<RosterEntry> successors(const Roster& roster);

}  // namespace platform::net
