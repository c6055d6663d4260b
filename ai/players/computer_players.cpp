/*
 * Runs the computer players' think passes and production for the game clock. beginPasses gathers
 * the troops of the requested sides whose searches can run ahead and hands them to worker threads;
 * think then lends that prefetch, or null when there is none, to its pass, and endPasses drops it.
 * The search history belongs to this object, so it outlasts the passes and tells the next
 * beginPasses which troops to search ahead.
 */
#include "ai/players/computer_players.h"

#include <sched.h>

#include <algorithm>
#include <bit>
#include <thread>
#include <vector>

#include "ai/production/production_planner.h"
#include "ai/think/search_prefetch.h"
#include "ai/think/think_proc.h"
#include "world/model/game.h"
#include "world/search/optimize_proc.h"

KRVCComputerPlayers::KRVCComputerPlayers()
    : m_searchThreads(defaultSearchThreads()), m_searchHistory(std::make_unique<KRVCSearchHistory>()) {}

KRVCComputerPlayers::~KRVCComputerPlayers() = default;

int KRVCComputerPlayers::defaultSearchThreads() {
  // The cores this process may run on: fewer than the machine's when it is pinned to some.
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  // When the affinity call fails, the library's count is used; it may be 0 for unknown, which also
  // ends as no workers.
  const int cores = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed)
                                                                        : static_cast<int>(std::thread::hardware_concurrency());
  return cores <= 1 ? 0 : std::min(cores, kMaxSearchThreads);
}

bool KRVCComputerPlayers::think(KRVCGame&, int side, const std::atomic<bool>& abort) {
  KRVCThinkProc proc(side, &abort);
  proc.setSearchPrefetch(m_prefetch.get());
  proc.think();
  return proc.isEnemyNearHq();
}

void KRVCComputerPlayers::planProduction(KRVCGame&, int side) {
  KRVCProductionPlanner planner(side);
  planner.run();
}

void KRVCComputerPlayers::beginPasses(KRVCGame& world, int sides, const std::atomic<bool>& abort) {
  // Cleared before the early return, so passes without workers get null and not the last passes'
  // searches.
  m_prefetch.reset();
  // At most one worker a side: sides 0b101 with four threads set gives two.
  const int threads = std::min(m_searchThreads, std::popcount(static_cast<unsigned>(sides & 0xFF)));
  if (threads <= 0) return;
  std::vector<KRVCSearchPrefetch::Job> jobs;
  for (int s = 0; s < KRVCGame::kCountries; ++s) {
    if (((sides >> s) & 1) == 0) continue;
    for (int troop : KRVCThinkProc::passTroops(world, s)) {
      const int weapon = world.getTroop(s, troop).m_weapon;
      const int rings = m_searchHistory->ringsNeeded(s, troop, weapon);
      // A troop whose own last decision ran no search runs none ahead this time either.
      if (rings == KRVCSearchHistory::kNotSearched && m_searchHistory->isSeen(s, troop)) continue;
      jobs.push_back({s, troop, rings, weapon, true});
    }
  }
  m_prefetch = std::make_unique<KRVCSearchPrefetch>(world, std::move(jobs), threads, abort, *m_searchHistory, m_spareSearches);
}

void KRVCComputerPlayers::endPasses() { m_prefetch.reset(); }
