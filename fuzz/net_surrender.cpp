// A player's surrender and the host's notice that a side gave up.
#include "fuzz/net_game_session.h"

namespace {
constexpr std::uint16_t kTypes[] = {NETMSG_SURRENDER, NETMSG_SIDE_GIVE_UP};
constexpr int kPhases[] = {NETPHASE_PLAYING, NETPHASE_CONDITIONS};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzwire::runSession(data, size, kTypes, kPhases);
  return 0;
}
