// One country's headquarters position and its movement-distance maps, one per move type, built when
// first asked for.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "world/model/point.h"

// One move type's distances from the headquarters, -1 where its search did not reach. They are kept
// in 16 bits while every one fits, which on real maps they always do (up to 8 countries x 18 move
// types of whole maps are held); a map with a distance too large for that keeps 32 bits.
class KRVCHqDistanceMap {
 public:
  bool empty() const { return m_narrow.empty() && m_wide.empty(); }
  std::size_t size() const { return m_narrow.empty() ? m_wide.size() : m_narrow.size(); }
  // Whether the distances are held in 16 bits.
  bool isNarrow() const { return !m_narrow.empty(); }
  void assign(const std::vector<std::int32_t>& costs);
  std::int32_t operator[](std::size_t index) const {
    if (m_narrow.empty()) return m_wide[index];
    const std::uint16_t value = m_narrow[index];
    return value == kUnreached ? -1 : value;
  }
  void clear() {
    m_narrow = {};
    m_wide = {};
  }

 private:
  static constexpr std::uint16_t kUnreached = 0xFFFF;
  std::vector<std::uint16_t> m_narrow;
  std::vector<std::int32_t> m_wide;
};

struct KRVCHqCache {
  static constexpr int kMoveTypes = 18;

  KRVCPoint m_position{-1, -1};  // column -1: no headquarters
  // Width x height costs; empty until built.
  std::array<KRVCHqDistanceMap, kMoveTypes> m_distances;
  // The computer players' passes, their search workers and the game thread's scans all ask for
  // distances, each map being built by the first to ask: a map counts as there only once its
  // builder has set its flag, and is built under the lock, so it is built once and never read half
  // made. Cleared only while no thread asks (a new game, a moved headquarters).
  std::array<std::atomic<bool>, kMoveTypes> m_built{};
  // How many maps have been built since the cache was made: tests check that each is built once.
  std::atomic<int> m_builds{0};
  std::mutex m_buildLock;

  void clearDistances() {
    for (auto& map : m_distances) map.clear();
    for (auto& built : m_built) built.store(false, std::memory_order_release);
  }
};
