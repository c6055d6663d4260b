#include "platform/ui/instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "platform/core/kernel.h"
#include "platform/core/message_queue.h"
#include "platform/core/window.h"
#include "platform/ui/window_manager.h"

namespace platform::ui {

namespace {

std::mutex g_lock;
std::function<void()> g_hostRaise;
std::thread g_listener;
std::atomic<bool> g_stop{false};
int g_socket = -1;
// The stop writes here, so that the listener waits without a timeout and still ends at once.
int g_wakePipe[2] = {-1, -1};
std::string g_socketPath;

std::string socketPathOf(const char* name) {
  std::string path = platform::instanceLockPath(name);
  if (path.size() > 5) path.replace(path.size() - 5, 5, ".sock");
  return path;
}

bool fillAddress(sockaddr_un& address, const std::string& path) {
  if (path.empty() || path.size() >= sizeof address.sun_path) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

void listen(int socketFile, int wakeFile) {
  while (!g_stop.load()) {
    pollfd p[2] = {{socketFile, POLLIN, 0}, {wakeFile, POLLIN, 0}};
    if (poll(p, 2, -1) <= 0 || (p[0].revents & POLLIN) == 0) continue;
    char request[160] = {};
    ssize_t length = recv(socketFile, request, sizeof request - 1, 0);
    if (length <= 0) continue;
    request[length] = 0;
    // The only request: "raise <class name>".
    if (std::strncmp(request, "raise ", 6) == 0) raiseTopLevelWindowOfClass(request + 6);
  }
}

}  // namespace

bool raiseTopLevelWindowOfClass(const char* className) {
  HWND window = findTopLevelOfClass(className);
  if (window == nullptr) return false;
  // Restored and activated on the window's own thread: this may be the listener's thread, and a
  // thread that sent to a busy window would wait for it.
  PostMessageA(window, WM_SYSCOMMAND, SC_RESTORE, 0);
  std::function<void()> raise;
  {
    std::lock_guard guard(g_lock);
    raise = g_hostRaise;
  }
  if (raise) raise();
  return true;
}

void setHostRaiseHandler(std::function<void()> raise) {
  std::lock_guard guard(g_lock);
  g_hostRaise = std::move(raise);
}

void listenForInstanceRequests(const char* mutexName) {
  if (!platform::crossProcessMutexesEnabled() || g_socket >= 0) return;
  sockaddr_un address{};
  std::string path = socketPathOf(mutexName);
  if (!fillAddress(address, path)) return;
  int s = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s < 0) return;
  // This copy holds the mutex, so a socket file left by an earlier copy is stale.
  unlink(path.c_str());
  if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(s);
    return;
  }
  if (pipe2(g_wakePipe, O_CLOEXEC) != 0) {
    close(s);
    unlink(path.c_str());
    return;
  }
  g_socket = s;
  g_socketPath = path;
  g_stop = false;
  g_listener = std::thread(listen, s, g_wakePipe[0]);
}

void stopListeningForInstanceRequests() {
  if (g_socket < 0) return;
  g_stop = true;
  const char wake = 1;
  [[maybe_unused]] const ssize_t written = write(g_wakePipe[1], &wake, 1);
  if (g_listener.joinable()) g_listener.join();
  for (int& end : g_wakePipe) {
    close(end);
    end = -1;
  }
  close(g_socket);
  unlink(g_socketPath.c_str());
  g_socket = -1;
}

bool bringInstanceToFront(const char* mutexAndClassName) {
  // A copy in this same process (tests) is raised directly.
  if (raiseTopLevelWindowOfClass(mutexAndClassName)) return true;
  sockaddr_un address{};
  if (!fillAddress(address, socketPathOf(mutexAndClassName))) return false;
  int s = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s < 0) return false;
  std::string request = std::string("raise ") + mutexAndClassName;
  const bool sent = sendto(s, request.c_str(), request.size(), 0, reinterpret_cast<sockaddr*>(&address), sizeof address) ==
                    static_cast<ssize_t>(request.size());
  close(s);
  return sent;
}

HWND findTopLevelOfClass(const char* className) {
  return findTopLevelWindow([className](HWND window) {
    char name[128] = {};
    GetClassNameA(window, name, sizeof name);
    return std::strcmp(name, className) == 0;
  });
}

}  // namespace platform::ui
