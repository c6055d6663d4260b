// Consistency sums of the data files, compared by network peers: the same file must give the same
// three sums on every machine.
#pragma once

#include <cstddef>
#include <cstdint>

struct KRVCChecksumTriple {
  std::int32_t bytes = 0;
  std::int32_t words = 0;
  std::int32_t dwords = 0;
};

// kind 0: bytes; 1: 16-bit little-endian words; 2: 32-bit little-endian words. A trailing remainder
// shorter than one element is left out.
std::int32_t computeWeightedSum(const std::uint8_t* buffer, std::size_t length, int kind);

// Fills triple from the file at path; a file error is reported in its own box and leaves the triple
// as it was. Returns whether the file was read.
bool computeDataFileChecksums(const char* path, KRVCChecksumTriple& triple);
