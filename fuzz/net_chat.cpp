// Chat lines and the gathering's messages (the participant list, readiness, keep-alives, the host's notices) from peers.
#include "fuzz/net_game_session.h"

namespace {
constexpr std::uint16_t kTypes[] = {NETMSG_CHAT, NETMSG_PLAYER_LIST, NETMSG_PLAYER_READY, NETMSG_KEEPALIVE, NETMSG_NEW_HOST, NETMSG_PLAYER_REFUSED, NETMSG_JOIN_REFUSED, NETMSG_ENTRY_CLOSED};
constexpr int kPhases[] = {NETPHASE_GATHERING, NETPHASE_PLAYING, NETPHASE_CONDITIONS, NETPHASE_ENTRY_CLOSED};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzwire::runSession(data, size, kTypes, kPhases);
  return 0;
}
