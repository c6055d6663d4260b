// Stopping the game clock from the main window's thread. The clock's threads may at that moment be
// sending to this thread's windows (a fight's window closing re-enables its owner, a notice opens)
// or waiting on a fight shown here; a plain wait for them would never end. So the stop runs on a
// thread of its own while this one answers what they send and ends what they show, until it is done.
#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include "platform/backend/program.h"
#include "platform/core/kernel.h"
#include "platform/core/message_queue.h"
#include "platform/core/window.h"
#include "shell/main/main_window.h"
#include "shell/main/shell_hooks.h"
#include "shell/main/window_messages.h"

namespace {

// A message nobody posts: a look for it answers the messages sent to this thread and takes nothing.
constexpr UINT kSentOnly = 0xBFFF;

struct OwnedDialogs {
  HWND owner;
  DWORD clockThread;
  std::set<HWND>* ended;
};

// A dialog the clock's game thread shows over the main window (a notice, a fight's result or
// forecast) is answered as unanswered questions are, once. (The tick thread's questions are the
// stop's own to answer.)
void endGameThreadDialogs(HWND owner, DWORD clockThread, std::set<HWND>& ended) {
  OwnedDialogs search{owner, clockThread, &ended};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<OwnedDialogs*>(data);
        if (GetWindow(window, GW_OWNER) != s->owner || GetWindowThreadProcessId(window, nullptr) != s->clockThread) return TRUE;
        if (!IsWindowVisible(window) || !s->ended->insert(window).second) return TRUE;
        platform::backend::endUnansweredQuestion(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
}

}  // namespace

void KRVCShellHooks::stopGameThread() {
  const HWND main = m_main.getHandle();
  KRVCGameThread* clock = getGameThread();
  if (main == nullptr || clock == nullptr || GetWindowThreadProcessId(main, nullptr) != GetCurrentThreadId()) {
    KRVCEngineHooks::stopGameThread();
    return;
  }
  m_main.holdFightDisplays(true);
  std::atomic<bool> stopped{false};
  std::thread stopper([this, &stopped] {
    KRVCEngineHooks::stopGameThread();
    stopped = true;
  });
  std::set<HWND> ended;
  while (!stopped.load()) {
    MSG msg;
    PeekMessageA(&msg, nullptr, kSentOnly, kSentOnly, PM_NOREMOVE);
    endGameThreadDialogs(main, clock->getThreadId(), ended);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  stopper.join();
  // An income notice the clock stopped waiting for: its event is gone with the clock's wait.
  MSG income;
  while (PeekMessageA(&income, main, WM_MAIN_SHOW_INCOME, WM_MAIN_SHOW_INCOME, PM_REMOVE)) {
  }
  m_main.holdFightDisplays(false);
}
