// How many movement floods each place that asks for them runs, and how much of the map they spread
// over, so that the measuring tools can say where the floods' time goes. The place is set for the
// current thread by a scope around the call; a flood counts once per run, never per hex, so
// counting stays out of the flood's loop (two clock reads a run time it).
#pragma once

#include <array>
#include <cstdint>

enum class KRVCFloodSite : std::uint8_t {
  Other,
  StepRouteAllTroops,      // the troop step's route past every troop
  StepRouteAdjacent,       // its route past the troops next to it only
  StepRouteNoTroops,       // a held troop's route through its own side
  StepRouteMakeWay,        // the blockers asked to make way
  StepTowardRange,         // a troop heading for another it cannot reach
  DecisionWhole,           // a think pass's whole decision flood
  DecisionWithin,          // its flood bounded to a few rings
  DecisionAt,              // its flood stopped at the hexes asked
  DecisionAgainWithin,     // flooded again, the bounded one not exact far enough
  DecisionAgainAt,         // flooded again, the stopped one not exact at a later hex
  TransportSearch,         // transport tries' own floods
  TransportMeeting,        // their meeting-hex floods
  SupplyOwn,               // the supply try's own troop-aware flood
  CombatOwn,               // the combat try's own troop-aware flood
  OwnSearch,               // another troop's flood for a try
  KeptDistance,            // a building's distance map kept for the decisions' reads
  Count
};

struct KRVCFloodTally {
  std::uint64_t floods = 0;
  std::uint64_t spread = 0;       // queue entries taken by those floods
  std::uint64_t nanoseconds = 0;  // their time, summed over the threads that ran them
  std::uint64_t missed = 0;       // route floods that found no route, and their entries and time
  std::uint64_t missedSpread = 0;
  std::uint64_t missedNanoseconds = 0;
};

using KRVCFloodTallies = std::array<KRVCFloodTally, static_cast<std::size_t>(KRVCFloodSite::Count)>;

// Counts a finished flood against the current thread's site.
void countFlood(std::uint64_t spread, std::uint64_t nanoseconds);
// Counts the last flood the current thread counted as one that found no route.
void countMissedRoute();
// The counts so far, summed over every thread.
KRVCFloodTallies floodTallies();
const char* floodSiteName(KRVCFloodSite site);

// Sets the current thread's site for its lifetime; the site before is restored after it. With
// keepOuter a site already set by a caller stays (a helper's own site is only its default).
class KRVCFloodSiteScope {
 public:
  explicit KRVCFloodSiteScope(KRVCFloodSite site, bool keepOuter = false);
  ~KRVCFloodSiteScope();
  KRVCFloodSiteScope(const KRVCFloodSiteScope&) = delete;
  KRVCFloodSiteScope& operator=(const KRVCFloodSiteScope&) = delete;

 private:
  KRVCFloodSite m_before;
};
