#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "world/model/history_records.h"

namespace {

// Every byte of the stored form, so that a field the short form loses or moves shows.
std::vector<std::uint8_t> storedBytes(const KRVCHistoryEvent& e) {
  const auto bytes = recordToBytes(e);
  return {bytes.begin(), bytes.end()};
}

// An event whose every field differs from its neighbours' and uses its whole range.
KRVCHistoryEvent sampleEvent(int i) {
  KRVCHistoryEvent e;
  e.kind = static_cast<std::uint8_t>(250 + i % 6);
  e.minute = 0xFFFFFF00u + static_cast<std::uint32_t>(i);
  e.col = static_cast<std::uint8_t>(i * 7);
  e.row = static_cast<std::uint8_t>(i * 11);
  e.side0 = static_cast<std::uint8_t>(0x80 | i);
  e.weapon0 = static_cast<std::uint16_t>(0xFFFF - i);
  e.side1 = static_cast<std::uint8_t>(0xFF - i);
  e.weapon1 = static_cast<std::uint16_t>(0x8000 + i);
  e.valueA = 0xFEDCBA98u ^ static_cast<std::uint32_t>(i);
  e.sidesInvolved = static_cast<std::uint8_t>(0xFF - 2 * i);
  // Bytes after the end of the text are kept too: the name block is copied whole from the troop.
  std::snprintf(e.name0, sizeof(e.name0), "troop %d", i);
  e.name0[33] = static_cast<char>(0xA0 + i % 3);
  std::memset(e.name1, 0xFF, sizeof(e.name1));
  return e;
}

TEST(HistoryRecords, EveryFieldReadsBackExactly) {
  KRVCHistoryRecords records;
  std::vector<KRVCHistoryEvent> added;
  for (int i = 0; i < 40; ++i) added.push_back(sampleEvent(i));
  // Zero bytes that are not zero, as a damaged or foreign file may hold, in each of the four places.
  added[5].reserved1 = 1;
  added[6].reserved9 = 2;
  added[7].reserved13 = 3;
  added[8].reserved89 = 4;
  added.push_back(KRVCHistoryEvent{});
  for (const auto& e : added) records.push(e);

  ASSERT_EQ(records.size(), static_cast<int>(added.size()));
  for (int i = 0; i < records.size(); ++i) EXPECT_EQ(storedBytes(records.get(i)), storedBytes(added[static_cast<std::size_t>(i)])) << i;
  EXPECT_EQ(records.wholeCount(), 4);
}

TEST(HistoryRecords, RepeatedNamesAreKeptOnceAndBlocksNeverMove) {
  KRVCHistoryRecords records;
  // More distinct names than the first name table holds, each used many times.
  const int events = 5 * KRVCHistoryRecords::kBlockSize + 1;
  for (int i = 0; i < events; ++i) {
    KRVCHistoryEvent e;
    e.minute = static_cast<std::uint32_t>(i);
    std::snprintf(e.name0, sizeof(e.name0), "name %d", i % 3000);
    records.push(e);
  }
  EXPECT_EQ(records.size(), events);
  EXPECT_EQ(records.capacity(), 6 * KRVCHistoryRecords::kBlockSize);
  EXPECT_EQ(records.nameCount(), 3001);  // and the empty name
  EXPECT_EQ(records.wholeCount(), 0);
  for (int i : {0, 999, 1000, 2999, 3000, events - 1}) {
    const KRVCHistoryEvent e = records.get(i);
    char expected[sizeof(e.name0)] = {};
    std::snprintf(expected, sizeof(expected), "name %d", i % 3000);
    EXPECT_EQ(e.minute, static_cast<std::uint32_t>(i));
    EXPECT_EQ(std::memcmp(e.name0, expected, sizeof(expected)), 0) << i;
  }
}

TEST(HistoryRecords, ClearKeepsTheBlocksAndSwapExchangesWholeLogs) {
  KRVCHistoryRecords records;
  for (int i = 0; i < 1500; ++i) records.push(sampleEvent(i % 40));
  records.clear();
  EXPECT_EQ(records.size(), 0);
  EXPECT_EQ(records.capacity(), 2000);
  EXPECT_EQ(records.nameCount(), 0);

  KRVCHistoryEvent whole = sampleEvent(3);
  whole.reserved89 = 9;
  records.push(sampleEvent(1));
  records.push(whole);
  KRVCHistoryRecords other;
  other.push(sampleEvent(2));
  records.swap(other);
  ASSERT_EQ(records.size(), 1);
  ASSERT_EQ(other.size(), 2);
  EXPECT_EQ(storedBytes(records.get(0)), storedBytes(sampleEvent(2)));
  EXPECT_EQ(storedBytes(other.get(0)), storedBytes(sampleEvent(1)));
  EXPECT_EQ(storedBytes(other.get(1)), storedBytes(whole));
}

}  // namespace
