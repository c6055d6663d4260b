// A hex position and the reference to a troop, shared by every part of the world.
#pragma once

#include <cstdint>

struct KRVCPoint {
  std::int32_t x = 0;  // column
  std::int32_t y = 0;  // row

  constexpr KRVCPoint() = default;
  constexpr KRVCPoint(std::int32_t col, std::int32_t row) : x(col), y(row) {}
  constexpr bool operator==(const KRVCPoint&) const = default;

  template <class Io>
  constexpr void transfer(Io& io) {
    io.field(x);
    io.field(y);
  }
};

// A troop found on a hex or in a building: its list code (0-7 or 100-107), index and country.
struct KRVCTroopRef {
  std::int16_t list = 0;
  std::int16_t index = 0;
  std::int16_t country = 0;
  constexpr bool operator==(const KRVCTroopRef&) const = default;
};
