// Who plays a side in the condition settings: the participation choices offered in the lists and
// the entry state of each side while the conditions are being set.
#pragma once

#include <array>
#include <cstdint>

struct KRVCSideEntryChoice {
  char name[40];
  std::uint16_t code;  // high byte 0 out, 1 a person, 2 the computer; low byte the player slot
};

inline constexpr std::uint16_t kSideEntryEnd = 0xFFFF;

// The choices of a single game, ended by an entry with code kSideEntryEnd.
const KRVCSideEntryChoice* singleGameSideChoices();

inline int sideChoiceKind(std::uint16_t code) { return code >> 8; }

// Entry states: 0 none, 1 a person, 2 the computer, 3 withdrawn.
enum KRVCSideEntryState : std::uint8_t { SideEntryNone = 0, SideEntryPerson = 1, SideEntryComputer = 2, SideEntryWithdrawn = 3 };

// The entry states of the eight sides, shared by the one condition dialog that exists at a time.
std::array<std::uint8_t, 8>& sideEntryStates();
void clearSideEntryStates();
