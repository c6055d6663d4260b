// What the game clock needs of the layers around it: the main and map windows, the troop executor,
// the rule services that refresh the maps, the computer players, the network exchange and the
// real-time timer. Each default is what a headless game without that layer does.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/combat/battle_display.h"
#include "world/model/troop_command.h"
#include "world/model/troop_producer.h"

class KRVCGame;
class KRVCGameThread;

// Thrown by a procedure of the game thread that waits for the display when the game stopped
// meanwhile; the game thread ends the run there.
struct KRVCThinkProcActionExp {
  int code = 3;
};

// The per-minute troop stepper.
class KRVCTroopExecutor {
 public:
  virtual ~KRVCTroopExecutor() = default;
  virtual void runMinute(KRVCGame& world) = 0;
  // Where the minute's fights are shown: the clock hands over its user interface.
  virtual void setBattleDisplay(KRVCBattleDisplay* display) {}
};

// The main window and the map window as the clock sees them. The real windows post messages and
// hand modal work to the user-interface thread; every call here returns when the window is done.
// The fights of the troop step are shown through the battle display it inherits.
class KRVCEngineUi : public KRVCBattleDisplay {
 public:
  virtual ~KRVCEngineUi() = default;
  // The map window has been set up for a run (the map-start handshake).
  virtual void prepareGameStart() {}
  virtual void checkDayNight(int phase) {}
  virtual void refreshAllViews() {}
  // Asks the map to redraw the minute; the window calls KRVCGameThread::releaseTick when done.
  virtual void requestMapRedraw(KRVCGameThread& thread);
  virtual void refreshPanel() {}
  virtual void refreshTroopList() {}
  virtual void refreshPanelPauseButton() {}
  virtual void refreshCountryInfo() {}
  virtual void refreshPanelClock() {}
  virtual void cancelMapRoute() {}
  virtual void playChime() {}
  // The end report; returns when it has been closed.
  virtual void showEndReport() {}
  // The game ended by itself (the main window ends it).
  virtual void gameEnded() {}
  // The deferred quit of a network game reached a pause point: the main window closes.
  virtual void networkGameOver() {}
  // A network run ended with its end report: the main window goes back to the network set-up.
  virtual void networkRunEnded() {}
  // The end report of a network game is shown (true) or over (false).
  virtual void markEndReport(bool showing) {}
  virtual void retireWithdrawnSides() {}
  virtual void postBuildingCommand(int col, int row) {}
  // The income popup for the local side; returns when it has been closed.
  virtual void showIncome(int side, int income) {}
  // The clock has taken a surrendered side out between two minutes and waits until the windows
  // have done their part (the notice, the alliance request, the local side's menus and views) and
  // called KRVCGameThread::finishSurrender. localSideChanged: the side was this machine's own, or
  // the local side changed with it.
  virtual void sideSurrendered(KRVCGameThread& thread, int side, bool localSideChanged);
  // The side + 1 of a network player whose line was cut (0 none); end set when the game must end.
  virtual int handleDroppedPlayer(bool& end) {
    end = false;
    return 0;
  }
  // The clock is stopping: a question about a dropped player that the tick thread (threadId) has
  // open ends with its default answer, so that the stop does not wait on a player who has gone.
  // Called on the stopping thread, again until the tick thread has ended its run.
  virtual void endDroppedPlayerQuestions(std::uint32_t threadId) {}
  // The game's own cursor while the clock runs, the normal one while the player gives orders.
  virtual void setGameCursor(bool on) {}
  virtual void repaintChat() {}
};

// The rule services that the clock calls once per minute, and the economy's troop production.
// The game uses the world's own rules (KRVCWorldMinuteServices); tests put fakes in their place.
class KRVCMinuteServices : public KRVCTroopProducer {
 public:
  virtual void updateVisibility(KRVCGame& world) = 0;
  // Every troop's jammed-by mask is cleared before the minute's jamming marks them again.
  virtual void clearJammingMarks(KRVCGame& world) = 0;
  virtual void updateInterceptJamMaps(KRVCGame& world) = 0;
  virtual void updateSupplyLines(KRVCGame& world) = 0;
  // The side maps after the troop pass: visibility, interception and jamming, and the supply lines
  // when something changed them.
  void updateSideMaps(KRVCGame& world);
};

// The world's side maps, supply lines and production.
class KRVCWorldMinuteServices : public KRVCMinuteServices {
 public:
  explicit KRVCWorldMinuteServices(KRVCGame& world) : m_world(world) {}
  void updateVisibility(KRVCGame& world) override;
  void clearJammingMarks(KRVCGame& world) override;
  void updateInterceptJamMaps(KRVCGame& world) override;
  void updateSupplyLines(KRVCGame& world) override;
  int produceTroop(int col, int row, int side, int weapon, bool stored, int index) override;

 private:
  KRVCGame& m_world;
};

// The computer players: one think pass for a side (true when enemies threaten its headquarters)
// and the production planning of a side.
class KRVCThinkProcedures {
 public:
  virtual ~KRVCThinkProcedures() = default;
  virtual bool think(KRVCGame& world, int side, const std::atomic<bool>& abort) = 0;
  virtual void planProduction(KRVCGame& world, int side) = 0;
  // Around a minute's think passes, the sides that will think as bits: work the passes share may
  // start early and must be over when endPasses returns. The world does not change in between but
  // through the passes.
  virtual void beginPasses(KRVCGame& /*world*/, int /*sides*/, const std::atomic<bool>& /*abort*/) {}
  virtual void endPasses() {}
};

// beginPasses for a scope, endPasses at its end however it ends.
class KRVCThinkPasses {
 public:
  KRVCThinkPasses(KRVCThinkProcedures& ai, KRVCGame& world, int sides, const std::atomic<bool>& abort) : m_ai(ai) {
    m_ai.beginPasses(world, sides, abort);
  }
  ~KRVCThinkPasses() { m_ai.endPasses(); }
  KRVCThinkPasses(const KRVCThinkPasses&) = delete;
  KRVCThinkPasses& operator=(const KRVCThinkPasses&) = delete;

 private:
  KRVCThinkProcedures& m_ai;
};

// The network session as the lockstep exchange uses it.
class KRVCLockstepExchange {
 public:
  virtual ~KRVCLockstepExchange() = default;
  virtual bool isHost() const = 0;
  // The local participant's side, -1 none.
  virtual int getLocalSide() const = 0;
  // A joined participant plays the side with a valid player id.
  virtual bool isSideJoined(int side) const = 0;
  // The acknowledgement of the given game minute.
  virtual void sendTickAck(int bits, int minute) = 0;
  virtual void sendHold(int bits) = 0;
  virtual void sendRelease(int bits) = 0;
  virtual void broadcastHold(int bits) = 0;
  virtual void broadcastRelease(int bits) = 0;
  virtual void sendTickBatch(const std::vector<std::uint8_t>& batch) = 0;
  virtual void sendTroopCommand(int side, int troop, const KRVCTroopCommand& order) = 0;
  // The host tells every machine that a side gives up (the request its next batch carries).
  virtual void broadcastSideGiveUp(int side) = 0;
  // A client asks the host to let the local side give up.
  virtual void sendSurrender(int side) = 0;
  virtual void sendGameEnd(int value1, int value2) = 0;
  virtual void endSession() = 0;
};

// Real time for the tick pace: the clock in milliseconds and a one-shot timer.
class KRVCTickTimer {
 public:
  virtual ~KRVCTickTimer() = default;
  virtual std::uint32_t now() = 0;
  // Returns after delay milliseconds, or earlier once cancel has been called.
  virtual void waitTimer(std::uint32_t delay) = 0;
  virtual void sleep(std::uint32_t milliseconds) = 0;
  // Releases a pending waitTimer (the thread is ending).
  virtual void cancel() = 0;
};

// The multimedia timer of the platform.
std::unique_ptr<KRVCTickTimer> makeSystemTickTimer();
