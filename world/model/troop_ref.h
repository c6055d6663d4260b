// A troop named in one 32-bit value, as orders, scans and the hex lists carry it: list code in the
// low 16 bits, troop index in the high 16 bits.
#pragma once

#include <cstdint>

constexpr std::int32_t packTroopRef(int list, int index) {
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(list) & 0xFFFFu) | (static_cast<std::uint32_t>(index) << 16));
}

struct KRVCUnpackedTroopRef {
  int list;
  int index;
};

constexpr KRVCUnpackedTroopRef unpackTroopRef(std::int64_t packed) {
  const auto bits = static_cast<std::uint32_t>(packed);
  return {static_cast<int>(bits & 0xFFFFu), static_cast<int>(bits >> 16)};
}
