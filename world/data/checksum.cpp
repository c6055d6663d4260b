/*
 * Sums a buffer as bytes, 16-bit words and 32-bit words, each element multiplied by a weight that
 * depends on its position. The file variant reads the whole content once and runs the three sums
 * over that one buffer.
 */
#include "world/data/checksum.h"

#include <vector>

#include "framework/base/error.h"
#include "framework/base/file.h"

namespace {
// Small positive weights, one table per element size; element i takes weight i mod length.
constexpr std::uint32_t kByteWeights[] = {3, 5, 7, 11, 13, 17, 19};
constexpr std::uint32_t kWordWeights[] = {2, 9, 4, 7, 5};
constexpr std::uint32_t kDwordWeights[] = {7, 3, 1};

// The table length N is deduced from the array, so the weights cycle correctly for each table. The
// bytes 01 02 give 1*3 + 2*5 = 13 as bytes, 0x0201 * 2 = 1026 as a word, and 0 as 32-bit words
// because no full element exists.
template <std::size_t N>
std::int32_t weightedSum(const std::uint8_t* buffer, std::size_t length, std::size_t elementSize,
                         const std::uint32_t (&weights)[N]) {
  std::uint32_t sum = 0;  // unsigned: the sum wraps around
  std::size_t count = length / elementSize;
  for (std::size_t i = 0; i < count; ++i) {
    std::uint32_t element = 0;
    for (std::size_t b = 0; b < elementSize; ++b) element |= static_cast<std::uint32_t>(buffer[i * elementSize + b]) << (8 * b);
    sum += element * weights[i % N];
  }
  return static_cast<std::int32_t>(sum);
}
}  // namespace

std::int32_t computeWeightedSum(const std::uint8_t* buffer, std::size_t length, int kind) {
  switch (kind) {
    case 0: return weightedSum(buffer, length, 1, kByteWeights);
    case 1: return weightedSum(buffer, length, 2, kWordWeights);
    default: return weightedSum(buffer, length, 4, kDwordWeights);
  }
}

bool computeDataFileChecksums(const char* path, KRVCChecksumTriple& triple) {
  try {
    qkCFile file(path, qkCFile::ReadExisting);
    std::vector<std::uint8_t> bytes(file.getSize());
    // The read completes before triple is touched, so a failure here cannot leave it half filled.
    file.readExact(bytes.data(), static_cast<DWORD>(bytes.size()));
    triple.bytes = computeWeightedSum(bytes.data(), bytes.size(), 0);
    triple.words = computeWeightedSum(bytes.data(), bytes.size(), 1);
    triple.dwords = computeWeightedSum(bytes.data(), bytes.size(), 2);
    return true;
  } catch (qkCError* error) {
    error->report(nullptr, nullptr);
    // The error is caught by pointer and ends here, so it must be deleted after the report.
    delete error;
    return false;
  }
}
