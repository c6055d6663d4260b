// The rules of the condition settings that need no window: how alliance boxes group the sides and
// which conditions may start a game.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// Row i of the 64 alliance boxes as a mask: bit j set when box (i, j) is checked.
using KRVCAllianceRows = std::array<std::uint8_t, 8>;

// Box (row, column) was clicked and is now checked or not. Alliances are groups: checking joins
// the two groups, and when the joined group would hold every side that took part at the start the
// lowest other member leaves it; clearing takes column out of row's group.
void applyAllianceClick(KRVCAllianceRows& rows, int row, int column, bool checked, int sidesAtStart);

// When the first side still taking part is allied with every other one, that side's alliances are
// all broken. taking: bit per side whose control is not 0.
void breakFullAlliance(KRVCAllianceRows& rows, std::uint8_t taking);

// What the OK button checks, per side as the dialog shows it.
struct KRVCConditionEntry {
  bool offered = false;       // taking part and in play when the dialog opened
  bool participating = false; // its list shows a choice other than "不参戦"
  int troopLimit = 0;         // as entered (offered sides only)
  int troopsInUse = 0;
};

// The refusal text of the first failed check, or "" when the conditions may be written; maxLimit
// receives the largest troop limit entered for the offered sides.
std::string checkConditions(const std::array<KRVCConditionEntry, 8>& sides, const KRVCAllianceRows& rows, int dayLimit,
                            int& maxLimit);
