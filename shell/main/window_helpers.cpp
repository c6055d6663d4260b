// The helpers every game window shares: the counted message box, the foreground hand-over from a
// worker thread, the internet probe and the end-report event slot.
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <optional>

#include "engine/clock/game_thread.h"
#include "framework/app/application.h"
#include "framework/base/thread.h"
#include "platform/core/kernel.h"
#include "platform/core/message_box.h"
#include "platform/core/message_queue.h"
#include "shell/files/game_file_commands.h"
#include "shell/main/main_window.h"
#include "world/model/game.h"

namespace {


// The maker's site: the probe and the home page of the help menu.
constexpr const char* kProbeHost = "www.orvanet.example";
constexpr const char* kProbePort = "80";

// A connection to the host within the time, standing in for opening its page.
bool canConnect(const char* host, const char* port, int timeoutMs) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host, port, &hints, &found) != 0 || found == nullptr) return false;
  bool connected = false;
  for (addrinfo* a = found; a != nullptr && !connected; a = a->ai_next) {
    int s = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (s < 0) continue;
    if (connect(s, a->ai_addr, a->ai_addrlen) == 0) {
      connected = true;
    } else if (errno == EINPROGRESS) {
      pollfd p{s, POLLOUT, 0};
      int error = 0;
      socklen_t length = sizeof error;
      if (poll(&p, 1, timeoutMs) == 1 && getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0)
        connected = true;
    }
    close(s);
  }
  freeaddrinfo(found);
  return connected;
}

}  // namespace

int showMessageBox(HWND owner, const char* text, const char* caption, UINT type) {
  KRVCGame* world = getGame();
  if (world) world->addOpenDialog(1);
  int answer = MessageBoxA(owner, text, caption, type);
  if (world) world->addOpenDialog(-1);
  return answer;
}

bool KRVCMainWindow::changeWorldAtRest(const std::function<bool()>& change) {
  const std::function<bool()> run = change ? change : [] { return true; };
  KRVCGameThread* clock = m_world.getGameThread();
  if (clock == nullptr) return run();
  // The minute being played may wait on this thread's windows: their messages are handled meanwhile,
  // a quit kept for the loop that ends the program. A clock paused for this player waits on nothing
  // here: then only calls sent to this thread are taken, so no input or other command runs inside
  // the one waiting.
  constexpr UINT kSentOnly = 0xBFFF;
  const bool paused = clock->isWaitingForLocalCountry();
  std::optional<int> quit;
  const bool done = clock->runBetweenMinutes(run, [&quit, paused] {
    MSG message;
    if (paused) {
      PeekMessageA(&message, nullptr, kSentOnly, kSentOnly, PM_NOREMOVE);
      Sleep(1);
      return;
    }
    handlePendingMessages(quit);
  });
  if (quit) PostQuitMessage(*quit);
  return done;
}

int bringMainWindowToFront() {
  HWND main = qkCApplication::mainWindowHandle();
  if (main == nullptr) return 0;
  DWORD self = GetCurrentThreadId();
  DWORD owner = GetWindowThreadProcessId(main, nullptr);
  if (!AttachThreadInput(owner, self, TRUE)) return 0;
  SetForegroundWindow(main);
  return AttachThreadInput(owner, self, FALSE);
}

bool isInternetReachable() { return canConnect(kProbeHost, kProbePort, 1000); }

