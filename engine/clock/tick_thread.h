// The tick-pacing thread: it releases the next game minute once every expected participant has
// acknowledged the last one, the period of the game speed has passed and nobody holds the game.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "engine/clock/command_mailbox.h"
#include "framework/base/thread.h"
#include "platform/core/win_types.h"

class KRVCGameThread;
class KRVCTickTimer;
struct KRVCTroopCommand;

class KRVCTickThread : public qkCThread {
 public:
  static constexpr int kMinimumDelay = 40;
  static constexpr int kClickDelay = 100;
  static constexpr int kHoldPoll = 100;

  // timer may be null: the platform's multimedia timer is used.
  KRVCTickThread(KRVCGameThread& owner, KRVCTickTimer* timer);
  ~KRVCTickThread() override;
  void run() override;

  // Starts a run: the expected and holdable bits of this machine, then the tick loop.
  void wake();
  void stop();
  // Speed 0-9: 100 ms to 1000 ms per game minute; any other value leaves the period as it is.
  void setPeriod(int speed);
  int getPeriod() const { return m_period.load(); }
  void acknowledge(int bits);
  void hold(int bits);
  void release(int bits);
  void forwardOrder(int side, int troop, const KRVCTroopCommand& order);
  void computeExpected(bool withPlayers);
  void becomeHost();
  void changeCountryControl(int side, int control);
  // A network side whose player has gone: the barrier stops waiting for it at once, before its
  // control changes at a minute boundary. Kept until the run ends.
  void dropDepartedSide(int side);

  std::uint16_t getExpected() const;
  std::uint16_t getHoldBits() const;
  std::uint16_t getAcknowledged() const;
  bool isWaitingForCommand() const { return m_bWaitingForCommand.load(); }
  // Waits until the tick loop has ended after a stop.
  void waitIdle() { m_commands.waitIdle(); }
  bool waitIdleFor(int milliseconds) { return m_commands.waitIdleFor(milliseconds); }
  void discardPending() { m_commands.discardPending(); }

  // A left click anywhere in the program's windows lengthens the current tick once.
  static void noteClick() { s_bClicked = true; }
  static LRESULT mouseHook(int code, WPARAM wParam, LPARAM lParam);

 private:
  void runTickLoop();
  bool waitWhileHeld();
  void setHolds(std::uint16_t bits);

  KRVCGameThread& m_owner;
  std::unique_ptr<KRVCTickTimer> m_ownTimer;
  KRVCTickTimer& m_timer;
  KRVCCommandMailbox m_commands;
  int m_nCommand = 0;

  mutable std::mutex m_ackLock;
  std::uint16_t m_expected = 0;
  std::uint16_t m_holdable = 0;
  std::uint16_t m_acknowledged = 0;
  std::uint16_t m_departed = 0;

  mutable std::mutex m_holdLock;
  std::condition_variable m_holdChanged;
  std::uint16_t m_hold = 0;

  std::atomic<bool> m_bAbort{false};
  std::atomic<bool> m_bClient{false};
  std::atomic<bool> m_bWaitingForCommand{false};
  std::uint32_t m_lastTick = 0;
  std::atomic<int> m_period{500};
  HHOOK m_hHook = nullptr;

  static std::atomic<bool> s_bClicked;
  static HHOOK s_hHook;
};
