/*
 * Tallies floods by the site that asked for them. A scope object sets the calling thread's site,
 * countFlood adds a finished run to that site's totals, and countMissedRoute adds the same run
 * again to the missed totals. The totals are shared by all threads through atomics, while the site
 * and the last run's figures belong to each thread.
 */
#include "world/search/flood_count.h"

#include <atomic>

namespace {

constexpr std::size_t kSites = static_cast<std::size_t>(KRVCFloodSite::Count);

struct AtomicTally {
  std::atomic<std::uint64_t> floods{0};
  std::atomic<std::uint64_t> spread{0};
  std::atomic<std::uint64_t> nanoseconds{0};
  std::atomic<std::uint64_t> missed{0};
  std::atomic<std::uint64_t> missedSpread{0};
  std::atomic<std::uint64_t> missedNanoseconds{0};
};

std::array<AtomicTally, kSites> g_tallies;
thread_local KRVCFloodSite t_site = KRVCFloodSite::Other;
// Kept per thread so that countMissedRoute charges this thread's own last flood and not one
// finished elsewhere.
thread_local std::uint64_t t_lastSpread = 0;
thread_local std::uint64_t t_lastNanoseconds = 0;

}  // namespace

void countFlood(std::uint64_t spread, std::uint64_t nanoseconds) {
  AtomicTally& tally = g_tallies[static_cast<std::size_t>(t_site)];
  tally.floods.fetch_add(1, std::memory_order_relaxed);
  tally.spread.fetch_add(spread, std::memory_order_relaxed);
  tally.nanoseconds.fetch_add(nanoseconds, std::memory_order_relaxed);
  t_lastSpread = spread;
  t_lastNanoseconds = nanoseconds;
}

// Call it on the thread that ran the flood, before that thread counts another and while the same
// site is set, or the miss lands on the wrong figures or site.
void countMissedRoute() {
  AtomicTally& tally = g_tallies[static_cast<std::size_t>(t_site)];
  tally.missed.fetch_add(1, std::memory_order_relaxed);
  tally.missedSpread.fetch_add(t_lastSpread, std::memory_order_relaxed);
  tally.missedNanoseconds.fetch_add(t_lastNanoseconds, std::memory_order_relaxed);
}

// Each number is loaded on its own, so a copy taken while floods run may include a flood's count
// but not yet its spread.
KRVCFloodTallies floodTallies() {
  KRVCFloodTallies out{};
  for (std::size_t i = 0; i < kSites; ++i) {
    out[i].floods = g_tallies[i].floods.load(std::memory_order_relaxed);
    out[i].spread = g_tallies[i].spread.load(std::memory_order_relaxed);
    out[i].nanoseconds = g_tallies[i].nanoseconds.load(std::memory_order_relaxed);
    out[i].missed = g_tallies[i].missed.load(std::memory_order_relaxed);
    out[i].missedSpread = g_tallies[i].missedSpread.load(std::memory_order_relaxed);
    out[i].missedNanoseconds = g_tallies[i].missedNanoseconds.load(std::memory_order_relaxed);
  }
  return out;
}

const char* floodSiteName(KRVCFloodSite site) {
  static constexpr const char* kNames[] = {
      "other",           "step-route-all",    "step-route-adjacent", "step-route-notroops",
      "step-route-makeway", "step-toward",    "decision-whole",      "decision-within",
      "decision-at",     "again-within",      "again-at",            "transport-search",
      "transport-meeting", "supply-own",      "combat-own",          "own-search",
      "kept-distance"};
  // Catches a missing or extra name, not a wrong order: the names must follow the enum.
  static_assert(std::size(kNames) == kSites);
  const auto i = static_cast<std::size_t>(site);
  return i < kSites ? kNames[i] : "?";
}

KRVCFloodSiteScope::KRVCFloodSiteScope(KRVCFloodSite site, bool keepOuter) : m_before(t_site) {
  if (!keepOuter || t_site == KRVCFloodSite::Other) t_site = site;
}

// Nested scopes must end in reverse order, on the thread that opened them, for the outer site to
// come back.
KRVCFloodSiteScope::~KRVCFloodSiteScope() { t_site = m_before; }
