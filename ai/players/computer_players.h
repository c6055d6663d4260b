// The computer players as the game clock calls them: one think pass of a side, and its production.
#pragma once

#include <memory>
#include <vector>

#include "engine/clock/engine_ports.h"

class KRVCOptimizeProc;
class KRVCSearchHistory;
class KRVCSearchPrefetch;

class KRVCComputerPlayers : public KRVCThinkProcedures {
 public:
  // Worker threads for the passes' movement searches: one per core, at most four. The passes wait
  // on one long search at a time, so more workers mostly hold more finished searches (about 1 MB
  // each on a full map) and the full map ran no faster with eight than with four.
  static constexpr int kMaxSearchThreads = 4;

  KRVCComputerPlayers();
  ~KRVCComputerPlayers() override;

  // True when the pass saw an enemy near the side's headquarters.
  bool think(KRVCGame& world, int side, const std::atomic<bool>& abort) override;
  void planProduction(KRVCGame& world, int side) override;
  // The sides' decision searches run ahead on worker threads between these two calls; the
  // decisions come out as those of one thread.
  void beginPasses(KRVCGame& world, int sides, const std::atomic<bool>& abort) override;
  void endPasses() override;

  // 0 runs every search in its pass, as on one core.
  void setSearchThreads(int threads) { m_searchThreads = threads; }
  int getSearchThreads() const { return m_searchThreads; }
  // The cores the program may run on (fewer than the machine's when it is pinned to some), capped at
  // kMaxSearchThreads; 0 on a single core, where workers would only take turns.
  static int defaultSearchThreads();

 private:
  int m_searchThreads;
  std::unique_ptr<KRVCSearchHistory> m_searchHistory;
  std::vector<std::unique_ptr<KRVCOptimizeProc>> m_spareSearches;
  std::unique_ptr<KRVCSearchPrefetch> m_prefetch;
};
