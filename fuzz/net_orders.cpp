// The lockstep messages of play: tick batches in chunks, single orders, acknowledgements, holds and releases.
#include "fuzz/net_game_session.h"

namespace {
constexpr std::uint16_t kTypes[] = {NETMSG_TICK_BATCH, NETMSG_TROOP_COMMAND, NETMSG_TICK_ACK, NETMSG_HOLD, NETMSG_HOLD_ALL, NETMSG_RELEASE, NETMSG_RELEASE_ALL};
constexpr int kPhases[] = {NETPHASE_PLAYING};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzwire::runSession(data, size, kTypes, kPhases);
  return 0;
}
