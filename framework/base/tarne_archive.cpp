#include "framework/base/tarne_archive.h"

#include <cstring>

#include "framework/base/error.h"
#include "platform/core/files.h"

namespace {

constexpr int kHeaderSize = 16;
constexpr std::uint32_t kVersion1EntrySize = 16;
constexpr std::uint32_t kVersion1DirectoryStart = 20;

std::uint32_t readU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

[[noreturn]] void refuse() { throw new qkCFileError(qkCFileError::Other, static_cast<const char*>(nullptr)); }

bool isCoded(int packing) { return packing == 0 || packing == 1; }

// Decodes into destination when given (which must have room for the counted size).
int decode(std::uint8_t* destination, const std::uint8_t* source, int packing, int length) {
  if (length <= 0 || !source) return 0;
  const int unit = packing == 1 ? 2 : 1;
  const int units = length / unit;
  auto unitAt = [&](int i) -> std::uint32_t {
    return unit == 2 ? static_cast<std::uint32_t>(source[2 * i] | (source[2 * i + 1] << 8)) : source[i];
  };
  auto put = [&](int& produced, std::uint32_t value) {
    if (destination) {
      destination[produced] = static_cast<std::uint8_t>(value);
      if (unit == 2) destination[produced + 1] = static_cast<std::uint8_t>(value >> 8);
    }
    produced += unit;
  };
  int produced = 0;
  int i = 0;
  while (i < units) {
    std::uint32_t literal = unitAt(i++);
    put(produced, literal);
    if (i < units && unitAt(i) == literal) {
      ++i;
      // A repeated unit with no count after it ends the data: nothing more to produce.
      if (i >= units) break;
      std::uint32_t count = unitAt(i++);
      for (std::uint32_t c = 1; c < count; ++c) put(produced, literal);
    }
  }
  return produced;
}

}  // namespace

qkCTarneArchive::qkCTarneArchive(const char* path) : qkCFile(path, ReadExisting) {
  m_fileSize = getSize();
  m_nFormat = detectFormat();
}

qkCTarneArchive::~qkCTarneArchive() { delete[] m_pMember; }

int qkCTarneArchive::detectFormat() {
  char header[kHeaderSize + 1] = {};
  read(header, kHeaderSize);
  if (std::strcmp(header, "TARNE2 ver.00") == 0) return Version2;
  if (std::strcmp(header, "TARNE Ver1.00") == 0) return Version1;
  return NotAnArchive;
}

int qkCTarneArchive::unpackRle(std::uint8_t* destination, const std::uint8_t* source, int packing, int length) {
  return decode(destination, source, packing, length);
}

std::vector<std::uint8_t> qkCTarneArchive::readRange(std::uint32_t offset, std::uint32_t size) {
  if (offset > m_fileSize || size > m_fileSize - offset) refuse();
  std::vector<std::uint8_t> bytes(size);
  seek(static_cast<LONG>(offset), FILE_BEGIN);
  if (size > 0) readExact(bytes.data(), size);
  return bytes;
}

int qkCTarneArchive::readMember(int index, std::uint8_t** out) {
  if (m_nFormat == NotAnArchive) return 0;
  if (index < 0) refuse();
  int size = m_nFormat == Version1 ? readVersion1(index) : readVersion2(index);
  if (out) *out = m_pMember;
  return size;
}

int qkCTarneArchive::readVersion1(int index) {
  std::uint64_t entryOffset = kVersion1DirectoryStart + static_cast<std::uint64_t>(index) * kVersion1EntrySize;
  if (entryOffset + kVersion1EntrySize > m_fileSize) refuse();
  auto entry = readRange(static_cast<std::uint32_t>(entryOffset), kVersion1EntrySize);
  int packing = entry[0];
  std::uint32_t unpackedSize = readU32(&entry[4]);
  std::uint32_t packedSize = readU32(&entry[8]);
  std::uint32_t dataOffset = readU32(&entry[12]);
  if (unpackedSize > 0x7FFFFFFF) refuse();
  auto packed = readRange(dataOffset, packedSize);

  // The entry's unpacked size must be exactly what the data gives, or the member is not trusted.
  int produced = isCoded(packing) ? decode(nullptr, packed.data(), packing, static_cast<int>(packedSize))
                                  : static_cast<int>(packedSize);
  if (isCoded(packing) ? static_cast<std::uint32_t>(produced) != unpackedSize : unpackedSize > packedSize) refuse();

  auto* member = new std::uint8_t[unpackedSize > 0 ? unpackedSize : 1];
  if (isCoded(packing))
    decode(member, packed.data(), packing, static_cast<int>(packedSize));
  else if (unpackedSize > 0)
    std::memcpy(member, packed.data(), unpackedSize);
  delete[] m_pMember;
  m_pMember = member;
  return static_cast<int>(unpackedSize);
}

int qkCTarneArchive::readVersion2(int index) {
  std::uint64_t tableOffset = kHeaderSize + static_cast<std::uint64_t>(index) * 4;
  if (tableOffset + 8 > m_fileSize) refuse();
  auto table = readRange(static_cast<std::uint32_t>(tableOffset), 8);
  std::uint32_t begin = readU32(&table[0]);
  std::uint32_t end = readU32(&table[4]);
  if (begin > end) refuse();
  auto data = readRange(begin, end - begin);

  // First pass: walk the blocks, check each lies inside the member, and total their output.
  std::uint64_t total = 0;
  std::size_t pos = 0;
  while (pos < data.size()) {
    if (data.size() - pos < 3) refuse();
    std::uint32_t length = data[pos] | (data[pos + 1] << 8);
    int packing = data[pos + 2];
    if (length > data.size() - pos - 3) refuse();
    const std::uint8_t* block = &data[pos + 3];
    total += isCoded(packing) ? decode(nullptr, block, packing, static_cast<int>(length)) : length;
    if (total > 0x7FFFFFFF) refuse();
    pos += 3 + length;
  }

  auto* member = new std::uint8_t[total > 0 ? total : 1];
  std::size_t written = 0;
  pos = 0;
  while (pos < data.size()) {
    std::uint32_t length = data[pos] | (data[pos + 1] << 8);
    int packing = data[pos + 2];
    const std::uint8_t* block = &data[pos + 3];
    if (isCoded(packing)) {
      written += decode(member + written, block, packing, static_cast<int>(length));
    } else {
      std::memcpy(member + written, block, length);
      written += length;
    }
    pos += 3 + length;
  }
  delete[] m_pMember;
  m_pMember = member;
  return static_cast<int>(total);
}
