// What one history row shows: the time, the hex, what happened with its parties, and the outcome,
// laid out as pieces at pixel offsets inside their column. A party hidden from the viewer when the
// event was written is shown as a black box and "Unknwon".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "world/model/action_history.h"

// One drawn element of the event or result column; x is counted from the column's left edge.
struct KRVCHistoryPiece {
  enum Kind : std::uint8_t { Text, Party, HiddenParty, Terrain };
  Kind kind = Text;
  int x = 0;
  std::string text;        // Text: the text; Party: the name (empty: icon only)
  int country = 0;         // Party: the icon row is country + 1
  int weapon = 0;          // Party: the weapon whose icon is drawn
  int land = 0;            // Terrain: the terrain index
  int owner = 0;           // Terrain: 0 none, else country + 1
};

struct KRVCHistoryColumn {
  std::vector<KRVCHistoryPiece> pieces;
  int width = 0;  // where the last piece ends
  // The texts of the pieces, one blank between two.
  std::string plainText() const;
};

struct KRVCHistoryRowLayout {
  std::string time;
  std::string position;
  KRVCHistoryColumn event;
  KRVCHistoryColumn result;
};

// viewerMask: the country bits of the side looking (255 everyone).
KRVCHistoryRowLayout historyRowLayout(const KRVCHistoryEvent& event, int viewerMask);

// The list view sizes its columns to the text it holds: a run of blanks as wide as what is drawn.
std::string historyPlaceholder(int width);

// The HistoryOption bits that a filter box switches (twenty boxes).
struct KRVCHistoryFilter {
  const char* text;
  std::int32_t mask;
};
constexpr int kHistoryFilterCount = 20;
extern const KRVCHistoryFilter kHistoryFilters[kHistoryFilterCount];

// Whether the event is listed for the viewer with these kinds switched on.
bool isHistoryEventListed(const KRVCHistoryEvent& event, int viewerMask, std::int32_t kinds);
