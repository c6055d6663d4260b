// Parts of a game clock under test that take no time: minutes as fast as the machine plays them,
// and computer players that think nothing.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "engine/clock/engine_ports.h"

class InstantTimer : public KRVCTickTimer {
 public:
  std::uint32_t now() override { return m_now.load(); }
  void waitTimer(std::uint32_t delay) override { m_now += delay; }
  void sleep(std::uint32_t milliseconds) override { m_now += milliseconds; }
  void cancel() override {}

 private:
  std::atomic<std::uint32_t> m_now{1000};
};

class QuietAi : public KRVCThinkProcedures {
 public:
  bool think(KRVCGame&, int, const std::atomic<bool>&) override { return false; }
  void planProduction(KRVCGame&, int) override {}
};

// Looks now and then, for at most half a minute, at what the clock's threads note under the lock.
inline bool waitUnderLock(std::mutex& mutex, const std::function<bool()>& ready) {
  for (int i = 0; i < 3000; ++i) {
    {
      std::lock_guard<std::mutex> guard(mutex);
      if (ready()) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}
