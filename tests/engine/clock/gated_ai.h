#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "engine/clock/engine_ports.h"

// Computer players whose pass goes on, once the gate is closed, until it opens again: a test holds
// the pass there, as a long pass would hold it.
class GatedAi : public KRVCThinkProcedures {
 public:
  bool think(KRVCGame&, int, const std::atomic<bool>& abort) override {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_thinking = true;
    m_changed.notify_all();
    // The abort flag is the engine's, which wakes nobody here: look at it now and then, or a pass
    // of the run before, begun after the gate closed, would hold that run's stop for ever.
    while (!m_open && !abort.load()) m_changed.wait_for(lock, std::chrono::milliseconds(5));
    m_thinking = false;
    return false;
  }
  void planProduction(KRVCGame&, int) override {}
  void setOpen(bool open) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_open = open;
    m_changed.notify_all();
  }
  bool isThinking() {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_thinking;
  }
  bool waitThinking() {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return m_thinking; });
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_open = true;
  bool m_thinking = false;
};
