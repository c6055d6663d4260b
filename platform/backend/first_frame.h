// A signal for the tools that measure start-up: when the environment variable KRV_FIRST_FRAME_FILE
// names a file, the backend appends one line "first-frame <ns>" to it (ns: CLOCK_MONOTONIC, the
// clock the measuring tool reads before it starts the program) the first time the desktop shows a
// drawn window. Without the variable nothing is watched and nothing is written.
#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace platform::backend {

// True when a top-level window is visible and neither it nor any visible descendant waits for a
// paint, and windows have drawn since start.
bool desktopShowsDrawnWindow();

// The SDL backend's side: armed when the variable is set; after each shown frame it is told whether
// that frame showed a drawn window, and writes the line once.
class FirstFrameSignal {
 public:
  FirstFrameSignal();
  bool armed() const { return !m_path.empty() && !m_written; }
  void frameShown();

 private:
  std::string m_path;
  bool m_written = false;
};

// The headless side: nothing is shown, so a watcher thread writes the line once the desktop would
// show a drawn window. Runs only while the variable is set; stopped (and joined) on destruction.
class HeadlessFirstFrameWatch {
 public:
  HeadlessFirstFrameWatch();
  ~HeadlessFirstFrameWatch();
  HeadlessFirstFrameWatch(const HeadlessFirstFrameWatch&) = delete;
  HeadlessFirstFrameWatch& operator=(const HeadlessFirstFrameWatch&) = delete;

 private:
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

}  // namespace platform::backend
