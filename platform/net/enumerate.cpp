/*
 * Probes many endpoints in parallel from one thread: the address list becomes endpoints, each gets
 * its own connection, and a single poll loop drives them all until every probe is done or the
 * shared deadline passes. A probe sends its hello once connected, then waits for one frame in
 * reply. Failed connections and unusable replies simply add nothing to the result, so an empty
 * list does not tell why no session was found.
 */
#include "platform/net/enumerate.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>

#include "platform/net/session_settings.h"
#include "platform/net/socket.h"

namespace platform::net {

namespace {
constexpr std::size_t kMaxEndpoints = 64;

// Goes from connecting to connected to done; done covers failure as well as an answer, and a done
// probe is no longer polled.
struct Probe {
  sockaddr_in address{};
  Socket socket;
  bool connected = false;
  bool done = false;
  FrameAssembler input;
};

std::vector<std::string> splitList(const std::string& text) {
  std::vector<std::string> items;
  std::string current;
  for (char c : text) {
    if (c == ',' || c == ';' || c == ' ' || c == '\t') {
      if (!current.empty()) items.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) items.push_back(current);
  return items;
}

// Returns true when the probe is finished, whether or not it yielded a session, and false while
// more bytes may still come.
bool readAnswer(Probe& p, std::vector<FoundSession>& found) {
  std::uint8_t buffer[1024];
  ssize_t n = ::recv(p.socket.fd(), buffer, sizeof buffer, 0);
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return false;
  if (n <= 0) return true;
  p.input.append(buffer, static_cast<std::size_t>(n));
  std::optional<Frame> frame = p.input.next();
  // A frame may arrive in pieces, so an incomplete one keeps the probe open unless the stream is
  // already malformed.
  if (!frame) return p.input.isBad();
  FoundSession s;
  FrameReader r(frame->body.data(), frame->body.size());
  s.hub = p.address;
  s.instance = r.guid();
  s.maxPlayers = r.u32();
  s.currentPlayers = r.u32();
  s.flags = r.u32();
  s.name = r.shortText(kMaxSessionName);
  // The fields above are read before the kind is known; a refusal or a body of the wrong length is
  // discarded here.
  if (frame->kind == FrameKind::SessionInfo && r.finishedExactly()) {
    bool seen = false;
    // One hub can be reached by several addresses, so the instance decides, and the first answer
    // to arrive is kept.
    for (const FoundSession& known : found) seen = seen || known.instance == s.instance;
    if (!seen) found.push_back(std::move(s));
  }
  return true;
}
}  // namespace

std::vector<sockaddr_in> expandAddresses(const std::string& addresses) {
  SessionSettings settings = sessionSettings();
  std::vector<std::string> items = splitList(addresses);
  if (items.empty()) items.push_back("127.0.0.1");
  std::vector<sockaddr_in> endpoints;
  for (const std::string& item : items) {
    std::string host;
    std::uint16_t port = 0;
    if (!splitHostPort(item, host, port)) continue;
    for (const in_addr& address : resolveHost(host)) {
      // Without a port the whole range is tried: a base of 5000 and a count of 3 give 5000, 5001
      // and 5002.
      int count = port ? 1 : settings.portCount;
      for (int i = 0; i < count && endpoints.size() < kMaxEndpoints; ++i) {
        sockaddr_in e{};
        e.sin_family = AF_INET;
        e.sin_addr = address;
        e.sin_port = htons(static_cast<std::uint16_t>(port ? port : settings.basePort + i));
        endpoints.push_back(e);
      }
    }
  }
  return endpoints;
}

std::vector<FoundSession> enumerateSessions(const std::string& addresses, const Guid16& application) {
  SessionSettings settings = sessionSettings();
  std::vector<Probe> probes;
  for (const sockaddr_in& e : expandAddresses(addresses)) {
    Probe p;
    p.address = e;
    p.socket = startConnect(e);
    if (p.socket.valid()) probes.push_back(std::move(p));
  }
  FrameWriter hello(FrameKind::Hello);
  hello.bytes(kHelloMagic, 4).u16(kProtocolVersion).guid(application).u8(static_cast<std::uint8_t>(HelloPurpose::Enumerate));
  const std::string helloBytes = hello.finish();

  std::vector<FoundSession> found;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(settings.enumerationTimeoutMs);
  for (;;) {
    std::vector<pollfd> fds;
    // These pointers stay good because probes no longer grows once polling starts.
    std::vector<Probe*> open;
    for (Probe& p : probes) {
      if (p.done) continue;
      fds.push_back({p.socket.fd(), static_cast<short>(p.connected ? POLLIN : POLLOUT), 0});
      open.push_back(&p);
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (open.empty() || left.count() <= 0) break;
    // A time-out or an interrupted wait goes round again, where the time left is worked out
    // afresh.
    if (::poll(fds.data(), fds.size(), static_cast<int>(left.count())) <= 0) continue;
    for (std::size_t i = 0; i < open.size(); ++i) {
      Probe& p = *open[i];
      if (!fds[i].revents) continue;
      if (!p.connected) {
        // The hello is a few dozen bytes: it fits the fresh socket's buffer at once.
        p.connected = connectResult(p.socket.fd()) == 0 &&
                      ::send(p.socket.fd(), helloBytes.data(), helloBytes.size(), MSG_NOSIGNAL) ==
                          static_cast<ssize_t>(helloBytes.size());
        p.done = !p.connected;
      } else {
        p.done = readAnswer(p, found);
      }
    }
  }
  return found;
}

}  // namespace platform::net
