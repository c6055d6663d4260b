// The command slot of a worker thread: run (0), stop (1), quit (2). Runs are counted, so two that
// arrive before the thread looks are both taken; a stop or quit comes before any pending run and is
// never lost to a later run; a thread's run can be awaited. A wake ends one wait without a code.
#pragma once

#include <condition_variable>
#include <mutex>

class KRVCCommandMailbox {
 public:
  enum Code { Run = 0, Stop = 1, Quit = 2, Woken = 3 };

  // A quit stays pending until taken.
  void post(int code);
  // Waits without time-out for a code and takes it.
  int take();
  // As take, and a run taken here marks the thread busy until endRun.
  int takeRunCommand();
  // As take, and answers Woken (without taking a code) when a wake arrives first.
  int takeOrWake();
  // Ends a takeOrWake that waits with nothing pending; kept until a takeOrWake sees it.
  void wake();
  // Forgets a pending run or stop (the run is over), keeps a quit, marks the thread idle.
  void endRun();
  // Marks the thread idle and keeps what is pending (a pass is over, the next may already wait).
  void finishPass();
  // Forgets a pending run or stop without touching the busy mark.
  void discardPending();
  // Waits until the thread is not running.
  void waitIdle();
  // As waitIdle for at most the given time; false when the thread still runs.
  bool waitIdleFor(int milliseconds);
  // Waits until the thread has taken every command and is not running.
  void waitDrained();
  bool isBusy() const;
  bool hasPending() const;
  // A stop or quit waits to be taken.
  bool hasStop() const;

 private:
  int takeLocked(std::unique_lock<std::mutex>& lock);

  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  int m_runs = 0;
  int m_stop = -1;  // Stop or Quit, -1 none
  bool m_busy = false;
  bool m_woken = false;
};
