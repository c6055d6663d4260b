#include "engine/clock/game_thread.h"

#include <algorithm>
#include <chrono>

#include "world/data/rule_set.h"
#include "engine/clock/minute_timing.h"
#include "engine/clock/think_thread.h"
#include "engine/combat/combat_values.h"
#include "engine/clock/tick_thread.h"
#include "platform/core/kernel.h"
#include "world/files/saved_game.h"
#include "world/model/game.h"

void KRVCEngineUi::requestMapRedraw(KRVCGameThread& thread) { thread.releaseTick(); }
void KRVCEngineUi::sideSurrendered(KRVCGameThread& thread, int side, bool) { thread.finishSurrender(side); }

KRVCGameThread::KRVCGameThread(KRVCGame& world, const KRVCEnginePorts& ports)
    : m_world(world), m_ports(ports), m_defaultServices(world) {
  // The minute's fights and moves ask the world weapon questions that the engine answers.
  installCombatRules(m_world);
  if (m_ports.ui == nullptr) m_ports.ui = &m_defaultUi;
  if (m_ports.executor != nullptr) m_ports.executor->setBattleDisplay(m_ports.ui);
  if (m_ports.services == nullptr) m_ports.services = &m_defaultServices;
  m_pTickThread = std::make_unique<KRVCTickThread>(*this, m_ports.timer);
  m_pThinkThread = std::make_unique<KRVCThinkThread>(*this);
}

KRVCGameThread::~KRVCGameThread() {
  // The clock ends first: until it has left its loop (or if it has only just begun) it starts and
  // calls on the tick and AI threads.
  m_pThinkThread->abort();
  m_tickEvent.post(KRVCCommandMailbox::Quit);
  m_commandEvent.post(KRVCCommandMailbox::Quit);
  {
    std::lock_guard<std::mutex> guard(m_surrenderLock);
    m_surrendersDone.notify_all();
  }
  wait(INFINITE);
  m_pThinkThread.reset();
  // A tick loop still running calls back through tickThread(): it ends before the pointer is let go.
  m_pTickThread->stop();
  m_pTickThread->waitIdle();
  m_pTickThread.reset();
}

bool KRVCGameThread::isNetworkGame() const { return m_ports.network != nullptr && m_world.isNetworkGame(); }

void KRVCGameThread::run() {
  m_pTickThread->start();
  m_pThinkThread->start();
  while (!isStopRequested()) {
    m_nLastCommand = m_commandEvent.takeRunCommand();
    if (m_nLastCommand == KRVCCommandMailbox::Quit) break;
    if (m_nLastCommand == KRVCCommandMailbox::Run) {
      {
        // A save written at once by another thread finishes before the run changes the world.
        std::unique_lock<std::mutex> lock(m_saveLock);
        m_directSavesDone.wait(lock, [this] { return m_directSaves == 0; });
        m_bRunOpen = true;
      }
      runOneGame();
      closeRunForSaves();
    }
    const bool quit = m_nLastCommand == KRVCCommandMailbox::Quit;
    m_commandEvent.endRun();
    if (quit) break;
  }
  closeRunForSaves();
}

bool KRVCGameThread::runBetweenMinutes(const std::function<bool()>& write, const std::function<void()>& waitStep) {
  if (GetCurrentThreadId() == getThreadId()) return write();
  auto request = std::make_shared<SaveRequest>();
  request->write = write;
  bool now = false;
  {
    std::lock_guard<std::mutex> guard(m_saveLock);
    now = !m_bRunOpen;
    if (now) ++m_directSaves;
    else m_saveRequests.push_back(request);
  }
  if (now) {
    // Not under the lock: the write may show a message box, whose loop may ask for another save.
    const bool written = write();
    std::lock_guard<std::mutex> guard(m_saveLock);
    --m_directSaves;
    m_directSavesDone.notify_all();
    return written;
  }
  m_commandEvent.wake();
  while (!request->done.load()) waitStep();
  return request->written;
}

int KRVCGameThread::takeNextMinuteCommand() {
  for (;;) {
    writeRequestedSaves(true);
    const int code = m_commandEvent.takeOrWake();
    if (code != KRVCCommandMailbox::Woken) return code;
  }
}

void KRVCGameThread::writeRequestedSaves(bool betweenMinutes) {
  std::vector<std::shared_ptr<SaveRequest>> requests;
  {
    std::lock_guard<std::mutex> guard(m_saveLock);
    requests.swap(m_saveRequests);
  }
  if (requests.empty()) return;
  if (betweenMinutes) m_pThinkThread->waitPassDone();
  for (const auto& request : requests) {
    request->written = request->write();
    request->done = true;
  }
}

void KRVCGameThread::closeRunForSaves() {
  {
    std::lock_guard<std::mutex> guard(m_saveLock);
    m_bRunOpen = false;
  }
  writeRequestedSaves(false);
}

void KRVCGameThread::runOneGame() {
  ui().prepareGameStart();
  ui().checkDayNight(0);
  ui().refreshPanel();
  if (isNetworkGame()) {
    const int side = m_ports.network->getLocalSide();
    m_ownBits = static_cast<std::uint16_t>(side >= 0 && side < 8 ? 1 << side : 0);
    m_aiBits = static_cast<std::uint16_t>((m_ownBits & 0xFF) << 8);
  } else {
    m_ownBits = 1;
    m_aiBits = 2;
  }
  m_world.setEndReport(false);
  try {
    runGame();
  } catch (const KRVCThinkProcActionExp&) {
    // A display wait found the game stopped: the run ends where it was.
    leaveRun();
  }
  if (isNetworkGame()) {
    if (m_world.hasEndReport()) {
      ui().networkRunEnded();
    } else {
      m_ports.network->endSession();
    }
  }
}

void KRVCGameThread::setUpRun(bool resumed) {
  if (!resumed) {
    m_world.recordHourStats();
    for (int s = 0; s < KRVCGame::kCountries; ++s) {
      if (!m_world.takesPart(s)) continue;
      KRVCCountry& c = m_world.getCountry(s);
      c.m_moneyReceived = static_cast<std::uint64_t>(c.m_money > 0 ? c.m_money : 0);
      c.m_moneySpent = 0;
      c.m_unitsProduced = m_world.countUnits(s);
      c.m_unitsLost = 0;
    }
  }
  m_bPauseRequest = false;
  {
    std::lock_guard<std::mutex> guard(m_controlLock);
    m_controlRequests.fill(-1);
    m_allianceResults.clear();
    m_minuteEvents.clear();
    m_sentSpeed = -1;
    m_surrenderRequests = 0;
  }
  m_bHost = false;
  m_bClient = false;
  {
    // A pass the last run's stop took away before it began never released its hold.
    std::lock_guard<std::mutex> change(m_pauseChangeLock);
    m_bAiHolding = false;
  }
  m_ackedMinute = -1;
  {
    std::lock_guard<std::mutex> guard(m_buildingCommandLock);
    m_buildingCommandCol = m_buildingCommandRow = -1;
  }
  if (isNetworkGame()) {
    m_bHost = m_ports.network->isHost();
    m_bClient = !m_bHost;
    // The shown holds are not set afresh here: the world's start held every player's side, and a
    // release heard since (a quicker machine's player may have gone on already) must stay heard.
  }
  m_bWaiting = false;
  std::lock_guard<std::mutex> guard(m_surrenderLock);
  m_pendingSurrenders = 0;
}

void KRVCGameThread::runGame() {
  const bool resumed = !m_world.getCurrentSavePath().empty();
  setUpRun(resumed);
  bool paused = false;
  bool first = true;
  while (playMinute(first && resumed, paused)) first = false;
}

bool KRVCGameThread::playMinute(bool resumedFirstPass, bool& paused) {
  struct PlayingMinute {
    std::atomic<bool>& flag;
    explicit PlayingMinute(std::atomic<bool>& f) : flag(f) { flag = true; }
    ~PlayingMinute() { flag = false; }
  } playing(m_bPlayingMinute);
  KRVCGameStatus& status = m_world.getGameStatus();
  KRVCMinuteServices& services = *m_ports.services;
  ui().checkDayNight(1);
  if (resumedFirstPass) {
    // The saved minute was processed before it was saved: only its cursor comes back.
    m_world.getRandomPool().setCursor(0, status.m_randomCursor[0], status.m_randomCursor[1]);
  } else {
    m_world.setSaved(false);
    const int clock = status.m_clock;
    const int hour = (clock / 60) % 24;
    if (m_world.isRuleOn(KRVCRuleDayAndNight) && clock % 60 == 0 && (hour == 6 || hour == 18)) {
      services.updateVisibility(m_world);
      services.updateInterceptJamMaps(m_world);
      if (m_world.getRedrawMask()) m_world.getRedrawMask()->setAll();
      ui().refreshAllViews();
    }
    if (clock != 0 && clock % 60 == 0) {
      m_world.recordTroopStats();
      m_world.recordHourStats();
    }
    const int chime = m_world.environment().IntervalChime;
    if (clock != 0 && m_world.environment().PlayChime == 1 && chime > 0 && clock % (chime * 60) == 0) ui().playChime();
    if (clock != 0 && clock % 360 == 0) {
      updateMarketPrices();
      payIncome();
    }
    if (isNoHumanLeft()) {
      showEndReport();
      leaveRun();
      return false;
    }
    {
      KRVCMinuteTimer timer(clock, KRVCMinutePhase::Orders);
      m_world.getCommandQueue().applyOrders(m_world, services, isNetworkGame());
      services.clearJammingMarks(m_world);
    }
    if (m_ports.executor != nullptr) {
      KRVCMinuteTimer timer(clock, KRVCMinutePhase::TroopStep);
      m_ports.executor->runMinute(m_world);
    }
    if (status.m_gameOver != 0) {
      ui().refreshTroopList();
      showEndReport();
      leaveRun();
      return false;
    }
    status.m_randomCursor[0] = m_world.getRandomPool().getPosition(0);
    status.m_randomCursor[1] = m_world.getRandomPool().getPermutation(0);
    if (m_bHost) m_pTickThread->computeExpected(true);
  }

  const int minute = status.m_clock;
  {
    KRVCMinuteTimer timer(minute, KRVCMinutePhase::SideMaps);
    services.updateSideMaps(m_world);
  }
  if (m_world.getRedrawMask()) m_world.getRedrawMask()->setAll();
  KRVCMinuteTimer redrawTimer(minute, KRVCMinutePhase::RedrawWait);
  ui().refreshAllViews();
  ui().requestMapRedraw(*this);
  if (m_tickEvent.take() != KRVCCommandMailbox::Run) {
    m_nLastCommand = m_commandEvent.hasPending() ? m_commandEvent.take() : KRVCCommandMailbox::Stop;
    stopRun();
    return false;
  }
  redrawTimer.stop();

  KRVCMinuteTimer productionTimer(minute, KRVCMinutePhase::ProductionWake);
  m_aiReleasedAt.store(0, std::memory_order_relaxed);
  if (resumedFirstPass) {
    // The saved minute's computer players' pass is in the saved game (every save of a running game
    // is written after it): thought again, it would buy and order twice. Their hold is still taken
    // and given back, as a pass does, so that every machine lets the minute go.
    aiHold();
    aiRelease();
  } else {
    wakeComputerPlayers();
  }
  productionTimer.stop();
  // Written once the computer players' pass of the minute is over and before this side lets the
  // minute go, so the autosave holds the minute as a player's save between minutes does.
  if (!resumedFirstPass) autosave();
  m_bPlayingMinute = false;
  m_bWaiting = true;
  // The pause holds the tick before this side acknowledges the minute: after the acknowledgement
  // the computer players' may be the last one, and the tick would start the next minute at once.
  if (!paused || m_bPauseRequest) {
    if (m_bDeferredQuit) ui().networkGameOver();
    pauseClock(true);
    paused = true;
    m_bPauseRequest = false;
  }
  acknowledgeMinute();
  ui().retireWithdrawnSides();
  {
    std::lock_guard<std::mutex> guard(m_buildingCommandLock);
    if (m_buildingCommandCol >= 0) {
      ui().postBuildingCommand(m_buildingCommandCol, m_buildingCommandRow);
      m_buildingCommandCol = m_buildingCommandRow = -1;
    }
  }

  const std::int64_t waitStart = minuteRecorder() ? steadyNanoseconds() : 0;
  m_nLastCommand = takeNextMinuteCommand();
  if (KRVCMinuteRecorder* recorder = minuteRecorder()) recordNextMinuteWait(*recorder, minute, waitStart);
  m_bWaiting = false;
  if (isNetworkGame()) ui().repaintChat();
  if (m_nLastCommand != KRVCCommandMailbox::Run) {
    stopRun();
    return false;
  }
  applyMinuteEvents();
  waitForSurrenders();
  // A notice still open on the decided game is read before the report.
  if (status.m_gameOver != 0) {
    while (m_world.getOpenDialogCount() > 0 && !m_commandEvent.hasStop()) Sleep(100);
  }
  // A stop that came while the windows handled a surrender or a notice ends the run here, as one
  // at the wait for the minute does: no further minute, no report.
  if (m_commandEvent.hasStop()) {
    m_nLastCommand = m_commandEvent.take();
    stopRun();
    return false;
  }
  if (status.m_gameOver != 0) {
    showEndReport();
    leaveRun();
    return false;
  }
  const int dayLimit = m_world.getMapInfo().m_dayLimit;
  if (status.m_clock / 1440 + 1 <= dayLimit) ++status.m_clock;
  if (status.m_clock / 1440 + 1 > dayLimit) {
    showEndReport();
    leaveRun();
    return false;
  }
  ui().refreshPanel();
  return true;
}

void KRVCGameThread::acknowledgeMinute() {
  if (isNetworkGame()) {
    ui().repaintChat();
    const int minute = m_world.getGameStatus().m_clock;
    m_ackedMinute = minute;
    if (m_bHost) {
      m_pTickThread->acknowledge(m_ownBits);
    } else {
      m_pTickThread->clientAcknowledged();
      m_ports.network->sendTickAck(m_ownBits, minute);
    }
  } else {
    m_pTickThread->acknowledge(m_ownBits);
  }
}

std::int64_t KRVCGameThread::steadyNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The wait for the next minute is the computer players' until they release their hold (when they
// are still thinking), and the tick's after that.
void KRVCGameThread::recordNextMinuteWait(KRVCMinuteRecorder& recorder, int minute, std::int64_t waitStart) {
  const std::int64_t end = steadyNanoseconds();
  const std::int64_t released = m_aiReleasedAt.load(std::memory_order_relaxed);
  const std::int64_t thinkEnd = released == 0 ? waitStart : std::clamp(released, waitStart, end);
  recorder.record(minute, KRVCMinutePhase::ThinkWait, static_cast<double>(thinkEnd - waitStart) / 1e6);
  recorder.record(minute, KRVCMinutePhase::TickWait, static_cast<double>(end - thinkEnd) / 1e6);
}

void KRVCGameThread::waitForSurrenders() {
  std::unique_lock<std::mutex> lock(m_surrenderLock);
  m_surrendersDone.wait(lock, [this] { return m_pendingSurrenders == 0 || m_commandEvent.hasPending() || isStopRequested(); });
}

void KRVCGameThread::autosave() {
  const int clock = m_world.getGameStatus().m_clock;
  if (m_world.environment().AutoSave != 1 || !m_world.getGameStatus().isAutosaveDue()) return;
  m_pThinkThread->waitPassDone();
  m_world.saveGame(makeTimedAutosavePath(clock).c_str(), false, false);
}

void KRVCGameThread::showEndReport() {
  if (isNetworkGame()) ui().markEndReport(true);
  if (m_world.isRouteEntryActive()) ui().cancelMapRoute();
  m_world.recordTroopStats();
  ui().setGameCursor(false);
  ui().showEndReport();
  m_world.setEndReport(true);
  if (isNetworkGame()) ui().markEndReport(false);
}

void KRVCGameThread::stopRun() {
  // The local player ended the game: the peers hear of it.
  if (isNetworkGame() && (m_bHost || m_bClient) && !m_world.isRunning()) {
    m_ports.network->sendGameEnd(1, m_world.getLocalCountry() << 16 | (m_nLastCommand & 0xFFFF));
  }
  leaveRun();
}

void KRVCGameThread::leaveRun() {
  ui().setGameCursor(false);
  if (m_world.isRunning()) ui().gameEnded();
}

bool KRVCGameThread::isNoHumanLeft() const {
  if (!isNetworkGame()) return false;
  for (int s = 0; s < KRVCGame::kCountries; ++s) {
    if (m_world.getCountry(s).m_control == KRVCCountry::Human && m_world.isCountryAlive(s)) return false;
  }
  return true;
}

void KRVCGameThread::startGame() {
  m_pTickThread->wake();
  m_commandEvent.post(KRVCCommandMailbox::Run);
}

void KRVCGameThread::stopGame() {
  m_pThinkThread->abort();
  m_pThinkThread->waitIdle();
  m_pTickThread->stop();
  m_commandEvent.post(KRVCCommandMailbox::Stop);
  m_tickEvent.post(KRVCCommandMailbox::Stop);
  // A display hand-off in progress must not hold the clock thread past the stop.
  m_world.cancelDisplayWait();
  {
    std::lock_guard<std::mutex> guard(m_surrenderLock);
    m_surrendersDone.notify_all();
  }
  // The world may be torn down only once no thread works on it any more.
  if (isStarted() && !isFinished()) {
    m_commandEvent.waitIdle();
    // The tick thread may be asking about a dropped player; nobody may be there to answer (the
    // window is closing), so its question is ended, again should it open the next one.
    while (!m_pTickThread->waitIdleFor(kQuestionPoll)) ui().endDroppedPlayerQuestions(m_pTickThread->getThreadId());
  }
  // The game thread may have woken a pass after the first abort, which cleared it.
  m_pThinkThread->abort();
  m_pThinkThread->waitIdle();
  m_pTickThread->discardPending();
  m_tickEvent.discardPending();
  m_commandEvent.discardPending();
  // A run that never began (stopped before the clock took it) leaves no save waiting.
  closeRunForSaves();
}

bool KRVCGameThread::runsLocalPause() const {
  if (!isNetworkGame()) return true;
  const int side = m_ports.network->getLocalSide();
  return side >= 0 && side < KRVCGame::kCountries && m_world.isCountryAlive(side);
}

void KRVCGameThread::pauseClock(bool notify) {
  if (!runsLocalPause()) return;
  {
    // A resume that sees the flags must find the hold taken: released before it, the hold would
    // keep the clock standing with the pause off.
    std::lock_guard<std::mutex> change(m_pauseChangeLock);
    {
      std::lock_guard<std::mutex> guard(m_pauseLock);
      m_world.setCommandPaused(true);
      m_world.setUserPaused(true);
    }
    holdForOrders(notify);
  }
  ui().refreshPanelPauseButton();
  if (!m_world.isRuleOn(KRVCRuleClockWhileCommanding) && m_world.isRouteEntryActive()) ui().cancelMapRoute();
}

void KRVCGameThread::resumeClock() {
  if (!m_world.isCommandPaused()) return;
  // Saved only between minutes: the clock's own resume after the income popup is mid-minute, and a
  // pause asked for while a minute runs is resumed before that minute has ended.
  if (m_world.environment().AutoSave == 1 && GetCurrentThreadId() != getThreadId() && isWaiting()) {
    // The computer players may still be on the paused minute's pass: the save holds it whole.
    if (GetCurrentThreadId() != m_pThinkThread->getThreadId()) m_pThinkThread->waitPassDone();
    m_world.saveGame(makeUserEndAutosavePath().c_str(), false, false);
  }
  {
    std::lock_guard<std::mutex> change(m_pauseChangeLock);
    {
      std::lock_guard<std::mutex> guard(m_pauseLock);
      m_world.setCommandPaused(false);
      m_world.setUserPaused(false);
    }
    releaseOrderHold();
  }
  ui().refreshPanelPauseButton();
  if (m_world.isRuleOn(KRVCRuleClockWhileCommanding) && m_world.isRouteEntryActive()) ui().cancelMapRoute();
}

void KRVCGameThread::endCommandPauseUnlessUserPaused() {
  std::lock_guard<std::mutex> guard(m_pauseLock);
  if (!m_world.isUserPaused()) m_world.setCommandPaused(false);
}

void KRVCGameThread::submitCommand(int side, int troop, const KRVCTroopCommand& order) {
  if (isNetworkGame() && !m_bHost) {
    m_ports.network->sendTroopCommand(side, troop, order);
    return;
  }
  m_pTickThread->forwardOrder(side, troop, order);
}

void KRVCGameThread::queueRemoteCommand(int side, int troop, const KRVCTroopCommand& order) {
  m_pTickThread->forwardOrder(side, troop, order);
}

void KRVCGameThread::aiHold() {
  // Under the pause's lock, as the player's hold: a change of host in between tells the new host
  // of the pass by this machine's role and the hold as it stands (becomeHost, resendTickAck).
  std::lock_guard<std::mutex> change(m_pauseChangeLock);
  m_bAiHolding = true;
  // The hold comes first: between the two the tick could otherwise start the next minute while
  // the computer players still read this one.
  if (!isNetworkGame()) {
    m_pTickThread->hold(m_aiBits);
    m_pTickThread->acknowledge(m_aiBits);
  } else if (m_bHost) {
    m_pTickThread->hold(m_aiBits);
  } else {
    m_ports.network->sendHold(m_aiBits);
  }
}

void KRVCGameThread::wakeComputerPlayers() {
  // The hold is taken here, before the think thread runs: taken by that thread when it starts, the
  // next minute could begin while the computer players still read this one.
  aiHold();
  m_pThinkThread->wake();
}

void KRVCGameThread::aiRelease() {
  if (minuteRecorder()) m_aiReleasedAt.store(steadyNanoseconds(), std::memory_order_relaxed);
  std::lock_guard<std::mutex> change(m_pauseChangeLock);
  m_bAiHolding = false;
  if (isNetworkGame() && !m_bHost) {
    m_ports.network->sendRelease(m_aiBits);
  } else {
    m_pTickThread->release(m_aiBits);
  }
}

void KRVCGameThread::setGameSpeed(int speed) { m_pTickThread->setPeriod(speed); }
