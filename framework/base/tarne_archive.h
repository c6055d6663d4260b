// Reader of TARNE archives: numbered members, each optionally run-length coded. The archive is
// outside input, so every offset, size and index is checked against the file before use.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/base/file.h"

class qkCTarneArchive : public qkCFile {
 public:
  enum Format { Version2 = 0, Version1 = 1, NotAnArchive = 2 };

  explicit qkCTarneArchive(const char* path);
  ~qkCTarneArchive() override;

  int detectFormat();
  int getFormat() const { return m_nFormat; }

  // Unpacks member index into a buffer the archive owns until the next call; returns its size.
  // Throws qkCFileError when the member lies outside the file or does not decode cleanly.
  int readMember(int index, std::uint8_t** out);

  // Decodes coded bytes of the given packing (0 bytes, 1 words); with a null destination only counts.
  // Never reads past length; returns the number of bytes produced, or -1 past 2^31 - 1 bytes.
  static int unpackRle(std::uint8_t* destination, const std::uint8_t* source, int packing, int length);

 private:
  int readVersion1(int index);
  int readVersion2(int index);
  std::vector<std::uint8_t> readRange(std::uint32_t offset, std::uint32_t size);

  std::uint8_t* m_pMember = nullptr;
  int m_nFormat = NotAnArchive;
  std::uint32_t m_fileSize = 0;
};
