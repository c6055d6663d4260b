// Decoding of underlay pictures other than BMP (which the surface loader reads). The file is outside
// input: anything that is not a sound JPEG of a sensible size is refused without touching memory
// beyond the file and the picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct KRVMECUnderlayPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, top-down, width x height
};

// The largest picture accepted, in each direction and in all: bigger ones would only be shrunk
// onto the map's pixel area (at most 4112 x 3088) at a cost of hundreds of megabytes.
constexpr int kUnderlayMaxSide = 8192;
constexpr std::int64_t kUnderlayMaxPixels = std::int64_t{8192} * 6144;

// Decodes a JPEG held in memory. False for anything it cannot decode completely.
bool decodeJpegPicture(const std::vector<std::uint8_t>& bytes, KRVMECUnderlayPicture& out);

// The kind of an underlay file by the first letter of its three-letter extension: 'b' or 'B' at
// position length - 3 means BMP.
bool isBmpUnderlayPath(const std::string& path);
