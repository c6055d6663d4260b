// The hub of a hosted session reading what a member's connection sends: the join, then frames.
// Each input meets a fresh hub whose host has joined and made its player, as in a real session.
// The first byte says how the input's connection starts before the rest is sent as it is:
//   0 nothing, 1 a join, 2 a join and a player, 3 a listing request, 4 a rejoin.
#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/session_peer.h"
#include "platform/net/hub.h"

namespace {
using namespace platform::net;

const Guid16 kApplication{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

Socket joined(const SessionHub& hub, const Guid16* token) {
  Socket s = connectWithin(fuzzwire::loopback(hub.port()), 1000);
  FrameWriter frame = fuzzwire::hello(HelloPurpose::Join, kApplication).guid(hub.instance());
  frame.guid(token ? *token : Guid16{});
  sendAll(s.fd(), frame.finish());
  return s;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static const bool shortened = (fuzzwire::shortenSessionTimes(), true);
  (void)shortened;
  in_addr any{};
  any.s_addr = htonl(INADDR_LOOPBACK);
  std::unique_ptr<SessionHub> hub = SessionHub::open(any, 0, 1, kApplication, "fuzz", 8);
  if (!hub) return 0;
  Socket owner = joined(*hub, &hub->ownerToken());
  sendAll(owner.fd(), FrameWriter(FrameKind::CreatePlayer).shortText("host", kMaxPlayerName).digest(Digest32{}).finish());
  FrameAssembler ownerInput;
  while (auto frame = fuzzwire::readOneFrame(owner.fd(), ownerInput, 1000))
    if (frame->kind == FrameKind::PlayerCreated) break;

  Socket peer;
  switch (data[0] % 5) {
    case 0: peer = connectWithin(fuzzwire::loopback(hub->port()), 1000); break;
    case 1: peer = joined(*hub, nullptr); break;
    case 2:
      peer = joined(*hub, nullptr);
      sendAll(peer.fd(), FrameWriter(FrameKind::CreatePlayer).shortText("guest", kMaxPlayerName).digest(Digest32{}).finish());
      break;
    case 3:
      peer = connectWithin(fuzzwire::loopback(hub->port()), 1000);
      sendAll(peer.fd(), fuzzwire::hello(HelloPurpose::Enumerate, kApplication).finish());
      break;
    default:
      peer = connectWithin(fuzzwire::loopback(hub->port()), 1000);
      sendAll(peer.fd(), fuzzwire::hello(HelloPurpose::Rejoin, kApplication).guid(hub->instance()).u32(0x100).guid(Guid16{}).digest(Digest32{}).finish());
      break;
  }
  sendAll(peer.fd(), std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  ::shutdown(peer.fd(), SHUT_WR);
  // The hub closes the connection once it has read everything: the input was handled whole.
  fuzzwire::readUntilClosed(peer.fd(), 5000);
  return 0;
}
