// The log of what happened in a game, one 90-byte event per entry, saved beside a saved game.
#pragma once

#include <cstdint>
#include <vector>

#include "world/model/record_io.h"

class qkCFile;

struct KRVCHistoryEvent {
  std::uint8_t kind = 0;
  std::uint8_t reserved1 = 0;
  std::uint32_t minute = 0;
  std::uint8_t col = 0;
  std::uint8_t row = 0;
  std::uint8_t side0 = 0;
  std::uint8_t reserved9 = 0;
  std::uint16_t weapon0 = 0;
  std::uint8_t side1 = 0;
  std::uint8_t reserved13 = 0;
  std::uint16_t weapon1 = 0;
  std::uint32_t valueA = 0;
  std::uint8_t sidesInvolved = 0;
  char name0[34] = {};
  char name1[34] = {};
  std::uint8_t reserved89 = 0;

  template <class Io>
  constexpr void transfer(Io& io) {
    io.field(kind);
    io.field(reserved1);
    io.field(minute);
    io.field(col);
    io.field(row);
    io.field(side0);
    io.field(reserved9);
    io.field(weapon0);
    io.field(side1);
    io.field(reserved13);
    io.field(weapon1);
    io.field(valueA);
    io.field(sidesInvolved);
    io.field(name0);
    io.field(name1);
    io.field(reserved89);
  }
};
static_assert(recordFileSize<KRVCHistoryEvent>() == 90);

class KRVCActionHistory {
 public:
  // A game of 99 days cannot log more events than this; a larger stored count is a damaged file.
  static constexpr int kMaxEvents = 1 << 22;

  void add(const KRVCHistoryEvent& event) { m_events.push_back(event); }
  int getCount() const { return static_cast<int>(m_events.size()); }
  const KRVCHistoryEvent& getEntry(int i) const { return m_events[i]; }
  void clear() { m_events.clear(); }

  // i32 record size 90, i32 count, then the events.
  void save(qkCFile& file) const;
  // Reads the stored form; a short or implausible one throws a qkCFileError* and leaves the log as
  // it was.
  void load(qkCFile& file);

 private:
  std::vector<KRVCHistoryEvent> m_events;
};
