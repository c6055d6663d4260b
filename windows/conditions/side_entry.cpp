/*
 * Holds the single-game participation choices, closed by the kSideEntryEnd entry, and one
 * program-wide array of entry states that callers change through a reference.
 */
#include "windows/conditions/side_entry.h"

namespace {

constexpr KRVCSideEntryChoice kSingleGame[] = {
    {"不参戦", 0x0000},
    {"USER", 0x0100},
    {"COMP", 0x0200},
    {"", kSideEntryEnd},
};

std::array<std::uint8_t, 8> g_entryStates{};

}  // namespace

const KRVCSideEntryChoice* singleGameSideChoices() { return kSingleGame; }

std::array<std::uint8_t, 8>& sideEntryStates() { return g_entryStates; }

void clearSideEntryStates() { g_entryStates.fill(SideEntryNone); }
