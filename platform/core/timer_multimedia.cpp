// Multimedia timers: one thread runs every callback, at the times a steady clock gives.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/core/kernel.h"
#include "platform/core/timer.h"

namespace {

using Clock = std::chrono::steady_clock;

// One scheduled timer. The callback field holds a function, or an event handle cast to the same
// type when callbackKind is nonzero.
struct MediaTimer {
  UINT id;
  UINT delay;
  bool periodic;
  LPTIMECALLBACK callback;
  DWORD_PTR user;
  UINT callbackKind;
  Clock::time_point due;
};

// Owns the timer list and the thread that serves it. m_lock guards the list, the ids and
// m_running, and is released only while waiting or while a callback runs.
class TimerThread {
 public:
  UINT add(UINT delay, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags) {
    std::lock_guard guard(m_lock);
    if (!m_thread.joinable()) m_thread = std::thread([this] { run(); });
    UINT id = ++m_nextId;
    // Zero means failure to callers of timeSetEvent and "nothing running" in m_running, so a
    // wrapped counter skips it.
    if (id == 0) id = ++m_nextId;
    m_timers.push_back(MediaTimer{id, delay, (flags & TIME_PERIODIC) != 0, callback, user,
                                  flags & (TIME_CALLBACK_EVENT_SET | TIME_CALLBACK_EVENT_PULSE),
                                  Clock::now() + std::chrono::milliseconds(delay)});
    // The thread may be asleep until a later due time; waking it makes it choose the earliest
    // timer again.
    m_wake.notify_all();
    return id;
  }

  // A callback may kill its own timer: it is then on the timer thread and skips the wait, which
  // could never end.
  bool remove(UINT id) {
    std::unique_lock lock(m_lock);
    bool removed = std::erase_if(m_timers, [&](const MediaTimer& t) { return t.id == id; }) > 0;
    // A caller that frees the callback's data after killing the timer must not race the callback.
    if (std::this_thread::get_id() != m_thread.get_id())
      m_idle.wait(lock, [&] { return m_running != id; });
    return removed;
  }

 private:
  void run() {
    std::unique_lock lock(m_lock);
    for (;;) {
      if (m_timers.empty()) {
        m_wake.wait(lock);
        continue;
      }
      auto next = std::min_element(m_timers.begin(), m_timers.end(),
                                   [](const MediaTimer& a, const MediaTimer& b) { return a.due < b.due; });
      if (next->due > Clock::now()) {
        Clock::time_point due = next->due;  // a copy: the list may grow while this thread waits
        m_wake.wait_until(lock, due);
        continue;
      }
      // A copy, since the list may change once the lock is released for the callback.
      MediaTimer fired = *next;
      if (fired.periodic) {
        // Counts from the planned time, not from now, so lateness does not add up: due at 100 with
        // delay 10 and run at 104, it is next due at 110.
        next->due += std::chrono::milliseconds(std::max<UINT>(fired.delay, 1));
      } else {
        m_timers.erase(next);
      }
      // Set before the lock is released, so that remove() sees the callback as running.
      m_running = fired.id;
      lock.unlock();
      if (fired.callbackKind) {
        SetEvent(reinterpret_cast<HANDLE>(fired.callback));
      } else if (fired.callback) {
        fired.callback(fired.id, 0, fired.user, 0, 0);
      }
      lock.lock();
      m_running = 0;
      m_idle.notify_all();
    }
  }

  std::mutex m_lock;
  std::condition_variable m_wake;
  std::condition_variable m_idle;
  std::vector<MediaTimer> m_timers;
  std::thread m_thread;
  UINT m_nextId = 0;
  UINT m_running = 0;
};

TimerThread& timerThread() {
  // Never destroyed: its thread runs until the process ends.
  static auto* t = new TimerThread;
  return *t;
}

}  // namespace

MMRESULT timeSetEvent(UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags) {
  if (delay == 0 || !callback) return 0;
  return timerThread().add(delay, callback, user, flags);
}

// A one-shot timer leaves the list before its callback runs, so killing it from then on gives
// MMSYSERR_INVALPARAM.
MMRESULT timeKillEvent(UINT timerId) {
  return timerThread().remove(timerId) ? TIMERR_NOERROR : MMSYSERR_INVALPARAM;
}
