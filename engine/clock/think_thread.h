// The AI think thread: once per game minute it lets the computer players think for every side this
// machine handles and, at a fixed cadence, plan the computer sides' production, holding the game
// meanwhile.
#pragma once

#include <array>
#include <atomic>

#include "engine/clock/command_mailbox.h"
#include "framework/base/thread.h"

class KRVCGameThread;

class KRVCThinkThread : public qkCThread {
 public:
  static constexpr int kMinimumProductionInterval = 8;
  // The action count that holds the computer production interval.
  static constexpr int kProductionIntervalCount = 14;

  explicit KRVCThinkThread(KRVCGameThread& owner);
  ~KRVCThinkThread() override;
  void run() override;

  // One pass for the current minute; clears the abort of a previous run.
  void wake();
  void abort() { m_bAbort = true; }
  bool isAborted() const { return m_bAbort.load(); }
  // Forgets a wake not yet taken and waits until no pass runs.
  void waitIdle();
  // Waits until the pass asked for has run.
  void waitPassDone() { m_commands.waitDrained(); }
  bool isIdle() const { return !m_commands.isBusy() && !m_commands.hasPending(); }

  void thinkAll();
  bool shouldThink(int side) const;
  bool shouldProduce(int side) const;
  // The sides that plan production in this minute; threats are the headquarters-threat marks.
  static int productionSides(int clock, int interval, const std::array<bool, 8>& threat, int candidates);

 private:
  KRVCGameThread& m_owner;
  KRVCCommandMailbox m_commands;
  std::atomic<bool> m_bAbort{false};
  std::array<bool, 8> m_threat{};
};
