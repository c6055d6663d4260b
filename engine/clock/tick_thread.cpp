#include "engine/clock/tick_thread.h"

#include "engine/clock/engine_ports.h"
#include "engine/clock/game_thread.h"
#include "platform/core/hook.h"
#include "platform/core/kernel.h"
#include "world/model/game.h"

std::atomic<bool> KRVCTickThread::s_bClicked{false};
HHOOK KRVCTickThread::s_hHook = nullptr;

namespace {
constexpr UINT kNonClientLeftDown = 161;
constexpr UINT kLeftDown = 513;
constexpr std::uint16_t kSinglePlayerBits = 3;
std::uint16_t holdableOf(std::uint16_t expected) { return static_cast<std::uint16_t>(expected | (expected & 0xFF) << 8); }
}  // namespace

KRVCTickThread::KRVCTickThread(KRVCGameThread& owner, KRVCTickTimer* timer)
    : m_owner(owner), m_ownTimer(timer ? nullptr : makeSystemTickTimer()), m_timer(timer ? *timer : *m_ownTimer) {
  m_hHook = SetWindowsHookExA(WH_MOUSE, &KRVCTickThread::mouseHook, nullptr, GetCurrentThreadId());
  s_hHook = m_hHook;
}

KRVCTickThread::~KRVCTickThread() {
  if (m_hHook) UnhookWindowsHookEx(m_hHook);
  if (s_hHook == m_hHook) s_hHook = nullptr;
  m_bAbort = true;
  m_timer.cancel();
  m_commands.post(KRVCCommandMailbox::Quit);
  {
    std::lock_guard<std::mutex> guard(m_holdLock);
    m_holdChanged.notify_all();
  }
  wait(INFINITE);
}

LRESULT KRVCTickThread::mouseHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code >= 0 && (wParam == kNonClientLeftDown || wParam == kLeftDown)) s_bClicked = true;
  return CallNextHookEx(s_hHook, code, wParam, lParam);
}

void KRVCTickThread::wake() {
  {
    std::lock_guard<std::mutex> guard(m_ackLock);
    m_batchMinute = m_owner.world().getGameStatus().m_clock;
    m_barrierDone = false;
    m_adoptOpen = false;
    m_acknowledged = 0;
    m_lastBatch.clear();
  }
  {
    std::lock_guard<std::mutex> guard(m_orderLock);
    m_holdOrders = false;
    m_heldOrders.clear();
  }
  m_batchArrived = false;
  const bool network = m_owner.isNetworkGame();
  const bool host = network && m_owner.network()->isHost();
  // The bits are in place before the run starts, so the first minute's hold is never lost.
  if (host) {
    {
      std::lock_guard<std::mutex> guard(m_ackLock);
      m_expected = m_holdable = 0;
    }
    computeExpected(true);
  } else {
    std::lock_guard<std::mutex> guard(m_ackLock);
    m_expected = m_holdable = kSinglePlayerBits;
  }
  {
    // Open before the role and holds are set: what they release may already post a tick.
    std::lock_guard<std::mutex> guard(m_ackLock);
    m_bRunOpen = true;
  }
  // The role and the first holds are in place too: the clock and the network may act on the run before this
  // thread begins it. A client's first acknowledgement must find it a client, and the host's batch
  // or the players' and computer players' first releases must not be held again afterwards. A
  // client holds every bit until the host's batch; the host every bit that may hold the game, until
  // each player leaves the first pause and each computer player ends its first pass.
  m_bClient = network && !host;
  if (network) {
    std::uint16_t holdable;
    {
      std::lock_guard<std::mutex> guard(m_ackLock);
      holdable = m_holdable;
    }
    setHolds(host ? holdable : 0xFFFF);
  }
  m_commands.post(KRVCCommandMailbox::Run);
}

void KRVCTickThread::stop() {
  m_bAbort = true;
  {
    // The run is over from here, even one whose loop has not begun yet.
    std::lock_guard<std::mutex> guard(m_ackLock);
    m_bRunOpen = false;
  }
  m_commands.post(KRVCCommandMailbox::Stop);
  m_timer.cancel();
  std::lock_guard<std::mutex> guard(m_holdLock);
  m_holdChanged.notify_all();
}

void KRVCTickThread::setPeriod(int speed) {
  if (speed >= 0 && speed <= 9) m_period = 100 * (speed + 1);
}

void KRVCTickThread::acknowledge(int bits) {
  std::lock_guard<std::mutex> guard(m_ackLock);
  m_acknowledged = static_cast<std::uint16_t>(m_acknowledged | bits);
  postRunIfCompleteLocked(false);
}

KRVCTickThread::AckOutcome KRVCTickThread::acknowledgeMinute(int bits, int minute) {
  std::lock_guard<std::mutex> guard(m_ackLock);
  if (minute == m_batchMinute - 1) return AckOutcome::OneBehind;
  if (minute != m_batchMinute) return AckOutcome::Ignored;
  m_acknowledged = static_cast<std::uint16_t>(m_acknowledged | bits);
  postRunIfCompleteLocked(false);
  return AckOutcome::Counted;
}

void KRVCTickThread::clientAcknowledged() {
  std::lock_guard<std::mutex> guard(m_ackLock);
  // A machine that has just become the host waits for the acknowledgements instead.
  if (m_bClient && m_bRunOpen) m_commands.post(KRVCCommandMailbox::Run);
}

void KRVCTickThread::postRunIfCompleteLocked(bool needAcks) {
  if (!m_bRunOpen || m_barrierDone || (needAcks && m_acknowledged == 0)) return;
  if ((m_acknowledged & m_expected) != m_expected) return;
  // One run per minute: a later change of the expected bits must not start a second tick.
  m_barrierDone = true;
  m_commands.post(KRVCCommandMailbox::Run);
}

bool KRVCTickThread::takeCompleteBarrier() {
  std::lock_guard<std::mutex> guard(m_ackLock);
  return m_barrierDone;
}

int KRVCTickThread::advanceBarrier() {
  std::lock_guard<std::mutex> guard(m_ackLock);
  m_barrierDone = false;
  m_adoptOpen = false;
  m_acknowledged = 0;
  return m_batchMinute++;
}

int KRVCTickThread::getBatchMinute() const {
  std::lock_guard<std::mutex> guard(m_ackLock);
  return m_batchMinute;
}

KRVCTickThread::BatchFit KRVCTickThread::claimBatch(int minute) {
  std::lock_guard<std::mutex> guard(m_ackLock);
  if (minute < m_batchMinute) return BatchFit::Duplicate;
  if (minute > m_batchMinute) return BatchFit::OutOfTurn;
  ++m_batchMinute;
  return BatchFit::Apply;
}

KRVCTickThread::BatchFit KRVCTickThread::claimAdoptedBatch(int minute) {
  std::lock_guard<std::mutex> guard(m_ackLock);
  if (minute > m_batchMinute) return BatchFit::OutOfTurn;
  // Once this host's own batch for the minute is under way, every member gets that one.
  if (minute < m_batchMinute || !m_adoptOpen || m_barrierDone) return BatchFit::Duplicate;
  m_adoptOpen = false;
  m_acknowledged = 0;
  ++m_batchMinute;
  return BatchFit::Apply;
}

void KRVCTickThread::batchApplied() {
  m_batchArrived = true;
  release(0xFFFF);
}

void KRVCTickThread::keepLastBatch(std::vector<std::uint8_t> batch) {
  std::lock_guard<std::mutex> guard(m_ackLock);
  m_lastBatch = std::move(batch);
}

std::vector<std::uint8_t> KRVCTickThread::getLastBatch() const {
  std::lock_guard<std::mutex> guard(m_ackLock);
  return m_lastBatch;
}

void KRVCTickThread::hold(int bits) {
  std::lock_guard<std::mutex> guard(m_holdLock);
  std::lock_guard<std::mutex> ack(m_ackLock);
  m_hold = static_cast<std::uint16_t>(m_hold | (bits & m_holdable));
}

void KRVCTickThread::release(int bits) {
  std::lock_guard<std::mutex> guard(m_holdLock);
  m_hold = static_cast<std::uint16_t>(m_hold & ~bits);
  m_holdChanged.notify_all();
}

void KRVCTickThread::setHolds(std::uint16_t bits) {
  std::lock_guard<std::mutex> guard(m_holdLock);
  m_hold = bits;
  m_holdChanged.notify_all();
}

void KRVCTickThread::armClientHold() {
  std::lock_guard<std::mutex> guard(m_holdLock);
  if (m_bClient) m_hold = 0xFFFF;
}

void KRVCTickThread::forwardOrder(int side, int troop, const KRVCTroopCommand& order) {
  m_owner.world().setSaved(false);
  std::lock_guard<std::mutex> guard(m_orderLock);
  if (m_holdOrders) {
    m_heldOrders.push_back({side, troop, order});
    return;
  }
  m_owner.world().getCommandQueue().appendMinuteOrder(side, troop, order);
}

void KRVCTickThread::releaseHeldOrders() {
  if (!m_holdOrders) return;
  m_holdOrders = false;
  KRVCCommandQueue& queue = m_owner.world().getCommandQueue();
  for (const HeldOrder& held : m_heldOrders) queue.appendMinuteOrder(held.side, held.troop, held.order);
  m_heldOrders.clear();
}

void KRVCTickThread::computeExpected(bool withPlayers) {
  const KRVCGame& world = m_owner.world();
  KRVCLockstepExchange* net = m_owner.network();
  std::uint16_t expected = 0;
  // In a network game the members in the session acknowledge, whatever the world still says of a
  // side whose player has gone (after a migration too); alone, every living human side.
  const bool members = withPlayers && m_owner.isNetworkGame() && net != nullptr;
  for (int s = 0; s < KRVCGame::kCountries; ++s) {
    const bool waits = members ? net->isSideJoined(s)
                               : world.getCountry(s).m_control == KRVCCountry::Human && world.isCountryAlive(s);
    if (waits) expected = static_cast<std::uint16_t>(expected | 1 << s);
  }
  std::lock_guard<std::mutex> guard(m_ackLock);
  m_expected = static_cast<std::uint16_t>(expected & ~m_departed);
  m_holdable = holdableOf(m_expected);
}

void KRVCTickThread::becomeHost(std::uint16_t holds) {
  computeExpected(true);
  std::uint16_t holdable;
  {
    // The members acknowledge again, each with its minute; a member one minute ahead brings the
    // batch this machine lacks first.
    std::lock_guard<std::mutex> guard(m_ackLock);
    holdable = m_holdable;
    m_acknowledged = 0;
    m_barrierDone = false;
    m_adoptOpen = true;
  }
  {
    std::lock_guard<std::mutex> guard(m_orderLock);
    m_holdOrders = true;
  }
  std::lock_guard<std::mutex> guard(m_holdLock);
  // Under the hold lock: a client's pass must not arm its hold again once this has run.
  m_bClient = false;
  m_hold = static_cast<std::uint16_t>(holds & holdable);
  m_holdChanged.notify_all();
}

void KRVCTickThread::changeCountryControl(int side, int control) {
  if (side < 0 || side >= KRVCGame::kCountries) return;
  m_owner.world().getCountry(side).m_control = static_cast<std::uint8_t>(control);
  if (m_bClient) return;
  computeExpected(true);
  {
    std::lock_guard<std::mutex> guard(m_holdLock);
    m_hold = static_cast<std::uint16_t>(m_hold & ~(1 << side));
    m_holdChanged.notify_all();
  }
  std::lock_guard<std::mutex> guard(m_ackLock);
  m_expected = static_cast<std::uint16_t>(m_expected & ~(1 << side));
  m_acknowledged = static_cast<std::uint16_t>(m_acknowledged & ~(1 << side));
  m_holdable = holdableOf(m_expected);
  postRunIfCompleteLocked(false);
}

void KRVCTickThread::dropDepartedSide(int side) {
  if (side < 0 || side >= KRVCGame::kCountries) return;
  const auto own = static_cast<std::uint16_t>(1u << side);
  {
    std::lock_guard<std::mutex> guard(m_ackLock);
    m_departed = static_cast<std::uint16_t>(m_departed | own);
  }
  // A client keeps the mark for the day it becomes the host; its own barrier is the host's batch.
  if (m_bClient) return;
  {
    // The departed machine's player and computer players can no longer release their holds.
    std::lock_guard<std::mutex> guard(m_holdLock);
    m_hold = static_cast<std::uint16_t>(m_hold & ~(own | own << 8));
    m_holdChanged.notify_all();
  }
  std::lock_guard<std::mutex> guard(m_ackLock);
  m_expected = static_cast<std::uint16_t>(m_expected & ~own);
  m_holdable = holdableOf(m_expected);
  // Only a minute that others have already acknowledged can be complete now.
  postRunIfCompleteLocked(true);
}

std::uint16_t KRVCTickThread::getExpected() const {
  std::lock_guard<std::mutex> guard(m_ackLock);
  return m_expected;
}

std::uint16_t KRVCTickThread::getAcknowledged() const {
  std::lock_guard<std::mutex> guard(m_ackLock);
  return m_acknowledged;
}

std::uint16_t KRVCTickThread::getHoldBits() const {
  std::lock_guard<std::mutex> guard(m_holdLock);
  return m_hold;
}

void KRVCTickThread::run() {
  while (!isStopRequested()) {
    m_nCommand = m_commands.takeRunCommand();
    if (m_nCommand == KRVCCommandMailbox::Quit) break;
    if (m_nCommand == KRVCCommandMailbox::Run) {
      runTickLoop();
      {
        // An acknowledgement the clock gives after the run (it may still finish its minute) posts
        // no tick any more: taken here, it would start a run that nobody stops. One posted before
        // this point is dropped by endRun.
        std::lock_guard<std::mutex> guard(m_ackLock);
        m_expected = m_acknowledged = m_departed = 0;
        m_bRunOpen = false;
      }
      m_bClient = false;
      setHolds(0);
    }
    const bool quit = m_nCommand == KRVCCommandMailbox::Quit;
    m_commands.endRun();
    if (quit) break;
  }
}

void KRVCTickThread::runTickLoop() {
  KRVCGame& world = m_owner.world();
  setPeriod(world.environment().GameSpeed);
  m_lastTick = m_timer.now();
  m_bAbort = false;
  // The role and the first holds were set when the run was asked for (wake).
  while (!isStopRequested()) {
    m_bWaitingForCommand = true;
    m_nCommand = m_commands.take();
    m_bWaitingForCommand = false;
    if (m_nCommand != KRVCCommandMailbox::Run || isStopRequested() || m_bAbort) return;
    const bool clientPass = m_bClient;
    // A client's run left over from before this machine became the host starts no minute.
    if (!clientPass && !takeCompleteBarrier()) continue;
    if (!clientPass) {
      // The period runs from one timer expiry to the next, with a floor between two ticks.
      const std::int64_t due = static_cast<std::int64_t>(m_lastTick) + m_period.load() - m_timer.now();
      std::uint32_t delay = static_cast<std::uint32_t>(due);
      if (due < kMinimumDelay || due > m_period.load()) delay = kMinimumDelay;
      m_timer.waitTimer(delay);
      const std::uint32_t now = m_timer.now();
      if (s_bClicked.exchange(false)) m_timer.sleep(kClickDelay);
      m_lastTick = now;
      if (isStopRequested() || m_bAbort) return;
    }
    if (!waitWhileHeld()) return;
    // A client's wait ends with the host's batch, or because this machine has become the host: then
    // it collects the acknowledgements of the minute it waited for.
    if (clientPass && !m_batchArrived.exchange(false)) continue;
    if (clientPass) armClientHold();
    m_owner.ui().setGameCursor(true);
    m_owner.endCommandPauseUnlessUserPaused();
    if (clientPass) {
      world.getCommandQueue().flipSelector();
    } else {
      fillAppliedList([&world] { world.getCommandQueue().flipSelector(); });
    }
    if (m_owner.isNetworkGame()) {
      const int side = m_owner.network()->getLocalSide();
      if (side >= 0 && side < KRVCGame::kCountries && !world.isCountryAlive(side)) world.setNetHoldMask(0);
    }
    m_owner.sendBatchAndRelease(clientPass ? -1 : advanceBarrier());
  }
}

bool KRVCTickThread::waitWhileHeld() {
  KRVCGame& world = m_owner.world();
  while (!isStopRequested() && !m_bAbort) {
    bool end = false;
    const int dropped = m_owner.ui().handleDroppedPlayer(end);
    if (dropped > 0) {
      if (end) {
        m_bAbort = true;
        return false;
      }
      if (!m_bClient) release(1 << (dropped - 1));
    }
    std::unique_lock<std::mutex> lock(m_holdLock);
    // No tick while an alliance request waits for its answer; checked again at the poll interval.
    const bool negotiating = world.getPendingNegotiations() != 0;
    if (!negotiating && m_hold == 0) return true;
    m_holdChanged.wait_for(lock, std::chrono::milliseconds(kHoldPoll), [&] {
      return (m_hold == 0 && world.getPendingNegotiations() == 0) || m_bAbort || isStopRequested();
    });
  }
  return false;
}
