// The history's events as they are kept in memory. A long game logs hundreds of events a game minute
// (about a million a day), so each is kept in 24 bytes instead of its 90: the troop names, which
// repeat from event to event, are kept once in a table and referred to by number. Events are kept in
// blocks of a thousand that never move, so that growing the log never copies it or holds it twice.
// An event that does not fit the short form (zero bytes that are not zero, as a damaged or foreign
// file may hold) is kept whole, so every event reads back exactly as it was added.
// Not locked: the history store serialises every access.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "world/model/history_event.h"

class KRVCHistoryRecords {
 public:
  static constexpr int kBlockSize = 1000;
  static constexpr int kNameBytes = sizeof(KRVCHistoryEvent::name0);

  void push(const KRVCHistoryEvent& event);
  KRVCHistoryEvent get(int i) const;
  int size() const { return m_count; }
  // Always a whole number of blocks.
  int capacity() const { return static_cast<int>(m_blocks.size()) * kBlockSize; }
  // Size 0; the blocks stay for the next game.
  void clear();
  void swap(KRVCHistoryRecords& other) noexcept;

  // The distinct names held and the events kept whole (for measuring and tests).
  int nameCount() const { return static_cast<int>(m_names.size()); }
  int wholeCount() const { return static_cast<int>(m_whole.size()); }

 private:
  // name0 and name1 hold a name number in their low 24 bits; the kind and the sides-involved byte
  // ride in the high bytes. name0 = kWhole marks an event kept whole, name1 then being its number.
  struct Packed {
    std::uint32_t minute;
    std::uint32_t valueA;
    std::uint32_t name0;
    std::uint32_t name1;
    std::uint16_t weapon0;
    std::uint16_t weapon1;
    std::uint8_t col;
    std::uint8_t row;
    std::uint8_t side0;
    std::uint8_t side1;
  };
  static_assert(sizeof(Packed) == 24);
  static constexpr std::uint32_t kNameMask = 0xFFFFFF;
  static constexpr std::uint32_t kWhole = kNameMask;
  using Name = std::array<char, kNameBytes>;

  Packed& slot(int i) const;
  // The name's number in the table, added when new; kWhole when the table is full.
  std::uint32_t internName(const char* name);
  void growNameSlots();

  std::vector<std::unique_ptr<Packed[]>> m_blocks;
  int m_count = 0;
  std::vector<Name> m_names;
  // Open addressing over m_names: each slot holds a name's number + 1, 0 when free.
  std::vector<std::uint32_t> m_nameSlots;
  std::vector<KRVCHistoryEvent> m_whole;
};
