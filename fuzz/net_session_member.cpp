// A member's link to its hub reading what the hub sends: relayed messages, the session's notices
// and the roster that says who takes over should the host go. The input stands in for the hub
// after it accepted the join; with bit 0 of the first byte the member has made its player first,
// so that a hub that goes is followed to its successor. What the link queued is taken as the
// session wrapper takes it.
#include <sys/socket.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>

#include "fuzz/session_peer.h"
#include "platform/net/member_link.h"

namespace {
using namespace platform::net;

const Guid16 kApplication{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
const Guid16 kInstance{9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
constexpr std::uint32_t kHostPlayer = 0x101, kMemberPlayer = 0x102;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static const bool shortened = (fuzzwire::shortenSessionTimes(), true);
  (void)shortened;
  in_addr loop{};
  loop.s_addr = htonl(INADDR_LOOPBACK);
  std::uint16_t port = 0;
  Socket listening = listenOn(loop, 0, 1, port);
  if (!listening.valid()) return 0;

  std::unique_ptr<MemberLink> link;
  const bool withPlayer = (data[0] & 1) != 0;
  std::thread joining([&] {
    if (MemberLink::join(fuzzwire::loopback(port), kApplication, kInstance, Guid16{}, link) != JoinOutcome::Joined) return;
    std::uint32_t id = 0;
    if (withPlayer) link->createPlayer("member", id);
  });
  setNonBlocking(listening.fd(), false);
  Socket hub(::accept(listening.fd(), nullptr, nullptr));
  FrameAssembler input;
  if (fuzzwire::readOneFrame(hub.fd(), input, 1000))
    sendAll(hub.fd(), FrameWriter(FrameKind::JoinAccept).guid(kInstance).u32(kHostPlayer).finish());
  if (withPlayer) {
    while (auto frame = fuzzwire::readOneFrame(hub.fd(), input, 1000)) {
      if (frame->kind != FrameKind::CreatePlayer) continue;
      sendAll(hub.fd(), FrameWriter(FrameKind::PlayerCreated).u32(kMemberPlayer).finish());
      break;
    }
  }
  joining.join();
  if (!link) return 0;
  sendAll(hub.fd(), std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  hub.close();
  // The hub is gone once the input is read: the member loses the session or follows a successor.
  for (int i = 0; i < 500 && !link->isLost() && link->adoptedHub() == nullptr; ++i) {
    while (link->takeOldest([](const Incoming& in) { return in.data.size() <= kMaxFrameBody; })) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  while (link->takeOldest([](const Incoming&) { return true; })) {
  }
  link.reset();
  return 0;
}
