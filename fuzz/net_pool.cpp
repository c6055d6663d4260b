// The random pool the host sends in chunks before play starts.
#include "fuzz/net_game_session.h"

namespace {
constexpr std::uint16_t kTypes[] = {NETMSG_RANDOM_POOL, NETMSG_SIDE_SETTINGS};
constexpr int kPhases[] = {NETPHASE_CONDITIONS, NETPHASE_PLAYING};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzwire::runSession(data, size, kTypes, kPhases);
  return 0;
}
