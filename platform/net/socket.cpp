/*
 * Opens IPv4 TCP connections and listening sockets, and sends through them. A Socket owns its
 * descriptor, so the early returns below need no clean-up: its destructor closes what was opened.
 * connectWithin chains the steps of a connect: startConnect begins it, poll waits for it,
 * connectResult tells how it ended. A caller with a poll loop can take the same steps itself, with
 * WakePipe adding a descriptor by which other threads interrupt the wait. Failures come back as an
 * invalid Socket, an empty list or false.
 */
#include "platform/net/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform::net {

Socket& Socket::operator=(Socket&& other) noexcept {
  if (this != &other) {
    // The old descriptor is closed before the new one is taken over; without the self check, a
    // self-assignment would close the very descriptor it should keep.
    close();
    m_fd = other.release();
  }
  return *this;
}

int Socket::release() {
  int fd = m_fd;
  m_fd = -1;
  return fd;
}

void Socket::close() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

void Socket::shutdownBoth() {
  // The descriptor stays open, so its number cannot be reused while another thread is still
  // blocked on it; closing is left to the owner.
  if (m_fd >= 0) ::shutdown(m_fd, SHUT_RDWR);
}

bool splitHostPort(const std::string& text, std::string& host, std::uint16_t& port) {
  port = 0;
  std::string portText;
  if (!text.empty() && text.front() == '[') {
    std::size_t close = text.find(']');
    if (close == std::string::npos) return false;
    host = text.substr(1, close - 1);
    if (close + 1 < text.size()) {
      if (text[close + 1] != ':') return false;
      portText = text.substr(close + 2);
      if (portText.empty()) return false;
    }
  } else {
    std::size_t colon = text.find(':');
    host = text.substr(0, colon);
    if (colon != std::string::npos) {
      // A second colon is refused, so bare IPv6 text such as "::1" is not cut into a host and a
      // port.
      if (text.find(':', colon + 1) != std::string::npos) return false;
      portText = text.substr(colon + 1);
      if (portText.empty()) return false;
    }
  }
  if (host.empty()) return false;
  if (!portText.empty()) {
    // strtol would accept a sign or leading spaces, so only digits get through. "70000" passes
    // this test and fails the range check; a written port 0 fails there too, which keeps 0 for
    // "none written".
    if (portText.size() > 5 || portText.find_first_not_of("0123456789") != std::string::npos) return false;
    long value = std::strtol(portText.c_str(), nullptr, 10);
    if (value < 1 || value > 65535) return false;
    port = static_cast<std::uint16_t>(value);
  }
  return true;
}

std::vector<in_addr> resolveHost(const std::string& host) {
  std::vector<in_addr> out;
  in_addr literal{};
  if (inet_pton(AF_INET, host.c_str(), &literal) == 1) {
    out.push_back(literal);
    return out;
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) return out;
  for (addrinfo* a = found; a; a = a->ai_next) {
    in_addr address = reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr;
    bool seen = false;
    for (const in_addr& known : out) seen = seen || known.s_addr == address.s_addr;
    if (!seen) out.push_back(address);
  }
  freeaddrinfo(found);
  return out;
}

std::string describe(const sockaddr_in& address) {
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
  return std::string(text) + ":" + std::to_string(ntohs(address.sin_port));
}

void setNonBlocking(int fd, bool on) {
  int flags = fcntl(fd, F_GETFL, 0);
  fcntl(fd, F_SETFL, on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK));
}

namespace {
Socket newTcpSocket() {
  Socket s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (s.valid()) {
    int one = 1;
    setsockopt(s.fd(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  }
  return s;
}
}  // namespace

Socket listenOn(in_addr bindAddress, std::uint16_t firstPort, int count, std::uint16_t& boundPort) {
  // With port 0 the system picks a free port, so there is no range to walk.
  if (firstPort == 0) count = 1;
  for (int i = 0; i < count; ++i) {
    Socket s = newTcpSocket();
    if (!s.valid()) return {};
    int one = 1;
    setsockopt(s.fd(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr = bindAddress;
    address.sin_port = htons(static_cast<std::uint16_t>(firstPort == 0 ? 0 : firstPort + i));
    // A port that is taken moves on to the next one; leaving the iteration closes this socket.
    if (bind(s.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) continue;
    if (listen(s.fd(), 16) != 0) continue;
    socklen_t length = sizeof address;
    // Read back because with port 0 only the system knows which port it chose.
    getsockname(s.fd(), reinterpret_cast<sockaddr*>(&address), &length);
    boundPort = ntohs(address.sin_port);
    setNonBlocking(s.fd(), true);
    return s;
  }
  return {};
}

Socket startConnect(const sockaddr_in& address, in_addr from) {
  Socket s = newTcpSocket();
  if (!s.valid()) return s;
  if (from.s_addr != htonl(INADDR_ANY)) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr = from;
    if (bind(s.fd(), reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) return {};
  }
  setNonBlocking(s.fd(), true);
  int rc = ::connect(s.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
  if (rc != 0 && errno != EINPROGRESS) return {};
  return s;
}

int connectResult(int fd) {
  int error = 0;
  socklen_t length = sizeof error;
  // Reading SO_ERROR also clears it, so the result of a connect can be fetched only once.
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
  return error;
}

Socket connectWithin(const sockaddr_in& address, int timeoutMs, in_addr from) {
  Socket s = startConnect(address, from);
  if (!s.valid()) return s;
  pollfd p{s.fd(), POLLOUT, 0};
  // A failed connect makes the socket writable too, so poll alone does not prove success.
  if (poll(&p, 1, timeoutMs) != 1 || connectResult(s.fd()) != 0) return {};
  setNonBlocking(s.fd(), false);
  return s;
}

in_addr boundAddress(int fd) {
  sockaddr_in bound{};
  socklen_t length = sizeof bound;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) != 0) return in_addr{htonl(INADDR_ANY)};
  return bound.sin_addr;
}

bool sendAll(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // The socket should be blocking, as a full send buffer on a non-blocking one ends the loop
    // with false. MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE that would
    // end the process.
    ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

WakePipe::WakePipe() {
  // Non-blocking at both ends: wake does not stall on a full pipe, and drain's loop ends once the
  // pipe is empty.
  if (pipe2(m_fds, O_CLOEXEC | O_NONBLOCK) != 0) m_fds[0] = m_fds[1] = -1;
}

WakePipe::~WakePipe() {
  if (m_fds[0] >= 0) ::close(m_fds[0]);
  if (m_fds[1] >= 0) ::close(m_fds[1]);
}

void WakePipe::wake() {
  char b = 1;
  // A full pipe drops the byte, which loses nothing: the unread bytes already make the read end
  // readable.
  [[maybe_unused]] ssize_t n = ::write(m_fds[1], &b, 1);
}

void WakePipe::drain() {
  char buffer[64];
  while (::read(m_fds[0], buffer, sizeof buffer) > 0) {
  }
}

}  // namespace platform::net
