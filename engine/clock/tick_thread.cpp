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
  // The bits are in place before the run starts, so the first minute's hold is never lost.
  if (m_owner.isNetworkGame() && m_owner.network()->isHost()) {
    {
      std::lock_guard<std::mutex> guard(m_ackLock);
      m_expected = m_holdable = 0;
    }
    computeExpected(true);
  } else {
    std::lock_guard<std::mutex> guard(m_ackLock);
    m_expected = m_holdable = kSinglePlayerBits;
  }
  m_commands.post(KRVCCommandMailbox::Run);
}

void KRVCTickThread::stop() {
  m_bAbort = true;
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
  if ((m_acknowledged & m_expected) == m_expected) {
    m_acknowledged = 0;
    m_commands.post(KRVCCommandMailbox::Run);
  }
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

void KRVCTickThread::forwardOrder(int side, int troop, const KRVCTroopCommand& order) {
  m_owner.world().setSaved(false);
  m_owner.world().getCommandQueue().appendMinuteOrder(side, troop, order);
}

void KRVCTickThread::computeExpected(bool withPlayers) {
  const KRVCGame& world = m_owner.world();
  KRVCLockstepExchange* net = m_owner.network();
  std::uint16_t expected = 0;
  for (int s = 0; s < KRVCGame::kCountries; ++s) {
    if (world.getCountry(s).m_control == KRVCCountry::Human && world.isCountryAlive(s)) {
      expected = static_cast<std::uint16_t>(expected | 1 << s);
    } else if (withPlayers && m_owner.isNetworkGame() && net != nullptr && net->isSideJoined(s)) {
      expected = static_cast<std::uint16_t>(expected | 1 << s);
    }
  }
  std::lock_guard<std::mutex> guard(m_ackLock);
  m_expected = static_cast<std::uint16_t>(expected & ~m_departed);
  m_holdable = holdableOf(m_expected);
}

void KRVCTickThread::becomeHost() {
  computeExpected(true);
  std::uint16_t expected;
  {
    std::lock_guard<std::mutex> guard(m_ackLock);
    expected = m_expected;
  }
  setHolds(static_cast<std::uint16_t>(m_owner.world().getNetHoldMask() & expected));
  {
    std::lock_guard<std::mutex> guard(m_ackLock);
    if ((m_acknowledged & m_expected) == m_expected) m_acknowledged = m_expected;
  }
  m_bClient = false;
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
  if ((m_acknowledged & m_expected) == m_expected) m_commands.post(KRVCCommandMailbox::Run);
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
  if (m_acknowledged != 0 && (m_acknowledged & m_expected) == m_expected) {
    m_acknowledged = 0;
    m_commands.post(KRVCCommandMailbox::Run);
  }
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
        std::lock_guard<std::mutex> guard(m_ackLock);
        m_expected = m_acknowledged = m_departed = 0;
      }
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
  m_bClient = false;
  if (m_owner.isNetworkGame()) {
    if (!m_owner.network()->isHost()) {
      m_bClient = true;
      setHolds(0xFFFF);
    } else {
      std::uint16_t holdable;
      {
        std::lock_guard<std::mutex> guard(m_ackLock);
        holdable = m_holdable;
      }
      setHolds(holdable);
    }
  }
  while (!isStopRequested()) {
    m_bWaitingForCommand = true;
    m_nCommand = m_commands.take();
    m_bWaitingForCommand = false;
    if (m_nCommand != KRVCCommandMailbox::Run || isStopRequested() || m_bAbort) return;
    if (!m_bClient) {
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
    if (m_bClient) setHolds(0xFFFF);
    m_owner.ui().setGameCursor(true);
    m_owner.endCommandPauseUnlessUserPaused();
    world.getCommandQueue().flipSelector();
    if (m_owner.isNetworkGame()) {
      const int side = m_owner.network()->getLocalSide();
      if (side >= 0 && side < KRVCGame::kCountries && !world.isCountryAlive(side)) world.setNetHoldMask(0);
      if (!m_bClient) {
        std::lock_guard<std::mutex> guard(m_ackLock);
        m_acknowledged = 0;
      }
    }
    m_owner.sendBatchAndRelease();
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
