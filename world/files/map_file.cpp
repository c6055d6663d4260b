/*
 * Translates between a map file image and KRVCMapData, with a header table giving each section's
 * offset, record size and count. Reading goes from readFile to parse, which checks the header and
 * section ranges, fills a local map and hands it over at the end. Writing goes from writeFile to
 * writeImage, which puts the header from makeHeader in front of the sections. The reader follows
 * the sizes and offsets in the file, while the writer uses fixed ones, so the order and counts in
 * makeHeader and writeImage must match. Both writing steps need a map set by assign.
 */
#include "world/files/map_file.h"

#include <algorithm>
#include <cstring>

#include "framework/base/error.h"
#include "framework/base/file.h"

namespace {

// Reads count records of a section into out, each stored with the section's record size: a shorter
// record leaves the rest zero, the surplus of a longer one is skipped.
template <class R>
void readRecords(std::span<const std::uint8_t> image, const KRVCMapSection& section, R* out) {
  // The record's size in the file, summed from its fields, which can differ from sizeof(R) where
  // the compiler pads.
  constexpr std::size_t size = recordFileSize<R>();
  for (std::uint32_t i = 0; i < section.count; ++i) {
    KRVCRecordBytes<R> bytes{};
    const std::size_t kept = std::min<std::size_t>(section.recordSize, size);
    // The step between records is the file's size, not ours: with 12-byte hex records, record 3
    // starts 36 bytes in and 10 bytes of it are kept. No bounds are checked here; parse has done
    // that, and out must have room for count records.
    std::memcpy(bytes.data(), image.data() + section.offset + static_cast<std::size_t>(i) * section.recordSize, kept);
    readRecord(out[i], bytes);
  }
}

template <class R>
void appendRecord(std::vector<std::uint8_t>& out, const R& record) {
  const auto bytes = recordToBytes(record);
  out.insert(out.end(), bytes.begin(), bytes.end());
}

void appendBytes(std::vector<std::uint8_t>& out, const void* data, std::size_t n) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  out.insert(out.end(), p, p + n);
}

void copyRuleValues(KRVCRuleValues& out, std::span<const std::uint8_t> bytes) {
  // A shorter block leaves the remaining options zero. Byte 0 is the set number and the options
  // follow from byte 1.
  std::uint8_t block[kRuleValuesSize] = {};
  std::memcpy(block, bytes.data(), std::min(bytes.size(), kRuleValuesSize));
  out.setNumber = block[0];
  std::memcpy(out.options, block + 1, sizeof(out.options));
}

}  // namespace

std::size_t mapFileLength(int width, int height, int labels, int troopTotal) {
  // Must agree with the sizes in makeHeader. A 10 x 10 map without labels or troops takes 296 +
  // 580 + 432 + 40 + 1000 = 2348 bytes plus the eight production types.
  return KRVCMapFileHeader::kSize + 580 + 8 * 54 + kRuleValuesSize + 10u * width * height + 37u * labels +
         206u * troopTotal + 8 * KRVC_PRODUCT_TYPE_SIZE;
}

bool isMapFileImage(std::span<const std::uint8_t> image) {
  // The length is tested first, so a shorter image is not read past its end.
  return image.size() >= kMapMagicLength && std::memcmp(image.data(), kMapFileMagic, kMapMagicLength) == 0;
}

// Returns false so that a check can store its reason and leave parse in one statement.
bool KRVCMapFileDescriptor::refuse(const char* reason) {
  m_error = reason;
  return false;
}

bool KRVCMapFileDescriptor::parse(std::span<const std::uint8_t> image) {
  // An empty error after a failure means "not a map", so text from an earlier call must not
  // remain.
  m_error.clear();
  if (!isMapFileImage(image)) return false;
  // 20 bytes are the 16 of the magic and the 4 of the size field read next.
  if (image.size() < 20) return refuse("マップファイルのヘッダが途中で切れています");

  // The header is copied by its own size field, which must cover the magic and the size itself.
  KRVCRecordBytes<KRVCMapFileHeader> headerBytes{};
  // Little-endian. The top byte is widened to unsigned before the shift, as a value of 128 or more
  // would not fit a signed int.
  const std::uint32_t headerSize = image[16] | image[17] << 8 | image[18] << 16 | static_cast<std::uint32_t>(image[19]) << 24;
  if (headerSize < 20 || headerSize > KRVCMapFileHeader::kSize) return refuse("マップファイルのヘッダ長が正しくありません");
  if (image.size() < headerSize) return refuse("マップファイルのヘッダが途中で切れています");
  // A header shorter than 296 bytes leaves the missing section entries zero, so those sections
  // count as absent.
  std::memcpy(headerBytes.data(), image.data(), headerSize);
  KRVCMapFileHeader header;
  readRecord(header, headerBytes);

  // The map information and the rule block are one record each, whatever count the file gives;
  // the other sections hold count records. Every section read must lie inside the image.
  const KRVCMapSection* sections = header.sections;
  auto isSingle = [](int id) { return id == KRVCMapSectionInfo || id == KRVCMapSectionRules; };
  for (int id = 0; id <= KRVCMapSectionProductTypes; ++id) {
    const KRVCMapSection& s = sections[id];
    const std::uint64_t count = isSingle(id) ? (s.recordSize != 0 ? 1 : 0) : s.count;
    // The sum is made in 64 bits, where the largest 32-bit offset, size and count still fit; in 32
    // bits it could wrap round and pass the test.
    const std::uint64_t end = static_cast<std::uint64_t>(s.offset) + static_cast<std::uint64_t>(s.recordSize) * count;
    if (count != 0 && end > image.size()) return refuse("マップファイルのデータが途中で切れています");
  }
  auto tooMany = [&](int id, std::uint32_t max) { return sections[id].count > max; };

  // Filled aside, so a refusal further down leaves the assigned map as it was.
  KRVCMapData map;
  const KRVCMapSection& infoSection = sections[KRVCMapSectionInfo];
  if (infoSection.recordSize == 0) return refuse("マップ情報がありません");
  readRecords(image, KRVCMapSection{infoSection.offset, infoSection.recordSize, 1}, &map.info);
  // Checked before the hexes, since hexCount() sizes their vector and these limits keep it at 128
  // x 128 = 16384 or less.
  if (map.info.m_width < 1 || map.info.m_width > KRVCMapInfo::kMaxSize || map.info.m_height < 1 ||
      map.info.m_height > KRVCMapInfo::kMaxSize)
    return refuse("マップの大きさが正しくありません（1～128）");

  if (tooMany(KRVCMapSectionCountries, kMapCountries)) return refuse("陣営の数が正しくありません");
  readRecords(image, sections[KRVCMapSectionCountries], map.countries.data());

  const KRVCMapSection& rules = sections[KRVCMapSectionRules];
  // A file without a rule block keeps the initial rule values; a longer block is cut to 40 bytes.
  if (rules.recordSize != 0)
    copyRuleValues(map.rules, image.subspan(rules.offset, std::min<std::size_t>(rules.recordSize, kRuleValuesSize)));

  // Hexes are numbered column + row x width; those the file leaves out stay zero, and those beyond
  // the map's size are not used.
  const KRVCMapSection& hexes = sections[KRVCMapSectionHexes];
  if (tooMany(KRVCMapSectionHexes, kMapMaxHexes)) return refuse("ヘクスの数が多すぎます");
  map.hexes.resize(static_cast<std::size_t>(map.hexCount()));
  readRecords(image, KRVCMapSection{hexes.offset, hexes.recordSize, std::min<std::uint32_t>(hexes.count, map.hexCount())},
              map.hexes.data());

  // The count is checked before the resize, so a damaged file cannot ask for a huge list. The
  // range check does not cover this, as a record size of 0 lets any count through.
  if (tooMany(KRVCMapSectionLabels, kMapLabelSlots)) return refuse("ラベルの数が多すぎます");
  map.labels.resize(sections[KRVCMapSectionLabels].count);
  readRecords(image, sections[KRVCMapSectionLabels], map.labels.data());

  for (int side = 0; side < kMapCountries; ++side) {
    const KRVCMapSection& troops = sections[KRVCMapSectionTroops + side];
    if (troops.count > kMapTroopSlots) return refuse("部隊の数が多すぎます");
    map.troops[side].resize(troops.count);
    readRecords(image, troops, map.troops[side].data());
  }

  const KRVCMapSection& types = sections[KRVCMapSectionProductTypes];
  if (types.count > kMapCountries) return refuse("生産タイプの数が正しくありません");
  // Kept so that the game can tell the types the file holds from those it must keep itself.
  map.productTypeCount = static_cast<int>(types.count);
  for (std::uint32_t i = 0; i < types.count; ++i) {
    const std::size_t at = types.offset + static_cast<std::size_t>(i) * types.recordSize;
    map.productTypes[i] = KRVCProductType::fromBytes(image.subspan(at, std::min<std::size_t>(types.recordSize, KRVC_PRODUCT_TYPE_SIZE)));
  }

  // With no map assigned, parse still checks the image and returns true.
  if (m_pMap) *m_pMap = std::move(map);
  return true;
}

bool KRVCMapFileDescriptor::readFile(const char* path) {
  // parse is not reached when reading fails, so the old error is cleared here too.
  m_error.clear();
  std::vector<std::uint8_t> image;
  try {
    qkCFile file(path, qkCFile::ReadExisting);
    image.resize(file.getSize());
    file.readExact(image.data(), static_cast<DWORD>(image.size()));
  } catch (qkCError* e) {
    // A file that cannot be read is simply not a map; the caller tells the user.
    delete e;
    return false;
  }
  return parse(image);
}

KRVCMapFileHeader KRVCMapFileDescriptor::makeHeader() const {
  KRVCMapFileHeader header;
  std::memcpy(header.magic, kMapFileMagic, kMapMagicLength);
  header.headerSize = KRVCMapFileHeader::kSize;
  const KRVCMapData& map = *m_pMap;
  // Sections not set here, 14 to 22, keep zero size and count.
  auto set = [&](int id, std::uint32_t size, std::size_t count) {
    header.sections[id].recordSize = size;
    header.sections[id].count = static_cast<std::uint32_t>(count);
  };
  set(KRVCMapSectionInfo, 580, 1);
  set(KRVCMapSectionCountries, 54, kMapCountries);
  set(KRVCMapSectionRules, kRuleValuesSize, 1);
  set(KRVCMapSectionHexes, 10, static_cast<std::size_t>(map.hexCount()));
  set(KRVCMapSectionLabels, 37, map.labels.size());
  for (int side = 0; side < kMapCountries; ++side) set(KRVCMapSectionTroops + side, 206, map.troops[side].size());
  set(KRVCMapSectionProductTypes, KRVC_PRODUCT_TYPE_SIZE, kMapCountries);
  // Each section starts where the one before ends: information at 296, sides at 296 + 580 = 876,
  // rules at 876 + 432 = 1308, hexes at 1308 + 40 = 1348.
  std::uint32_t offset = KRVCMapFileHeader::kSize;
  for (int id = 0; id <= KRVCMapSectionProductTypes; ++id) {
    header.sections[id].offset = offset;
    offset += header.sections[id].recordSize * header.sections[id].count;
  }
  return header;
}

std::vector<std::uint8_t> KRVCMapFileDescriptor::writeImage() const {
  const KRVCMapData& map = *m_pMap;
  std::vector<std::uint8_t> out;
  // From here on the order of the appends is the order of the section numbers, because makeHeader
  // computed the offsets that way.
  appendRecord(out, makeHeader());
  appendRecord(out, map.info);
  for (const auto& country : map.countries) appendRecord(out, country);
  // The rule block is copied straight from memory, so the layout of KRVCRuleValues is also the
  // file's layout.
  appendBytes(out, &map.rules, kRuleValuesSize);
  // Exactly width x height hexes, whatever the vector holds.
  for (int i = 0; i < map.hexCount(); ++i)
    appendRecord(out, i < static_cast<int>(map.hexes.size()) ? map.hexes[i] : KRVCMapHex{});
  for (const auto& label : map.labels) appendRecord(out, label);
  for (const auto& list : map.troops)
    for (const auto& troop : list) appendRecord(out, troop);
  // All eight types are written whatever productTypeCount says, as the header announces eight.
  for (const auto& type : map.productTypes) {
    const auto bytes = type.toBytes();
    appendBytes(out, bytes.data(), bytes.size());
  }
  return out;
}

void KRVCMapFileDescriptor::writeFile(const char* path) const {
  // The image is complete before the file is opened, and commit comes after the last byte is
  // written.
  const std::vector<std::uint8_t> image = writeImage();
  qkCReplacingFile file(path);
  file.write(image.data(), static_cast<DWORD>(image.size()));
  file.commit();
}
