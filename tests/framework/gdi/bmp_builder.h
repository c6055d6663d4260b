// Builds BMP files byte by byte for the reader's tests, in each header form the reader meets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testbmp {

enum class Header { Os2 = 12, Info = 40, V4 = 108, V5 = 124 };

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> rgb;  // 0x00RRGGBB, top row first
};

struct Options {
  Header header = Header::Info;
  int bitCount = 24;             // 1, 4, 8 (palette built from the picture's colours) or 24
  bool fileHeader = true;        // false: the info header comes first
  std::uint32_t sizeImage = 0;   // value stored in the header (the reader must not trust it)
  bool storeColorsUsed = false;  // store biClrUsed, otherwise 0 = the full table
};

std::string build(const Picture& picture, const Options& options);
Picture checkerboard(int width, int height);

}  // namespace testbmp
