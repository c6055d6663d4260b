/*
 * Keeps a table of 16-bit counts in memory, backed by a small binary file and a key=value text.
 * Construction from a path prefers the binary file; without it, the text is parsed over the
 * defaults and the result goes through toBytes into a new binary file.
 */
#include "world/data/action_counts.h"

#include "framework/base/error.h"
#include "framework/base/file.h"
#include "world/data/text_reader.h"

namespace {
// The position of a key is its KRVCCountKind value and its slot in the stored file, so the order
// must stay in step with both.
const char* const kCountKeys[KRVC_COUNT_KINDS] = {
    "占領カウント", "変形カウント", "トーチカ設営カウント", "架橋カウント", "破壊カウント",
    "修復カウント", "武装交換カウント", "妨害カウント", "補給カウント(生産カウント%)", "分散カウント",
    "合流カウント", "搭載カウント", "解散カウント", "夜間索敵範囲(%)", "COM生産間隔(分)"};
}  // namespace

const char* getCountKey(int kind) { return kCountKeys[kind]; }

KRVCActionCounts::KRVCActionCounts() {
  for (std::uint16_t& count : m_counts) count = 10;
}

KRVCActionCounts::KRVCActionCounts(const char* path) : KRVCActionCounts() {
  if (fileExists(path)) {
    qkCFile file(path, qkCFile::ReadExisting);
    std::uint8_t bytes[KRVC_GCNT_SIZE];
    // Stops before an odd last byte, since a count needs two: 5 bytes fill counts 0 and 1 only.
    DWORD got = file.read(bytes, sizeof bytes);
    // A shorter file leaves the remaining counts at their default.
    for (DWORD i = 0; i + 1 < got; i += 2) m_counts[i / 2] = static_cast<std::uint16_t>(bytes[i] | bytes[i + 1] << 8);
    return;
  }
  std::string textPath = path;
  if (textPath.size() >= 3) textPath.replace(textPath.size() - 3, 3, "txt");
  if (fileExists(textPath.c_str())) {
    KRVCTextReader reader(textPath.c_str());
    forEachTextLine(reader, [this](const char* line) { parseText(line); });
  }
  try {
    std::string bytes = toBytes();
    qkCReplacingFile file(path);
    file.write(bytes.data(), static_cast<DWORD>(bytes.size()));
    file.commit();
  } catch (qkCError* error) {
    // The counts are known; only the next start has to make the file again.
    delete error;
    m_bWriteFailed = true;
  }
}

// Lines that match no key are ignored; when a key is repeated, the later line wins.
void KRVCActionCounts::parseText(const std::string& text) {
  KRVCTextReader reader = KRVCTextReader::fromBytes(text);
  forEachTextLine(reader, [this](const char* line) {
    for (int k = 0; k < KRVC_COUNT_KINDS; ++k)
      if (const char* value = matchKeyValue(line, kCountKeys[k])) {
        m_counts[k] = static_cast<std::uint16_t>(parseDecimal(value));
        return;
      }
  });
}

std::string KRVCActionCounts::toBytes() const {
  std::string bytes;
  // Low byte first, mirroring the constructor's read: 300 becomes 2C 01.
  for (std::uint16_t count : m_counts) {
    bytes += static_cast<char>(count & 0xFF);
    bytes += static_cast<char>(count >> 8);
  }
  return bytes;
}
