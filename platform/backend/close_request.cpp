/*
 * Turns SIGTERM into an ordinary close command for a window. The watcher blocks the signal, waits
 * for it on its own thread and posts the command to the window's message queue, so the closing
 * itself is handled there.
 */
#include "platform/backend/close_request.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <thread>

#include "platform/core/message_queue.h"
#include "platform/core/messages.h"
#include "platform/ui/desktop.h"
#include "platform/ui/window_manager.h"

namespace platform::backend {

void requestCloseOfActiveWindow() {
  HWND target = GetActiveWindow();
  if (!target) {
    // The list runs from bottom to top, so its last entry is the topmost window. With no window at
    // all the request is dropped.
    auto windows = ui::topLevelWindowsBottomUp();
    if (!windows.empty()) target = windows.back();
  }
  if (target) PostMessageA(target, WM_SYSCOMMAND, SC_CLOSE, 0);
}

struct TerminationWatcher::State {
  sigset_t previousMask;
  std::atomic<bool> stopping{false};
  std::thread thread;
};

TerminationWatcher::TerminationWatcher() : m_pState(new State) {
  sigset_t terminate;
  sigemptyset(&terminate);
  sigaddset(&terminate, SIGTERM);
  // Threads inherit the mask, so only the watcher ever takes the signal, and outside a handler.
  pthread_sigmask(SIG_BLOCK, &terminate, &m_pState->previousMask);
  // The thread uses the heap state, not the watcher object, so the state must live until the join.
  State* state = m_pState;
  m_pState->thread = std::thread([state, terminate] {
    for (;;) {
      int taken = 0;
      if (sigwait(&terminate, &taken) != 0) continue;
      if (state->stopping.load()) return;
      requestCloseOfActiveWindow();
    }
  });
}

TerminationWatcher::~TerminationWatcher() {
  // Set before the signal is sent: the watcher would otherwise take its own wake-up for a real
  // request and close a window.
  m_pState->stopping = true;
  pthread_kill(m_pState->thread.native_handle(), SIGTERM);
  m_pState->thread.join();
  // Restored after the join and only for the calling thread, so the watcher should be destroyed on
  // the thread that made it.
  pthread_sigmask(SIG_SETMASK, &m_pState->previousMask, nullptr);
  delete m_pState;
}

}  // namespace platform::backend
