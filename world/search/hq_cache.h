// One country's headquarters position and its movement-distance maps, one per move type, built when
// first asked for.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "world/model/point.h"

struct KRVCHqCache {
  static constexpr int kMoveTypes = 18;

  KRVCPoint m_position{-1, -1};  // column -1: no headquarters
  // Width x height costs, -1 where the headquarters' search did not reach; empty until built.
  std::array<std::vector<std::int32_t>, kMoveTypes> m_distances;

  void clearDistances() {
    for (auto& map : m_distances) map = {};
  }
};
