// The texts of one history row: time, hex, what happened with its parties, and the outcome. A
// party hidden from the viewer when the event was written is shown as "Unknwon".
#pragma once

#include <cstdint>
#include <string>

#include "world/model/action_history.h"

struct KRVCHistoryRowTexts {
  std::string time;
  std::string position;
  std::string event;
  std::string result;
};

// viewerMask: the country bits of the side looking (255 everyone).
KRVCHistoryRowTexts historyRowTexts(const KRVCHistoryEvent& event, int viewerMask);

// The HistoryOption bits that a filter box switches (twenty boxes).
struct KRVCHistoryFilter {
  const char* text;
  std::int32_t mask;
};
constexpr int kHistoryFilterCount = 20;
extern const KRVCHistoryFilter kHistoryFilters[kHistoryFilterCount];

// Whether the event is listed for the viewer with these kinds switched on.
bool isHistoryEventListed(const KRVCHistoryEvent& event, int viewerMask, std::int32_t kinds);
