/*
 * Loads a scenario file whole and copies the wanted sections into memory the caller supplies. A
 * directory in the header gives each section's place, record size and record count, and these are
 * checked before a section's records are copied. The information section comes first and is
 * checked even when not wanted, since its width and height limit the hexes. Records pass through
 * zeroed buffers, so short ones are filled up with zeros and the excess of long ones is ignored.
 * Destinations are filled section by section, so a failure can follow after earlier ones were
 * written.
 */
#include "editor/document/scenario_file.h"

#include <algorithm>
#include <cstring>

#include "editor/document/document.h"
#include "editor/document/series_import.h"
#include "framework/base/error.h"

namespace {

// The most bytes used of one record. The distance between records comes from the directory
// instead.
constexpr int kSideRecord = 30;
constexpr int kHexRecord = 10;
constexpr int kLabelRecord = 37;
// The set number's byte and the 35 option bytes after it.
constexpr int kRulesUsed = 36;

// The size is that of one record, so a section takes size x count bytes.
struct Entry {
  std::uint32_t offset, size, count;
};

// Entries are 12 bytes each from offset 20: entry 1 starts at 32 and entry 5 at 80, ending at 92,
// the smallest header readSections accepts.
Entry entryOf(const KRVMECByteImage& header, int k) {
  const std::size_t at = 20 + 12u * k;
  return {header.u32(at), header.u32(at + 4), header.u32(at + 8)};
}

// The records of a section lie inside the file.
bool inside(const KRVMECByteImage& f, const Entry& e, std::uint32_t count) {
  return f.has(e.offset, static_cast<std::size_t>(e.size) * count);
}

}  // namespace

// The pointers are kept, not owned, so the destinations must outlive the call of read.
KRVMECScenarioFile::KRVMECScenarioFile(KRVCMapInfo* info, KRVCMapCountry* countries, KRVCRuleValues* rules,
                                       KRVCMapHex* hexes, KRVCMapLabel* labels, void*)
    : m_pInfo(info), m_pCountries(countries), m_pRules(rules), m_pHexes(hexes), m_pLabels(labels) {}

// Needs 16 readable bytes but no terminator: 15 are compared and the last is taken as the digit.
int KRVMECScenarioFile::getVariant(const std::uint8_t* magic) {
  if (std::memcmp(magic, "VK3SCENARIO0000", 15) != 0) return -1;
  const int digit = magic[15] - '0';
  return digit >= 1 && digit <= 6 ? digit : -1;
}

bool KRVMECScenarioFile::read(const char* path) {
  try {
    const KRVMECByteImage file(readWholeFile(path));
    return readSections(file);
  } catch (qkCError* error) {
    // A thrown file error belongs to the catcher; it is dropped here, and the caller sees only
    // false.
    delete error;
    return false;
  }
}

bool KRVMECScenarioFile::readSections(const KRVMECByteImage& f) {
  const std::uint32_t headerSize = f.u32(16);
  if (headerSize < 20 + 12 * 6 || headerSize > kHeaderSize || !f.has(0, headerSize)) return false;
  const int variant = getVariant(f.bytes(0, 16).data());
  if (variant < 0) return false;

  // The map size bounds the hexes even when the information is not wanted.
  const Entry infoEntry = entryOf(f, 1);
  // The day limit at 566 and 567 is the last field needed, hence 568 bytes. The name behind it may
  // be missing and then reads as empty.
  if (!f.has(infoEntry.offset, std::min<std::size_t>(infoEntry.size, kInfoSize)) || infoEntry.size < 568) return false;
  std::uint8_t record[kInfoSize] = {};
  std::memcpy(record, f.bytes(infoEntry.offset, kInfoSize).data(), std::min<std::size_t>(infoEntry.size, kInfoSize));
  const int width = record[562];
  const int height = record[563];
  if (width < 1 || width > KRVCMapInfo::kMaxSize || height < 1 || height > KRVCMapInfo::kMaxSize) return false;
  if (m_pInfo) {
    if (variant <= 3) {
      // Older variants keep the name at 530.
      char name[42] = {};
      // Goes through a buffer because up to 41 bytes from 530 can reach past 568, where the name
      // is put next. The size, difficulty and day limit at 562 to 567 are not overwritten.
      std::memcpy(name, record + 530, strnlen(reinterpret_cast<const char*>(record + 530), sizeof(name) - 1));
      std::memcpy(record + 568, name, sizeof(name));
    }
    m_pInfo->m_message[0] = 0;
    std::memcpy(m_pInfo->m_name, record + 568, sizeof(m_pInfo->m_name));
    fitFieldText(m_pInfo->m_name, sizeof(m_pInfo->m_name), sizeof(m_pInfo->m_name) - 1);
    m_pInfo->m_width = static_cast<std::uint8_t>(width);
    m_pInfo->m_height = static_cast<std::uint8_t>(height);
    m_pInfo->m_difficulty = record[564];
    // Low byte first and capped: bytes 44 and 1 make 300, which becomes 99. A 0 passes unchanged.
    m_pInfo->m_dayLimit = std::min<int>(record[566] | record[567] << 8, 99);
  }

  if (m_pCountries) {
    const Entry e = entryOf(f, 2);
    if (e.count > 8 || !inside(f, e, e.count)) return false;
    for (std::uint32_t i = 0; i < e.count; ++i) {
      std::uint8_t r[kSideRecord] = {};
      // Steps by the file's record size. With records of 24 bytes, the troop limit and money
      // beyond them read as 0.
      const auto from = f.bytes(e.offset + static_cast<std::size_t>(e.size) * i, std::min<std::size_t>(e.size, kSideRecord));
      std::memcpy(r, from.data(), from.size());
      KRVCMapCountry& c = m_pCountries[i];
      std::memcpy(c.name, r, 18);
      c.aiLevel = r[18];
      c.control = r[19];
      c.alliance = r[20];
      c.productTypeId = r[21];
      c.bgm = r[22];
      c.troopLimit = static_cast<std::uint16_t>(r[24] | r[25] << 8);
      // The top byte is widened to unsigned before the shift, as 128 or more would run into the
      // sign bit of an int.
      c.money = static_cast<std::int32_t>(r[26] | r[27] << 8 | r[28] << 16 | static_cast<std::uint32_t>(r[29]) << 24);
    }
  }

  if (m_pRules) {
    const Entry e = entryOf(f, 3);
    // One record only, so the entry's count is not consulted.
    const std::size_t n = std::min<std::size_t>(e.size, sizeof(KRVCRuleValues));
    if (!f.has(e.offset, n)) return false;
    std::uint8_t r[sizeof(KRVCRuleValues)] = {};
    std::memcpy(r, f.bytes(e.offset, n).data(), n);
    m_pRules->setNumber = r[0];
    std::memcpy(m_pRules->options, r + 1, kRulesUsed - 1);
  }

  if (m_pHexes) {
    const Entry e = entryOf(f, 4);
    // Fewer records than hexes are accepted; the remaining hexes keep what the destination held.
    if (e.count > static_cast<std::uint32_t>(width * height) || !inside(f, e, e.count)) return false;
    for (std::uint32_t i = 0; i < e.count; ++i) {
      KRVCRecordBytes<KRVCMapHex> bytes{};
      const auto from = f.bytes(e.offset + static_cast<std::size_t>(e.size) * i, std::min<std::size_t>(e.size, kHexRecord));
      std::memcpy(bytes.data(), from.data(), from.size());
      readRecord(m_pHexes[i], bytes);
    }
  }

  if (m_pLabels) {
    const Entry e = entryOf(f, 5);
    if (e.count > kMapLabelSlots || !inside(f, e, e.count)) return false;
    for (std::uint32_t i = 0; i < e.count; ++i) {
      KRVCRecordBytes<KRVCMapLabel> bytes{};
      const auto from = f.bytes(e.offset + static_cast<std::size_t>(e.size) * i, std::min<std::size_t>(e.size, kLabelRecord));
      std::memcpy(bytes.data(), from.data(), from.size());
      readRecord(m_pLabels[i], bytes);
      m_pLabels[i].m_text[sizeof(m_pLabels[i].m_text) - 1] = 0;
    }
  }
  return true;
}

bool KRVMECDocument::importVK3Scenario(const char* path, int) {
  KRVMECScenarioFile reader(&m_map.info, m_map.countries.data(), &m_map.rules, m_map.hexes.data(), m_map.labels.data());
  if (!reader.read(path)) return false;
  // Terrain rows the table lacks become terrain 36, or the first row when the table is shorter.
  const int landCount = static_cast<int>(tables().lands.size());
  const int replacement = 36 < landCount ? 36 : 0;
  // The reader has already put the imported width and height into the map information, so this
  // covers the new map.
  for (int i = 0; i < getWidth() * getHeight(); ++i) {
    KRVCMapHex& h = m_map.hexes[i];
    if (h.land >= landCount) setHexLand(h, replacement);
  }
  return true;
}
