// A random pool scripted draw by draw, for fights whose outcome follows from the rules by hand.
#pragma once

#include <initializer_list>
#include <vector>

#include "world/model/random_pool.h"

// Each draw gives the low end of its range plus the value listed (draws are low + v % range).
inline void scriptPool(KRVCRandomPool& pool, std::initializer_list<int> values) {
  pool.fill();
  std::vector<std::uint8_t> bytes(KRVCRandomPool::kPoolBytes, 0);
  std::size_t i = 0;
  for (int v : values) bytes[4 * i++ + 3] = static_cast<std::uint8_t>(v);
  pool.copyFrom(bytes.data());
  pool.setCursor(0, 0, 0);
}

// The draw that makes a hit of damage per hit 10 deal the given damage (its draws run 5..14).
constexpr int dmg(int damage) { return damage - 5; }
