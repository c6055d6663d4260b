// An order as the troop record and the order queue store it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "world/model/action_codes.h"
#include "world/model/point.h"
#include "world/model/record_io.h"
#include "world/model/troop_ref.h"

struct KRVCTroopCommand {
  enum Flag : std::uint16_t { FastMove = 0x0001, Intercept = 0x0002, Player = 0x8000 };
  static constexpr int kPointCount = 9;  // eight way-points, then the destination

  std::uint16_t code = 0;
  std::uint16_t flags = 0;
  std::int16_t targetCol = 0;
  std::int16_t targetRow = 0;
  // Stored as column + 1 and row + 1 so that (0, 0) marks an empty entry.
  KRVCPoint points[kPointCount];
  std::int32_t argument1 = 0;
  std::int32_t argument2 = 0;

  template <class Io>
  constexpr void transfer(Io& io) {
    io.field(code);
    io.field(flags);
    io.field(targetCol);
    io.field(targetRow);
    io.field(points);
    io.field(argument1);
    io.field(argument2);
  }
};
static_assert(recordFileSize<KRVCTroopCommand>() == 88);

// An order argument that carries two values holds them as a troop reference is packed: the first in
// the low 16 bits, the second in the high 16 bits. So go a troop (list code, index), a hex (column,
// row), a missile's target (kind, number) and a merge's units moved (high half of argument2); the
// scans' results that become such arguments pack their extra alike.
constexpr int lowHalf(std::int64_t argument) { return unpackTroopRef(argument).list; }
constexpr int highHalf(std::int64_t argument) { return unpackTroopRef(argument).index; }
constexpr std::int32_t packOrderArgument(int low, int high) { return packTroopRef(low, high); }

// Makes the order name no troop where it names the record (list, index), whose troop is gone and
// whose record a new troop takes: an attack, fire, supply, merge, boarding, arms change aboard,
// approach or escort then finds its troop absent and ends as for any troop destroyed; an intercept
// or escort engagement target is dropped, so the troop looks for another. True when it changed.
bool forgetNamedTroop(KRVCTroopCommand& order, int list, int index);

// A production order (24, 25) carries the weapon in argument1 and, in argument2, the pack in the low
// half and who steers the new troop in the high half: 0 the player (control by hand, the form of
// every older saved order), else the computer, with the stance it gives the troop plus one (1 keeps
// the stance a new troop has).
struct KRVCProductionTerms {
  int pack = 0;
  bool computer = false;
  int stance = -1;  // -1: the new troop's own
};
constexpr std::int32_t packProductionArgument(const KRVCProductionTerms& terms) {
  return packOrderArgument(terms.pack, terms.computer ? terms.stance + 2 : 0);
}
constexpr KRVCProductionTerms unpackProductionArgument(std::int32_t argument2) {
  const int steering = highHalf(argument2);
  return {lowHalf(argument2), steering != 0, steering >= 2 ? steering - 2 : -1};
}

// A player's own troop setting (KRVCActionTroopControl): argument1 the control, argument2 the stance
// plus one (0 keeps it).
enum KRVCTroopControlSetting : std::int32_t { KRVCControlKept = 0, KRVCControlManual = 1, KRVCControlAutomatic = 2 };
constexpr int kTroopStanceCount = 7;
KRVCTroopCommand makeTroopControlOrder(int control, int stance);

// A rename (KRVCActionRename) carries the new name's bytes in its way-point words, four to a word.
constexpr int kOrderNameBytes = 4 * 2 * (KRVCTroopCommand::kPointCount - 1);
KRVCTroopCommand makeRenameOrder(std::string_view name);
// The name a rename carries, up to its first zero byte and at most limit bytes, never cut inside a
// double-byte character (the bytes may come from a peer).
std::string renameOrderName(const KRVCTroopCommand& order, std::size_t limit);
