/*
 * Opens an archive, recognises one of two layouts by its header and unpacks one numbered member at
 * a time into m_pMember. The constructor takes the file size first, because the range checks
 * measure against it. readMember then uses readVersion1, which finds the sizes in a directory
 * entry, or readVersion2, which walks a chain of blocks. Both run decode once without a
 * destination to measure coded data, and only then allocate and decode again.
 */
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

// Data with any other packing value is stored as it stands and copied unchanged.
bool isCoded(int packing) { return packing == 0 || packing == 1; }

// Decodes into destination when given, which has room for limit bytes. Counts in 64 bits and stops
// as soon as the output would pass limit, returning a count above limit: a crafted repeat count can
// neither wrap the total nor write past the buffer.
std::uint64_t decode(std::uint8_t* destination, const std::uint8_t* source, int packing, int length,
                     std::uint64_t limit) {
  if (length <= 0 || !source) return 0;
  const int unit = packing == 1 ? 2 : 1;
  // An odd last byte of word data is dropped: 5 bytes give 2 units.
  const int units = length / unit;
  auto unitAt = [&](int i) -> std::uint32_t {
    return unit == 2 ? static_cast<std::uint32_t>(source[2 * i] | (source[2 * i + 1] << 8)) : source[i];
  };
  std::uint64_t produced = 0;
  // Puts count copies of value; false once the output would pass the limit.
  auto put = [&](std::uint32_t value, std::uint64_t count) {
    const std::uint64_t bytes = count * static_cast<std::uint64_t>(unit);
    // produced is at most limit whenever this is reached, since decoding stops after the first
    // refusal; the subtraction therefore cannot wrap.
    if (bytes > limit - produced) {
      produced = limit + 1;
      return false;
    }
    if (destination) {
      for (std::uint64_t c = 0; c < count; ++c) {
        destination[produced + c * unit] = static_cast<std::uint8_t>(value);
        if (unit == 2) destination[produced + c * unit + 1] = static_cast<std::uint8_t>(value >> 8);
      }
    }
    produced += bytes;
    return true;
  };
  int i = 0;
  // A unit that comes twice in a row is followed by its total count. Bytes 5 5 4 7 unpack to 5 5 5
  // 5 7: the first 5 is put as a literal, the count 4 adds three more, and 7 is a literal again.
  while (i < units) {
    std::uint32_t literal = unitAt(i++);
    if (!put(literal, 1)) break;
    if (i < units && unitAt(i) == literal) {
      ++i;
      // A repeated unit with no count after it ends the data: nothing more to produce.
      if (i >= units) break;
      std::uint32_t count = unitAt(i++);
      // A count of 0 or 1 adds nothing to the literal already put.
      if (count > 1 && !put(literal, count - 1)) break;
    }
  }
  return produced;
}

// Member sizes are returned as int, so this is the largest one that fits.
constexpr std::uint64_t kMaxMember = 0x7FFFFFFF;

}  // namespace

qkCTarneArchive::qkCTarneArchive(const char* path) : qkCFile(path, ReadExisting) {
  m_fileSize = getSize();
  m_nFormat = detectFormat();
}

qkCTarneArchive::~qkCTarneArchive() { delete[] m_pMember; }

int qkCTarneArchive::detectFormat() {
  // One zero byte more than is read, so that strcmp finds an end even when the file fills all 16.
  char header[kHeaderSize + 1] = {};
  read(header, kHeaderSize);
  if (std::strcmp(header, "TARNE2 ver.00") == 0) return Version2;
  if (std::strcmp(header, "TARNE Ver1.00") == 0) return Version1;
  return NotAnArchive;
}

int qkCTarneArchive::unpackRle(std::uint8_t* destination, const std::uint8_t* source, int packing, int length) {
  const std::uint64_t produced = decode(destination, source, packing, length, kMaxMember);
  return produced > kMaxMember ? -1 : static_cast<int>(produced);
}

std::vector<std::uint8_t> qkCTarneArchive::readRange(std::uint32_t offset, std::uint32_t size) {
  // The first test keeps the subtraction in the second from wrapping; adding offset and size
  // instead could overflow 32 bits and pass.
  if (offset > m_fileSize || size > m_fileSize - offset) refuse();
  std::vector<std::uint8_t> bytes(size);
  seek(static_cast<LONG>(offset), FILE_BEGIN);
  if (size > 0) readExact(bytes.data(), size);
  return bytes;
}

int qkCTarneArchive::readMember(int index, std::uint8_t** out) {
  // An unrecognised file gives size 0 whatever the index, and out is left unset.
  if (m_nFormat == NotAnArchive) return 0;
  if (index < 0) refuse();
  int size = m_nFormat == Version1 ? readVersion1(index) : readVersion2(index);
  if (out) *out = m_pMember;
  return size;
}

int qkCTarneArchive::readVersion1(int index) {
  // Entry 2 starts at 20 + 2 * 16 = 52. The 64-bit sum keeps a large index from wrapping round to
  // an offset inside the file.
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
  const std::uint64_t produced = isCoded(packing)
                                     ? decode(nullptr, packed.data(), packing, static_cast<int>(packedSize), unpackedSize)
                                     : packedSize;
  // Coded data must give exactly the stated size; plain data may be longer than the member, and
  // the surplus is ignored.
  if (isCoded(packing) ? produced != unpackedSize : unpackedSize > packedSize) refuse();

  auto* member = new std::uint8_t[unpackedSize > 0 ? unpackedSize : 1];
  if (isCoded(packing))
    decode(member, packed.data(), packing, static_cast<int>(packedSize), unpackedSize);
  else if (unpackedSize > 0)
    std::memcpy(member, packed.data(), unpackedSize);
  // The old member is freed only here, after the last step that can throw, so a refused read
  // leaves the earlier buffer usable.
  delete[] m_pMember;
  m_pMember = member;
  return static_cast<int>(unpackedSize);
}

int qkCTarneArchive::readVersion2(int index) {
  // Member i runs from table offset i to table offset i + 1. Index 2 therefore reads the 8 bytes
  // at 24, and the last member needs one more offset after its own.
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
    // A block is a 2-byte length, a packing byte and then length bytes of data. With at least 3
    // bytes left, the subtraction in the length check below cannot wrap.
    if (data.size() - pos < 3) refuse();
    std::uint32_t length = data[pos] | (data[pos + 1] << 8);
    int packing = data[pos + 2];
    if (length > data.size() - pos - 3) refuse();
    const std::uint8_t* block = &data[pos + 3];
    // Each block may use only what earlier ones left of the maximum. One that would produce more
    // returns that remainder plus 1, which lifts total just past kMaxMember for the test below.
    total += isCoded(packing) ? decode(nullptr, block, packing, static_cast<int>(length), kMaxMember - total) : length;
    if (total > kMaxMember) refuse();
    pos += 3 + length;
  }

  auto* member = new std::uint8_t[total > 0 ? total : 1];
  std::size_t written = 0;
  pos = 0;
  // The second pass walks the same unchanged bytes, so the block bounds checked in the first pass
  // still hold and are not tested again.
  while (pos < data.size()) {
    std::uint32_t length = data[pos] | (data[pos + 1] << 8);
    int packing = data[pos + 2];
    const std::uint8_t* block = &data[pos + 3];
    if (isCoded(packing)) {
      written += decode(member + written, block, packing, static_cast<int>(length), total - written);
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
