// Detection of sibling map formats, the text helpers the converters share, and the import's
// common steps: clear, convert, finish.
#include "editor/document/series_import.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "editor/document/document.h"
#include "framework/base/error.h"
#include "framework/base/file.h"
#include "platform/core/cp932.h"
#include "platform/core/message_box.h"

namespace {

constexpr char kCaptionNotice[] = "注意";
constexpr char kNotASeriesMapText[] = "読み込めるマップファイルではありません。";

bool startsWith(const std::uint8_t* bytes, const char* text) {
  return std::memcmp(bytes, text, std::strlen(text)) == 0;
}

// The C library's leading decimal number of a few bytes.
int leadingNumber(const std::uint8_t* bytes, std::size_t n) {
  char text[8] = {};
  std::memcpy(text, bytes, std::min<std::size_t>(n, sizeof(text) - 1));
  return std::atoi(text);
}

// Copies one character (one or two bytes) of source when it fits in the room left; false when the
// destination is full.
template <class OnByte>
void walkText(const char* source, std::size_t sourceSize, OnByte onCharacter) {
  std::size_t i = 0;
  while (i < sourceSize && source[i] != 0) {
    const std::size_t n = cp932::isLeadByte(static_cast<unsigned char>(source[i])) && i + 1 < sourceSize && source[i + 1] != 0 ? 2 : 1;
    if (!onCharacter(source + i, n, i)) return;
    i += n;
  }
}

class BoundedText {
 public:
  BoundedText(char* out, std::size_t size) : m_out(out), m_room(size > 0 ? size - 1 : 0) { std::memset(out, 0, size); }
  bool put(const char* bytes, std::size_t n) {
    if (m_used + n > m_room) return false;
    std::memcpy(m_out + m_used, bytes, n);
    m_used += n;
    return true;
  }

 private:
  char* m_out;
  std::size_t m_room;
  std::size_t m_used = 0;
};

}  // namespace

KRVMECSeriesMapFormat detectSeriesMapFormatBytes(std::span<const std::uint8_t> first, int& version) {
  std::uint8_t b[16] = {};
  std::memcpy(b, first.data(), std::min<std::size_t>(first.size(), sizeof(b)));
  version = 0;
  const int byte14 = static_cast<std::int8_t>(b[14]);
  if (startsWith(b, "KR7MAPVER")) {
    version = leadingNumber(b + 9, 2);
    return KRVMECSeriesKR7Map;
  }
  if (startsWith(b, "KRVERMINAMAP")) {
    version = leadingNumber(b + 12, 4);
    return KRVMECSeriesKRVERMINAText;
  }
  if (startsWith(b, "KWMAP")) {
    version = byte14;
    return byte14 < 102 ? KRVMECSeriesKWMAPOld : KRVMECSeriesKWMAP;
  }
  if (startsWith(b, "QXMAP")) {
    version = byte14;
    return byte14 < 100 ? KRVMECSeriesQXMAPOld : KRVMECSeriesQXMAP;
  }
  if (startsWith(b, "VK3SCENARIO")) {
    version = leadingNumber(b + 12, 4);
    return KRVMECSeriesVK3Scenario;
  }
  if (startsWith(b, "J6")) return std::memcmp(b + 4, "MAP", 3) == 0 ? KRVMECSeriesJ6Map : KRVMECSeriesNone;
  if (b[0] == 'j') return KRVMECSeriesJMap;
  return KRVMECSeriesNone;
}

KRVMECSeriesMapFormat detectSeriesMapFormat(const char* path, int& version) {
  version = 0;
  if (!fileExists(path)) return KRVMECSeriesNone;
  std::uint8_t first[16] = {};
  try {
    qkCFile file(path, qkCFile::ReadExisting);
    file.read(first, sizeof(first));
  } catch (qkCError* error) {
    delete error;
    return KRVMECSeriesNone;
  }
  return detectSeriesMapFormatBytes(first, version);
}

void convertLineFeeds(char* destination, std::size_t destinationSize, const char* source, std::size_t sourceSize) {
  BoundedText out(destination, destinationSize);
  walkText(source, sourceSize, [&](const char* c, std::size_t n, std::size_t at) {
    if (n == 1 && c[0] == '\n' && (at == 0 || source[at - 1] != '\r')) return out.put("\r\n", 2);
    return out.put(c, n);
  });
}

void convertEscapedNewlines(char* destination, std::size_t destinationSize, const char* source, std::size_t sourceSize) {
  BoundedText out(destination, destinationSize);
  bool skipNext = false;
  walkText(source, sourceSize, [&](const char* c, std::size_t n, std::size_t at) {
    if (skipNext) {
      skipNext = false;
      return true;
    }
    if (n == 1 && c[0] == '\\' && at + 1 < sourceSize && source[at + 1] == 'n') {
      skipNext = true;
      return out.put("\r\n", 2);
    }
    return out.put(c, n);
  });
}

int decodeRunLength(std::span<const std::uint8_t> input, std::span<std::uint8_t> output) {
  std::size_t in = 0;
  std::size_t out = 0;
  while (in < input.size()) {
    const std::uint8_t c = input[in];
    if (in + 1 < input.size() && input[in + 1] == c) {
      if (in + 2 >= input.size()) return -1;
      const std::size_t n = input[in + 2];
      if (n == 0) return static_cast<int>(out);
      if (out + n > output.size()) {
        std::fill(output.begin() + static_cast<std::ptrdiff_t>(out), output.end(), c);
        return -1;
      }
      std::fill_n(output.begin() + static_cast<std::ptrdiff_t>(out), n, c);
      out += n;
      in += 3;
    } else {
      if (out >= output.size()) return -1;
      output[out++] = c;
      ++in;
    }
  }
  return -1;
}

std::vector<std::uint8_t> readWholeFile(const char* path) {
  qkCFile file(path, qkCFile::ReadExisting);
  std::vector<std::uint8_t> bytes(file.getSize());
  file.readExact(bytes.data(), static_cast<DWORD>(bytes.size()));
  return bytes;
}

std::span<const std::uint8_t> KRVMECByteImage::bytes(std::size_t at, std::size_t n) const {
  if (at >= m_bytes.size()) return {};
  return std::span<const std::uint8_t>(m_bytes).subspan(at, std::min(n, m_bytes.size() - at));
}

void fitFieldText(char* field, std::size_t fieldSize, std::size_t maxBytes) {
  const std::size_t length = strnlen(field, fieldSize);
  const std::size_t keep = cp932::safeCutLength(std::string_view(field, length), std::min(maxBytes, fieldSize - 1));
  std::memset(field + keep, 0, fieldSize - keep);
}

void copyFieldText(char* field, std::size_t fieldSize, std::span<const std::uint8_t> source, std::size_t maxBytes) {
  std::memset(field, 0, fieldSize);
  const std::size_t n = std::min({maxBytes, source.size(), fieldSize});
  for (std::size_t i = 0; i < n && source[i] != 0; ++i) field[i] = static_cast<char>(source[i]);
  fitFieldText(field, fieldSize, fieldSize - 1);
}

// --- The document's side of an import.

void KRVMECDocument::clearForImport() {
  clearConvertedParts();
  clearUnconvertedParts();
  m_pRedrawMask.reset();
}

void KRVMECDocument::clearConvertedParts() {
  m_map.info = KRVCMapInfo{};
  std::memcpy(m_map.info.m_magic, kMapFileMagic, kMapMagicLength);
  m_map.countries.fill(KRVCMapCountry{});
  m_map.hexes.assign(static_cast<std::size_t>(kMapMaxHexes), KRVCMapHex{});
  m_map.labels.assign(kLabelSlots, KRVCMapLabel{});
}

void KRVMECDocument::clearUnconvertedParts() {
  std::fill(m_map.cells.begin(), m_map.cells.end(), KRVMECCellRecord{});
  std::fill(m_map.marks.begin(), m_map.marks.end(), 0);
  for (int side = 0; side < kEditorSides; ++side) {
    m_map.troopCounts[side] = 0;
    std::fill(m_map.troops[side].begin(), m_map.troops[side].end(), KRVCTroop{});
  }
  clearHistory();
}

bool KRVMECDocument::importSeriesMap(const char* path) {
  int version = 0;
  switch (detectSeriesMapFormat(path, version)) {
    case KRVMECSeriesQXMAPOld: return importQXMAPOld(path, version);
    case KRVMECSeriesKWMAPOld: return importKWMAPOld(path, version);
    case KRVMECSeriesKWMAP: return importKWMAP(path, version);
    case KRVMECSeriesKR7Map: return importKR7Map(path, version);
    case KRVMECSeriesKRVERMINAText: return importKRVERMINAText(path, version);
    case KRVMECSeriesQXMAP: return importQXMAP(path, version);
    case KRVMECSeriesVK3Scenario: return importVK3Scenario(path, version);
    case KRVMECSeriesJ6Map: return importJ6Map(path, version);
    case KRVMECSeriesJMap: return importJMap(path, version);
    case KRVMECSeriesNone: break;
  }
  return false;
}

void KRVMECDocument::finishImport() {
  m_map.rules = tables().ruleSets[1].values;
  rebuildLabelIndex();
  rebuildTroopCellIndex();
  resetRedrawMask();
}

void KRVMECDocument::sanitizeImport() {
  fitFieldText(m_map.info.m_name, sizeof(m_map.info.m_name), sizeof(m_map.info.m_name) - 1);
  fitFieldText(m_map.info.m_message, sizeof(m_map.info.m_message), sizeof(m_map.info.m_message) - 3);
  m_map.info.m_reserved575 = 0;
  m_map.info.m_difficulty = std::min<std::uint8_t>(m_map.info.m_difficulty, 5);
  // The game ends at its first minute under a limit below one day (it reads the field as signed). A
  // sibling file that gives none, as 0 or a negative number, gets the longest limit, as a new map.
  if (m_map.info.m_dayLimit < 1 || m_map.info.m_dayLimit > kMaxDayLimit) m_map.info.m_dayLimit = kMaxDayLimit;
  for (int side = 0; side < kEditorSides; ++side) {
    KRVCMapCountry& c = m_map.countries[side];
    fitFieldText(c.name, sizeof(c.name), sizeof(c.name) - 1);
    c.control = std::min<std::uint8_t>(c.control, 2);
    c.troopLimit = std::min<std::uint16_t>(c.troopLimit, kMaxTroopLimit);
    // The production types of the map replaced are no definition of the imported sides.
    m_map.productTypes[side] = getProductType(c.productTypeId);
  }
  for (int i = 0; i < getWidth() * getHeight(); ++i) {
    KRVCMapHex& h = m_map.hexes[i];
    if (h.land >= tables().lands.size()) {
      h.land = 0;
      h.image = land(0).image;
    }
    if (h.owner > kEditorSides) h.owner = 0;
    h.roads &= 0x3F;
    h.lines &= 0x3F;
  }
  for (int i = 0; i < kLabelSlots; ++i) {
    KRVCMapLabel& l = m_map.labels[i];
    fitFieldText(l.m_text, sizeof(l.m_text), sizeof(l.m_text) - 1);
    if (isLabelInUse(i) && !isOnMap(l.m_col, l.m_row)) l = KRVCMapLabel{};
  }
  // Dropped labels leave gaps; the slots are packed again in their order.
  std::stable_partition(m_map.labels.begin(), m_map.labels.end(), [](const KRVCMapLabel& l) { return l.m_text[0] != 0; });
}

namespace {

// What the converters write of the map: the information, sides, rules, hexes and labels. They
// never touch the troops, the cell records or the marks, which stay where they are until the
// file is taken, so a refused file needs only these back.
struct KRVMECConvertedParts {
  std::uint8_t present;
  KRVCMapInfo info;
  std::array<KRVCMapCountry, kEditorSides> countries;
  KRVCRuleValues rules;
  std::vector<KRVCMapHex> hexes;
  std::vector<KRVCMapLabel> labels;

  // Takes the parts out of the map; its hex and label lists are left for the converter to refill.
  static KRVMECConvertedParts takeFrom(KRVMECMapState& map) {
    return {map.present, map.info, map.countries, map.rules, std::move(map.hexes), std::move(map.labels)};
  }
  void giveBack(KRVMECMapState& map) {
    map.present = present;
    map.info = info;
    map.countries = countries;
    map.rules = rules;
    map.hexes = std::move(hexes);
    map.labels = std::move(labels);
  }
};

}  // namespace

bool KRVMECDocument::importSeriesMapFile(const char* path) {
  HWND owner = m_pHost->getOwnerWindow();
  int version = 0;
  if (detectSeriesMapFormat(path, version) == KRVMECSeriesNone) {
    MessageBoxA(owner, kNotASeriesMapText, kCaptionNotice, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  // Only what the converter writes is emptied now; the rest of the map goes once the file is taken.
  KRVMECConvertedParts before = KRVMECConvertedParts::takeFrom(m_map);
  clearConvertedParts();
  bool converted = false;
  try {
    converted = importSeriesMap(path);
  } catch (qkCError* error) {
    error->report(owner, nullptr);
    delete error;
  }
  const bool sized = getWidth() >= 1 && getWidth() <= kMaxSize && getHeight() >= 1 && getHeight() <= kMaxSize;
  if (!converted || !sized) {
    // The map being edited, its file name and its undo steps stay as they were before the refused file.
    before.giveBack(m_map);
    MessageBoxA(owner, kNotASeriesMapText, kCaptionNotice, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  m_fileName.clear();
  clearUnconvertedParts();
  sanitizeImport();
  finishImport();
  saved = 0;
  return true;
}
