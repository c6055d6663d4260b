// The VK3SCENARIO container: a header with a directory of sections whose records are close to the
// map file's. One reader serves the import and the open dialog's preview; it is given the
// destinations of the sections wanted and skips the others.
#pragma once

#include <cstdint>

#include "world/files/map_file.h"

class KRVMECByteImage;

class KRVMECScenarioFile {
 public:
  static constexpr int kHeaderSize = 356;
  static constexpr int kInfoSize = 612;

  // hexes has room for width x height records (at most 128 x 128), labels for 500; a null
  // destination skips its section. The sixth is never read.
  KRVMECScenarioFile(KRVCMapInfo* info, KRVCMapCountry* countries, KRVCRuleValues* rules, KRVCMapHex* hexes,
                     KRVCMapLabel* labels, void* unused = nullptr);

  // True when the variant is known and every wanted section lay inside the file with counts and
  // sizes inside the destinations. A file error gives false without a message.
  bool read(const char* path);
  // 1..6 for "VK3SCENARIO00001".."VK3SCENARIO00006", -1 for anything else.
  static int getVariant(const std::uint8_t* magic);

 private:
  bool readSections(const KRVMECByteImage& file);

  KRVCMapInfo* m_pInfo;
  KRVCMapCountry* m_pCountries;
  KRVCRuleValues* m_pRules;
  KRVCMapHex* m_pHexes;
  KRVCMapLabel* m_pLabels;
};
