// The tick-pacing thread: it releases the next game minute once every expected participant has
// acknowledged the last one, the period of the game speed has passed and nobody holds the game.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/clock/command_mailbox.h"
#include "framework/base/thread.h"
#include "platform/core/win_types.h"
#include "world/model/troop_command.h"

class KRVCGameThread;
class KRVCTickTimer;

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
  // A local acknowledgement of the minute being played.
  void acknowledge(int bits);
  // A member's acknowledgement of the given minute, on the host.
  enum class AckOutcome { Counted, OneBehind, Ignored };
  AckOutcome acknowledgeMinute(int bits, int minute);
  // A client's own acknowledgement: the tick may wait for the host's batch.
  void clientAcknowledged();
  void hold(int bits);
  void release(int bits);
  void forwardOrder(int side, int troop, const KRVCTroopCommand& order);
  void computeExpected(bool withPlayers);
  // This machine takes over the session's clock. Until its first batch goes out, a batch that a
  // member already holds for the minute it waits for may be adopted instead (claimAdoptedBatch).
  // holds: the bits held from the start (the new host's own pause and its computer players' pass).
  void becomeHost(std::uint16_t holds);
  void changeCountryControl(int side, int control);
  // A network side whose player has gone: the barrier stops waiting for it at once, before its
  // control changes at a minute boundary. Kept until the run ends.
  void dropDepartedSide(int side);

  // The minute whose batch comes next on this machine.
  int getBatchMinute() const;
  // How a batch for the minute fits this machine: to apply now, already applied, or out of turn.
  enum class BatchFit { Apply, Duplicate, OutOfTurn };
  // A client's batch from the host: Apply moves on to the next minute.
  BatchFit claimBatch(int minute);
  // On a new host: a member's batch for the minute this machine still waits for; Apply moves on.
  BatchFit claimAdoptedBatch(int minute);
  // The client's batch has been applied: the tick starts the next minute.
  void batchApplied();
  // Runs the step that puts a batch's orders into the list applied next, under the lock that keeps
  // orders given meanwhile for the minute after (they go to the filling list once it is done).
  template <class Step>
  void fillAppliedList(Step step) {
    std::lock_guard<std::mutex> guard(m_orderLock);
    step();
    releaseHeldOrders();
  }
  // The last batch this machine applied or sent, kept for a member that lacks it after a migration.
  void keepLastBatch(std::vector<std::uint8_t> batch);
  std::vector<std::uint8_t> getLastBatch() const;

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
  // A client holds every bit until the host's next batch; not once it has become the host.
  void armClientHold();
  // The host's pass: true when the minute's acknowledgements are complete.
  bool takeCompleteBarrier();
  // Moves on to the next minute's acknowledgements; answers the minute that ends.
  int advanceBarrier();
  void postRunIfCompleteLocked(bool needAcks);
  // Orders held while a new host may still adopt a member's batch go to the filling list.
  void releaseHeldOrders();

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
  // The minute whose acknowledgements (host) or batch (client) come next, and whether its run has
  // been posted. A new host may adopt a member's batch until its own first batch goes out.
  int m_batchMinute = 0;
  bool m_barrierDone = false;
  // From wake until the tick loop has ended: only then do acknowledgements post ticks.
  bool m_bRunOpen = false;
  bool m_adoptOpen = false;
  std::vector<std::uint8_t> m_lastBatch;

  // Orders given on a new host while it may still adopt a member's batch belong to the minute
  // after that batch: they wait here.
  std::mutex m_orderLock;
  bool m_holdOrders = false;
  struct HeldOrder {
    int side, troop;
    KRVCTroopCommand order;
  };
  std::vector<HeldOrder> m_heldOrders;
  std::atomic<bool> m_batchArrived{false};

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
