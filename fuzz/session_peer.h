// A peer of the session protocol for the session targets: a plain socket on the loopback that
// speaks with frames made by the protocol's own writer, and the short times that keep one input
// from waiting long.
#pragma once

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>

#include <cstdint>
#include <string>

#include "platform/net/session_settings.h"
#include "platform/net/socket.h"
#include "platform/net/wire.h"

namespace fuzzwire {

inline void shortenSessionTimes() {
  platform::net::SessionSettings s;
  s.pingIntervalMs = 200;
  s.silenceLimitMs = 1000;
  s.handshakeTimeoutMs = 100;
  s.connectTimeoutMs = 20;
  platform::net::setSessionSettings(s);
}

inline sockaddr_in loopback(std::uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

inline platform::net::FrameWriter hello(platform::net::HelloPurpose purpose, const platform::net::Guid16& application) {
  using namespace platform::net;
  FrameWriter frame(FrameKind::Hello);
  frame.bytes(kHelloMagic, 4).u16(kProtocolVersion).guid(application).u8(static_cast<std::uint8_t>(purpose));
  return frame;
}

// Reads until the other end closes or the time is up; false on the time.
inline bool readUntilClosed(int fd, int timeoutMs) {
  char buffer[65536];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return false;
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return true;
  }
}

// Reads one whole frame, or nothing within the time.
inline std::optional<platform::net::Frame> readOneFrame(int fd, platform::net::FrameAssembler& input, int timeoutMs) {
  for (;;) {
    if (auto frame = input.next()) return frame;
    if (input.isBad()) return std::nullopt;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return std::nullopt;
    std::uint8_t buffer[4096];
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return std::nullopt;
    input.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace fuzzwire
