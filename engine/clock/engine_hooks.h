// The world's services that the engine provides: its order route and the start and stop of the
// game clock. The shell derives its own hooks from this class and adds the window services.
#pragma once

#include "engine/clock/game_thread.h"
#include "world/model/world_hooks.h"

class KRVCEngineHooks : public KRVCWorldHooks {
 public:
  void attach(KRVCGameThread* thread) { m_pThread = thread; }
  KRVCGameThread* getGameThread() const override { return m_pThread; }
  bool isWaitingForLocalCountry() const override { return m_pThread != nullptr && m_pThread->isWaitingForLocalCountry(); }
  void setClockSpeed(int speed) override {
    if (m_pThread) m_pThread->setGameSpeed(speed);
  }

  bool submitTroopCommand(int side, int troop, const KRVCTroopCommand& order) override {
    if (m_pThread == nullptr) return false;
    m_pThread->submitCommand(side, troop, order);
    return true;
  }
  // In a network game the host's alliance results go through the lockstep (the clock's batch).
  bool carryAllianceResult(const KRVCAllianceMessage& result) override {
    if (m_pThread == nullptr || !m_pThread->isNetworkGame() || !m_pThread->isHost()) return false;
    m_pThread->carryAllianceResult(result.kind, result.proposer, result.target, result.accepted);
    return true;
  }
  void resumeClock() override {
    if (m_pThread) m_pThread->resumeClock();
  }
  void startGameThread() override {
    if (m_pThread) m_pThread->startGame();
  }
  void stopGameThread() override {
    if (m_pThread) m_pThread->stopGame();
  }

 private:
  KRVCGameThread* m_pThread = nullptr;
};
