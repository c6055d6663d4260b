// A request from outside the program to end it: the real window's close box or SIGTERM. Both are
// handled as a click on the active window's close box, so the program ends by its own way out.
#pragma once

namespace platform::backend {

// Posts SC_CLOSE to the active window, or else to the topmost top-level window.
void requestCloseOfActiveWindow();

// While it lives, SIGTERM (blocked in every thread started after it) is taken by a thread of its
// own and becomes requestCloseOfActiveWindow. Make it before any other thread of the program.
class TerminationWatcher {
 public:
  TerminationWatcher();
  ~TerminationWatcher();
  TerminationWatcher(const TerminationWatcher&) = delete;
  TerminationWatcher& operator=(const TerminationWatcher&) = delete;

 private:
  struct State;
  State* m_pState;
};

}  // namespace platform::backend
