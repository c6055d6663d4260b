// The yardstick the movement flood is measured against: a textbook Dijkstra with a binary heap over
// the hex grid, entering a hex costs its terrain cost, no rules at all.
#pragma once

#include <cstdint>
#include <functional>
#include <queue>
#include <utility>
#include <vector>

#include "world/model/hex_geometry.h"

class PlainDijkstra {
 public:
  // costs: width x height terrain costs, 0 impassable.
  PlainDijkstra(int width, int height, std::vector<std::uint8_t> costs)
      : m_size{width, height}, m_costs(std::move(costs)), m_distance(m_costs.size()) {}

  void run(int startCol, int startRow) {
    using Entry = std::pair<std::int32_t, std::int32_t>;  // distance, hex
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> heap;
    m_distance.assign(m_costs.size(), -1);
    const int start = hexIndex(startCol, startRow, m_size);
    m_distance[start] = 0;
    heap.push({0, start});
    while (!heap.empty()) {
      const auto [d, here] = heap.top();
      heap.pop();
      if (d != m_distance[here]) continue;
      const int col = here % m_size.width;
      const int row = here / m_size.width;
      for (int direction = 0; direction < kHexDirections; ++direction) {
        const KRVCPoint next = stepHex(col, row, direction);
        if (!isOnMap(next.x, next.y, m_size)) continue;
        const int there = hexIndex(next.x, next.y, m_size);
        const int f = m_costs[there];
        if (f == 0) continue;
        const int n = d + f;
        if (m_distance[there] >= 0 && n >= m_distance[there]) continue;
        m_distance[there] = n;
        heap.push({n, there});
      }
    }
  }

  std::int32_t distance(int col, int row) const { return m_distance[hexIndex(col, row, m_size)]; }

 private:
  KRVCMapSize m_size;
  std::vector<std::uint8_t> m_costs;
  std::vector<std::int32_t> m_distance;
};
