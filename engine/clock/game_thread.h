// The game clock: a worker thread that advances a running game one game minute at a time, with the
// tick-pacing and AI threads it owns, the order route, the command-mode pause, the lockstep hand
// shakes, the six-hourly economy, the building command and surrenders.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/clock/command_mailbox.h"
#include "engine/clock/engine_ports.h"
#include "framework/base/thread.h"
#include "world/model/command_queue.h"

class KRVCGame;
class KRVCMinuteRecorder;
class KRVCTickThread;
class KRVCThinkThread;

// The layers the clock works with; null members take the headless default.
struct KRVCEnginePorts {
  KRVCEngineUi* ui = nullptr;
  KRVCTroopExecutor* executor = nullptr;
  KRVCMinuteServices* services = nullptr;
  KRVCThinkProcedures* ai = nullptr;
  KRVCLockstepExchange* network = nullptr;  // null outside a network session
  KRVCTickTimer* timer = nullptr;           // null: the platform's multimedia timer
};

class KRVCGameThread : public qkCThread {
 public:
  // How often a stop that waits for the tick thread ends the question it may have open.
  static constexpr int kQuestionPoll = 100;

  KRVCGameThread(KRVCGame& world, const KRVCEnginePorts& ports);
  ~KRVCGameThread() override;
  void run() override;

  // Starts a run of the game the world has set up (new or loaded).
  void startGame();
  // Ends the current run; returns once the clock, tick and AI threads have let go of the world.
  void stopGame();
  // The map has drawn the minute.
  void releaseTick() { m_tickEvent.post(KRVCCommandMailbox::Run); }
  bool isNoHumanLeft() const;

  // The command-mode pause of the local player.
  void pauseClock(bool notify);
  void resumeClock();
  // The tick's start of a minute ends a command-mode pause that the player did not ask for; the
  // two pause flags change together so that a pause given meanwhile is never half undone.
  void endCommandPauseUnlessUserPaused();

  // The order route: a network client sends the order to the host, everyone else queues it.
  void submitCommand(int side, int troop, const KRVCTroopCommand& order);
  void queueRemoteCommand(int side, int troop, const KRVCTroopCommand& order);

  // The AI thread's hold on the game while it thinks.
  void aiHold();
  void aiRelease();
  // Takes the computer players' hold on the minute, then wakes their thread.
  void wakeComputerPlayers();

  // Lockstep.
  void holdForOrders(bool notify);
  void releaseOrderHold();
  bool isWaitingForLocalCountry() const;
  // Starts the next minute; a host with a minute number (-1 none) first sends that minute's batch.
  void sendBatchAndRelease(int minute);
  // A member's acknowledgement of a minute; true when the member lacks this machine's last batch.
  bool onTickAck(int bits, int minute);
  void onHoldRequest(int bits);
  void onHoldNotice(int bits);
  void onReleaseRequest(int bits);
  void onReleaseNotice(int bits);
  void resendTickAck();
  // A client's complete tick batch; false (and nothing changed) for a malformed one.
  bool onCommandBatch(const std::uint8_t* batch, std::size_t length);
  // A batch a member sends the new host after a migration; false for a malformed one. Adopted when
  // it ends the minute this machine still waits for, ignored otherwise.
  bool onMemberBatch(const std::uint8_t* batch, std::size_t length);
  void becomeHost();
  // A side's control (0 out, 1 a person, 2 the computer). In a network game the change travels in
  // the host's tick batch and every machine makes it at the start of the same minute; meanwhile the
  // host stops waiting for the side.
  void changeCountryControl(int side, int control);
  // An alliance decided on the host: in a network game it travels in the next tick batch and every
  // machine applies it at the start of the same minute.
  void carryAllianceResult(int kind, int proposer, int target, bool accepted);
  void setGameSpeed(int speed);

  // The six-hourly economy.
  void updateMarketPrices();
  void payIncome();

  void requestBuildingCommand(int col, int row);
  // The main window's quit in a network game while the clock is not waiting for the local side.
  void requestDeferredQuit() { m_bDeferredQuit = true; }
  void cancelDeferredQuit() { m_bDeferredQuit = false; }
  // The clock pauses at its next minute boundary (the main window closing during a game).
  void requestPause() { m_bPauseRequest = true; }

  // Runs work where the world stands still and the computer players' pass of the minute is over:
  // a save, or any change of the world that another thread makes (a player's command). On this
  // thread, or while no run is on, work runs at once; otherwise this thread runs it between two
  // minutes (at once while the clock waits or is paused) and the caller runs waitStep meanwhile,
  // which must keep the caller's messages flowing: the minute waits on the main window. A run that
  // ends meanwhile runs it as the world stands once the threads have let go. Answers what work
  // answered.
  bool runBetweenMinutes(const std::function<bool()>& work, const std::function<void()>& waitStep);

  // Surrenders of a network game. A side that gives up travels in the host's tick batch and every
  // machine takes it out at the start of the same minute. The host's own side, a client's request
  // and the host's give-up notice are all kept as requests until a batch carries them, so that a
  // new host carries what the former one had not yet sent.
  void requestSurrender(int side);
  // The host hears a client's surrender (the sender's own side only).
  void onSurrenderRequest(int side, int senderSide);
  // The host's notice that a side gives up: kept in case this machine becomes the host first.
  void onSurrenderNotice(int side);
  // The windows have done their part of a surrender the clock made.
  void finishSurrender(int side);

  KRVCGame& world() { return m_world; }
  KRVCEngineUi& ui() { return *m_ports.ui; }
  KRVCLockstepExchange* network() { return m_ports.network; }
  KRVCThinkProcedures* thinkProcedures() { return m_ports.ai; }
  // Other computer players, put in place while no run is on: a test holds their pass there.
  void setThinkProceduresForTesting(KRVCThinkProcedures* ai) { m_ports.ai = ai; }
  KRVCTickThread& tickThread() { return *m_pTickThread; }
  KRVCThinkThread& thinkThread() { return *m_pThinkThread; }
  std::uint16_t getOwnBits() const { return m_ownBits; }
  std::uint16_t getAiBits() const { return m_aiBits; }
  bool isHost() const { return m_bHost; }
  bool isClient() const { return m_bClient; }
  bool isWaiting() const { return m_bWaiting.load(); }
  // The clock works on a minute's steps (from its start until it waits for the next one).
  bool isPlayingMinute() const { return m_bPlayingMinute.load(); }
  int getAcknowledgedMinute() const { return m_ackedMinute.load(); }
  bool isNetworkGame() const;

 private:
  void runOneGame();
  // The wait for the next minute's command, writing the saves asked for meanwhile.
  int takeNextMinuteCommand();
  // Writes the saves asked for so far; between minutes it first lets the computer players finish
  // their pass, which changes the world.
  void writeRequestedSaves(bool betweenMinutes);
  // The run is over: later saves are written at once, those still asked for here.
  void closeRunForSaves();
  void runGame();
  void setUpRun(bool resumed);
  // Steps of one pass; false when the run ends.
  bool playMinute(bool resumedFirstPass, bool& paused);
  void acknowledgeMinute();
  // What the host's next batch carries besides the orders: side control changes, alliance results,
  // surrenders and the game speed. A client applies the same entries of the batch it receives.
  struct MinuteEvent {
    enum Kind { ControlChange = 0, AllianceResult = 1, Surrender = 2, GameSpeed = 3 };
    int kind = ControlChange;  // control change: a = side, b = control; surrender: a = side; speed: a
    int a = 0, b = 0, c = 0, d = 0;  // alliance: kind, proposer, target, accepted
  };
  std::vector<MinuteEvent> takeMinuteEvents();
  struct ReadBatch {
    int minute = 0;
    std::vector<KRVCQueuedCommand> entries;
    std::vector<MinuteEvent> events;
  };
  static bool readBatch(const std::uint8_t* batch, std::size_t length, ReadBatch& out);
  // The batch's dice cursor, orders and minute events.
  void takeBatch(const std::uint8_t* batch, const ReadBatch& read);
  void applyMinuteEvents();
  // A batch's game speed: this machine's clock and menu follow the host's.
  void takeGameSpeed(int speed);
  // The pause button and title of this machine follow a change of the players' holds.
  void showPlayersHolds(int bits);
  void forgetOthersHoldsPassedByTheHost();
  // Takes the side out and hands the windows their part; the clock then waits for them.
  void applySurrender(int side);
  void waitForSurrenders();
  void autosave();
  void showEndReport();
  void stopRun();
  void leaveRun();
  bool runsLocalPause() const;
  static std::int64_t steadyNanoseconds();
  void recordNextMinuteWait(KRVCMinuteRecorder& recorder, int minute, std::int64_t waitStart);

  KRVCGame& m_world;
  KRVCEnginePorts m_ports;
  KRVCEngineUi m_defaultUi;
  KRVCWorldMinuteServices m_defaultServices;
  std::unique_ptr<KRVCTickThread> m_pTickThread;
  std::unique_ptr<KRVCThinkThread> m_pThinkThread;
  KRVCCommandMailbox m_commandEvent;
  KRVCCommandMailbox m_tickEvent;
  int m_nLastCommand = 0;
  // When the computer players last released their hold (steady nanoseconds), kept only while a
  // minute recorder is installed.
  std::atomic<std::int64_t> m_aiReleasedAt{0};
  std::mutex m_pauseLock;
  // One pause or resume at a time, its flags and its hold together: the clock's own pause and the
  // player's resume come from different threads.
  std::mutex m_pauseChangeLock;
  // The computer players' pass holds the game (from aiHold to aiRelease), under the pause's lock.
  bool m_bAiHolding = false;
  std::atomic<bool> m_bPauseRequest{false};
  std::atomic<bool> m_bWaiting{false};
  std::atomic<bool> m_bPlayingMinute{false};
  std::uint16_t m_ownBits = 1;
  std::uint16_t m_aiBits = 2;
  std::atomic<bool> m_bHost{false};
  std::atomic<bool> m_bClient{false};
  std::atomic<bool> m_bDeferredQuit{false};
  // The minute this machine acknowledged last.
  std::atomic<int> m_ackedMinute{-1};

  // Control changes asked for on this machine and not yet carried by a batch (-1 none), the host's
  // alliance results waiting for the batch, and what a batch carried for the minute that starts next.
  std::mutex m_controlLock;
  std::array<int, 8> m_controlRequests{-1, -1, -1, -1, -1, -1, -1, -1};
  std::vector<MinuteEvent> m_allianceResults;
  std::vector<MinuteEvent> m_minuteEvents;
  // Sides whose surrender no batch has carried yet (bit k: side k).
  std::uint16_t m_surrenderRequests = 0;
  // The game speed this machine's batches last carried (-1 none yet this run).
  int m_sentSpeed = -1;

  std::mutex m_surrenderLock;
  std::condition_variable m_surrendersDone;
  std::uint16_t m_pendingSurrenders = 0;

  std::mutex m_buildingCommandLock;
  int m_buildingCommandCol = -1;
  int m_buildingCommandRow = -1;

  // Saves asked for by other threads while a run is on.
  struct SaveRequest {
    std::function<bool()> write;
    std::atomic<bool> done{false};
    bool written = false;
  };
  std::mutex m_saveLock;
  bool m_bRunOpen = false;
  int m_directSaves = 0;  // written at once by other threads, a run waits for them
  std::condition_variable m_directSavesDone;
  std::vector<std::shared_ptr<SaveRequest>> m_saveRequests;
};
