// The rules and the sides' settings a peer sends while the conditions are set.
#include "fuzz/net_game_session.h"

namespace {
constexpr std::uint16_t kTypes[] = {NETMSG_RULES, NETMSG_SIDE_SETTINGS, NETMSG_CONDITION_TURN};
constexpr int kPhases[] = {NETPHASE_CONDITIONS, NETPHASE_ENTRY_CLOSED, NETPHASE_PLAYING};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzwire::runSession(data, size, kTypes, kPhases);
  return 0;
}
