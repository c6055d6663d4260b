// A digest of what a world holds (map, sides, cells, labels, troops), to tell whether a refused
// file left it as it was.
#pragma once

#include <cstdint>
#include <string_view>

#include "world/model/game.h"
#include "world/model/record_io.h"

// Keeps only a 64-bit hash, so comparing two digests tells that something changed but not what.
// Take one digest before the load and one after it.
class WorldDigest {
 public:
  // The hash depends on order, so both digests must walk the world in the same sequence.
  explicit WorldDigest(const KRVCGame& world) {
    add(world.getMapInfo());
    for (int n = 0; n < KRVCGame::kCountries; ++n) add(world.getCountry(n));
    const KRVCMapSize size = world.getMapSize();
    for (int row = 0; row < size.height; ++row)
      for (int col = 0; col < size.width; ++col) add(world.getCell(col, row));
    for (int base : {0, KRVCGame::kSecondListBase})
      for (int n = 0; n < KRVCGame::kCountries; ++n) {
        const int count = world.getTroopCount(base + n);
        // The count goes in ahead of the troops to mark where each list ends: lists of 2 and 1
        // troops hash differently from lists of 1 and 2 with the same records.
        addBytes(&count, sizeof(count));
        for (int i = 0; i < count; ++i) add(world.getTroop(base + n, i));
      }
  }
  bool operator==(const WorldDigest& other) const { return m_hash == other.m_hash; }

 private:
  template <class R>
  void add(const R& record) {
    const auto bytes = recordToBytes(record);
    addBytes(bytes.data(), bytes.size());
  }
  void addBytes(const void* data, std::size_t n) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < n; ++i) m_hash = (m_hash ^ p[i]) * 1099511628211ull;  // FNV-1a
  }
  std::uint64_t m_hash = 14695981039346656037ull;
};
