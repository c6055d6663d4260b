#include "framework/sound/wave.h"

#include <cstdlib>

#include "framework/base/file.h"
#include "framework/sound/direct_sound_error.h"

namespace {
// Effects are short; a larger file is refused rather than held in memory.
constexpr DWORD kMaxWaveBytes = 64u << 20;
}  // namespace

qkCWave::qkCWave(const char* fileName) {
  qkCFile file(fileName, qkCFile::ReadExisting);
  DWORD size = file.getSize();
  if (size > kMaxWaveBytes) throw new qkCDirectSoundError(qkCDirectSoundError::BufferFailed, fileName);
  // malloc(0) may give null; one spare byte keeps a valid pointer for an empty file.
  m_pImage = static_cast<std::uint8_t*>(std::malloc(size + 1));
  if (!m_pImage) throw new qkCDirectSoundError(qkCDirectSoundError::BufferFailed, fileName);
  try {
    file.readExact(m_pImage, size);
  } catch (...) {
    std::free(m_pImage);
    throw;
  }
  if (!platform::parseWaveImage(m_pImage, size, m_layout, nullptr)) {
    std::free(m_pImage);
    m_pImage = nullptr;
    throw new qkCDirectSoundError(qkCDirectSoundError::BufferFailed, fileName);
  }
}

qkCWave::~qkCWave() { std::free(m_pImage); }
