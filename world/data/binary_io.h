// Little-endian integers through the framework's file, for the data files' binary parts.
#pragma once

#include <cstdint>

class qkCFile;

// Reads exactly four bytes (a short file throws the file error) as a little-endian i32.
std::int32_t readI32(qkCFile& file);
void writeI32(qkCFile& file, std::int32_t value);
void writeU16(qkCFile& file, std::uint16_t value);
