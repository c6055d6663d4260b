// Small TCP helpers over POSIX sockets: IPv4 endpoints, listening on a port range, connecting with a
// time-out, whole-buffer sends, and a pipe that wakes a poll loop.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <string>
#include <vector>

namespace platform::net {

class Socket {
 public:
  Socket() = default;
  explicit Socket(int fd) : m_fd(fd) {}
  ~Socket() { close(); }
  Socket(Socket&& other) noexcept : m_fd(other.release()) {}
  Socket& operator=(Socket&& other) noexcept;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  int fd() const { return m_fd; }
  bool valid() const { return m_fd >= 0; }
  int release();
  void close();
  // Ends both directions at once, so that a thread blocked on the socket wakes up.
  void shutdownBoth();

 private:
  int m_fd = -1;
};

// "host", "host:port" or "[v4 address]:port"; port 0 when none was written. False for text that is
// not of this form (the host part is not looked up here).
bool splitHostPort(const std::string& text, std::string& host, std::uint16_t& port);

// The IPv4 addresses of a host name or dotted address; empty when it cannot be resolved.
std::vector<in_addr> resolveHost(const std::string& host);

std::string describe(const sockaddr_in& address);

// A non-blocking listening socket on the first free port of [firstPort, firstPort + count); port 0
// takes any free port. boundPort receives the port taken.
Socket listenOn(in_addr bindAddress, std::uint16_t firstPort, int count, std::uint16_t& boundPort);

// Starts a non-blocking connect, leaving from the given local address unless it is INADDR_ANY; the
// socket is writable once connected (check with connectResult).
Socket startConnect(const sockaddr_in& address, in_addr from = in_addr{htonl(INADDR_ANY)});
// 0 when the started connect succeeded, else the error number.
int connectResult(int fd);
// A blocking connected socket, or an invalid one after the time-out or a refusal.
Socket connectWithin(const sockaddr_in& address, int timeoutMs, in_addr from = in_addr{htonl(INADDR_ANY)});

// The local address a socket is bound to; INADDR_ANY when it cannot be read.
in_addr boundAddress(int fd);

void setNonBlocking(int fd, bool on);
// Sends everything, waiting as needed; false when the connection is gone.
bool sendAll(int fd, const std::string& bytes);

// Wakes a poll loop from another thread.
class WakePipe {
 public:
  WakePipe();
  ~WakePipe();
  WakePipe(const WakePipe&) = delete;
  WakePipe& operator=(const WakePipe&) = delete;
  int readFd() const { return m_fds[0]; }
  void wake();
  void drain();

 private:
  int m_fds[2] = {-1, -1};
};

}  // namespace platform::net
