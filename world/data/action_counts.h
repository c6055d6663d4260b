// Action counts (gcnt.dat, made from gcnt.txt): game minutes of the slower orders and two tunings.
#pragma once

#include <cstdint>
#include <string>

enum KRVCCountKind {
  KRVCCountOccupy = 0, KRVCCountTransform = 1, KRVCCountPillbox = 2, KRVCCountBridge = 3, KRVCCountDestroy = 4,
  KRVCCountRepair = 5, KRVCCountArmsChange = 6, KRVCCountJamming = 7, KRVCCountSupplyPercent = 8,
  KRVCCountSplit = 9, KRVCCountMerge = 10, KRVCCountBoard = 11, KRVCCountDisband = 12,
  KRVCCountNightSearchPercent = 13, KRVCCountComputerProductionInterval = 14,
};
constexpr int KRVC_COUNT_KINDS = 15;
constexpr int KRVC_GCNT_SIZE = 2 * KRVC_COUNT_KINDS;
static_assert(KRVC_GCNT_SIZE == 30);

const char* getCountKey(int kind);

class KRVCActionCounts {
 public:
  // Reads gcnt.dat at path; when it is missing, takes the counts from the text file beside it (the
  // path with "txt" for its last three characters) or the defaults, and writes gcnt.dat. A gcnt.dat
  // that cannot be written leaves the counts in memory and sets writeFailed.
  explicit KRVCActionCounts(const char* path);
  // All counts at their default of 10.
  KRVCActionCounts();

  std::int16_t getCount(int kind) const { return static_cast<std::int16_t>(m_counts[kind]); }
  bool writeFailed() const { return m_bWriteFailed; }
  // The 30 stored bytes.
  std::string toBytes() const;
  // Applies "key=value" lines.
  void parseText(const std::string& text);

 private:
  std::uint16_t m_counts[KRVC_COUNT_KINDS];
  bool m_bWriteFailed = false;
};
