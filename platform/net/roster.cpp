/*
 * Turns a roster into a frame and back, and derives the order of succession from it. Writer and
 * reader must handle the same fields in the same order, since the body carries no field names.
 */
#include "platform/net/roster.h"

#include <algorithm>

namespace platform::net {

namespace {
// More entries than any session can have players means the body is not a roster.
constexpr std::size_t kMaxRosterEntries = 255;
}  // namespace

FrameWriter writeRoster(const Roster& roster) {
  FrameWriter w(FrameKind::Roster);
  w.u32(roster.host).u32(roster.maxPlayers).u32(roster.flags).shortText(roster.name, kMaxSessionName);
  // The count travels in one byte, so entries past 255 are left out instead of wrapping the count.
  std::size_t count = std::min(roster.members.size(), kMaxRosterEntries);
  w.u8(static_cast<std::uint8_t>(count));
  for (std::size_t i = 0; i < count; ++i) {
    const RosterEntry& e = roster.members[i];
    w.u32(e.player).u32(e.address).u16(e.port).u32(e.order).digest(e.proof);
  }
  return w;
}

std::optional<Roster> readRoster(FrameReader& r) {
  Roster roster;
  roster.host = r.u32();
  roster.maxPlayers = r.u32();
  roster.flags = r.u32();
  roster.name = r.shortText(kMaxSessionName);
  std::size_t count = r.u8();
  for (std::size_t i = 0; i < count && r.ok(); ++i) {
    RosterEntry e;
    e.player = r.u32();
    e.address = r.u32();
    e.port = r.u16();
    e.order = r.u32();
    e.proof = r.digest();
    // One entry without a player or port rejects the whole roster.
    if (e.player == 0 || e.port == 0) return std::nullopt;
    roster.members.push_back(e);
  }
  if (!r.finishedExactly()) return std::nullopt;
  return roster;
}

std::vector<RosterEntry> successors(const Roster& roster) {
  std::vector<RosterEntry> out;
  for (const RosterEntry& e : roster.members)
    if (e.player != roster.host) out.push_back(e);
  // Sorting by player makes the result independent of list order: host 2 with members 5, 2, 3
  // gives 3, 5.
  std::sort(out.begin(), out.end(), [](const RosterEntry& a, const RosterEntry& b) { return a.player < b.player; });
  return out;
}

}  // namespace platform::net
