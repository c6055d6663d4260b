// A read-only file over a memory image (a saved game received from the network host), so the
// same reader works on a file and on an image. It knows the image's length: reading stops at the
// end, and seeking outside the image throws.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/base/file.h"

class KRVCMemoryFile : public qkCFile {
 public:
  KRVCMemoryFile(const std::uint8_t* buffer, std::size_t length) : m_pBuffer(buffer), m_length(length) {}

  // Copies up to n bytes from the position and advances by what was copied.
  DWORD read(void* buffer, DWORD n) override;
  // The image is read-only: nothing is written.
  DWORD write(const void* buffer, DWORD n) override { return 0; }
  // FILE_BEGIN or FILE_CURRENT (FILE_END from the end); a position outside 0..length throws.
  DWORD seek(LONG offset, DWORD method) override;

 private:
  const std::uint8_t* m_pBuffer;
  std::size_t m_length;
  std::size_t m_position = 0;
};
