// A map sent in chunks by the host, put together and loaded into the world once whole.
#include "fuzz/net_game_session.h"

namespace {
constexpr std::uint16_t kTypes[] = {NETMSG_MAP_CHUNK, NETMSG_CONDITION_TURN};
constexpr int kPhases[] = {NETPHASE_ENTRY_CLOSED, NETPHASE_RECEIVING};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzwire::runSession(data, size, kTypes, kPhases);
  return 0;
}
