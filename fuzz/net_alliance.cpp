// The alliance negotiation: requests, answers, the host's busy notices, questions and results.
#include "fuzz/net_game_session.h"

namespace {
constexpr std::uint16_t kTypes[] = {NETMSG_ALLIANCE_REQUEST, NETMSG_ALLIANCE_BUSY, NETMSG_ALLIANCE_QUESTION, NETMSG_ALLIANCE_ANSWER, NETMSG_ALLIANCE_RESULT};
constexpr int kPhases[] = {NETPHASE_PLAYING, NETPHASE_CONDITIONS};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzwire::runSession(data, size, kTypes, kPhases);
  return 0;
}
