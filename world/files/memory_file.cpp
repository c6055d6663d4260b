/*
 * Serves reads and seeks from a byte buffer it neither copies nor frees; both share one position
 * kept within 0 and the length, so the remaining count in read cannot wrap.
 */
#include "world/files/memory_file.h"

#include <algorithm>
#include <cstring>

#include "framework/base/error.h"
#include "platform/core/files.h"

DWORD KRVCMemoryFile::read(void* buffer, DWORD n) {
  const std::size_t count = std::min<std::size_t>(n, m_length - m_position);
  if (count != 0) std::memcpy(buffer, m_pBuffer + m_position, count);
  m_position += count;
  return static_cast<DWORD>(count);
}

DWORD KRVCMemoryFile::seek(LONG offset, DWORD method) {
  long long base = 0;
  if (method == FILE_CURRENT) base = static_cast<long long>(m_position);
  if (method == FILE_END) base = static_cast<long long>(m_length);
  // Summed in 64 bits, so a negative result is still negative when tested.
  const long long target = base + offset;
  if (target < 0 || target > static_cast<long long>(m_length))
    throw new qkCFileError(qkCFileError::Seek, static_cast<const char*>(nullptr));
  m_position = static_cast<std::size_t>(target);
  return static_cast<DWORD>(m_position);
}
