// The shared pool of random bytes: filled once per map, walked by a cursor, sent to network peers and
// kept in saved games, so that every machine draws the same numbers in the same game minute.
#pragma once

#include <array>
#include <cstdint>

class qkCFile;

class KRVCRandomPool {
 public:
  static constexpr int kPoolBytes = 16384;
  static constexpr int kGroups = kPoolBytes / 4;
  static constexpr int kPermutations = 24;

  KRVCRandomPool() = default;

  // Fills the pool from the calling thread's C library generator; the cursor goes to the start.
  void fill();
  bool isPresent() const { return m_present == 1; }
  // A number in [low, high] (the range taken in unsigned 32-bit arithmetic, 65,535 when it wraps to 0).
  std::int32_t draw(int channel, std::int32_t low, std::int32_t high);
  // Both values are reduced into range as non-negative remainders.
  void setCursor(int channel, std::int32_t position, std::int32_t permutation);
  std::int32_t getPosition(int channel) const { return m_position; }
  std::int32_t getPermutation(int channel) const { return m_permutation; }

  // The saved form: the present byte, then (when present) the pool and the 16-byte cursor block.
  void save(qkCFile& file) const;
  // Reads the saved form; a file that ends early throws and leaves the pool as it was. A cursor out
  // of range is reduced into range as setCursor does.
  void load(qkCFile& file);
  void skip(qkCFile& file);

  void copyTo(std::uint8_t* buffer) const;
  void copyFrom(const std::uint8_t* buffer);

 private:
  std::array<std::uint8_t, kPoolBytes> m_pool{};
  std::uint8_t m_present = 0;
  std::int32_t m_position = 0;
  std::int32_t m_permutation = 0;
  std::int32_t m_startPosition = 0;
  std::int32_t m_startPermutation = 0;
};
