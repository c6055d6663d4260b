/*
 * Writes a BMP image into a string in file order: optional file header, info header, palette, then
 * pixel rows from the bottom up. The palette and row size are worked out first, because the file
 * header stores the total size and the pixel offset. checkerboard supplies pictures with few
 * enough colours for a 4-bit palette.
 */
#include "tests/framework/gdi/bmp_builder.h"

#include <algorithm>

namespace testbmp {

namespace {
void put16(std::string& out, unsigned v) {
  out.push_back(char(v & 0xFF));
  out.push_back(char((v >> 8) & 0xFF));
}
void put32(std::string& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}
}  // namespace

std::string build(const Picture& picture, const Options& options) {
  std::vector<std::uint32_t> palette;
  if (options.bitCount <= 8) {
    for (std::uint32_t c : picture.rgb)
      if (std::find(palette.begin(), palette.end(), c) == palette.end()) palette.push_back(c);
    // Colours take indices in order of first appearance, and black entries fill up the table. A
    // picture must not have more colours than the depth allows, since resize would drop the
    // surplus.
    palette.resize(std::size_t(1) << options.bitCount, 0);
  }
  std::size_t used = options.bitCount <= 8 ? palette.size() : 0;
  int headerSize = int(options.header);
  std::size_t entryBytes = options.header == Header::Os2 ? 3 : 4;
  // Rows round up to 32 bits: 13 pixels of 4 bits give (52 + 31) / 32 = 2 words, 8 bytes.
  std::size_t rowBytes = ((std::size_t(options.bitCount) * picture.width + 31) / 32) * 4;
  std::size_t offset = (options.fileHeader ? 14 : 0) + headerSize + used * entryBytes;

  std::string out;
  if (options.fileHeader) {
    out += "BM";
    put32(out, std::uint32_t(offset + rowBytes * picture.height));
    put32(out, 0);
    put32(out, std::uint32_t(offset));
  }
  put32(out, std::uint32_t(headerSize));
  if (options.header == Header::Os2) {
    put16(out, unsigned(picture.width));
    put16(out, unsigned(picture.height));
    put16(out, 1);
    put16(out, unsigned(options.bitCount));
  } else {
    put32(out, std::uint32_t(picture.width));
    put32(out, std::uint32_t(picture.height));
    put16(out, 1);
    put16(out, unsigned(options.bitCount));
    put32(out, 0);
    put32(out, options.sizeImage);
    put32(out, 2835);
    put32(out, 2835);
    put32(out, options.storeColorsUsed ? std::uint32_t(used) : 0);
    put32(out, 0);
    // Colour masks, colour space and the rest of the newer headers.
    out.append(std::size_t(headerSize - 40), '\0');
  }
  for (std::uint32_t c : palette) {
    out.push_back(char(c & 0xFF));
    out.push_back(char((c >> 8) & 0xFF));
    out.push_back(char((c >> 16) & 0xFF));
    if (entryBytes == 4) out.push_back('\0');
  }
  for (int y = picture.height - 1; y >= 0; --y) {
    std::string row(rowBytes, '\0');
    for (int x = 0; x < picture.width; ++x) {
      std::uint32_t c = picture.rgb[std::size_t(y) * picture.width + x];
      if (options.bitCount == 24) {
        row[x * 3] = char(c & 0xFF);
        row[x * 3 + 1] = char((c >> 8) & 0xFF);
        row[x * 3 + 2] = char((c >> 16) & 0xFF);
        continue;
      }
      unsigned index = unsigned(std::find(palette.begin(), palette.end(), c) - palette.begin());
      if (options.bitCount == 8) row[x] = char(index);
      // The even pixel takes the high half of the byte, the odd one the low half.
      if (options.bitCount == 4) row[x / 2] = char(row[x / 2] | (x % 2 ? index : index << 4));
      // The leftmost pixel is the top bit: x = 10 sets 0x20 in byte 1.
      if (options.bitCount == 1 && index) row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
    }
    out += row;
  }
  return out;
}

Picture checkerboard(int width, int height) {
  Picture p{width, height, {}};
  // Squares are 4 pixels wide: (9, 4) gives (2 + 1) % 4 = 3, white.
  const std::uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) p.rgb.push_back(colours[((x / 4) + (y / 4)) % 4]);
  return p;
}

}  // namespace testbmp
