/*
 * Assembles and splits integers byte by byte, so the stored order stays little-endian whatever the
 * machine's own order.
 */
#include "world/data/binary_io.h"

#include "framework/base/file.h"

std::int32_t readI32(qkCFile& file) {
  std::uint8_t bytes[4];
  file.readExact(bytes, 4);
  // The top byte is shifted as unsigned, which keeps bit 31 out of a signed shift: FE FF FF FF
  // gives -2.
  return static_cast<std::int32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24);
}

void writeI32(qkCFile& file, std::int32_t value) {
  std::uint32_t v = static_cast<std::uint32_t>(value);
  std::uint8_t bytes[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                           static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
  file.write(bytes, 4);
}

void writeU16(qkCFile& file, std::uint16_t value) {
  std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
  file.write(bytes, 2);
}
