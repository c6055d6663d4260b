// An order as the troop record and the order queue store it.
#pragma once

#include <cstdint>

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
