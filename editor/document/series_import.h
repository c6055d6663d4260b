// Maps of the maker's earlier wargames: recognising their formats by the first sixteen bytes and
// the helpers the converters share. Every sibling file is outside input: converters read only
// inside the file and write only inside the document's arrays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

enum KRVMECSeriesMapFormat {
  KRVMECSeriesNone = 0,
  KRVMECSeriesQXMAPOld = 1,
  KRVMECSeriesKWMAPOld = 2,
  KRVMECSeriesKWMAP = 3,
  KRVMECSeriesKR7Map = 4,
  KRVMECSeriesKRVERMINAText = 5,
  KRVMECSeriesQXMAP = 6,
  KRVMECSeriesVK3Scenario = 7,
  KRVMECSeriesJ6Map = 8,
  KRVMECSeriesJMap = 9,
};

// The format of a file and its version; 0 (and version 0) for a missing or unrecognised file.
KRVMECSeriesMapFormat detectSeriesMapFormat(const char* path, int& version);
// The same on the first bytes of a file (fewer than 16 are padded with zeros).
KRVMECSeriesMapFormat detectSeriesMapFormatBytes(std::span<const std::uint8_t> first, int& version);

// Copies zero-terminated CP932 text from source (at most sourceSize bytes) into a destination of
// destinationSize bytes, always terminated: a lone LF becomes CR LF, CR LF stays, a double-byte
// character is copied whole or not at all.
void convertLineFeeds(char* destination, std::size_t destinationSize, const char* source, std::size_t sourceSize);
// The same walk, but backslash n becomes CR LF and a plain LF is copied as it is.
void convertEscapedNewlines(char* destination, std::size_t destinationSize, const char* source, std::size_t sourceSize);

// Expands run-length coded cell data: a byte unlike the next is a literal, c c n stands for n
// copies of c, c c 0 ends. Never reads beyond input or writes beyond output. The number of bytes
// produced, or -1 when the input ends before the end mark or the output would overflow.
int decodeRunLength(std::span<const std::uint8_t> input, std::span<std::uint8_t> output);

// Reads a whole file; throws the framework's qkCFileError* when it cannot.
std::vector<std::uint8_t> readWholeFile(const char* path);

// Little-endian reads of a file image that answer 0 beyond its end.
class KRVMECByteImage {
 public:
  explicit KRVMECByteImage(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {}
  std::size_t size() const { return m_bytes.size(); }
  bool has(std::size_t offset, std::size_t n) const { return offset <= m_bytes.size() && n <= m_bytes.size() - offset; }
  std::uint8_t u8(std::size_t at) const { return has(at, 1) ? m_bytes[at] : 0; }
  std::int8_t i8(std::size_t at) const { return static_cast<std::int8_t>(u8(at)); }
  std::uint16_t u16(std::size_t at) const { return static_cast<std::uint16_t>(u8(at) | u8(at + 1) << 8); }
  std::uint32_t u32(std::size_t at) const { return u16(at) | static_cast<std::uint32_t>(u16(at + 2)) << 16; }
  std::int32_t i32(std::size_t at) const { return static_cast<std::int32_t>(u32(at)); }
  // The bytes from at, at most n of them (fewer at the end of the image).
  std::span<const std::uint8_t> bytes(std::size_t at, std::size_t n) const;
  const char* text(std::size_t at) const { return reinterpret_cast<const char*>(m_bytes.data() + at); }
  std::size_t available(std::size_t at) const { return at < m_bytes.size() ? m_bytes.size() - at : 0; }

 private:
  std::vector<std::uint8_t> m_bytes;
};

// Copies like strncpy (at most n bytes, stopping after a zero) into a fixed text field, then cuts
// to the field's room without splitting a double-byte character; the rest of the field is zero.
void copyFieldText(char* field, std::size_t fieldSize, std::span<const std::uint8_t> source, std::size_t maxBytes);
// Cuts a field's text to maxBytes at a character boundary and zeroes everything behind it.
void fitFieldText(char* field, std::size_t fieldSize, std::size_t maxBytes);
