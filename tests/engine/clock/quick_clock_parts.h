// Parts of a game clock under test that take no time: minutes as fast as the machine plays them,
// and computer players that think nothing.
#pragma once

#include <atomic>
#include <cstdint>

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
