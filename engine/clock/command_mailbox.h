// The command slot of a worker thread: run (0), stop (1), quit (2). A stop or quit is never lost to
// a later run that arrives before the thread has looked, and a thread's run can be awaited.
#pragma once

#include <condition_variable>
#include <mutex>

class KRVCCommandMailbox {
 public:
  enum Code { Run = 0, Stop = 1, Quit = 2 };

  // A stronger code replaces a weaker one still pending; a quit stays pending until taken.
  void post(int code);
  // Waits without time-out for a code and takes it.
  int take();
  // As take, and a run taken here marks the thread busy until endRun.
  int takeRunCommand();
  // Forgets a pending run or stop (the run is over), keeps a quit, marks the thread idle.
  void endRun();
  // Forgets a pending run or stop without touching the busy mark.
  void discardPending();
  // Waits until the thread is not running.
  void waitIdle();
  bool isBusy() const;
  bool hasPending() const;

 private:
  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  int m_pending = -1;
  bool m_busy = false;
};
