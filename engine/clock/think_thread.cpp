/*
 * Runs one pass of the computer players per wake, on a thread of its own. A pass thinks for the
 * sides this machine handles, then uses the clock and the threat marks from that thinking to
 * choose which computer sides plan production. After the pass the loop stores the dice cursor and
 * only then gives up the hold taken before the wake. An abort cuts the pass short, but the hold is
 * still released.
 */
#include "engine/clock/think_thread.h"

#include <algorithm>

#include "engine/clock/game_thread.h"
#include "engine/clock/minute_timing.h"
#include "world/data/rule_set.h"
#include "world/model/game.h"

KRVCThinkThread::KRVCThinkThread(KRVCGameThread& owner) : m_owner(owner) {}

KRVCThinkThread::~KRVCThinkThread() {
  // Set before Quit is posted, so a pass under way ends early and the wait below is short.
  m_bAbort = true;
  m_commands.post(KRVCCommandMailbox::Quit);
  wait(INFINITE);
}

void KRVCThinkThread::wake() {
  m_bAbort = false;
  m_commands.post(KRVCCommandMailbox::Run);
}

void KRVCThinkThread::waitIdle() {
  m_commands.discardPending();
  m_commands.waitIdle();
}

void KRVCThinkThread::run() {
  while (!isStopRequested()) {
    if (m_commands.takeRunCommand() == KRVCCommandMailbox::Quit) break;
    // The game thread took the hold for this pass before it woke the thread.
    {
      KRVCMinuteTimer timer(m_owner.world().getGameStatus().m_clock, KRVCMinutePhase::ThinkPasses);
      thinkAll();
    }
    // A game saved after this pass holds its cursor: loaded, it goes on from there without the
    // pass, which the saved world already holds.
    KRVCGame& world = m_owner.world();
    world.getGameStatus().m_randomCursor[0] = world.getRandomPool().getPosition(0);
    world.getGameStatus().m_randomCursor[1] = world.getRandomPool().getPermutation(0);
    m_owner.aiRelease();
    // The next minute's wake may come as soon as the hold is released.
    m_commands.finishPass();
  }
}

bool KRVCThinkThread::shouldThink(int side) const {
  const KRVCGame& world = m_owner.world();
  if (!world.isCountryAlive(side)) return false;
  if (!m_owner.isNetworkGame()) return true;
  const KRVCLockstepExchange* net = const_cast<KRVCGameThread&>(m_owner).network();
  if (net != nullptr && net->getLocalSide() == side) return true;
  return m_owner.isHost() && world.getCountry(side).m_control == KRVCCountry::Computer;
}

bool KRVCThinkThread::shouldProduce(int side) const {
  const KRVCGame& world = m_owner.world();
  if (!world.isCountryAlive(side) || world.getCountry(side).m_control != KRVCCountry::Computer) return false;
  return !m_owner.isNetworkGame() || m_owner.isHost();
}

int KRVCThinkThread::productionSides(int clock, int interval, const std::array<bool, 8>& threat, int candidates) {
  if (clock == 0) return candidates;
  if (clock < interval) return 0;
  // Each side has its own minute in the interval: with interval 30, minute 65 gives k = 5, so only
  // side 5 may plan.
  const int k = clock % interval;
  if (k < 8) return candidates & (1 << k);
  // Outside those minutes a threatened side gets an extra turn: at minute 82 with interval 30, k
  // is 22 and j is 2, so side 2 plans if its mark is set.
  const int j = clock % 20;
  if (j < 8 && threat[static_cast<std::size_t>(j)]) return candidates & (1 << j);
  return 0;
}

void KRVCThinkThread::thinkAll() {
  KRVCGame& world = m_owner.world();
  // Ends the think pass on every early return below.
  struct Pass {
    KRVCGame& world;
    explicit Pass(KRVCGame& w) : world(w) { world.beginThinkPass(); }
    ~Pass() { world.endThinkPass(); }
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;
  } pass(world);
  KRVCThinkProcedures* ai = m_owner.thinkProcedures();
  int first = -1;
  for (int s = 0; s < KRVCGame::kCountries && first < 0; ++s) {
    if (world.isCountryAlive(s)) first = s;
  }
  if (first < 0) return;
  bool oneCamp = true;
  for (int s = 0; s < KRVCGame::kCountries; ++s) {
    if (world.isCountryAlive(s) && !world.isFriendlyCountry(first, s)) oneCamp = false;
  }
  if (oneCamp) return;

  m_threat = {};
  if (ai != nullptr) {
    int thinking = 0;
    for (int s = 0; s < KRVCGame::kCountries; ++s) {
      if (shouldThink(s)) thinking |= 1 << s;
    }
    KRVCThinkPasses passes(*ai, world, thinking, m_bAbort);
    for (int s = 0; s < KRVCGame::kCountries && !m_bAbort; ++s) {
      // A side that shouldProduce accepts also passes shouldThink, so the mark used for its
      // production comes from this pass.
      if ((thinking >> s) & 1) m_threat[static_cast<std::size_t>(s)] = ai->think(world, s, m_bAbort);
    }
  }
  if (m_bAbort || ai == nullptr) return;
  if (!world.isRuleOn(KRVCRuleProduction)) return;

  const int count = world.getTables().getActionCount(kProductionIntervalCount);
  // The floor keeps the modulo in productionSides from dividing by zero and leaves room for slots
  // 0 to 7.
  const int interval = std::max(kMinimumProductionInterval, count);
  int candidates = 0;
  for (int s = 0; s < KRVCGame::kCountries; ++s) {
    if (shouldProduce(s)) candidates |= 1 << s;
  }
  const int sides = productionSides(world.getGameStatus().m_clock, interval, m_threat, candidates);
  for (int s = 0; s < KRVCGame::kCountries; ++s) {
    if ((sides >> s) & 1) ai->planProduction(world, s);
  }
}
